#include "dsp/src/EffectBase_DSP.h"

#include "gp/src/Common/Assertion_GP.h"

namespace QZ::DSP {

bool EffectBase::init()
{
    m_bInitialized = true;
    return true;
}

void EffectBase::deInit()
{
    m_bInitialized = false;
}

void EffectBase::resume()
{
    m_bSuspended = false;
}

void EffectBase::suspend()
{
    m_bSuspended = true;
}

void EffectBase::virtualProcessBuffer(float** in, float** out, int a, int b, int frames)
{
    const ProcessBufferFunction function = getStaticProcessBufferFunction();
    QZ_GP_ASSERT(function != nullptr, "kernel without a process-buffer function");
    function(this, in, out, a, b, frames);
}

void EffectBase::virtualOnControlRate()
{
    const ControlRateFunction function = getStaticControlRateFunction();
    QZ_GP_ASSERT(function != nullptr, "kernel without a control-rate function");
    function(this);
}

} // namespace QZ::DSP
