// Base class of every DSP kernel: sample rate and control period, the
// initialised and suspended flags, processing through plain function pointers
// and empty defaults for parameters and state chunks.
//
// A kernel is usually embedded by value in its component's audio data, which
// lives in the rack's 32-byte aligned block and is copied byte for byte when
// the rack stores and restores it: a kernel therefore keeps its state in fixed
// arrays and owns no heap memory in its own bytes. Kernels created with new
// get 32-byte aligned memory from SIMDAligned.
#pragma once

#include "dsp/src/SIMDAligned_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::GP {
class Stream;
}

namespace QZ::DSP {

class EffectBase;

// The two integers between the channel pointers and the frame count are
// passed through unchanged; no kernel reads them.
using ProcessBufferFunction = void (*)(EffectBase* effect, float** in, float** out, int, int, int frames);
using ControlRateFunction = void (*)(EffectBase* effect);

class EffectBase : public SIMDAligned, public TimeInfoListener {
public:
    EffectBase() = default;
    // Deleting a kernel made with new frees its block through SIMDAligned.
    virtual ~EffectBase() = default;

    // Kernels reset state and coefficients, then call this (sets initialised).
    virtual bool init();
    virtual void deInit();
    virtual void resume();
    virtual void suspend();

    // Call the static functions the getters return. They run on the audio
    // thread and never fail: for a kernel without the function (the base
    // provides none) they do nothing and leave the outputs as they are.
    virtual void virtualProcessBuffer(float** in, float** out, int a, int b, int frames);
    virtual void virtualOnControlRate();
    virtual ProcessBufferFunction getStaticProcessBufferFunction() const { return nullptr; }
    virtual ControlRateFunction getStaticControlRateFunction() const { return nullptr; }

    virtual unsigned getNumParams() const { return 0; }
    virtual void setParam(unsigned /*index*/, float /*value*/) {}
    virtual float getParam(unsigned /*index*/) { return 0.0f; }
    virtual void getParamLabel(unsigned /*index*/, std::string& /*text*/) {}
    virtual void getParamUnit(unsigned /*index*/, std::string& /*text*/) {}
    virtual void getParamAsString(unsigned /*index*/, std::string& /*text*/) {}
    virtual void setChunk(QZ::GP::Stream& /*stream*/) {}
    virtual void getChunk(QZ::GP::Stream& /*stream*/) {}
    virtual int getInOutBehaviour() const { return 0; }

    // Recomputes everything that depends on sample rate and control period;
    // the owner calls it after writing either.
    virtual void updateRateDependantValues() = 0;

    // True when the kernel supplies both static functions, so that the two
    // calls above reach its code (every EffectKernel does). Whoever drives a
    // kernel through them checks this once, off the audio thread, when it
    // takes the kernel on.
    bool hasStaticFunctions() const
    {
        return getStaticProcessBufferFunction() != nullptr && getStaticControlRateFunction() != nullptr;
    }

    bool isInitialized() const { return m_bInitialized; }
    bool isSuspended() const { return m_bSuspended; }

    // Written by the owner, read by the kernel's code.
    float m_fSampleRate = 0.0f;     // Hz
    int32_t m_iControlPeriod = 0;   // samples between two control-rate calls

protected:
    bool m_bSuspended = true;
    bool m_bInitialized = false;
};

// Supplies a kernel's two static functions and their getters:
//   class Delay : public EffectKernel<Delay> {
//       void processBuffer(const float* const* in, float** out, int frames);
//       void onControlRate();
//   };
// Base lets a kernel derive from another kernel class instead of EffectBase.
template <class Kernel, class Base = EffectBase>
class EffectKernel : public Base {
public:
    using Base::Base;

    static void processBufferFunction(EffectBase* effect, float** in, float** out, int, int, int frames)
    {
        static_cast<Kernel*>(effect)->processBuffer(in, out, frames);
    }
    static void controlRateFunction(EffectBase* effect) { static_cast<Kernel*>(effect)->onControlRate(); }

    ProcessBufferFunction getStaticProcessBufferFunction() const override { return &processBufferFunction; }
    ControlRateFunction getStaticControlRateFunction() const override { return &controlRateFunction; }
};

} // namespace QZ::DSP
