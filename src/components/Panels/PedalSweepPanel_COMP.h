// The mid panel of a pedal effect (the wahs, the volume and the pitch
// pedal): beside its treadle a gauge shows how far the pedal (or the talk
// wah's mouth) stands between its ends, with the parameter's value as text
// above it. The panel feeds both on its timer from the parameter; they are
// drawn again only when the value moves. Main thread only, like every
// panel.
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class PedalSweepPanel : public EffectPanel {
public:
    // The gauge (a HorizPedalLevelMeter) and the label of the value.
    static constexpr int32_t kGaugeID = 90;
    static constexpr int32_t kValueID = 91;

    // The mid panel of the type, its gauge showing the parameter of that
    // display name.
    PedalSweepPanel(unsigned long tableID, const char* parameter);

    // The gauge and the value show the parameter from the first draw on.
    bool init() override;
    bool onTimer(unsigned int timerID) override;

private:
    void showValue();

    const char* m_pParameter;
    std::string m_sShownValue;
};

} // namespace QZ::VANE::COMP
