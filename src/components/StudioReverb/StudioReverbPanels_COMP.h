// The "Studio Reverb" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class StudioReverbSmallUI : public EffectPanel {
public:
    StudioReverbSmallUI();
};

class StudioReverbMidUI : public EffectPanel {
public:
    StudioReverbMidUI();
};

class StudioReverbBigUI : public EffectPanel {
public:
    StudioReverbBigUI();
};

} // namespace QZ::VANE::COMP
