#include "src/database/RemoteControlDatabase_DB.h"

#include "src/database/ChunkBlock_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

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
    // An instance writes its files when its editor closes (SettingsFiles).
    if (SettingsFiles::isInstanceDatabase(getDatabasePtr()))
        return;
    saveFixedComponentsConnections();
    m_aLayer.saveSchemeIfChanged();
}

// ---- learning: the event thread's side

bool RemoteControlDatabase::pushLearn(const tPendingLearn& learn)
{
    if (!m_aPendingLearns.tryPush(learn))
        return false;
    m_iWaitingLearns.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool RemoteControlDatabase::postRemoteControlLearn(const Event& event, AbstractFingerprint abstract)
{
    m_uPostsInFlight.fetch_add(1, std::memory_order_acq_rel);
    tPendingLearn learn;
    learn.m_pLearner = m_pLearner.exchange(nullptr);
    bool posted = false;
    if (learn.m_pLearner != nullptr) {
        learn.m_uReal = event.getFingerprint();
        learn.m_uAbstract = abstract;
        learn.m_fValue = event.getFloatValue();
        learn.m_bBinary = event.isBinary();
        const bool known = abstract != kNoAbstractFingerprint;
        learn.m_bHadGate = known && hasOldGate(abstract);
        learn.m_bOldGate = learn.m_bHadGate && getOldGate(abstract);
        posted = pushLearn(learn);
        // The event's press belongs to the control from now on, as if it
        // had driven the learner at once.
        if (posted && known && (learn.m_bBinary || learn.m_pLearner->hasFlag(ParameterBase::kSwitch)))
            setOldGate(abstract, learn.m_fValue >= 0.5f);
    }
    m_uPostsInFlight.fetch_sub(1, std::memory_order_acq_rel);
    return posted;
}

bool RemoteControlDatabase::postEditorLearn(RealFingerprint real, AbstractFingerprint target)
{
    tPendingLearn learn;
    learn.m_uReal = real;
    learn.m_uAbstract = target;
    return pushLearn(learn);
}

// ---- learning: the main thread's side

void RemoteControlDatabase::takeUpLearns()
{
    std::unique_lock<std::mutex> taking(m_aTakeLock, std::try_to_lock);
    if (!taking.owns_lock() || !hasPendingLearns())
        return;
    // The undo lock is held from the pop to the last command, so a parameter
    // that leaves (inside an undo command) either goes after its learn was
    // made, or voids the learn before it is popped.
    AUDIO::RackBlocker undoLock;
    undoLock.setLockUndoBuffer(getUndoBuffer());
    for (;;) {
        const uint32_t position = m_aPendingLearns.getReadPosition();
        tPendingLearn learn;
        if (!m_aPendingLearns.tryPop(learn))
            break;
        m_iWaitingLearns.fetch_sub(1, std::memory_order_acq_rel);
        try {
            if (learn.m_pLearner == nullptr)
                m_aLayer.completeEventLearn(learn.m_uReal, learn.m_uAbstract);
            else if (!isForgotten(learn.m_pLearner, position))
                doRemoteControlLearn(learn);
        } catch (const std::exception&) {
            // A learn the undo system could not take is lost; the service
            // thread that calls here goes on with the next one.
        }
    }
    // A forgotten parameter's learns are all taken once the reading
    // position passed the point where it was forgotten.
    const uint32_t read = m_aPendingLearns.getReadPosition();
    std::lock_guard<std::mutex> hold(m_aForgottenLock);
    std::erase_if(m_aForgotten,
                  [read](const auto& forgotten) { return static_cast<int32_t>(forgotten.second - read) <= 0; });
}

void RemoteControlDatabase::doRemoteControlLearn(const tPendingLearn& learn)
{
    const bool implicitPedal = learn.m_uAbstract == kNoAbstractFingerprint;
    if (implicitPedal)
        setRemoteControl(learn.m_pLearner, learn.m_uReal); // makes the pedal when the control still has none
    else
        setRemoteControl(learn.m_pLearner, learn.m_uAbstract);
    if (m_pControlToHide.exchange(nullptr) != nullptr) {
        Database* database = getDatabasePtr();
        if (UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr)
            ui->scheduleHideOverlayControl();
    }
    // The event that completed the learn drives what its control now
    // drives (the learner, or a fixed component's parameter that keeps the
    // control). It is set outside the maps' lock, so the event thread never
    // waits for what a set runs here; it cannot leave meanwhile, since this
    // thread holds the undo lock.
    const AbstractFingerprint abstract = implicitPedal ? m_aLayer.getAssignment(learn.m_uReal) : learn.m_uAbstract;
    if (ParameterBase* parameter = getParameterForSource(abstract))
        driveParameter(parameter, learn.m_fValue, learn.m_bBinary, learn.m_bHadGate, learn.m_bOldGate);
    // A new pedal's modulator follows a continuous control; a switch flips
    // it from its next press on (its pressed state belongs to the event
    // thread). Nothing is connected to a new pedal's modulator yet.
    if (implicitPedal && !learn.m_bBinary)
        m_aLayer.setPedalModulatorValue(abstract, learn.m_fValue);
}

void RemoteControlDatabase::forgetLearner(ParameterBase* parameter)
{
    ParameterBase* learning = parameter;
    m_pLearner.compare_exchange_strong(learning, nullptr);
    // A post that claimed the parameter before the exchange has published
    // its learn once no post is in flight.
    while (m_uPostsInFlight.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    if (!hasPendingLearns())
        return;
    std::lock_guard<std::mutex> hold(m_aForgottenLock);
    m_aForgotten.emplace_back(parameter, m_aPendingLearns.getWritePosition());
}

bool RemoteControlDatabase::isForgotten(const ParameterBase* parameter, uint32_t position)
{
    std::lock_guard<std::mutex> hold(m_aForgottenLock);
    return std::any_of(m_aForgotten.begin(), m_aForgotten.end(), [&](const auto& forgotten) {
        return forgotten.first == parameter && static_cast<int32_t>(forgotten.second - position) > 0;
    });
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
    forgetLearner(parameter);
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

ParameterBase* RemoteControlDatabase::assignedParameter(AbstractFingerprint abstract) const
{
    for (const tAssignments* map : {&m_aFixedAssignments, &m_aPresetAssignments}) {
        const auto it = map->find(abstract);
        if (it != map->end())
            return it->second;
    }
    return nullptr;
}

ParameterBase* RemoteControlDatabase::getParameterForSource(const AbstractFingerprint& abstract) const
{
    CriticalSectionLocker lock(m_aLock);
    return assignedParameter(abstract);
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
    if (m_aLayer.doEventLearn(event))
        return;
    if (m_pLearner.load() != nullptr && m_aLayer.getAssignment(event.getFingerprint()) == kNoAbstractFingerprint) {
        // A control never seen before becomes learnable: the main thread
        // makes its pedal.
        postRemoteControlLearn(event, kNoAbstractFingerprint);
        return;
    }
    if (m_aLayer.handleEvent(event))
        return;
    const AbstractEvent* abstract = m_aLayer.getReroutedEvent(event);
    if (abstract == nullptr)
        return;
    // A learned event drives its parameter once the main thread assigned it.
    const bool learned = m_pLearner.load() != nullptr && postRemoteControlLearn(event, abstract->getAbstractFingerprint());
    if (!learned && !propagateEvent(m_aFixedAssignments, abstract))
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
    const float value = event->getFloatValue();
    const bool hadGate = hasOldGate(abstract);
    const bool oldGate = hadGate && getOldGate(abstract);
    if (driveParameter(it->second, value, event->isBinary(), hadGate, oldGate))
        setOldGate(abstract, value >= 0.5f);
    return true;
}

bool RemoteControlDatabase::driveParameter(ParameterBase* parameter, float value, bool binary, bool hadGate,
                                           bool oldGate)
{
    const float min = parameter->getRemoteMin();
    const float max = parameter->getRemoteMax();
    const bool pressed = value >= 0.5f;
    const bool isSwitch = parameter->hasFlag(ParameterBase::kSwitch);
    if (isSwitch && parameter->hasFlag(ParameterBase::kMomentary)) {
        // Follows the control: on while pressed.
        if (!hadGate || oldGate != pressed)
            parameter->setNormedValue(pressed ? max : min);
        return true;
    }
    if (isSwitch || binary) {
        // A switch toggles its parameter between the range's ends on each
        // press: to the end farther from the value (the maximum on a tie),
        // which also holds for an inverted range.
        if (pressed && !oldGate) {
            const float normed = parameter->getNormedValue();
            parameter->setNormedValue(std::fabs(normed - max) >= std::fabs(normed - min) ? min + (max - min) : min);
        }
        return true;
    }
    // A pedal or controller sweeps the range (inverted when min > max).
    parameter->setNormedValue(min + (max - min) * value);
    return false;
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
