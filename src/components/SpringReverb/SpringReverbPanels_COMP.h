// The "Spring Reverb" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class SpringReverbSmallUI : public EffectPanel {
public:
    SpringReverbSmallUI();
};

class SpringReverbMidUI : public EffectPanel {
public:
    SpringReverbMidUI();
};

class SpringReverbBigUI : public EffectPanel {
public:
    SpringReverbBigUI();
};

} // namespace QZ::VANE::COMP
