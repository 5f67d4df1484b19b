// Stompdesk 2: the hidden fixed component that stands for the USB foot
// controller in every rack. It passes the signal through; its parameters
// show the controller's switches, LEDs and pedal and drive its inputs, and
// "InstanceActive" decides which plug-in instance owns the device.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class Stompdesk2 : public Component {
public:
    static constexpr unsigned long kTableID = 63000;
    static constexpr uint32_t kFormID = 400;

    Stompdesk2();

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }
    void setViewMode(eViewMode) override { Component::setViewMode(eMid); }
    eViewMode getViewMode() const override { return eMid; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override { return createSmallUI(); }
    ComponentUI* createBigUI() override { return createSmallUI(); }
    uint32_t getSmallUIID() const override { return kFormID; }
    uint32_t getMidUIID() const override { return getSmallUIID(); }
    uint32_t getBigUIID() const override { return getSmallUIID(); }
};

} // namespace QZ::VANE::COMP
