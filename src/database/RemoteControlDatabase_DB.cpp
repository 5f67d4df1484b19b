#include "src/database/RemoteControlDatabase_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <cmath>

namespace QZ::VANE::DB {

using AUDIO::AbstractEvent;
using AUDIO::Event;
using COMP::ParameterBase;
using QZ::GP::CriticalSectionLocker;

// ---- commands

RemoteControlDatabase::ManipulateRemoteControlCommand::ManipulateRemoteControlCommand(
    RemoteControlDatabase* database, AbstractFingerprint abstract, ParameterBase* parameter, bool set)
    : m_pDatabase(database), m_uAbstract(abstract), m_pParameter(parameter), m_bSet(set)
{
    setName(set ? "Set Remote Control" : "Remove Remote Control");
}

RemoteControlDatabase::ManipulateRemoteControlCommand::~ManipulateRemoteControlCommand() = default;

bool RemoteControlDatabase::ManipulateRemoteControlCommand::traverseCommand(bool forward, eCommand)
{
    if (forward == m_bSet)
        m_pDatabase->__setRemoteControl(m_pParameter, m_uAbstract);
    else
        m_pDatabase->__removeRemoteControl(m_pParameter, m_uAbstract);
    return true;
}

RemoteControlDatabase::LoadingFlagControlCommand::LoadingFlagControlCommand(bool value,
                                                                            RemoteControlDatabase* database)
    : m_bValue(value), m_pDatabase(database)
{
}

RemoteControlDatabase::LoadingFlagControlCommand::~LoadingFlagControlCommand() = default;

bool RemoteControlDatabase::LoadingFlagControlCommand::traverseCommand(bool forward, eCommand)
{
    m_pDatabase->m_bLoading.store(forward ? m_bValue : !m_bValue);
    return true;
}

// ---- life cycle

RemoteControlDatabase::RemoteControlDatabase() : m_aLayer(this)
{
    m_aLock.init();
}

RemoteControlDatabase::~RemoteControlDatabase()
{
    m_aLock.deInit();
}

void RemoteControlDatabase::onDatabaseSet()
{
    announceDatabase(m_aLayer);
    m_aLayer.init();
    try {
        loadFixedComponentsConnections();
    } catch (const ChunkBlockError&) {
        // A damaged file leaves the fixed assignments empty; the instance
        // starts all the same and writes a good file when it ends.
    }
}

void RemoteControlDatabase::deInit()
{
    saveFixedComponentsConnections();
}

// ---- learning

void RemoteControlDatabase::doRemoteControlLearn(const AbstractEvent& event)
{
    if (ParameterBase* learner = m_pLearner.exchange(nullptr))
        setRemoteControl(learner, event.getAbstractFingerprint());
    if (m_pControlToHide.exchange(nullptr) != nullptr) {
        Database* database = getDatabasePtr();
        if (UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr)
            ui->scheduleHideOverlayControl();
    }
}

// ---- which map

bool RemoteControlDatabase::isFixedParameter(const ParameterBase* parameter)
{
    return parameter->getComponent() != nullptr && parameter->getComponent()->isFix();
}

const RemoteControlDatabase::tAssignments& RemoteControlDatabase::queryMap(const ParameterBase* parameter) const
{
    return isFixedParameter(parameter) ? m_aFixedAssignments : m_aPresetAssignments;
}

RemoteControlDatabase::tAssignments& RemoteControlDatabase::changeMap(const ParameterBase* parameter)
{
    return isFixedParameter(parameter) && !m_bLoading.load() ? m_aFixedAssignments : m_aPresetAssignments;
}

// ---- assignments

void RemoteControlDatabase::setRemoteControl(ParameterBase* parameter, const AbstractFingerprint& abstract)
{
    removeRemoteControl(parameter);
    addTheCommand(new ManipulateRemoteControlCommand(this, abstract, parameter, true), eRackControlEdit);
}

void RemoteControlDatabase::setRemoteControl(ParameterBase* parameter, const RealFingerprint& real)
{
    if (m_aLayer.getAssignment(real) == kNoAbstractFingerprint)
        m_aLayer.createImplicitAbstractPedal(real);
    setRemoteControl(parameter, m_aLayer.getAssignment(real));
}

void RemoteControlDatabase::setUserSelectedRemoteControl(ParameterBase* parameter, int n)
{
    const AbstractFingerprint pedal = m_aLayer.getPedalAbstraction(n);
    if (pedal != kNoAbstractFingerprint)
        setRemoteControl(parameter, pedal);
}

void RemoteControlDatabase::removeRemoteControl(ParameterBase* parameter)
{
    if (parameter == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(this, "Remove Remote Control");
    AbstractFingerprint abstract = kNoAbstractFingerprint;
    {
        CriticalSectionLocker lock(m_aLock);
        for (const auto& [key, assigned] : changeMap(parameter)) {
            if (assigned == parameter) {
                abstract = key;
                break;
            }
        }
    }
    if (abstract != kNoAbstractFingerprint)
        addTheCommand(new ManipulateRemoteControlCommand(this, abstract, parameter, false), eRackControlEdit);
}

void RemoteControlDatabase::removeConnectionsToTarget(ParameterBase* parameter)
{
    removeRemoteControl(parameter);
    updateControllerAssignmentDisplays();
    onEditBufferChanged();
}

void RemoteControlDatabase::__setRemoteControl(ParameterBase* parameter, const AbstractFingerprint& abstract)
{
    {
        // A control that drives a fixed component is not given to a preset
        // parameter as well.
        CriticalSectionLocker lock(m_aLock);
        if (!m_bLoading.load() && !isFixedParameter(parameter) && m_aFixedAssignments.count(abstract) != 0)
            return;
    }
    __removeRemoteControl(parameter, abstract);
    {
        CriticalSectionLocker lock(m_aLock);
        changeMap(parameter)[abstract] = parameter;
    }
    updateControllerAssignmentDisplays();
    onEditBufferChanged();
}

void RemoteControlDatabase::__removeRemoteControl(ParameterBase* parameter, const AbstractFingerprint& abstract)
{
    {
        CriticalSectionLocker lock(m_aLock);
        changeMap(parameter).erase(abstract);
    }
    updateControllerAssignmentDisplays();
    onEditBufferChanged();
}

// ---- queries

AbstractFingerprint RemoteControlDatabase::getRemoteControlForTarget(ParameterBase* parameter) const
{
    if (parameter == nullptr)
        return kNoAbstractFingerprint;
    CriticalSectionLocker lock(m_aLock);
    for (const auto& [abstract, assigned] : queryMap(parameter)) {
        if (assigned == parameter)
            return abstract;
    }
    return kNoAbstractFingerprint;
}

bool RemoteControlDatabase::hasRemoteControl(ParameterBase* parameter) const
{
    return getRemoteControlForTarget(parameter) != kNoAbstractFingerprint;
}

ParameterBase* RemoteControlDatabase::getParameterForSource(const AbstractFingerprint& abstract) const
{
    CriticalSectionLocker lock(m_aLock);
    for (const tAssignments* map : {&m_aFixedAssignments, &m_aPresetAssignments}) {
        const auto it = map->find(abstract);
        if (it != map->end())
            return it->second;
    }
    return nullptr;
}

ParameterBase* RemoteControlDatabase::findEventListener(const AbstractFingerprint& abstract) const
{
    return getParameterForSource(abstract);
}

ParameterBase* RemoteControlDatabase::getParameterForSource(const RealFingerprint& real) const
{
    return getParameterForSource(m_aLayer.getAssignment(real));
}

ParameterBase* RemoteControlDatabase::findEventListener(const RealFingerprint& real) const
{
    return getParameterForSource(real);
}

std::string RemoteControlDatabase::getRemoteControlName(ParameterBase* parameter) const
{
    const AbstractFingerprint abstract = getRemoteControlForTarget(parameter);
    if (abstract == kNoAbstractFingerprint)
        return kNoRemoteName;
    std::string name = AbstractEvent::getHumanReadable(abstract);
    const RealFingerprint real = m_aLayer.getAssignment(abstract);
    if (real != kNoRealFingerprint)
        name += " (" + Event::getHumanReadable(real) + ")";
    return name;
}

RemoteControlDatabase::tAssignments RemoteControlDatabase::getFixedAssignments() const
{
    CriticalSectionLocker lock(m_aLock);
    return m_aFixedAssignments;
}

RemoteControlDatabase::tAssignments RemoteControlDatabase::getPresetAssignments() const
{
    CriticalSectionLocker lock(m_aLock);
    return m_aPresetAssignments;
}

// ---- events

void RemoteControlDatabase::doEvent(const Event& event)
{
    if (!event.isSupported())
        return;
    if (m_pLearner.load() != nullptr && m_aLayer.getAssignment(event.getFingerprint()) == kNoAbstractFingerprint)
        m_aLayer.createImplicitAbstractPedal(event.getFingerprint());
    if (m_aLayer.doEventLearn(event) || m_aLayer.handleEvent(event))
        return;
    const AbstractEvent* abstract = m_aLayer.getReroutedEvent(event);
    if (abstract == nullptr)
        return;
    if (m_pLearner.load() != nullptr)
        doRemoteControlLearn(*abstract);
    if (!propagateEvent(m_aFixedAssignments, abstract))
        propagateEvent(m_aPresetAssignments, abstract);
    if (!abstract->isBinary()) {
        m_aLayer.doControllerBasedModulations(abstract, true);
    } else if (abstract->getFloatValue() >= 0.5f) {
        // Each press of a switch flips its pedal modulator between 1 and 0.
        const AbstractFingerprint key = abstract->getAbstractFingerprint();
        const bool state = !getOldModGate(key);
        m_aLayer.doControllerBasedModulations(abstract, state);
        setOldModGate(key, state);
    }
}

bool RemoteControlDatabase::propagateEvent(tAssignments& assignments, const AbstractEvent* event)
{
    const AbstractFingerprint abstract = event->getAbstractFingerprint();
    CriticalSectionLocker lock(m_aLock);
    const auto it = assignments.find(abstract);
    if (it == assignments.end())
        return false;
    ParameterBase* parameter = it->second;
    const float min = parameter->getRemoteMin();
    const float max = parameter->getRemoteMax();
    const float value = event->getFloatValue();
    const bool pressed = value >= 0.5f;
    const bool hadGate = hasOldGate(abstract);
    const bool pressEdge = pressed && (!hadGate || !getOldGate(abstract));
    const bool isSwitch = parameter->hasFlag(ParameterBase::kSwitch);
    if (isSwitch && parameter->hasFlag(ParameterBase::kMomentary)) {
        // Follows the control: on while pressed.
        if (!hadGate || getOldGate(abstract) != pressed)
            parameter->setNormedValue(pressed ? max : min);
        setOldGate(abstract, pressed);
    } else if (isSwitch || event->isBinary()) {
        // A switch toggles its parameter between the range's ends on each
        // press: to the end farther from the value (the maximum on a tie),
        // which also holds for an inverted range.
        if (pressEdge) {
            const float normed = parameter->getNormedValue();
            parameter->setNormedValue(std::fabs(normed - max) >= std::fabs(normed - min) ? min + (max - min) : min);
        }
        setOldGate(abstract, pressed);
    } else {
        // A pedal or controller sweeps the range (inverted when min > max).
        parameter->setNormedValue(min + (max - min) * value);
    }
    return true;
}

// ---- notifications

void RemoteControlDatabase::updateControllerAssignmentDisplays()
{
    Database* database = getDatabasePtr();
    if (UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr)
        ui->onControllerAssignmentChanged();
}

void RemoteControlDatabase::onEditBufferChanged()
{
    COMP::DatabaseLink* link = COMP::DatabaseLink::of(getDatabasePtr());
    if (COMP::SoundDatabaseLink* sound = link != nullptr ? link->getSoundDatabase() : nullptr)
        sound->markEditBufferModified();
}

} // namespace QZ::VANE::DB
