// The "Talk Wah" panels (small, mid, big), bound by their tables
// (EffectPanelTables); the mid panel's gauge follows the mouth
// (PedalSweepPanel).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"

namespace QZ::VANE::COMP {

class TalkWahSmallUI : public EffectPanel {
public:
    TalkWahSmallUI();
};

class TalkWahMidUI : public PedalSweepPanel {
public:
    TalkWahMidUI();
};

class TalkWahBigUI : public EffectPanel {
public:
    TalkWahBigUI();
};

} // namespace QZ::VANE::COMP
