/*
 * Connects the level detector in AmpAnalyserAudioData to the framework and registers the modulator
 * it drives.
 */
#include "src/components/AmpAnalyser/AmpAnalyserAU_COMP.h"

namespace QZ::VANE::COMP {

void AmpAnalyserAU::registerModulators()
{
    DSPWrappingAU::registerModulators();
    // AmpAnalyserAudioData::onControlRate writes to the first registered modulator, so this one
    // must stay in front.
    registerModulator(&m_aInputTrigger, "Input Trigger", "IT");
}

void AmpAnalyserAU::setSampleRate(float sampleRate, int controlPeriod)
{
    // The blocker has to live until the data pointer is no longer used.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (AmpAnalyserAudioData* d = audioData(blocker))
        d->setSampleRate(sampleRate, controlPeriod);
}

int AmpAnalyserAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    static_cast<AmpAnalyserAudioData*>(data)->process(frames);
    return frames;
}

void AmpAnalyserAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<AmpAnalyserAudioData*>(data)->onControlRate();
}

} // namespace QZ::VANE::COMP
