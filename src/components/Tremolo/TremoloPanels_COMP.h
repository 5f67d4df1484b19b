// The "Tremolo" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class TremoloSmallUI : public EffectPanel {
public:
    TremoloSmallUI();
};

class TremoloMidUI : public EffectPanel {
public:
    TremoloMidUI();
};

class TremoloBigUI : public EffectPanel {
public:
    TremoloBigUI();
};

} // namespace QZ::VANE::COMP
