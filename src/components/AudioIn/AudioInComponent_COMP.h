// Audio In: the fixed component through which the guitar enters the rack.
// Nothing can stand before it except the foot controllers; it cannot be
// switched off.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class AudioInComponent : public Component {
public:
    static constexpr unsigned long kTableID = 2000;

    AudioInComponent();

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    uint32_t getSmallUIID() const override { return 11; }
    // Form 246 with the USB foot controller (preference "Stompdesk2"), else 10.
    uint32_t getMidUIID() const override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    // Whether the USB foot controller is in use (preference "Stompdesk2",
    // on unless set to 0).
    static bool usesUSBController();
};

} // namespace QZ::VANE::COMP
