// Test support for the modulation kernels: the audio thread's floating-point
// mode, a rig that owns a kernel with its delay memory and runs it the way
// the rack does (a control tick at every control-period boundary, however
// the audio is cut into blocks), and signal helpers.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/FlangerTC_DSP.h"
#include "tests/dsp/SignalMeasures.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace korvane_test {

inline bool isDenormal(float x)
{
    return x != 0.0f && std::fabs(x) < 1.17549435e-38f;
}

// A kernel in 32-byte aligned memory that can move to a byte copy of itself,
// as the rack moves audio data. Instances are freed without destructors:
// byte copies share everything a destructor would release.
template <class Kernel, class Rig>
class OwnedKernel {
public:
    OwnedKernel() : m_pKernel(make()) { ::new (static_cast<void*>(m_pKernel.get())) Kernel(); }

    Kernel& kernel() { return *m_pKernel; }

    // Runs the same signal in both channels; returns left and right.
    void runMono(const std::vector<float>& in, std::vector<float>& outL, std::vector<float>& outR)
    {
        outL.assign(in.size(), 0.0f);
        outR.assign(in.size(), 0.0f);
        static_cast<Rig*>(this)->run(in.data(), in.data(), outL.data(), outR.data(), static_cast<int>(in.size()));
    }

    // Moves the kernel to a byte copy of itself in new memory; the old bytes
    // are left behind, as the rack leaves an old block.
    void moveToByteCopy()
    {
        std::unique_ptr<Kernel, tFree> copy(make());
        std::memcpy(static_cast<void*>(copy.get()), static_cast<const void*>(m_pKernel.get()), sizeof(Kernel));
        m_aAbandoned.push_back(std::move(m_pKernel));
        m_pKernel = std::move(copy);
    }

private:
    struct tFree {
        void operator()(Kernel* k) const { ::operator delete(static_cast<void*>(k), std::align_val_t(32)); }
    };
    static Kernel* make() { return static_cast<Kernel*>(::operator new(sizeof(Kernel), std::align_val_t(32))); }

    std::unique_ptr<Kernel, tFree> m_pKernel;
    std::vector<std::unique_ptr<Kernel, tFree>> m_aAbandoned;
};

// Runs an EffectBase kernel as its owner does: delay memory and sample rate
// first, a control tick at every control-period boundary (however the audio
// is cut into blocks), processBuffer for the frames between.
template <class Kernel>
class KernelRig : public OwnedKernel<Kernel, KernelRig<Kernel>> {
public:
    static constexpr bool c_bHasTick = requires(Kernel& k) { k.onControlRate(); };

    KernelRig() { this->kernel().init(); }

    void setRate(float sampleRate, int period = 128)
    {
        Kernel& k = this->kernel();
        m_iPeriod = period;
        if constexpr (requires { Kernel::delayFramesFor(0.0f); }) {
            const int32_t frames = Kernel::delayFramesFor(sampleRate);
            k.setDelayStorage(m_aMemory.reserve(static_cast<std::size_t>(frames) * delayChannels()), frames);
        } else if constexpr (requires { Kernel::c_iDelayFrames; }) {
            k.setDelayStorage(m_aMemory.reserve(2 * Kernel::c_iDelayFrames), Kernel::c_iDelayFrames);
        }
        k.m_fSampleRate = sampleRate;
        k.m_iControlPeriod = period;
        k.updateRateDependantValues();
        m_iUntilTick = 0;
    }

    void run(const float* inL, const float* inR, float* outL, float* outR, int frames)
    {
        int done = 0;
        while (done < frames) {
            if (m_iUntilTick == 0) {
                if constexpr (c_bHasTick)
                    this->kernel().onControlRate();
                m_iUntilTick = m_iPeriod;
            }
            const int n = std::min(frames - done, m_iUntilTick);
            const float* in[2] = {inL + done, inR + done};
            float* out[2] = {outL + done, outR + done};
            this->kernel().processBuffer(in, out, n);
            done += n;
            m_iUntilTick -= n;
        }
    }

private:
    // Floats per frame of delay line: kernels with interleaved channels say how many.
    static constexpr std::size_t delayChannels()
    {
        if constexpr (requires { Kernel::kDelayChannels; })
            return Kernel::kDelayChannels;
        else
            return 1;
    }

    QZ::DSP::DelayMemory m_aMemory;
    int m_iPeriod = 128;
    int m_iUntilTick = 0;
};

// The flanger processes one frame per call and has no control tick.
class FlangerRig : public OwnedKernel<QZ::DSP::FlangerTC, FlangerRig> {
public:
    void setRate(float sampleRate, int = 128)
    {
        const int32_t frames = QZ::DSP::FlangerTC::delayFramesFor(sampleRate);
        kernel().setDelayStorage(m_aMemory.reserve(static_cast<std::size_t>(frames)), frames);
        kernel().setSampleRate(sampleRate);
    }

    void run(const float* inL, const float* inR, float* outL, float* outR, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            float frame[2] = {inL[i], inR[i]};
            kernel().processStereo(frame);
            outL[i] = frame[0];
            outR[i] = frame[1];
        }
    }

private:
    QZ::DSP::DelayMemory m_aMemory;
};

inline std::vector<float> sine(double hz, double sampleRate, int frames, float amplitude = 0.5f)
{
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / sampleRate));
    return s;
}

} // namespace korvane_test
