/*
 * Keeps one modulation value, starting at 0; setValue limits it before the single atomic store, so
 * getValue never returns anything outside -1..1.
 */
#include "src/components/Framework/Modulator_COMP.h"

namespace QZ::VANE::COMP {

Modulator::Modulator()
    : m_fValue(0.0f)
    , m_pOwnerComponent(nullptr)
{
}

Modulator::~Modulator() = default;

void Modulator::setValue(float value)
{
    float limited;
    if (value > 1.0f)
        limited = 1.0f;
    else if (value >= -1.0f)
        limited = value;
    else // below -1, or not a number
        limited = -1.0f;
    m_fValue.store(limited, std::memory_order_relaxed);
}

} // namespace QZ::VANE::COMP
