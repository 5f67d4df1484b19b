// The tail tape deck's mid panel (form 445): the shared deck panel with
// "Sync To Master" and the transfer of its file to the head deck.
#pragma once

#include "src/components/TapeDeck/TapeDeckMidUIBase_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck2MidUI : public TapeDeckMidUIBase {
public:
    static constexpr unsigned kTransfer = 69;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;

protected:
    const char* getLinkParameter() const override { return "Sync To Master"; }
    void switchVisibility() override;
};

} // namespace QZ::VANE::COMP
