/*
 * Links host slot numbers to the parameters of the current rack, in both directions. Set-up takes
 * the slot table, publishes it for reading without a lock and fills the connection map, which each
 * refresh empties and fills again. A host value travels through the audio class to doEvent, which
 * applies it or parks it by slot until applyWaitingHostValues can deliver it. A parameter change
 * goes the other way only while that parameter holds the grab of its slot. Set-up has to run
 * first: until then the table view is null, so nothing connects and slot questions get the
 * "unused" answers.
 */
#include "src/database/HostAutomationDB_DB.h"

#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/ThreadRole_AB.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace QZ::VANE::DB {

namespace {

// Serves as the start value when searching for a minimum, so a parameter stamped with this very
// number would get no slot.
constexpr uint32_t kNoLaterStamp = 0xFFFFFFFFu;
// "unused" has 6 characters and fits, which is why getParameterDisplay can assign it without
// cutting.
constexpr int32_t kDisplayLength = 7;
// The types with reserved slots after their parameters, and how many.
constexpr ComponentsTable kWahType = static_cast<ComponentsTable>(21000);
constexpr ComponentsTable kTalkWahType = static_cast<ComponentsTable>(22000);
// A slot without a host value waiting.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// The slot of one automatable parameter of a sample component.
void addParameter(HostAutomationDBSlots& slots, ComponentsTable type, COMP::ParameterBase* parameter)
{
    // The slot is taken before anything is checked: a parameter without component or display name
    // still uses up a number, with empty texts, so the slots after it do not shift.
    HostAutomationDBSlots::AutomatableParameter& record = slots.append(type);
    COMP::Component* component = parameter->getComponent();
    record.m_sComponentName = component != nullptr ? component->getComponentName() : std::string();
    record.m_sParameterName = parameter->getDisplayName() != nullptr ? parameter->getDisplayName() : "";
    record.m_pValueToText = parameter->getValueToText();
    if (component != nullptr && component->getAudio() != nullptr)
        component->getAudio()->setupABParameterInfo(record.m_aInfo, parameter);
}

// The reserved records keep the default value text and host description. They stay unconnected as
// long as no parameter of the component is itself named "<reserved>".
void addReserved(HostAutomationDBSlots& slots, ComponentsTable type, int count)
{
    for (int i = 0; i < count; ++i) {
        HostAutomationDBSlots::AutomatableParameter& record = slots.append(type);
        record.m_sComponentName = HostAutomationDB::kReserved;
        record.m_sParameterName = HostAutomationDB::kReserved;
    }
}

// Numbers the sample's automatable parameters of the stamp (after the
// first release's, the reserved slots of its type); returns the smallest
// later stamp, kNoLaterStamp when none is left.
uint32_t addParameters(HostAutomationDBSlots& slots, COMP::Component* component, uint32_t stamp)
{
    // With parameters stamped 0, 3 and 5, a call for stamp 0 numbers the first and returns 3, a
    // call for 3 returns 5, and a call for 5 returns kNoLaterStamp.
    uint32_t later = kNoLaterStamp;
    const auto type = static_cast<ComponentsTable>(component->getComponentsTableID());
    if (COMP::ComponentAudio* audio = component->getAudio()) {
        for (const auto& entry : audio->getParameterCollection()) {
            COMP::ParameterBase* parameter = entry.second;
            if (!parameter->hasFlag(COMP::ParameterBase::kAutomatable))
                continue;
            const uint32_t added = parameter->getVersionStamp();
            if (added == stamp)
                addParameter(slots, type, parameter);
            else if (added > stamp && added < later)
                later = added;
        }
    }
    // Only the pass for stamp 0 reserves, so the reserved slots follow the type's first parameters
    // directly and parameters with later stamps are numbered behind them.
    if (stamp == 0) {
        if (type == kWahType)
            addReserved(slots, type, 1);
        else if (type == kTalkWahType)
            addReserved(slots, type, 4);
    }
    return later;
}

// Zero and negative lengths empty the text. Otherwise it counts the chars of the string:
// "<unused>" cut to 5 becomes "<unus".
void cutTo(std::string& text, int32_t maxLength)
{
    if (maxLength <= 0)
        text.clear();
    else if (text.size() > static_cast<size_t>(maxLength))
        text.resize(static_cast<size_t>(maxLength));
}

} // namespace

HostAutomationDB::HostAutomationDB()
{
    // The array has no initialiser in the class, and a zero would count as a real host value
    // waiting for its slot, so every entry is set to the NaN marker here.
    for (std::atomic<float>& value : m_aWaitingValues)
        value.store(kNoValue, std::memory_order_relaxed);
}

HostAutomationDB::~HostAutomationDB() = default;

// ---- set-up

void HostAutomationDB::setupHostAutomatableParameters()
{
    // The owner is stored before the bare pointer is published, and both before the refresh,
    // because setupHostAutomationConnections reads the table through the view and connects nothing
    // while that is null.
    m_pSlots = slotsToNumber();
    m_pSlotsView.store(m_pSlots.get(), std::memory_order_release);
    // The rack compiled before the slots existed (its fixed components come
    // first): its parameters are tied to their slots now, so every control
    // acts from the first block of a fresh instance.
    refreshHostAutomationConnections();
}

std::shared_ptr<const HostAutomationDBSlots> HostAutomationDB::formSlots()
{
    auto slots = std::make_shared<HostAutomationDBSlots>();
    std::list<COMP::Component*> samples;
    createListOfAvailableComponents(samples);
    ComponentsDatabase* registry = getDatabasePtr() != nullptr ? getDatabasePtr()->getComponentsDatabase() : nullptr;
    uint32_t stamp = 0;
    // Each round numbers one stamp across all samples. If the first type has stamps 0 and 4 and
    // the second 0 and 2, the rounds run for 0, 2 and 4, and the slots come out as first/0,
    // second/0, second/2, first/4.
    while (!samples.empty()) {
        uint32_t nextStamp = kNoLaterStamp;
        for (auto it = samples.begin(); it != samples.end();) {
            // A type without a sample takes no slots. Its entry has to go before addParameters
            // would follow the pointer.
            if (*it == nullptr) {
                it = samples.erase(it);
                continue;
            }
            const uint32_t later = addParameters(*slots, *it, stamp);
            // Nothing is left to number for this sample, and its names were copied into the
            // records, so it can be freed while the others go on.
            if (later == kNoLaterStamp) {
                COMP::Component* done = *it;
                if (registry != nullptr)
                    registry->deleteComponent(done, false, false);
                else
                    delete done;
                it = samples.erase(it);
            } else {
                ++it;
            }
            // A finished sample returns kNoLaterStamp, the largest value, and so cannot lower the
            // minimum.
            nextStamp = later < nextStamp ? later : nextStamp;
        }
        // Can become kNoLaterStamp only when every sample has been freed, and then the loop ends
        // before using it.
        stamp = nextStamp;
    }
    return slots;
}

// The caller owns the returned sample; those placed in the list of createListOfAvailableComponents
// are freed by formSlots.
COMP::Component* HostAutomationDB::createComponentForAutomationSetup(ComponentsTable type)
{
    Database* database = getDatabasePtr();
    ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    COMP::Component* component = registry != nullptr ? registry->createComponent(static_cast<int>(type)) : nullptr;
    if (component == nullptr)
        return nullptr;
    // The database needs no check here: without one there is no registry, hence no component, and
    // the method has already returned.
    component->setRack(database->getSoundDatabase() != nullptr ? database->getSoundDatabase()->getRack() : nullptr);
    component->createComponentParts();
    if (COMP::ComponentAudio* audio = component->getAudio()) {
        audio->registerParameters();
        // The sample holds the values a component the user inserts starts
        // with (its parameters' defaults, then switched on and its type's
        // own initial values): its slots' defaults are what a host's reset
        // gives. It is nobody's, so what the changes would tell (the edit
        // buffer, the host, a panel) is dropped.
        COMP::NotificationQueue untold;
        {
            const COMP::NotificationQueue::Deferral quiet(untold);
            for (const auto& entry : audio->getParameterCollection())
                entry.second->sendDefaultValueToAudioEngine();
            // Comes after the defaults so that the type's own initial values win over them.
            audio->setFreshValues();
        }
        // Placed behind the inner scope, so the deferral has ended and the queue holds everything
        // the changes produced.
        untold.discard();
    }
    return component;
}

// ---- connections

void HostAutomationDB::clearHostAutomationConnections()
{
    // Raised before the map is emptied. In the other order applyHostValue could meet an empty map
    // with the flag down, take the slot for one without parameter and drop the value. The flag
    // stays up until refreshHostAutomationConnections lowers it, so after a clear alone host
    // values keep waiting.
    m_bRebuilding.store(true, std::memory_order_release);
    m_aConnections.clear();
    onEditBufferChanged();
}

void HostAutomationDB::refreshHostAutomationConnections()
{
    Database* database = getDatabasePtr();
    if (database == nullptr)
        return;
    // Lives until the method returns and so spans the clear, the walk over the rack and the
    // release of stale grabs.
    AUDIO::RackBlocker blocker;
    if (AUDIO::Rack* audioRack = database->getAudioRack())
        audioRack->block(blocker, eRackReadAccess);
    clearHostAutomationConnections();
    Rack* rack = database->getSoundDatabase() != nullptr ? database->getSoundDatabase()->getRack() : nullptr;
    // List order decides between components of one type: the first to insert its slots keeps them,
    // as setupHostAutomationConnections stops at a slot already taken. Without a rack the loop
    // does nothing, and the map stays empty.
    for (COMP::Component* c = rack != nullptr ? rack->getComponentList() : nullptr; c != nullptr; c = c->getNext())
        if (c->takesHostAutomation())
            setupHostAutomationConnections(c);
    // Lowered only after the whole walk, since a value arriving earlier could find its slot still
    // empty and be dropped. The stale grabs are also checked only now: during the rebuild a grab
    // whose parameter is about to be connected again would look stale.
    m_bRebuilding.store(false, std::memory_order_release);
    releaseStaleTouches();
}

void HostAutomationDB::setupHostAutomationConnections(COMP::Component* component)
{
    const HostAutomationDBSlots* table = m_pSlotsView.load(std::memory_order_acquire);
    const auto* slots =
        table != nullptr ? table->ofType(static_cast<ComponentsTable>(component->getComponentsTableID())) : nullptr;
    if (slots == nullptr || component->getAudio() == nullptr)
        return;
    // Held over the whole loop, so the test for a taken slot and the insert that follows it act as
    // one step.
    QZ::GP::CriticalSectionLocker hold(m_aConnections.lock());
    for (const AutomatableParameter& record : *slots) {
        COMP::ParameterBase* parameter = component->getAudio()->findParameterByName(record.m_sParameterName.c_str());
        // Reserved slots and parameters this component lacks are passed over; their slots remain
        // unconnected.
        if (parameter == nullptr)
            continue;
        const auto slot = static_cast<uint32_t>(record.m_iAutomationNumber);
        // Taken by an earlier component of the type: this one gets no slot.
        if (m_aConnections.containsKey(slot))
            return;
        m_aConnections.insert(slot, parameter);
    }
}

void HostAutomationDB::removeConnectionsToTarget(COMP::ParameterBase* parameter)
{
    // The connection goes first, because releaseStaleTouches recognises the open grab by its slot
    // no longer leading to this parameter.
    m_aConnections.eraseValue(parameter);
    releaseStaleTouches();
}

// ---- values

void HostAutomationDB::setParameterValue(uint32_t slot, float value, int32_t, int32_t)
{
    // NaN marks an empty entry in m_aWaitingValues, so such a value could not be told from "none"
    // if it had to wait.
    if (std::isnan(value))
        return;
    AUDIO::ABAutomationEvent event;
    event.setIndex(slot);
    event.setValue(value);
    // With the engine stopped the value is discarded: it does not wait, and the preset is not
    // marked as modified.
    if (!isEngineRunning())
        return;
    processABEvent(event);
    // Runs whatever became of the event, so the preset counts as modified even if the value still
    // waits or the slot has no parameter.
    onEditBufferChanged();
}

void HostAutomationDB::processABEvent(const AUDIO::ABAutomationEvent& event)
{
    Database* database = getDatabasePtr();
    if (AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr)
        audioClass->processEvent(event);
}

void HostAutomationDB::doEvent(const AUDIO::ABAutomationEvent& event)
{
    const auto slot = static_cast<uint32_t>(event.getIndex());
    // This value is newer than any that waits for the slot.
    if (slot < kNumSlots)
        m_aWaitingValues[slot].store(kNoValue, std::memory_order_relaxed);
    // False means that nothing was applied, so the value goes into the entry just emptied. A slot
    // of 550 or more is still looked up but cannot wait.
    if (!applyHostValue(slot, event.getValue()))
        keepWaiting(slot, event.getValue());
}

void HostAutomationDB::applyWaitingHostValues()
{
    // When nothing waits, a block costs just this one flag read. During a rebuild the waiting flag
    // is left up, so a later block tries again.
    if (!m_bValuesWaiting.load(std::memory_order_acquire) || m_bRebuilding.load(std::memory_order_acquire))
        return;
    // Cleared first: a value that starts to wait during the walk raises it
    // again.
    m_bValuesWaiting.store(false, std::memory_order_relaxed);
    for (uint32_t slot = 0; slot < kNumSlots; ++slot) {
        if (std::isnan(m_aWaitingValues[slot].load(std::memory_order_relaxed)))
            continue;
        // Taking the value and emptying the entry is one step. If doEvent emptied the entry since
        // the read above, NaN comes back and the older value is not applied over the newer one.
        const float value = m_aWaitingValues[slot].exchange(kNoValue, std::memory_order_acq_rel);
        if (std::isnan(value))
            continue;
        if (!applyHostValue(slot, value)) {
            // Puts the value back and raises the flag again. If slots 3, 7 and 9 wait and 7 fails,
            // 3 is done, 7 returns to its entry, 9 was not touched, and the next call walks from
            // slot 0 again.
            keepWaiting(slot, value);
            return;
        }
    }
}

bool HostAutomationDB::applyHostValue(uint32_t slot, float value)
{
    if (!lockForLookUp())
        return false;
    // Read under the lock: a clear that has emptied the map raised it first.
    const bool rebuilding = m_bRebuilding.load(std::memory_order_acquire);
    COMP::ParameterBase* parameter = nullptr;
    if (!rebuilding)
        m_aConnections.findValue(slot, parameter);
    // Left before the parameter is set, so the map is not held during setNormedValueFromHost.
    m_aConnections.lock().leave();
    if (rebuilding)
        return false;
    if (parameter != nullptr)
        parameter->setNormedValueFromHost(value);
    // Also true for a slot without parameter: the value counts as handled, and the callers do not
    // keep it.
    return true;
}

void HostAutomationDB::keepWaiting(uint32_t slot, float value)
{
    if (slot >= kNumSlots)
        return; // no host addresses it
    // If another thread has stored a value since the entry was emptied, the exchange fails and the
    // older value is given up.
    float none = kNoValue;
    // The exchange compares bits, so the NaN that marks "none" matches.
    m_aWaitingValues[slot].compare_exchange_strong(none, value, std::memory_order_acq_rel);
    // Raised after the value is stored, so the acquire read in applyWaitingHostValues that sees
    // the flag sees the value too.
    m_bValuesWaiting.store(true, std::memory_order_release);
}

void HostAutomationDB::sendHostAutomationEvent(COMP::ParameterBase* parameter)
{
    Database* database = getDatabasePtr();
    if (database == nullptr)
        return;
    // Marking the preset is independent of reporting to the host: it also happens in a Quiet scope
    // and without a grab.
    if (parameter->hasFlag(COMP::ParameterBase::kSaved)) {
        const COMP::Component* component = parameter->getComponent();
        const Rack* rack = database->getSoundDatabase() != nullptr ? database->getSoundDatabase()->getRack() : nullptr;
        // Of the fixed components only the preset volume on Audio Out
        // belongs to the preset.
        const bool presetVolume = rack != nullptr && component == rack->getAudioOut() && parameter->getShortID() != nullptr &&
                                  std::strcmp(parameter->getShortID(), "PV") == 0;
        // A parameter without component is treated as part of the preset.
        if (component == nullptr || !component->isFix() || presetVolume)
            onEditBufferChanged();
    }
    uint32_t slot = 0;
    // The range test has to stand before the grab is read, as it protects the array index. On the
    // audio thread a busy map makes connectedSlot fail, and that change is not reported.
    if (m_iQuiet.load(std::memory_order_acquire) > 0 || !connectedSlot(parameter, slot) || slot >= kNumSlots ||
        m_aGrabs[slot].load(std::memory_order_acquire) != parameter)
        return;
    const float value = parameter->getNormedValue();
    if (isEngineRunning())
        sendABAutomationInfo(slot, value);
}

HostAutomationDB::Quiet::Quiet(HostAutomationDB* automation) : m_pAutomation(automation)
{
    // A count rather than a flag lets scopes overlap: two of them take it from 0 to 2, and when
    // one ends it is still 1, so reports stay off.
    if (m_pAutomation != nullptr)
        m_pAutomation->m_iQuiet.fetch_add(1, std::memory_order_acq_rel);
}

HostAutomationDB::Quiet::~Quiet()
{
    if (m_pAutomation != nullptr)
        m_pAutomation->m_iQuiet.fetch_sub(1, std::memory_order_acq_rel);
}

void HostAutomationDB::onTouch(COMP::ParameterBase* parameter)
{
    grab(parameter);
}

bool HostAutomationDB::openEditGrab(COMP::ParameterBase* parameter)
{
    // True only if this call opened the grab. After false because the parameter already holds it,
    // a closeEditGrab would end that earlier gesture.
    return grab(parameter);
}

bool HostAutomationDB::grab(COMP::ParameterBase* parameter)
{
    uint32_t slot = 0;
    QZ::AB::InterfaceBase* host = hostInterface();
    // The map's lock is entered and left inside connectedSlot, before m_aTouchLock is taken, so
    // the two are not nested here.
    if (host == nullptr || !connectedSlot(parameter, slot) || slot >= kNumSlots)
        return false;
    {
        // Covers the test and the store together; otherwise two threads could both find the slot
        // free and the host would get two touches.
        std::lock_guard<std::mutex> hold(m_aTouchLock);
        if (m_aGrabs[slot].load(std::memory_order_relaxed) != nullptr)
            return false;
        m_aGrabs[slot].store(parameter, std::memory_order_release);
    }
    // The host is called after the lock is released, so a call back into this class from there
    // does not meet a held m_aTouchLock.
    host->touchAutomationParameter(slot, getCurrentThread());
    return true;
}

COMP::ParameterBase* HostAutomationDB::takeGrab(uint32_t slot)
{
    std::lock_guard<std::mutex> hold(m_aTouchLock);
    // The exchange hands the holder to a single caller, and only that caller goes on to tell the
    // host.
    return m_aGrabs[slot].exchange(nullptr, std::memory_order_acq_rel);
}

void HostAutomationDB::onUnTouch(COMP::ParameterBase* parameter)
{
    if (parameter == nullptr)
        return;
    // Searches the grabs rather than the map, since the parameter may have lost its connection in
    // the meantime. It ends at the lowest slot the parameter holds.
    for (uint32_t slot = 0; slot < kNumSlots; ++slot) {
        if (m_aGrabs[slot].load(std::memory_order_acquire) != parameter)
            continue;
        {
            std::lock_guard<std::mutex> hold(m_aTouchLock);
            // Another thread may have closed the grab between the first look and the lock; the
            // release is then that thread's to send.
            if (m_aGrabs[slot].load(std::memory_order_relaxed) != parameter)
                return;
            m_aGrabs[slot].store(nullptr, std::memory_order_release);
        }
        if (QZ::AB::InterfaceBase* host = hostInterface())
            host->releaseAutomationParameter(slot, getCurrentThread());
        return;
    }
}

void HostAutomationDB::releaseTouch(uint32_t slot)
{
    // The range test comes first because takeGrab indexes the array unchecked. The grab is cleared
    // even if there is no host to tell.
    if (slot >= kNumSlots || takeGrab(slot) == nullptr)
        return;
    if (QZ::AB::InterfaceBase* host = hostInterface())
        host->releaseAutomationParameter(slot, getCurrentThread());
}

void HostAutomationDB::releaseAllTouches()
{
    for (uint32_t slot = 0; slot < kNumSlots; ++slot)
        if (m_aGrabs[slot].load(std::memory_order_acquire) != nullptr)
            releaseTouch(slot);
}

void HostAutomationDB::releaseStaleTouches()
{
    for (uint32_t slot = 0; slot < kNumSlots; ++slot) {
        COMP::ParameterBase* holder = m_aGrabs[slot].load(std::memory_order_acquire);
        if (holder == nullptr)
            continue;
        COMP::ParameterBase* connected = nullptr;
        // If slot 12 was grabbed by one parameter and now leads to another or to none, the host
        // gets its release for slot 12. The holder is compared by address alone.
        if (!m_aConnections.findValue(slot, connected) || connected != holder)
            releaseTouch(slot);
    }
}

void HostAutomationDB::sendABAutomationInfo(uint32_t slot, float value)
{
    // Tests neither the Quiet count nor the grab nor the engine; sendHostAutomationEvent does that
    // before it calls.
    if (QZ::AB::InterfaceBase* host = hostInterface())
        host->changeAutomationParameter(slot, value, getCurrentThread());
}

QZ::AB::eThread HostAutomationDB::getCurrentThread() const
{
    Database* database = getDatabasePtr();
    if (database == nullptr)
        return QZ::AB::eThreadOther;
    // The audio and the event thread carry their role themselves.
    if (const QZ::AB::eThread role = QZ::AB::ThreadRole::current(); role != QZ::AB::eThreadOther)
        return role;
    QZ::GP::HThread current;
    QZ::GP::HThread::_getHCurrentThread(current);
    return current == database->getUIThread() ? QZ::AB::eThreadUI : QZ::AB::eThreadOther;
}

// ---- the host's questions

void HostAutomationDB::getParameterName(uint32_t slot, int32_t maxLength, std::string& name)
{
    const AutomatableParameter* record = getAutomatableParameter(slot);
    if (record == nullptr) {
        name = "<unused>";
        cutTo(name, maxLength);
        return;
    }
    if (maxLength <= 0) {
        name.clear();
        return;
    }
    // The longest form that fits ("Component Parameter", "Com.Parameter",
    // "Com.Par", else "C.Pa" cut to the length), chosen by the lengths alone
    // and built once into the caller's text.
    const std::string_view component = record->m_sComponentName;
    // The views point into the slot record, which m_pSlots keeps alive; substr shortens itself
    // when a name has fewer than 3 characters.
    const std::string_view parameter = record->m_sParameterName;
    const std::string_view component3 = component.substr(0, 3);
    const std::string_view parameter3 = parameter.substr(0, 3);
    const auto limit = static_cast<size_t>(maxLength);
    const auto join = [&name](std::string_view first, char separator, std::string_view second) {
        name.assign(first);
        name += separator;
        name.append(second);
    };
    // For "Delay" and "Feedback" the forms need 14, 12 and 7 characters: a limit of 14 gives
    // "Delay Feedback", 12 gives "Del.Feedback", 7 gives "Del.Fee", 6 gives "D.Fe" and 3 gives
    // "D.F".
    if (component.size() + 1 + parameter.size() <= limit)
        join(component, ' ', parameter);
    else if (component3.size() + 1 + parameter.size() <= limit)
        join(component3, '.', parameter);
    else if (component3.size() + 1 + parameter3.size() <= limit)
        join(component3, '.', parameter3);
    else {
        join(component.substr(0, 1), '.', parameter.substr(0, 2));
        cutTo(name, maxLength);
    }
}

void HostAutomationDB::getParameterInfo(uint32_t slot, QZ::AB::ParameterInfo& info)
{
    const AutomatableParameter* record = getAutomatableParameter(slot);
    if (record == nullptr)
        return;
    // The caller passes its name limit in the same structure that the copy overwrites, so it is
    // saved before and put back after. The answer comes from the slot record and needs no
    // connection.
    const int32_t nameLength = info.maxNameLength;
    info = record->m_aInfo;
    info.maxNameLength = nameLength;
    if (nameLength > 0)
        getParameterName(slot, nameLength, info.name);
    else
        info.name.clear();
}

bool HostAutomationDB::isSlotConnected(uint32_t slot)
{
    return getDatabasePtr() != nullptr && connectedParameter(slot) != nullptr;
}

float HostAutomationDB::getParameterValue(uint32_t slot)
{
    COMP::ParameterBase* parameter = getDatabasePtr() != nullptr ? connectedParameter(slot) : nullptr;
    // On the audio thread 0 can also mean that another thread held the map.
    return parameter != nullptr ? parameter->getNormedValue() : 0.0f;
}

void HostAutomationDB::getParameterStepName(uint32_t slot, float value, std::string& text)
{
    getParamStringFromVal(slot, value, text, kDisplayLength);
}

void HostAutomationDB::getParameterDisplay(uint32_t slot, int32_t, std::string& text)
{
    COMP::ParameterBase* parameter = getDatabasePtr() != nullptr ? connectedParameter(slot) : nullptr;
    if (parameter == nullptr) {
        text = "unused";
        return;
    }
    // Looks the slot up a second time, so a connection removed in between still ends in "unused".
    getParamStringFromVal(slot, parameter->getNormedValue(), text, kDisplayLength);
}

void HostAutomationDB::getParamStringFromVal(uint32_t slot, float value, std::string& text, int32_t maxLength)
{
    // Keeps the connection from changing while the converter works with the parameter's component.
    // connectedParameter enters the same lock again, which relies on its holder being let in
    // twice.
    QZ::GP::CriticalSectionLocker hold(m_aConnections.lock());
    COMP::ParameterBase* parameter = getDatabasePtr() != nullptr ? connectedParameter(slot) : nullptr;
    const AutomatableParameter* record = getAutomatableParameter(slot);
    if (parameter == nullptr || record == nullptr) {
        text = "unused";
        cutTo(text, maxLength);
        return;
    }
    text.clear();
    // The value is clamped before conversion; a record without converter gives an empty text.
    if (record->m_pValueToText != nullptr)
        record->m_pValueToText(COMP::ParameterBase::clampNormed(value), text, parameter->getComponent());
    cutTo(text, maxLength);
}

// ---- for the panels

int32_t HostAutomationDB::getAutomationIDForParameter(COMP::ParameterBase* parameter)
{
    uint32_t slot = 0;
    // Slot 0 is a valid slot, hence -1 for none.
    return connectedSlot(parameter, slot) ? static_cast<int32_t>(slot) : -1;
}

const HostAutomationDB::AutomatableParameter* HostAutomationDB::getAutomatableParameter(uint32_t slot)
{
    const HostAutomationDBSlots* slots = m_pSlotsView.load(std::memory_order_acquire);
    // Answers for every numbered slot, connected or not; before set-up it returns null.
    return slots != nullptr ? slots->atSlot(slot) : nullptr;
}

void HostAutomationDB::updateControllerAssignmentDisplays()
{
    Database* database = getDatabasePtr();
    if (UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr)
        ui->onControllerAssignmentChanged();
}

void HostAutomationDB::onEditBufferChanged()
{
    if (COMP::DatabaseLink* link = COMP::DatabaseLink::of(getDatabasePtr()))
        if (COMP::SoundDatabaseLink* sound = link->getSoundDatabase())
            sound->markEditBufferModified();
}

// ---- helpers

bool HostAutomationDB::lockForLookUp()
{
    // After true the caller must leave the lock; after false it must not, because it does not hold
    // it.
    if (getCurrentThread() == QZ::AB::eThreadAudio)
        return m_aConnections.lock().tryEnter();
    m_aConnections.lock().enter();
    return true;
}

COMP::ParameterBase* HostAutomationDB::connectedParameter(uint32_t slot)
{
    if (!lockForLookUp())
        return nullptr;
    COMP::ParameterBase* parameter = nullptr;
    m_aConnections.findValue(slot, parameter);
    m_aConnections.lock().leave();
    return parameter;
}

bool HostAutomationDB::connectedSlot(COMP::ParameterBase* parameter, uint32_t& slot)
{
    if (!lockForLookUp())
        return false;
    // The slot is meaningful only when this is true; callers test the result before using it.
    const bool found = m_aConnections.findKey(parameter, slot);
    m_aConnections.lock().leave();
    return found;
}

QZ::AB::InterfaceBase* HostAutomationDB::hostInterface() const
{
    Database* database = getDatabasePtr();
    AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    // Null as soon as the database or the audio class is absent, so callers test the result before
    // each use.
    return audioClass != nullptr ? audioClass->getHostInterface() : nullptr;
}

bool HostAutomationDB::isEngineRunning() const
{
    Database* database = getDatabasePtr();
    return database != nullptr && database->isAudioEngineInitialized();
}

} // namespace QZ::VANE::DB
