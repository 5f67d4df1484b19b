/*
 * Converts an angle per sample into a filter's frequency coefficient.
 */
#include "dsp/src/StateVariable_DSP.h"

#include <cmath>

namespace QZ::DSP {

float StateVariable::tunedCoeff(float omega)
{
    // For small omega the subtraction cancels most leading digits, which float could not spare.
    return static_cast<float>(std::sqrt(2.0 * (1.0 - std::cos(static_cast<double>(omega)))));
}

} // namespace QZ::DSP
