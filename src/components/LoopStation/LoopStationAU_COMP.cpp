/*
 * Ties the looper's parameters to its audio data: it registers each one with an adaptor and a text
 * function, and hands rate changes, suspend, resume, audio blocks and control ticks on to that
 * data. The setup and rate calls fetch the data under a RackBlocker and skip it when there is
 * none, while doBuffer and onControlRate get it handed in. registerParameters has to run before
 * initParameters, which looks the volumes up by ID.
 */
#include "src/components/LoopStation/LoopStationAU_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

namespace {

// The IDs of the parameters whose flags change after registration.
constexpr const char* kButtons[] = {"rpd", "sN", "u", "r"};
// "_bl" is the switch for the beat lamp, not a lamp itself, yet it is kept from automation along
// with them.
constexpr const char* kLamps[] = {"pl", "rl", "ol", "iE", "by", "_bl"};
constexpr const char* kUnmodulated[] = {"u", "r"};

// Runs read on the component's audio data under the rack blocker; false
// without a component or audio data.
template <class Read>
bool readLamps(Component* component, Read read)
{
    if (component == nullptr)
        return false;
    // The blocker has to outlive data, so read runs before this scope ends.
    QZ::VANE::AUDIO::RackBlocker blocker;
    const auto* data = static_cast<const LoopStationAudioData*>(component->getAudioData(blocker));
    if (data == nullptr)
        return false;
    read(*data);
    return true;
}

} // namespace

void LoopStationAU::registerParameters()
{
    AudioComponentAU::registerParameters();
    registerParameter<bool>(&m_aRecordPlayOverdubAdaptor, "Rec/Play/Dub", "rpd", playRecDubStringizer, false, false);
    registerParameter<bool>(&m_aStopNewAdaptor, "Stop/New", "sN", stopNewStringizer, false, false);
    registerParameter<float>(&m_aPlayLampAdaptor, "Play Lamp", "pl", CONV::on_off, false, false);
    registerParameter<float>(&m_aRecordLampAdaptor, "Record Lamp", "rl", CONV::on_off, false, false);
    registerParameter<float>(&m_aOverdubLampAdaptor, "Overdub Lamp", "ol", CONV::on_off, false, false);
    registerParameter<float>(&m_aEmptyLampAdaptor, "Is Empty", "iE", CONV::on_off, false, false);
    registerParameter<float>(&m_aBeatLampAdaptor, "Beat", "by", CONV::on_off, false, false);
    registerParameter<bool>(&m_aUndoAdaptor, "Undo", "u", CONV::on_off, false, false);
    registerParameter<bool>(&m_aRedoAdaptor, "Redo", "r", CONV::on_off, false, false);
    registerParameter<float>(&m_aRecordVolumeAdaptor, "Record Volume", "iv", D::lexicalInfTo0To20, true, false);
    registerParameter<float>(&m_aPlaybackVolumeAdaptor, "Playback Volume", "ov", D::lexicalInfTo0To20, true, false);
    registerParameter<bool>(&m_aReverseAdaptor, "Reverse", "rEv", CONV::on_off, true, false);
    registerParameter<bool>(&m_aMultiplyOverdubAdaptor, "Multiply Overdub", "Mo", CONV::on_off, true, false);
    registerParameter<bool>(&m_aSyncAdaptor, "Sync", "sy", CONV::on_off, true, false);
    registerParameter<bool>(&m_aAutoStartAdaptor, "Auto Start Record", "aSr", CONV::on_off, true, false);
    registerParameter<float>(&m_aRecordPanAdaptor, "Record Pan", "rp", CONV::left_to_right, true, false);
    registerParameter<bool>(&m_aPhraseSelectAdaptor, "Loop Select", "pAB", loopSelectStringizer, true, false);
    registerParameter<bool>(&m_aBeatLampOnOffAdaptor, "Beat Lamp", "_bl", CONV::on_off, true, false);

    // The loops below use the looked-up parameter unchecked, so each ID in the three tables must
    // match one registered above.
    for (const char* id : kButtons)
        findParameterByID(id)->setFlag(ParameterBase::kMomentary | ParameterBase::kSwitch, true);
    for (const char* id : kLamps)
        findParameterByID(id)->setFlag(ParameterBase::kAutomatable, false);
    for (const char* id : kUnmodulated)
        findParameterByID(id)->setFlag(ParameterBase::kModulatable, false);
    findParameterByID("aSr")->setFlag(ParameterBase::kNoModulation, true);
    // The five numbers are the digit groups of kStamp in the header (5, 03, 16, 11, 24 in
    // 503161124), so the two have to change together.
    setTimeParametersWereAdded(5, 3, 16, 11, 24);
}

void LoopStationAU::initParameters()
{
    AudioComponentAU::initParameters();
    findParameterByID("iv")->setDefaultValue(0.5f);
    findParameterByID("ov")->setDefaultValue(0.5f);
}

void LoopStationAU::setupConnections()
{
    AudioComponentAU::setupConnections();
    // The cast gives null for a missing component or one of another class, and the update is then
    // skipped.
    if (auto* station = dynamic_cast<LoopStation*>(getComponent()))
        station->updateHeadTailState();
    // The messages go where this database shows them.
    m_aInternalCopy.setDatabase(getDatabasePtr());
}

void LoopStationAU::setSampleRate(float sampleRate, int controlPeriod)
{
    AudioComponentAU::setSampleRate(sampleRate, controlPeriod);
    // Stays 0 without a database or sound database. The sum is made before the blocker is taken,
    // so the blocker covers only the two setters.
    int32_t latency = 0;
    if (QZ::VANE::DB::Database* database = getDatabasePtr()) {
        if (QZ::VANE::DB::SoundDatabase* sound = database->getSoundDatabase())
            latency = sound->getInputLatencyInSamples() + sound->getOutputLatencyInSamples();
    }
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker)) {
        d->setSampleRate(sampleRate, controlPeriod);
        d->setLatency(latency);
    }
}

void LoopStationAU::suspend()
{
    {
        // The inner scope releases the blocker before the base class suspends. The loop is stopped
        // first here, while resume() goes the other way round, base class first.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->onSuspend();
    }
    AudioComponentAU::suspend();
}

void LoopStationAU::resume()
{
    AudioComponentAU::resume();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker))
        d->onResume();
}

int LoopStationAU::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    auto* d = static_cast<D*>(data);
    // A negative count would become a huge unsigned one in the cast below.
    if (frames <= 0)
        return 0;
    // Set per block, so a change between live and offline processing is known before the block is
    // processed.
    d->setOffline(system != nullptr && system->m_bOffline);
    d->doBuffer(d->m_pInputs, d->m_pOutputs, static_cast<uint32_t>(frames));
    return frames;
}

void LoopStationAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->onControlRate();
}

// ---- texts

void LoopStationAU::playRecDubStringizer(float, std::string& text, Component* component)
{
    const bool known = readLamps(component, [&](const D& d) {
        // lampOf gives 1.0 to the running mode and 0.5 to one that is only scheduled, so comparing
        // with 0.5 names what runs now, not what is pending.
        if (d.getPlayLamp() > 0.5f)
            text = "Playing";
        else if (d.getRecordLamp() > 0.5f)
            text = "Recording";
        else if (d.getOverdubLamp() > 0.5f)
            text = "Overdubbing";
    });
    if (!known)
        text = "don't know";
}

void LoopStationAU::stopNewStringizer(float, std::string& text, Component* component)
{
    const bool known = readLamps(component, [&](const D& d) {
        text = d.getPlayLamp() > 0.5f || d.getRecordLamp() > 0.5f ? "Stop" : "New";
    });
    if (!known)
        text = "don't know";
}

void LoopStationAU::loopSelectStringizer(float value, std::string& text, Component*)
{
    // The text follows the parameter's value, not the engine: with sync on, the loop named here
    // may still be waiting for the current one to end.
    text = value >= 0.5f ? "Loop B" : "Loop A";
}

} // namespace QZ::VANE::COMP
