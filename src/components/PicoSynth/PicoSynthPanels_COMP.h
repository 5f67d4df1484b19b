// The "Harmonic Synthesizer" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class PicoSynthSmallUI : public EffectPanel {
public:
    PicoSynthSmallUI();
};

class PicoSynthMidUI : public EffectPanel {
public:
    PicoSynthMidUI();
};

class PicoSynthBigUI : public EffectPanel {
public:
    PicoSynthBigUI();
};

} // namespace QZ::VANE::COMP
