/*
 * Runs the flanger kernel frame by frame and connects it to the rack's parameters. The sendMode
 * and sendRate functions turn parameter values into kernel settings, and the text functions show
 * the same values to the user. The kernel's delay memory belongs to the unit, and setSampleRate
 * must supply it before the kernel learns the rate. Suspend and resume switch the kernel off and
 * on.
 */
#include "src/components/FlangerTC/FlangerTCAU_COMP.h"

#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "gp/src/Common/Rounding_GP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {

// The free rate of a normalised Rate value: 0.1 .. 10 Hz.
float flangerRateHz(float x)
{
    // Exponential, so equal steps of x multiply the rate equally: 0 gives 0.1 Hz, 0.5 gives 1 Hz
    // and 1 gives 10 Hz.
    return static_cast<float>(0.1 * std::pow(100.0, static_cast<double>(x)));
}

} // namespace

int FlangerTCAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<FlangerTCAudioData*>(data);
    for (int i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, since the kernel works in place on
        // this pair.
        float frame[2] = {d->m_pInputs[0][i], d->m_pInputs[1][i]};
        d->m_aKernel.processStereo(frame);
        d->m_pOutputs[0][i] = frame[0];
        d->m_pOutputs[1][i] = frame[1];
    }
    // A negative count skips the loop and is reported as 0.
    return frames > 0 ? frames : 0;
}

void FlangerTCAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<int>(&m_aModeAdaptorAdaptor, "Mode", "Mode", &FlangerTCAU::flanger_mode, true, false)
        ->setStepCount(3);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "Rt", &FlangerTCAU::flanger_rate, true, false);
    registerParameter<float>(&m_aIntensityAdaptorAdaptor, "Intensity", "Int", &FlangerTCAU::flanger_intensity, true,
                             false);
    registerParameter<float>(&m_aWidthAdaptorAdaptor, "Width", "Wd", &FlangerTCAU::flanger_width, true, false);
    registerParameter<int>(&m_aStereoAdaptorAdaptor, "Stereo", "St", CONV::zero_to_ten, true, false);
    registerParameter<int>(&m_aSyncAdaptorAdaptor, "Sync", "Sy", CONV::on_off, true, false);
    registerParameter<float>(&m_aLampAdaptorAdaptor, "Lamp", "L", CONV::on_off, true, false);
    for (const char* id : {"Sy", "St", "L"})
        findParameterByID(id)->setFlag(ParameterBase::kSwitch, true);
    makeDisplayOnly(findParameterByName("Lamp"));
}

void FlangerTCAU::initParameters()
{
    // Value 0 is "Chorus", the first entry in flanger_mode.
    findParameterByID("Mode")->setDefaultValue(0);
}

// May return null, which callers have to test; the blocker is theirs, so it outlives the use of
// the pointer.
FlangerTCAudioData* FlangerTCAU::audioData(QZ::VANE::AUDIO::RackBlocker& blocker)
{
    return static_cast<FlangerTCAudioData*>(getInternalAudioData(blocker));
}

void FlangerTCAU::setSampleRate(float sampleRate, int)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    FlangerTCAudioData* d = audioData(blocker);
    // The rate alone is not enough to skip the work: a kernel without delay frames still needs its
    // storage, even if it already reports this rate.
    if (d == nullptr || (d->m_aKernel.delayFrames() > 0 && d->m_aKernel.sampleRate() == sampleRate))
        return;
    const int32_t frames = K::delayFramesFor(sampleRate);
    float* storage = m_aDelayMemory.reserve(static_cast<std::size_t>(frames));
    // Both copies point at the memory, so that no byte copy of either ever
    // reaches a released block.
    m_aInternalCopy.m_aKernel.setDelayStorage(storage, frames);
    d->m_aKernel.setDelayStorage(storage, frames);
    // Comes after the storage, so the kernel never runs at the new rate with a delay line sized
    // for the old one.
    d->m_aKernel.setSampleRate(sampleRate);
}

void FlangerTCAU::suspend()
{
    ComponentAudio::suspend();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (FlangerTCAudioData* d = audioData(blocker))
        d->m_aKernel.setActive(false);
}

void FlangerTCAU::resume()
{
    ComponentAudio::resume();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (FlangerTCAudioData* d = audioData(blocker)) {
        // Activated first and then reset, so that it starts again from its reset state.
        d->m_aKernel.setActive(true);
        d->m_aKernel.reset();
    }
}

void FlangerTCAU::sendMode(K& k, int mode)
{
    // The range is checked before the cast; a value outside it leaves the kernel's mode unchanged.
    if (mode >= K::eChorus && mode <= K::eFlanger)
        k.setMode(static_cast<K::eMode>(mode));
}

void FlangerTCAU::sendRate(K& k, float x)
{
    // The kernel takes Hz, not the normalised value. flanger_rate uses the same conversion, so the
    // free rate shown is the one sent.
    k.setLFORate(flangerRateHz(x));
}

void FlangerTCAU::flanger_mode(float x, std::string& text, Component*)
{
    static const char* const c_modes[] = {"Chorus", "Pitch Modulation", "Flanger"};
    // 0, 0.5 and 1 give modes 0, 1 and 2. Ties go to the even number: 0.25 becomes 0.5 and rounds
    // to 0, while 0.75 becomes 1.5 and rounds to 2. Outside 0 .. 2 the text is left alone.
    const int32_t mode = QZ::GP::roundHalfEvenToInt32(2.0 * static_cast<double>(x));
    if (mode >= 0 && mode <= 2)
        text = c_modes[mode];
}

void FlangerTCAU::flanger_rate(float x, std::string& text, Component* component)
{
    const float hz = flangerRateHz(x);
    bool synced = false;
    if (component != nullptr && component->getAudio() != nullptr) {
        // If the parameter can't be reached, synced stays false and the free rate is shown.
        if (ParameterBase* sync = component->getAudio()->findParameterByName("Sync"))
            sync->getValue(synced);
    }
    // syncedRate takes a pitch, so the rate is converted first: the factor is 12 / ln 2, which
    // adds 12 for each doubling. 1 Hz gives about -36.4 and 10 Hz about 3.5.
    if (synced)
        QZ::DSP::NoteSync::rateText(QZ::DSP::NoteSync::syncedRate(17.31234f * std::log(hz) - 36.37632f), text);
    else
        QZ::DSP::formatNumber(text, "%4.2f Hz", hz);
}

void FlangerTCAU::flanger_intensity(float x, std::string& text, Component*)
{
    // Shown on a scale of 0 to 6, so 0.5 reads "3.00".
    QZ::DSP::formatNumber(text, "%4.2f", 6.0f * x);
}

void FlangerTCAU::flanger_width(float x, std::string& text, Component* component)
{
    // Width shares the intensity's scale, so a change there alters both texts.
    flanger_intensity(x, text, component);
}

} // namespace QZ::VANE::COMP
