// Small helpers the fixed and gear panels share: a hint text on a control of
// the form, and a pair of level meters fed from held peaks. Each does
// nothing when the form lacks the control, so a skin that misses one costs
// the panel that control only.
#pragma once

#include <cstdint>

namespace QZ::XGL {
class Form;
}

namespace QZ::VANE::COMP::PANEL {

// The hint of a hint switch or selector with that ID.
void setHint(QZ::XGL::Form& form, uint32_t id, const char* text);
// Meter 51 shows the left and meter 52 the right peak on the meters' scale.
void showPeaks(QZ::XGL::Form& form, float left, float right);

} // namespace QZ::VANE::COMP::PANEL
