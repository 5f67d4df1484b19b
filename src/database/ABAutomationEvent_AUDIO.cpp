#include "src/database/ABAutomationEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

void ABAutomationEvent::setValue(float value)
{
    // The negated test also catches a NaN.
    m_fValue = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace QZ::VANE::AUDIO
