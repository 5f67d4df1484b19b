// A delay's panel whose tap switch only works while the delay follows its
// own time: the switch is disabled while the sync parameter is on, checked
// when the panel binds its controls and again whenever that parameter
// changes.
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class TapSyncPanel : public EffectPanel {
public:
    TapSyncPanel(unsigned long tableID, int view, int32_t tapID, const char* syncParameter,
                 std::span<const PanelHint> hints);

    void registerParameterControls() override;
    void onParameterChanged(ParameterBase* parameter) override;

private:
    void followSync();

    int32_t m_iTapID;
    const char* m_pSyncParameter;
};

} // namespace QZ::VANE::COMP
