/*
 * Moves path B's audio from input to output and decides where those inputs come from.
 * setupConnections links them to the master's second output pair; doBuffer then runs each channel
 * through the sanitiser and returns the frame count unchanged.
 */
#include "src/components/CrossOver/CrossOverBAudio_COMP.h"

#include "dsp/src/Sanitize_DSP.h"
#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitConnections_COMP.h"

namespace QZ::VANE::COMP {

int CrossOverBAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<CrossOverBAudioData*>(data);
    for (int ch = 0; ch < 2; ++ch)
        QZ::DSP::Sanitize::block(d->m_pInputs[ch], d->m_pOutputs[ch], frames);
    return frames;
}

void CrossOverBAudio::setupConnections()
{
    const auto* b = static_cast<const SplitBaseB*>(getComponent());
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* d = static_cast<CrossOverBAudioData*>(getInternalAudioData(blocker));
    if (b == nullptr || d == nullptr)
        return;
    // A's high band; a master of another family has no high band to give.
    const auto* master = dynamic_cast<const CrossOverA*>(b->getMaster());
    // Runs even when the cast gave null, so B is then set to silence.
    SplitConnections::connectPair(*d, 0, master, 2);
}

} // namespace QZ::VANE::COMP
