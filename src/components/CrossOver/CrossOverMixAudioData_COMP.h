// CrossOver Mix's audio state: the Split Mix's (mix engine at gain scale 4,
// so that low + high rebuilds the input), the normalised crossover frequency
// and A's audio data, into which the frequency is written as the filter
// coefficient.
#pragma once

#include "src/components/CrossOver/CrossOverAAudioData_COMP.h"
#include "src/components/Split/SplitMixAudioData_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverMixAudioData : public SplitMixAudioData {
public:
    // Run by the audio unit's init on its internal copy.
    void initData();

    // Stores v and, when A's data is known, writes A's coefficient from it.
    void setFrequency(float v);
    float getFrequency() const { return m_fFrequency; }
    // Stores the pointer (null: none) and, when there is one, writes A's
    // coefficient from the stored frequency.
    void setAAudioData(CrossOverAAudioData* a);
    CrossOverAAudioData* getAAudioData() const { return m_pAData; }

    float m_fFrequency = 0.5f;
    CrossOverAAudioData* m_pAData = nullptr; // not owned
};

} // namespace QZ::VANE::COMP
