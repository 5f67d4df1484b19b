/*
 * Runs the band-split filter over each buffer and passes sample rate changes and resets to it.
 */
#include "src/components/CrossOver/CrossOverAAudio_COMP.h"

namespace QZ::VANE::COMP {

int CrossOverAAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<CrossOverAAudioData*>(data);
    d->m_aFilter.processBuffer(d->m_pInputs, d->m_pOutputs, frames);
    return frames;
}

void CrossOverAAudio::setSampleRate(float sampleRate, int)
{
    // Declared before the data is fetched and held to the end of the function, so it covers the
    // whole use of the pointer.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* d = static_cast<CrossOverAAudioData*>(getInternalAudioData(blocker)))
        d->m_aFilter.setSampleRate(sampleRate);
}

void CrossOverAAudio::resume()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* d = static_cast<CrossOverAAudioData*>(getInternalAudioData(blocker)))
        d->m_aFilter.resume();
}

} // namespace QZ::VANE::COMP
