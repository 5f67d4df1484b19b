// The metronome: a fixed component that can be switched off (it has an
// "On/Off"), clicking at its own tempo or the host's.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Metronom : public Component {
public:
    static constexpr unsigned long kTableID = 12000;

    Metronom();

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return true; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 28; }
    uint32_t getMidUIID() const override { return 27; }
    uint32_t getBigUIID() const override { return getMidUIID(); }
};

} // namespace QZ::VANE::COMP
