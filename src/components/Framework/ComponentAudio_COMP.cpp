/*
 * Implements what audio units share: keeping parameters and modulators, switching on and off,
 * default values, and saving and loading. Parameters are found by name or by ID through two maps,
 * and most calls that affect all of them walk the name map. Switching goes through the "On/Off"
 * parameter when there is one and otherwise straight to the audio data, where it starts a fade.
 * Audio data is reached under a RackBlocker, and the database services are looked up anew for each
 * use, so a unit without a database skips that work.
 */
#include "src/components/Framework/ComponentAudio_COMP.h"

#include "ab/src/InstrumentTypes_AB.h"

#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/FadeGains_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

namespace {
// Must match the name under which CompAudioBase registers the switch; otherwise the lookups miss
// it and switching bypasses the parameter.
const char kOnOffName[] = "On/Off";

// Tells the modulation matrix that the modulator's owner was suspended.
void deliverModulatorSuspended(void* modulator, int32_t)
{
    // Owner and link are looked up on delivery, which may be later than the suspend() that queued
    // it. Without either, nothing is told.
    auto* source = static_cast<Modulator*>(modulator);
    Component* owner = source->getOwnerComponent();
    DatabaseLink* link = owner != nullptr ? DatabaseLink::of(owner->getDatabasePtr()) : nullptr;
    if (ModulationLink* modulation = link != nullptr ? link->getModulation() : nullptr)
        modulation->onModulatorSuspended(source);
}
} // namespace

void ComponentOnOffAdaptor::onValueChanged(ComponentAudioData* data, const bool& value)
{
    // The adaptor keeps its own copy, so getRealValue answers without looking at the audio data.
    m_bValue.store(value, std::memory_order_relaxed);
    // The data may already have this state, for instance when resume() sends all values again; no
    // new fade is started then.
    if (data->isOn() != value)
        data->switchOnOff(value, m_pUnit->getFadeLength());
}

bool ComponentOnOffAdaptor::getRealValue(ComponentAudioData*)
{
    return m_bValue.load(std::memory_order_relaxed);
}

ComponentAudio::ComponentAudio()
    : m_pComponent(nullptr)
    , m_bInitialized(false)
{
}

ComponentAudio::~ComponentAudio()
{
    clearAllParameters();
}

void ComponentAudio::onDatabaseSet()
{
    // The blocker has to outlive the use of the data pointer, here and in the other methods that
    // fetch one.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = getInternalAudioData(blocker))
        announceDatabase(data);
}

void ComponentAudio::init()
{
    m_bInitialized = true;
}

void ComponentAudio::deInit()
{
    m_bInitialized = false;
}

// Empty defaults, so that a unit overrides just the hooks it needs.
void ComponentAudio::doMidi(ComponentAudioData*, MidiEvent*) {}
void ComponentAudio::registerParameters() {}
void ComponentAudio::registerModulators() {}
void ComponentAudio::onRecompile() {}
void ComponentAudio::setSampleRate(float, int) {}
void ComponentAudio::onParameterChanged(ParameterBase*) {}
void ComponentAudio::initParameters() {}

ParameterBase* ComponentAudio::findParameterByName(const char* name) const
{
    // A string_view must not be built from a null pointer.
    if (name == nullptr)
        return nullptr;
    const auto it = m_aParametersByName.find(std::string_view(name));
    return it == m_aParametersByName.end() ? nullptr : it->second;
}

ParameterBase* ComponentAudio::findParameterByID(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const auto it = m_aParametersByID.find(std::string_view(id));
    return it == m_aParametersByID.end() ? nullptr : it->second;
}

void ComponentAudio::registerModulator(Modulator* modulator, const char* name, const char* id)
{
    modulator->setName(name);
    modulator->setID(id);
    // The owner is taken from m_pComponent at this moment, so the component has to be set before
    // modulators are registered.
    modulator->setOwnerComponent(m_pComponent);
    m_aModulators.push_back(modulator);
}

ModulationLink* ComponentAudio::getModulationLink() const
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    return link != nullptr ? link->getModulation() : nullptr;
}

void ComponentAudio::registerModulatorsAtDB()
{
    if (ModulationLink* modulation = getModulationLink()) {
        for (Modulator* modulator : m_aModulators)
            modulation->addModulator(modulator);
    }
}

void ComponentAudio::unregisterModulatorsAtDB()
{
    if (ModulationLink* modulation = getModulationLink()) {
        for (Modulator* modulator : m_aModulators)
            modulation->removeModulator(modulator);
    }
}

void ComponentAudio::unregisterAllParameters()
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    RealTimeControlLink* control = link != nullptr ? link->getRealTimeControl() : nullptr;
    if (control == nullptr)
        return;
    // Only the real-time control's connections are cut; the parameters themselves stay registered
    // in both maps.
    for (const auto& entry : m_aParametersByName)
        control->removeConnectionsToTarget(entry.second);
}

void ComponentAudio::sendCapsuleValuesToAudioEngine()
{
    for (const auto& entry : m_aParametersByName)
        entry.second->sendValueToAudioEngine();
}

void ComponentAudio::setTimeParametersWereAdded(int yy, int mm, int dd, int hh, int mi)
{
    // Packs the fields as decimal digits, so later times give larger numbers: 9, 3, 15, 14, 30
    // becomes 903151430. The year field can be 42 at most, since 43 times 100000000 exceeds 32
    // bits. Parameters registered after this call get no stamp from it.
    const uint32_t stamp = static_cast<uint32_t>(yy) * 100000000u + static_cast<uint32_t>(mm) * 1000000u +
                           static_cast<uint32_t>(dd) * 10000u + static_cast<uint32_t>(hh) * 100u +
                           static_cast<uint32_t>(mi);
    for (const auto& entry : m_aParametersByName)
        entry.second->setVersionStamp(stamp);
}

ComponentAudioData* ComponentAudio::getInternalAudioData(QZ::VANE::AUDIO::RackBlocker& blocker)
{
    // The component decides which copy of the data applies; a unit without a component has just
    // its internal one.
    if (m_pComponent != nullptr)
        return m_pComponent->getAudioData(blocker);
    return getInternalAudioDataCopy();
}

void ComponentAudio::loadFirstLocalPreset()
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    ComponentsDatabaseLink* components = link != nullptr ? link->getComponentsDatabase() : nullptr;
    if (components == nullptr || m_pComponent == nullptr)
        return;
    if (components->getNumLocalPresets(m_pComponent->getComponentsTableID()) > 0)
        components->loadLocalPreset(m_pComponent, 0);
}

void ComponentAudio::clearAllParameters()
{
    // Objects are deleted through the name map alone and the ID map is merely cleared, so a
    // parameter must be in the name map to be freed, and deleting through both would free it
    // twice.
    for (auto& entry : m_aParametersByName)
        delete entry.second;
    m_aParametersByName.clear();
    m_aParametersByID.clear();
}

uint32_t ComponentAudio::getFadeLength() const
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    // A length of 0 makes switchOnOff change the state without a fade.
    return link != nullptr ? FadeGains::getFadeLength(link->getSampleRate()) : 0;
}

void ComponentAudio::setDefaultParamValues()
{
    // The rate comes first, so that the values sent below meet a unit already set up for it.
    if (DatabaseLink* link = DatabaseLink::of(getDatabasePtr()))
        setSampleRate(link->getSampleRate(), link->getControlPeriod());
    setFreshValues();
    for (const auto& entry : m_aParametersByName)
        entry.second->sendDefaultValueToAudioEngine();
    QZ::VANE::AUDIO::RackBlocker blocker;
    // Switching on above may have started a fade; clearing the counter lets a fresh unit start at
    // full gain.
    if (ComponentAudioData* data = getInternalAudioData(blocker))
        data->setFadeCounter(0);
}

void ComponentAudio::setFreshValues()
{
    // The switch is set before initParameters(), so a unit's own initial values have the last
    // word.
    if (ParameterBase* onOff = findParameterByName(kOnOffName))
        onOff->setValue(true);
    initParameters();
}

void ComponentAudio::switchAudioData(bool on)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = getInternalAudioData(blocker))
        data->switchOnOff(on, getFadeLength());
}

void ComponentAudio::clearFadeWhenPluggedOut()
{
    // The audio thread counts down the fade of a plugged-in component. Otherwise nothing would,
    // and the counter would stay where the switch put it.
    if (m_pComponent != nullptr && m_pComponent->isPluggedIn())
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = getInternalAudioData(blocker))
        data->setFadeCounter(0);
}

void ComponentAudio::suspend()
{
    // Modulators are announced before the switch changes. Clearing the fade has to come last,
    // because the switch is what starts it.
    for (Modulator* modulator : m_aModulators)
        NotificationQueue::runOrDefer(&deliverModulatorSuspended, modulator);
    if (ParameterBase* onOff = findParameterByName(kOnOffName))
        onOff->setValue(false);
    else
        switchAudioData(false);
    clearFadeWhenPluggedOut();
}

void ComponentAudio::resume()
{
    if (ParameterBase* onOff = findParameterByName(kOnOffName))
        onOff->setValue(true);
    else
        switchAudioData(true);
    // Sends every parameter's value again once the unit is on, the switch included.
    sendCapsuleValuesToAudioEngine();
    clearFadeWhenPluggedOut();
}

void ComponentAudio::setupABParameterInfo(QZ::AB::ParameterInfo& info, ParameterBase* parameter)
{
    info.flagA = parameter->hasFlag(ParameterBase::kAutomatable);
    info.flagB = true;
    info.flagC = parameter->hasFlag(ParameterBase::kNoModulation);
    info.name.clear();
    info.units.clear();
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    // What a host's reset gives: the value the parameter holds in a component
    // the user has just inserted (host automation describes components that
    // hold their fresh values).
    info.defaultValue = ParameterBase::clampNormed(parameter->getNormedValue());
    // The switch flag is tested first, so a switch reports 2 steps whatever its own step count
    // says.
    if (parameter->hasFlag(ParameterBase::kSwitch)) {
        info.numSteps = 2;
        info.discreteKind = 1;
    } else if (parameter->getStepCount() > 0) {
        info.stepped = 1;
        info.numSteps = parameter->getStepCount();
        // Five steps give kind 2, six give kind 1.
        info.discreteKind = parameter->getStepCount() < 6 ? 2 : 1;
    } else {
        info.numSteps = 0;
        info.discreteKind = 0;
    }
}

void ComponentAudio::save(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    block << static_cast<int32_t>(m_aParametersByName.size());
    for (const auto& entry : m_aParametersByName) {
        // Each parameter gets a block of its own, holding its ID before its value, so that load()
        // can match entries by ID instead of by order.
        QZ::VANE::DB::ChunkBlockWrite nested(&stream, 1);
        nested << entry.second->getShortID();
        entry.second->save(stream);
        nested.endBlockWrite();
    }
    block.endBlockWrite();
}

void ComponentAudio::load(QZ::GP::Stream& stream)
{
    BoolChunkBlockRead block(&stream);
    int32_t count = 0;
    if (block >> count) {
        // Each entry is a nested block; a count larger than what the block
        // holds ends where the block's contents end.
        for (int32_t i = 0; i < count && block.hasContentLeft(); ++i) {
            QZ::VANE::DB::ChunkBlockRead nested(&stream);
            std::string id;
            if (nested.readShortCString(id)) {
                // An unknown ID is passed over and its block still closed before the next entry is
                // opened. Parameters that the stream doesn't mention keep their present values.
                if (ParameterBase* parameter = findParameterByID(id.c_str()))
                    parameter->load(stream);
            }
            nested.endBlockRead();
        }
    }
    block.endBlockRead();
}

} // namespace QZ::VANE::COMP
