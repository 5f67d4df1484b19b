// The "Studio Reverb" (table ID 33000, category "Reverb & Delay"): a stereo
// room reverb with pre-delay, room size, brightness, a treble cut, stereo
// width and a dry/wet mix.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class StudioReverb : public Component {
public:
    static constexpr unsigned long c_uTableID = 33000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 236; }
    uint32_t getMidUIID() const override { return 103; }
    uint32_t getBigUIID() const override { return 238; }
};

} // namespace QZ::VANE::COMP
