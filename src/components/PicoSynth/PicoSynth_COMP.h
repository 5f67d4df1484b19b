// The rack component "Harmonic Synthesizer" (table id 76000): the guitar
// synthesizer with sub-octave, octave-up and square voices.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class PicoSynth : public Component {
public:
    static constexpr unsigned long c_uTableID = 76000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 464; }
    uint32_t getMidUIID() const override { return 466; }
    uint32_t getBigUIID() const override { return 465; }
};

} // namespace QZ::VANE::COMP
