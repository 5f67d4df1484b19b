// The "Talk Wah" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class TalkWahSmallUI : public EffectPanel {
public:
    TalkWahSmallUI();
};

class TalkWahMidUI : public EffectPanel {
public:
    TalkWahMidUI();
};

class TalkWahBigUI : public EffectPanel {
public:
    TalkWahBigUI();
};

} // namespace QZ::VANE::COMP
