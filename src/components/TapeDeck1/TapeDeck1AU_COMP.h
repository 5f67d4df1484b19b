// The head tape deck's audio unit: the engine's parameters plus "Tempo",
// "Transpose", "Tune" and "Insert Position", and the transport request
// block both decks share.
#pragma once

#include "src/components/TapeDeck/TapeDeckAU_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1AudioData_COMP.h"

namespace QZ::VANE::COMP {

struct AudioSystemData;

class TapeDeck1AU : public TapeDeckAU<TapeDeck1AU, TapeDeck1AudioData> {
public:
    using D = TapeDeck1AudioData;

    // onControlRate is static, so its address can be handed out as a plain function; the deck
    // arrives through the data argument.
    ControllerRateFunction getControllerRateFunction() const override { return &onControlRate; }
    void registerParameters() override;
    void initParameters() override;
    void onRecompile() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

    // The tail deck's unit fetches the block here in its own onRecompile().
    TransportRequests& getTransportRequests() { return m_aTransportRequests; }

private:
    static void setSpeed(D& d, int v) { d.setSpeed(v); }
    static int getSpeed(D& d) { return d.getSpeed(); }
    static void setPitch(D& d, int v) { d.setPitch(v); }
    static int getPitch(D& d) { return d.getPitch(); }
    static void setTune(D& d, int v) { d.setTune(v); }
    static int getTune(D& d) { return d.getTune(); }
    // On means around the rack, the reverse of what the called name suggests:
    // setInsertAtInput(true) stores false, and doBuffer() then sends playback to outputs 2-3.
    static void setInsertPosition(D& d, bool v) { d.setInsertAtInput(v); }

    using m_aSpeedAdaptorAdaptor = DeckIntAdaptor<D, &setSpeed, &getSpeed>;
    using m_aPitchAdaptorAdaptor = DeckIntAdaptor<D, &setPitch, &getPitch>;
    using m_aTuneAdaptorAdaptor = DeckIntAdaptor<D, &setTune, &getTune>;
    using m_aInsertPosAdaptorAdaptor = DeckKeptSwitchAdaptor<D, &setInsertPosition>;

    // Percent, with normal tempo in the middle of the range.
    m_aSpeedAdaptorAdaptor m_aSpeedAdaptor{50.0f, 150.0f};
    // Semitones, an octave either way: pitch factor 0.5 to 2 with tune at 0.
    m_aPitchAdaptorAdaptor m_aPitchAdaptor{-12.0f, 12.0f};
    // Cents, half a semitone either way, which fills the gap between two transpose steps.
    m_aTuneAdaptorAdaptor m_aTuneAdaptor{-50.0f, 50.0f};
    m_aInsertPosAdaptorAdaptor m_aInsertPosAdaptor;
    // Held by value while both decks' engines keep raw pointers to it, so it must outlive their
    // use of it.
    TransportRequests m_aTransportRequests;
};

} // namespace QZ::VANE::COMP
