#include "src/components/GainBooster/GainBoosterAU_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

void boost_disp(float value, std::string& text, Component*)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", static_cast<double>(30.0f * value));
    text = buffer;
}

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void GainBoosterAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aBoostAdaptor, "Boost", "B", boost_disp, true, false);
    setTimeParametersWereAdded(5, 10, 10, 12, 34);
}

} // namespace QZ::VANE::COMP
