/*
 * Forwards sample rate, buffer and control-rate calls to the audio data, which does the work.
 */
#include "src/components/PresetVolume/PresetVolumeComponentAU_COMP.h"

namespace QZ::VANE::COMP {

void PresetVolumeComponentAU::setSampleRate(float sampleRate, int controlPeriod)
{
    // The blocker lives until the method returns, so the data is fetched and changed within its
    // scope; without data nothing happens.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* d = static_cast<D*>(getInternalAudioData(blocker)))
        d->setSampleRate(sampleRate, controlPeriod);
}

int PresetVolumeComponentAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    static_cast<D*>(data)->process(frames);
    return frames;
}

void PresetVolumeComponentAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->onControlRate();
}

} // namespace QZ::VANE::COMP
