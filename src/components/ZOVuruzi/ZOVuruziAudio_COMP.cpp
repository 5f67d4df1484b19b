/*
 * Connects the foot controller's audio data to the host. The adaptors carry parameter reads and
 * writes to single fields of that data as relaxed atomics, while the static doBuffer and
 * doControllerRate run the decoder on the same object. The foot controller model in the database
 * decides whether the control-rate step runs. Sample rate changes and resume reach the live data
 * only under a RackBlocker.
 */
#include "src/components/ZOVuruzi/ZOVuruziAudio_COMP.h"

#include "dsp/src/KernelRequests_DSP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/Parameter_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

void ZOVuruziAudio::FlagAdaptor::onValueChanged(ComponentAudioData* data, const bool& v)
{
    QZ::DSP::storeRelaxed(m_pField(*static_cast<D*>(data)), v);
}

bool ZOVuruziAudio::FlagAdaptor::getRealValue(ComponentAudioData* data)
{
    return QZ::DSP::loadRelaxed(m_pField(*static_cast<D*>(data)));
}

void ZOVuruziAudio::PedalAdaptor::onValueChanged(ComponentAudioData* data, const float& v)
{
    QZ::DSP::storeRelaxed(static_cast<D*>(data)->m_fPedal, v);
}

float ZOVuruziAudio::PedalAdaptor::getRealValue(ComponentAudioData* data)
{
    return QZ::DSP::loadRelaxed(static_cast<D*>(data)->m_fPedal);
}

void ZOVuruziAudio::registerParameters()
{
    // None is saved with presets; each owns its adaptor.
    const auto flag = [this](ValueAdaptor<bool>* adaptor, const char* name, const char* id, ValueToTextFunction text) {
        // The parameter must own its adaptor, because each one is created with new and no other
        // pointer to it is kept here.
        registerParameter<bool>(adaptor, name, id, text, false, true)
            ->setFlags(ParameterBase::kSwitch | ParameterBase::kOwnsAdaptor);
    };
    using F = FlagAdaptor;
    // These lambdas capture nothing, so each converts to the plain function pointer that
    // FlagAdaptor stores.
    flag(new F([](D& d) -> bool& { return d.m_bSwitch[0]; }), "Switch 1", "S1", CONV::on_off);
    flag(new F([](D& d) -> bool& { return d.m_bSwitch[1]; }), "Switch 2", "S2", CONV::on_off);
    flag(new F([](D& d) -> bool& { return d.m_bSwitch[2]; }), "Switch 3", "S3", CONV::on_off);
    flag(new F([](D& d) -> bool& { return d.m_bSwitch[3]; }), "Switch 4", "S4", CONV::on_off);
    // Left and right cross here: a tone heard on the left input sets m_bToneFoundRight, the same
    // crossing the panel's onTimer makes.
    flag(new F([](D& d) -> bool& { return d.m_bToneFoundRight; }), "Ctrl Left", "CL", CONV::false_true);
    flag(new F([](D& d) -> bool& { return d.m_bToneFoundLeft; }), "Ctrl Right", "CR", CONV::false_true);
    flag(new F([](D& d) -> bool& { return d.m_bPedalOver; }), "Pedal Over", "Po", CONV::false_true);
    flag(new F([](D& d) -> bool& { return d.m_bPedalUnder; }), "Pedal Under", "Pu", CONV::false_true);
    Parameter<float>* pedal = registerParameter<float>(new PedalAdaptor(), "Pedal", "Pd", CONV::zero_to_ten, false, true);
    pedal->setDefaultValue(0.5f);
    pedal->setFlags(ParameterBase::kAutomatable | ParameterBase::kModulatable | ParameterBase::kOwnsAdaptor);
    flag(new F([](D& d) -> bool& { return d.m_bCalibrate; }), "Calibrate", "Cl", CONV::on_off);
    flag(new F([](D& d) -> bool& { return d.m_bOverload; }), "Overload", "Ov", CONV::on_off);
}

void ZOVuruziAudio::setSampleRate(float sampleRate, int controlPeriod)
{
    AudioComponentAU::setSampleRate(sampleRate, controlPeriod);
    QZ::VANE::AUDIO::RackBlocker blocker;
    // With no live data only this forwarding is skipped; the base class has already taken the new
    // rate.
    if (D* d = live(blocker))
        d->setSampleRate(sampleRate, controlPeriod);
}

void ZOVuruziAudio::resume()
{
    AudioComponentAU::resume();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = live(blocker))
        d->onResume();
}

// The pointer is meant for use only while the caller's blocker exists, and it has to be tested for
// null first.
ZOVuruziAudio::D* ZOVuruziAudio::live(QZ::VANE::AUDIO::RackBlocker& blocker)
{
    return static_cast<D*>(getInternalAudioData(blocker));
}

int ZOVuruziAudio::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    if (frames <= 0)
        return frames;
    auto* d = static_cast<D*>(data);
    const DB::Database* database = d->getDatabasePtr();
    // Without a database the model counts as 1.
    d->process(system, frames, database != nullptr ? database->getFootControllerModel() : 1);
    return frames;
}

void ZOVuruziAudio::doControllerRate(ComponentAudioData* data, AudioSystemData*)
{
    auto* d = static_cast<D*>(data);
    const DB::Database* database = d->getDatabasePtr();
    // Only model 2 skips the control-rate step. A missing database runs it, which agrees with the
    // model 1 that doBuffer assumes.
    if (database == nullptr || database->getFootControllerModel() != 2)
        d->onControlRate();
}

} // namespace QZ::VANE::COMP
