// The audio-signal foot controller ("Stompdesk", table ID 6000): the first
// fixed component of every rack, hidden, never switched off; it decodes the
// controller's tone on one host input and hands the guitar on.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class ZOVuruziPanel : public Component {
public:
    static constexpr unsigned long kTableID = 6000;
    static constexpr uint32_t kFormID = 31;

    ZOVuruziPanel();

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }
    void setViewMode(eViewMode) override { Component::setViewMode(eMid); }
    eViewMode getViewMode() const override { return eMid; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    bool wantsMIDI() const override { return true; }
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
