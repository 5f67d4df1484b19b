// The head tape deck's mid panel (form 415): the shared deck panel with the
// tempo, transpose and tune knobs and fields and "Insert Position".
#pragma once

#include "src/components/TapeDeck/TapeDeckMidUIBase_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck1MidUI : public TapeDeckMidUIBase {
public:
    bool init() override;
    void registerParameterControls() override;

protected:
    const char* getLinkParameter() const override { return "Insert Position"; }
    void switchVisibility() override;
};

} // namespace QZ::VANE::COMP
