// The "Vodoviv" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class VodovivSmallUI : public EffectPanel {
public:
    VodovivSmallUI();
};

class VodovivMidUI : public EffectPanel {
public:
    VodovivMidUI();
};

class VodovivBigUI : public EffectPanel {
public:
    VodovivBigUI();
};

} // namespace QZ::VANE::COMP
