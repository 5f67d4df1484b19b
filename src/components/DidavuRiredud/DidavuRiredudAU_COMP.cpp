/*
 * Registers the delay's parameters, sets their defaults and turns tapped intervals into Delay Time
 * values. Switches are registered as bools and then flagged. Texts that depend on the kernel pass
 * through static functions, which find the component's kernel and let it write the string.
 */
#include "src/components/DidavuRiredud/DidavuRiredudAU_COMP.h"

namespace QZ::VANE::COMP {

namespace {

void psySwitch(ParameterBase* parameter)
{
    parameter->setFlag(ParameterBase::kSwitch, true);
}

// Lets the component's kernel (live or internal copy) write the text.
template <void (QZ::DSP::DidavuRiredud::*Text)(float, std::string&) const>
void psyKernelText(float x, std::string& text, Component* component)
{
    // Without a component or its audio data the text is left as it was.
    if (component == nullptr)
        return;
    // Declared before the data is fetched and held until the kernel has written the text.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = component->getAudioData(blocker))
        (static_cast<DidavuRiredudAudioData*>(data)->m_aKernel.*Text)(x, text);
}

} // namespace

// "On/Off" first, then the table's order.
void DidavuRiredudAU::registerParameters()
{
    TapTempoAU::registerParameters();
    // The name is "Wet" although the ID is "D" and the adaptor is called Dry; the setter behind it
    // is setParamWet.
    registerParameter<float>(&m_aDryAdaptor, "Wet", "D", &DidavuRiredudAU::getDryWetString, true, false);
    registerParameter<float>(&m_aTimeAdaptor, "Delay Time", "T", &DidavuRiredudAU::getDelayString, true, false);
    psySwitch(registerParameter<bool>(&m_aReverseAdaptor, "Reverse", "Rvs", CONV::on_off, true, false));
    registerParameter<float>(&m_aDetuneAdaptor, "Detune", "Dt", &DidavuRiredudAU::getDetuneString, true, false);
    registerParameter<float>(&m_aFeedbackAdaptor, "Feedback", "F", CONV::percent, true, false);
    // Its place in the sequence fixes where the tap parameter falls, between Feedback and Stereo
    // Time.
    registerTimeTap();
    registerParameter<float>(&m_aTimeRAdaptor, "Stereo Time", "StT", &DidavuRiredudAU::getStDelayString, true, false);
    psySwitch(registerParameter<bool>(&m_aReverseRAdaptor, "Stereo Reverse", "StRv", CONV::on_off, true, false));
    psySwitch(registerParameter<bool>(&m_aDetuneRAdaptor, "Stereo Detune", "StDt", CONV::on_off, true, false));
    registerParameter<float>(&m_aCrossAdaptor, "Cross Feedback", "Cr", CONV::percent, true, false);
    psySwitch(registerParameter<bool>(&m_aSyncAdaptor, "Sync", "Snc", CONV::on_off, true, false));
    registerParameter<float>(&m_aPitchAdaptor, "Pitch", "P", &DidavuRiredudAU::getPitchString, true, false);
    // The pointer is kept because this switch needs a version stamp as well as the flag.
    Parameter<bool>* mute =
        registerParameter<bool>(&m_aInputMuteAdaptor, "Input Mute", "iM", CONV::on_off, true, false);
    psySwitch(mute);
    mute->setVersionStamp(508121140); // added 05-08-12 11:40
}

void DidavuRiredudAU::initParameters()
{
    // Same scale as delayTimeForTap: (1000 - 10) / 1990 = 0.49748743. The lookup uses the
    // registered name, so registerParameters must have run first.
    findParameterByName("Delay Time")->setDefaultValue(0.49748743f); // 1000 ms
    for (const char* name : {"Stereo Time", "Cross Feedback", "Feedback"})
        findParameterByName(name)->setDefaultValue(0.0f);
}

float DidavuRiredudAU::delayTimeForTap(unsigned ms)
{
    // Short taps are caught before the subtraction, since 9 - 10 would wrap round to a huge
    // unsigned number. A 500 ms tap gives 490, and 3000 ms is held at 1990.
    const unsigned v = ms <= 9 ? 0u : (ms > 2000 ? 1990u : ms - 10);
    // The factor is 1 / 1990, so 490 becomes about 0.246 and 1990 about 1.
    return static_cast<float>(v) * 0.00050251256f;
}

// Static, so that its address can be given to registerParameter as a plain function.
void DidavuRiredudAU::getDryWetString(float x, std::string& text, Component* component)
{
    psyKernelText<&K::getDryWetString>(x, text, component);
}

void DidavuRiredudAU::getDelayString(float x, std::string& text, Component* component)
{
    psyKernelText<&K::getDelayString>(x, text, component);
}

void DidavuRiredudAU::getDetuneString(float x, std::string& text, Component* component)
{
    psyKernelText<&K::getDetuneString>(x, text, component);
}

void DidavuRiredudAU::getStDelayString(float x, std::string& text, Component* component)
{
    psyKernelText<&K::getStDelayString>(x, text, component);
}

void DidavuRiredudAU::getPitchString(float x, std::string& text, Component* component)
{
    psyKernelText<&K::getPitchString>(x, text, component);
}

} // namespace QZ::VANE::COMP
