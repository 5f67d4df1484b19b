#include "dsp/src/ExpTable_DSP.h"

#include <cmath>

namespace QZ::DSP {

alignas(32) ExpTable::tEntry ExpTable::m_fExpTable[ExpTable::kLastIndex + 1];

ExpTable::ExpTable()
{
    m_fExpTable[0].value = 9.5367431640625e-07f; // 2^-20 exactly
    for (int32_t i = 1; i <= kLastIndex; ++i)
        m_fExpTable[i].value = static_cast<float>(std::pow(2.0, i * (1.0 / 60.0) - 20.0));
    for (int32_t i = 0; i < kLastIndex; ++i)
        m_fExpTable[i].delta = m_fExpTable[i + 1].value - m_fExpTable[i].value;
    m_fExpTable[kLastIndex].delta = 0.0f;
}

namespace {
// Filled before any ordinary static constructor of the program runs, so that
// other start-up code may already convert levels and pitches.
__attribute__((init_priority(101))) ExpTable s_theExpTable;
} // namespace

} // namespace QZ::DSP
