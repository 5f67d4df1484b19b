// The tail tape deck's audio unit: the engine's parameters plus "Sync To
// Master"; its inputs 2 and 3 read the head deck's outputs 2 and 3, and its
// engine uses the head deck's transport request block.
#pragma once

#include "src/components/TapeDeck/TapeDeckAU_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2AudioData_COMP.h"

namespace QZ::VANE::COMP {

struct AudioSystemData;

class TapeDeck2AU : public TapeDeckAU<TapeDeck2AU, TapeDeck2AudioData> {
public:
    using D = TapeDeck2AudioData;
    // Every parameter was added 2005-10-05 10:19.
    static constexpr int kAddedYear = 5, kAddedMonth = 10, kAddedDay = 5, kAddedHour = 10, kAddedMinute = 19;

    ControllerRateFunction getControllerRateFunction() const override { return &onControlRate; }
    void registerParameters() override;
    void setupConnections() override;
    void onRecompile() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

private:
    // The head deck (components-table ID 69000) of the rack; null when none.
    Component* headDeck() const;
    static void setSyncToMaster(D& d, bool v) { d.setSyncToMaster(v); }

    using m_aSyncToMasterAdaptorAdaptor = DeckKeptSwitchAdaptor<D, &setSyncToMaster>;
    m_aSyncToMasterAdaptorAdaptor m_aSyncToMasterAdaptor;
};

} // namespace QZ::VANE::COMP
