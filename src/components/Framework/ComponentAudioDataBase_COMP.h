// Audio data with N input and M output channels and one output buffer of one
// control period per output channel.
#pragma once

#include "src/components/Framework/ComponentAudioData_COMP.h"

namespace QZ::VANE::COMP {

template <int N, int M>
class ComponentAudioDataBase : public ComponentAudioData {
public:
    // The largest number of frames one buffer call processes: the audio rack
    // never calls with more than one control period.
    static constexpr int kMaxFrames = 128;
    static constexpr int kNumInputs = N;
    static constexpr int kNumOutputs = M;

    ComponentAudioDataBase()
    {
        for (int i = 0; i < N; ++i)
            m_pInputs[i] = nullptr;
        for (int o = 0; o < M; ++o) {
            for (int f = 0; f < kMaxFrames; ++f)
                m_aOutputBuffers[o][f] = 0.0f;
        }
        aimOutputsAtOwnBuffers();
    }

    float* virtualGetOutputPtr(int channel) override { return m_pOutputs[channel]; }
    int virtualGetMaxNumOutputChannels() const override { return M; }
    int virtualGetMaxNumInputChannels() const override { return N; }

    // After a byte copy the output pointers still aim at the buffers of the
    // object copied from; each copy re-aims them at its own buffers, so no copy
    // ever writes into another one (or into a unit that is being deleted).
    void aimOutputsAtOwnBuffers()
    {
        for (int o = 0; o < M; ++o)
            m_pOutputs[o] = m_aOutputBuffers[o];
    }

    float* m_pInputs[N];
    float* m_pOutputs[M];
    alignas(32) float m_aOutputBuffers[M][kMaxFrames];
};

} // namespace QZ::VANE::COMP
