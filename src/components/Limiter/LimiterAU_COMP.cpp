/*
 * Registers the limiter's parameters, tying each adaptor to a name, a short ID and a display
 * function from LIMITER or CONV.
 */
#include "src/components/Limiter/LimiterAU_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/ParameterMarks_COMP.h"
#include "src/components/Limiter/LimiterConv_COMP.h"

namespace QZ::VANE::COMP {

void LimiterAU::registerParameters()
{
    // The base registers first, so whatever it adds precedes "Limit".
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aLimitAdaptor, "Limit", "Lm", LIMITER::limiter_limit, true, false);
    registerParameter<float>(&m_aReleaseAdaptor, "Release Time", "R", LIMITER::limiter_release, true, false);
    registerParameter<float>(&m_aHoldAdaptor, "Hold Time", "H", LIMITER::limiter_hold, true, false);
    // The lamp is registered like the others, then the returned parameter is marked.
    markAsLamp(registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false));
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", LIMITER::limiter_volume, true, false);
}

} // namespace QZ::VANE::COMP
