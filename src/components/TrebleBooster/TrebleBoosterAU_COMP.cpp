#include "src/components/TrebleBooster/TrebleBoosterAU_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the pedal's own parameters in their order: saved in
// presets and chunks, adaptors owned by the unit.
void TrebleBoosterAU::registerParameters()
{
    KernelAU::registerParameters();
    registerParameter<float>(&m_aBoostAdapter, "Boost", "Bs", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBrightAdapter, "Bright", "Br", CONV::zero_to_ten, true, false);

}

} // namespace QZ::VANE::COMP
