/*
 * Registers the tuner's parameters, connects its audio data and forwards the rack's calls to that
 * data. Four input pointers are set up: two from the previous component and two from the rack's
 * audio input; the tool bus is attached separately, when the database is set and again after a
 * recompile. Code that fetches the data through audioData holds a RackBlocker and copes with null,
 * while doBuffer and onControlRate receive the data as an argument.
 */
#include "src/components/Tuner/TunerComponentAU_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Tuner/ToolBus_COMP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

namespace {

// snprintf cuts the text to 31 characters plus the terminator, so a long result cannot overrun the
// buffer.
void format(const char* pattern, float value, std::string& text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), pattern, static_cast<double>(value));
    text = buffer;
}

} // namespace

void tuner_reference(float x, std::string& text, Component*)
{
    // x = 0.5 gives 15 + 425, shown as "440 Hz".
    format("%3.0f Hz", 30.0f * x + 425.0f, text);
}

void tuner_pitch(float x, std::string& text, Component*)
{
    // x = 0 gives "-7" and x = 1 gives "7".
    format("%1.0f", 14.0f * x - 7.0f, text);
}

TunerComponentAU::TunerComponentAU() = default;

void TunerComponentAU::registerParameters()
{
    AudioComponentAU::registerParameters(); // no "On/Off": the tuner cannot be switched off
    // Returns its argument so that further flags can be chained onto the same parameter.
    auto notAutomated = [](ParameterBase* p) {
        p->setFlag(ParameterBase::kAutomatable, false);
        return p;
    };
    notAutomated(registerParameter<float>(&m_aGetFreqAdaptor, "Freq", "F", CONV::zero_to_ten, false, false));
    notAutomated(registerParameter<float>(&m_aGetStrobeAdaptor, "LFO", "L", CONV::zero_to_ten, false, false));
    notAutomated(registerParameter<bool>(&m_aGenTone, "Fork", "Fo", CONV::on_off, true, false))
        ->setFlag(ParameterBase::kSwitch, true);
    // The tone pitch shows the same text as "Drop", as the parameter always has.
    notAutomated(registerParameter<int>(&m_aNote, "Tone Pitch", "TP", tuner_pitch, true, false));
    notAutomated(registerParameter<int>(&m_aStrobe, "Strobe On", "str", CONV::on_off, true, false))
        ->setFlag(ParameterBase::kSwitch, true);
    notAutomated(registerParameter<int>(&m_aCents, "Cents On", "cnt", CONV::on_off, true, false));
    notAutomated(registerParameter<int>(&m_aDrop, "Drop", "dp", tuner_pitch, true, false));
    notAutomated(registerParameter<int>(&m_aReference, "Reference", "rf", tuner_reference, true, false));
    // Not passed through notAutomated, so its automatable flag stays as registration left it; only
    // modulation is ruled out here.
    ParameterBase* silent = registerParameter<bool>(&m_aSilentMode, "Silent Mode", "sM", CONV::on_off, true, false);
    silent->setFlag(ParameterBase::kSwitch, true);
    silent->setFlag(ParameterBase::kModulatable, false);
    silent->setVersionStamp(kSilentModeStamp);
}

void TunerComponentAU::initParameters()
{
    AudioComponentAU::initParameters();
    // The lookups are dereferenced at once, so registerParameters must have run and these IDs must
    // match the ones it used. The defaults are in real units, such as 440 for 440 Hz, not 0 to 1
    // positions.
    findParameterByID("TP")->setDefaultValue(69);
    findParameterByID("dp")->setDefaultValue(0);
    findParameterByID("rf")->setDefaultValue(440);
}

void TunerComponentAU::setupConnections()
{
    Component* component = getComponent();
    if (component == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* target = audioData(blocker);
    if (target == nullptr)
        return;
    // A missing source or missing data writes null to both pointers, so no pointer from an earlier
    // connection remains.
    auto connect = [&blocker](Component* source, float** inputs) {
        ComponentAudioData* data = source != nullptr ? source->getAudioData(blocker) : nullptr;
        for (int c = 0; c < 2; ++c)
            inputs[c] = data != nullptr ? data->virtualGetOutputPtr(c) : nullptr;
    };
    connect(component->getPrevComponent(true), &target->m_pInputs[0]);
    DB::Rack* rack = component->getRack();
    // Slots 2 and 3 take the rack's own input, next to the previous component's output in slots 0
    // and 1.
    connect(rack != nullptr ? rack->getAudioIn() : nullptr, &target->m_pInputs[2]);
}

void TunerComponentAU::connectToolBus(D& data)
{
    QZ::AB::AudioBlock* bus = toolBusOf(getDatabasePtr());
    // Without a bus both channels are set to null, which replaces any channels set before.
    data.setToolBus(bus != nullptr ? bus->getChannel(0) : nullptr, bus != nullptr ? bus->getChannel(1) : nullptr);
}

void TunerComponentAU::onDatabaseSet()
{
    AudioComponentAU::onDatabaseSet();
    // Uses the member copy directly; onRecompile connects whatever audioData returns at that time.
    connectToolBus(m_aInternalCopy);
}

void TunerComponentAU::onRecompile()
{
    AudioComponentAU::onRecompile();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker))
        connectToolBus(*d);
}

void TunerComponentAU::setSampleRate(float sampleRate, int controlPeriod)
{
    AudioComponentAU::setSampleRate(sampleRate, controlPeriod);
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker)) {
        DB::Database* database = getDatabasePtr();
        // The database's control period takes precedence; the argument is used only when there is
        // no database.
        d->setSampleRate(sampleRate, database != nullptr ? database->getControlPeriod() : controlPeriod);
    }
}

void TunerComponentAU::suspend()
{
    {
        // The inner scope releases the blocker before the base class suspends.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->clearOutputs();
    }
    AudioComponentAU::suspend();
}

void TunerComponentAU::resume()
{
    AudioComponentAU::resume();
    QZ::VANE::AUDIO::RackBlocker blocker;
    // The detector is reset after the base class has resumed, so detection does not carry on from
    // its state before the suspension.
    if (D* d = audioData(blocker))
        d->resetDetector();
}

int TunerComponentAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    // The cast is unchecked: data must be the TunerAudioData that belongs to this unit.
    static_cast<D*>(data)->process(frames);
    return frames;
}

void TunerComponentAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->onControlRate();
}

} // namespace QZ::VANE::COMP
