// The head tape deck's small panel (form 417).
#pragma once

#include "src/components/TapeDeck/TapeDeckSmallUIBase_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck1SmallUI : public TapeDeckSmallUIBase {
protected:
    void switchVisibility() override;
};

} // namespace QZ::VANE::COMP
