// The buffer function of every audio unit: runs the unit's doBuffer and
// cross-fades its output with its input while the component switches on or
// off; passes the input through while the component is bypassed.
#pragma once

#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/ComponentCallData_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"

#include <bit>
#include <cstdint>

namespace QZ::VANE::COMP {

// Read-only silence for inputs that nothing feeds. Kernels never write their
// inputs, so the buffer stays zero.
struct SilenceBuffer {
    alignas(32) static float s_aSilence[128];
};

template <class D, class AU>
class SuspendResumeFadeHelper {
public:
    // Called by the audio rack once per slice on the audio thread; gainStart
    // and gainEnd are the wet gains at the first and the last frame. The unit
    // reads silence from every input that nothing feeds, whatever the layout.
    static int doFaded(ComponentAudioData* data, AudioSystemData* system, int frames,
                       float gainStart, float gainEnd)
    {
        if (frames <= 0)
            return 0;
        // The output buffers hold one control period; the rack never asks for
        // more, and this keeps a faulty caller from writing past them.
        if (frames > D::kMaxFrames)
            frames = D::kMaxFrames;
        // Nearly always every input is fed and the unit plays at full gain:
        // then it runs as it is, without a frame of its own on the stack.
        if (bothUnity(gainStart, gainEnd) && allInputsFed(static_cast<D*>(data))) [[likely]]
            return AU::doBuffer(data, system, frames);
        // Without a feed on the first pair the unit runs unfaded; one that
        // never reads its inputs needs no silence put in and taken out.
        if constexpr (!readsInputs()) {
            const D* d = static_cast<const D*>(data);
            if (d->m_pInputs[0] == nullptr || d->m_pInputs[1] == nullptr)
                return AU::doBuffer(data, system, frames);
        }
        return doFadedOrUnfed(data, system, frames, gainStart, gainEnd);
    }

    // What doFaded runs at full gain for d as it is connected, for the rack
    // to call directly: the unit itself when every input it reads is fed,
    // else null (the unit needs doFaded's silence). Like the rack, its
    // callers keep to 1 .. kMaxFrames frames.
    static UnfadedFunction unfadedFunction(const D* d)
    {
        return !readsInputs() || allInputsFed(d) ? &doUnfaded : nullptr;
    }

private:
    static void doUnfaded(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        AU::doBuffer(data, system, frames);
    }

    // D says kReadsInputs = false when its unit takes its signal elsewhere
    // (the host's inputs) and never reads m_pInputs.
    static constexpr bool readsInputs()
    {
        if constexpr (requires { D::kReadsInputs; })
            return D::kReadsInputs;
        else
            return true;
    }

    // a == 1 and b == 1, by their bits (1 has but the one pattern): fewer
    // instructions than two ordered compares.
    static bool bothUnity(float a, float b)
    {
        constexpr uint32_t kOne = 0x3f800000u;
        return ((std::bit_cast<uint32_t>(a) ^ kOne) | (std::bit_cast<uint32_t>(b) ^ kOne)) == 0;
    }

    static bool allInputsFed(const D* d)
    {
        bool fed = true;
        for (int i = 0; i < D::kNumInputs; ++i)
            fed &= d->m_pInputs[i] != nullptr;
        return fed;
    }

    [[gnu::noinline]] static int doFadedOrUnfed(ComponentAudioData* data, AudioSystemData* system, int frames,
                                                float gainStart, float gainEnd)
    {
        D* d = static_cast<D*>(data);
        float* connected[D::kNumInputs];
        bool silenced = false;
        for (int i = 0; i < D::kNumInputs; ++i) {
            connected[i] = d->m_pInputs[i];
            if (connected[i] == nullptr) {
                d->m_pInputs[i] = SilenceBuffer::s_aSilence;
                silenced = true;
            }
        }
        // Without a feed on the first pair (no predecessor) the unit runs
        // unfaded: neither fade nor bypass has a dry signal to use.
        const int result = connected[0] == nullptr || connected[1] == nullptr
                               ? AU::doBuffer(data, system, frames)
                               : fadedBuffer(d, system, frames, gainStart, gainEnd);
        if (silenced) {
            for (int i = 0; i < D::kNumInputs; ++i)
                d->m_pInputs[i] = connected[i];
        }
        return result;
    }

    // The cross-fade of channels 0 and 1 between the unit's output and its
    // input; further outputs keep what doBuffer last wrote.
    static int fadedBuffer(D* d, AudioSystemData* system, int frames, float gainStart, float gainEnd)
    {
        ComponentAudioData* data = d;
        float* in0 = d->m_pInputs[0];
        float* in1 = d->m_pInputs[1];
        float* out0 = d->m_pOutputs[0];
        float* out1 = d->m_pOutputs[1];

        if (gainStart == 0.0f && gainEnd == 0.0f) {
            // Bypassed: the unit's state does not advance.
            for (int i = 0; i < frames; ++i) {
                out0[i] = in0[i];
                out1[i] = in1[i];
            }
            return 0;
        }

        const int result = AU::doBuffer(data, system, frames);
        if (gainStart == 1.0f && gainEnd == 1.0f)
            return result;

        if (gainStart == gainEnd) {
            const float wet = gainStart;
            const float dry = 1.0f - gainStart;
            if (wet != 1.0f) {
                for (int i = 0; i < frames; ++i) {
                    out0[i] *= wet;
                    out1[i] *= wet;
                }
            }
            if (dry != 0.0f) {
                for (int i = 0; i < frames; ++i) {
                    out0[i] += dry * in0[i];
                    out1[i] += dry * in1[i];
                }
            }
            return result;
        }

        // Linear ramps accumulated in single precision: the last frame of one
        // slice and the first of the next get the same gain.
        float wetStep = 0.0f;
        float dryStep = 0.0f;
        if (frames > 1) {
            const float steps = static_cast<float>(frames - 1);
            wetStep = (gainEnd - gainStart) / steps;
            dryStep = ((1.0f - gainEnd) - (1.0f - gainStart)) / steps;
        }
        float wet = gainStart;
        float dry = 1.0f - gainStart;
        for (int i = 0; i < frames; ++i) {
            out0[i] = wet * out0[i] + dry * in0[i];
            out1[i] = wet * out1[i] + dry * in1[i];
            wet += wetStep;
            dry += dryStep;
        }
        return result;
    }
};

} // namespace QZ::VANE::COMP
