/*
 * Passes two channels through and exposes the foot controller as parameters. Setting or reading a
 * parameter goes through its adaptor and the audio data to the controller's interface, which holds
 * the state; just the switches keep a copy of what was set. registerParameters() has to run before
 * initParameters(), which finds its parameter by ID. The buffer function uses no parameter and
 * works on the connected inputs or, without them, on the host's.
 */
#include "src/components/Stompdesk2/Stompdesk2Audio_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/PairCopy_COMP.h"
#include "src/components/Framework/Parameter_COMP.h"
#include "src/components/Stompdesk2/HostInput_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"

#include <algorithm>

namespace QZ::VANE::COMP {

void Stompdesk2Audio::ControlAdaptor::onValueChanged(ComponentAudioData* data, const bool& value)
{
    auto* d = static_cast<D*>(data);
    // Images and LEDs fall through both branches: they mirror the interface, and a value set on
    // them is dropped.
    if (m_eKind == eSwitch) {
        // Kept even if no interface takes the value, so that getRealValue() returns what was set.
        m_bKept.store(value);
        d->setSwitch(m_iControl, value);
    } else if (m_eKind == eInstance) {
        d->setInstanceActive(value);
    }
}

bool Stompdesk2Audio::ControlAdaptor::getRealValue(ComponentAudioData* data)
{
    auto* d = static_cast<D*>(data);
    switch (m_eKind) {
    case eSwitch:
        // The kept value, not the interface's: a press on the controller by itself shows in the
        // matching Img parameter, not here.
        return m_bKept.load();
    case eImage:
        return d->getSwitch(m_iControl);
    case eLED:
        return d->getLED(m_iControl);
    case eInstance:
        return d->getInstanceActive();
    }
    return false;
}

void Stompdesk2Audio::registerParameters()
{
    registerParameter<bool>(&m_aInstanceActiveAdaptor, "InstanceActive", "iA", CONV::on_off, true, false);
    // Parameters keep the name and ID pointers: literals only.
    struct Row {
        ControlAdaptor* adaptor;
        const char* name;
        const char* id;
    };
    const Row rows[] = {
        {&m_aSwitch1Adaptor, "Switch 1", "1"},         {&m_aSwitch2Adaptor, "Switch 2", "2"},
        {&m_aSwitch3Adaptor, "Switch 3", "3"},         {&m_aSwitch4Adaptor, "Switch 4", "4"},
        {&m_aSwitch5Adaptor, "Switch 5", "5"},         {&m_aSwitch6Adaptor, "Switch 6", "6"},
        {&m_aKickDownAdaptor, "Kick Down", "K"},       {&m_aSwitch1ImgAdaptor, "Switch 1 Img", "i1"},
        {&m_aSwitch2ImgAdaptor, "Switch 2 Img", "i2"}, {&m_aSwitch3ImgAdaptor, "Switch 3 Img", "i3"},
        {&m_aSwitch4ImgAdaptor, "Switch 4 Img", "i4"}, {&m_aSwitch5ImgAdaptor, "Switch 5 Img", "i5"},
        {&m_aSwitch6ImgAdaptor, "Switch 6 Img", "i6"}, {&m_aKickDownImgAdaptor, "Kick Down Img", "iK"},
        {&m_aLED1Adaptor, "LED 1", "l1"},              {&m_aLED2Adaptor, "LED 2", "l2"},
        {&m_aLED3Adaptor, "LED 3", "l3"},              {&m_aLED4Adaptor, "LED 4", "l4"},
        {&m_aLED5Adaptor, "LED 5", "l5"},              {&m_aLED6Adaptor, "LED 6", "l6"},
        {&m_aLEDKickDownAdaptor, "LED KickDown", "lK"},
    };
    for (const Row& r : rows)
        registerParameter<bool>(r.adaptor, r.name, r.id, CONV::on_off, false, false);
    Parameter<float>* pedal = registerParameter<float>(&m_aPedalAdaptor, "Pedal", "P", CONV::zero_to_ten, false, false);
    pedal->setDefaultValue(0.5f);
    // Runs after the last registration, since a parameter added later would miss the flag.
    for (auto& [name, parameter] : getParameterCollection())
        parameter->setFlag(ParameterBase::kAutomatable, false);
    // The pedal's parameter follows control 9 without writing it back.
    pedal->setFlag(ParameterBase::kEngineOwned, true);
    setTimeParametersWereAdded(5, 10, 5, 10, 15);
}

void Stompdesk2Audio::initParameters()
{
    // The default isn't a constant: in a plug-in it is on just while a single instance exists.
    if (ParameterBase* p = findParameterByID("iA"))
        p->setDefaultValue(Stompdesk2Interface::getStompdeskDefaultActive());
}

int Stompdesk2Audio::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    if (frames <= 0)
        return frames;
    auto* d = static_cast<D*>(data);
    // First in the rack (nothing feeds it: the framework hands it silence),
    // it passes the host's input on.
    const auto fed = [d](int c) { return d->m_pInputs[c] != nullptr && d->m_pInputs[c] != SilenceBuffer::s_aSilence; };
    // The host is asked only if channel 0 has no feed. With channel 0 fed and 1 not, host.right is
    // null and channel 1 becomes silent.
    const HostInput host(fed(0) ? nullptr : system);
    const float* in[2] = {fed(0) ? d->m_pInputs[0] : host.left, fed(1) ? d->m_pInputs[1] : host.right};
    if (in[0] != nullptr && in[1] != nullptr) {
        copyPair(in[0], in[1], d->m_pOutputs[0], d->m_pOutputs[1], frames);
        return frames;
    }
    // At least one channel has no source here, so each is copied or zeroed by itself.
    for (int c = 0; c < 2; ++c) {
        if (in[c] != nullptr)
            std::copy_n(in[c], frames, d->m_pOutputs[c]);
        else
            std::fill_n(d->m_pOutputs[c], frames, 0.0f);
    }
    return frames;
}

} // namespace QZ::VANE::COMP
