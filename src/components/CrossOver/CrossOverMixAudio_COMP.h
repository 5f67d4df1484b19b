// CrossOver Mix's audio unit: the shared mix engine with "Pan A", "Pan B",
// "Crossfade", "Frequency" and "Invert High Phase". At every compile that
// plugs it in it finds A's current audio data and writes the crossover
// coefficient there.
#pragma once

#include "src/components/CrossOver/CrossOverMixAudioData_COMP.h"
#include "src/components/SplitBase/SplitMixAUBase_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class CrossOverMixAudio : public SplitMixAUBase<CrossOverMixAudio, CrossOverMixAudioData> {
public:
    void registerParameters() override;
    void onRecompile() override;
    // Leaving the compiled block, the copy forgets A's data there: that
    // block is laid out anew by the next compile, which links A again.
    void storeAudioDataState(ComponentAudioData* data) override;

private:
    class m_aFrequencyAdaptorAdaptor : public ValueAdaptor<float> {
    public:
        void onValueChanged(ComponentAudioData* data, const float& value) override;
        float getRealValue(ComponentAudioData*) override { return m_fValue.load(std::memory_order_relaxed); }

    private:
        std::atomic<float> m_fValue{0.0f};
    };
    m_aFrequencyAdaptorAdaptor m_aFrequencyAdaptor;
};

} // namespace QZ::VANE::COMP
