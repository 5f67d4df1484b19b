// The tail tape deck's small panel (form 418).
#pragma once

#include "src/components/TapeDeck/TapeDeckSmallUIBase_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeck2SmallUI : public TapeDeckSmallUIBase {
protected:
    void switchVisibility() override;
};

} // namespace QZ::VANE::COMP
