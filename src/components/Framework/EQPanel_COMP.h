// An equaliser's mid or big panel: its table's controls, then the curve
// control 41 given the audio unit and, where the panel takes part in host
// automation (WithHost), the host's editor interface.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

template <class CurveControl, class AudioUnit, bool WithHost>
class EQPanel : public EffectPanel {
public:
    static constexpr int32_t kCurveControlID = 41;

    using EffectPanel::EffectPanel;

    void registerParameterControls() override
    {
        EffectPanel::registerParameterControls();
        m_pCurve = dynamic_cast<CurveControl*>(findPanelControl(kCurveControlID));
        if (m_pCurve != nullptr && getComponent() != nullptr)
            m_pCurve->setComponent(static_cast<AudioUnit*>(getComponent()->getAudio()),
                                   WithHost ? getHostEditor() : nullptr);
    }
    CurveControl* getCurveControl() const { return m_pCurve; }

private:
    CurveControl* m_pCurve = nullptr;
};

} // namespace QZ::VANE::COMP
