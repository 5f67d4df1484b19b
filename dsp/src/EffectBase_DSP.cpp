/*
 * Keeps the initialised and suspended flags and forwards audio and control-rate calls to a
 * kernel's static functions.
 */
#include "dsp/src/EffectBase_DSP.h"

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
    // Fetched through the virtual getter on each call, so the object stores no function pointer.
    if (const ProcessBufferFunction function = getStaticProcessBufferFunction())
        function(this, in, out, a, b, frames);
}

void EffectBase::virtualOnControlRate()
{
    if (const ControlRateFunction function = getStaticControlRateFunction())
        function(this);
}

} // namespace QZ::DSP
