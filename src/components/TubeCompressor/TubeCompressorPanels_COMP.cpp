/*
 * Builds the compressor's panels and the component's factories for them. The mid and big panels
 * share a timer that reads the gain from the audio data and moves the meter.
 */
#include "src/components/TubeCompressor/TubeCompressorPanels_COMP.h"

#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/TubeCompressor/TubeCompressorAudioData_COMP.h"
#include "src/database/UIDatabaseBase_DB.h"

namespace QZ::VANE::COMP {

TubeCompressorSmallUI::TubeCompressorSmallUI()
    : EffectPanel(24000, Component::eSmall)
{
}

TubeCompressorMeterUI::TubeCompressorMeterUI(int view, bool fullWhileOff)
    : EffectPanel(24000, view)
    , m_bFullWhileOff(fullWhileOff)
{
}

bool TubeCompressorMeterUI::onTimer(unsigned int)
{
    float gain = readAudioData<TubeCompressorAudioData>([](const TubeCompressorAudioData& data) { return data.getGainLevel(); }, 0.0f);
    // Only the mid panel asks for this: while suspended it shows a gain of 1, a full meter,
    // whatever the kernel last reported. The big panel keeps showing the kernel's value.
    if (m_bFullWhileOff && isComponentSuspended())
        gain = 1.0f;
    // A gain of 0.125, about 18 dB of reduction, gives sqrt(0.25) = 0.5, half the scale.
    setMeterLevel(kMeterID, QZ::VANE::DB::UIDatabaseBase::convertAmpToMeter(2.0f * gain));
    return true;
}

TubeCompressorMidUI::TubeCompressorMidUI()
    : TubeCompressorMeterUI(Component::eMid, true)
{
}

TubeCompressorBigUI::TubeCompressorBigUI()
    : TubeCompressorMeterUI(Component::eBig, false)
{
}

ComponentUI* TubeCompressor::createSmallUI() { return new TubeCompressorSmallUI(); }

ComponentUI* TubeCompressor::createMidUI() { return new TubeCompressorMidUI(); }

ComponentUI* TubeCompressor::createBigUI() { return new TubeCompressorBigUI(); }

} // namespace QZ::VANE::COMP
