/*
 * Keeps the client callbacks in a map by handle, tells them of connection and activation changes,
 * and passes device requests on to the helper. A concrete controller sets the helper, init starts
 * and connects it, and requests made without one fail or do nothing. Requests that carry a handle
 * are compared with the atomic active handle; the registry itself is guarded by the lock, which is
 * held while callbacks run. LED levels are stored first and reach the device only through
 * updateLEDs.
 */
#include "xhl/src/ControllerBase_XHL.h"

#include "xhl/src/Encoder_XHL.h"
#include "xhl/src/HelperBase_XHL.h"
#include "xhl/src/MidiParser_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SysExStore_XHL.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QZ::XHL {

ControllerBase* ControllerBase::m_sInstance = nullptr;

// Negative counts become 0. The LED vector is sized from m_iNumLEDLevels, so that member must stay
// declared before it.
ControllerBase::ControllerBase(int numEncoders, int numPedals, int numLEDLevels)
    : m_iNumEncoders(std::max(numEncoders, 0)), m_iNumPedals(std::max(numPedals, 0)),
      m_iNumLEDLevels(std::max(numLEDLevels, 0)), m_aLEDLevels(static_cast<size_t>(m_iNumLEDLevels), 0)
{
    m_lock.init();
    for (int i = 0; i < m_iNumEncoders; ++i)
        m_aEncoders.push_back(std::make_unique<Encoder>(this, i));
    for (int i = 0; i < m_iNumPedals; ++i)
        m_aPedals.push_back(std::make_unique<Pedal>(this, i));
}

ControllerBase::~ControllerBase()
{
    // A concrete destructor may have run this already. The helper pointer is still set then, so
    // the helper must bear a second stop and disconnect.
    shutdownHelper();
    // The helper goes before the encoders, pedals and lock, so that these still exist while it is
    // being destroyed.
    m_pHelper.reset();
    m_aEncoders.clear();
    m_aPedals.clear();
    m_lock.deInit();
    // Cleared only if it names this object; destroying another controller leaves the registered
    // one in place.
    if (m_sInstance == this)
        m_sInstance = nullptr;
}

void ControllerBase::shutdownHelper()
{
    if (!m_pHelper)
        return;
    // Notifications end before the transport does. Clients are not told here, and m_bConnected
    // keeps its value, unlike in disconnect.
    m_pHelper->stopNotifications();
    m_pHelper->disconnect();
}

void ControllerBase::setHelper(std::unique_ptr<HelperBase> helper) { m_pHelper = std::move(helper); }

// Returns true even when no device answers: the result of connect is dropped, and isConnected
// tells the outcome.
bool ControllerBase::init()
{
    if (m_pHelper)
        m_pHelper->init(this);
    m_bInitialized = true;
    connect();
    return true;
}

// Only success is reported to the callbacks; a failed attempt just stores the false state.
bool ControllerBase::connect()
{
    const bool ok = m_pHelper && m_pHelper->connect();
    m_bConnected.store(ok);
    if (!ok)
        return false;
    sendConnectionStatus(true);
    return true;
}

void ControllerBase::disconnect()
{
    if (m_pHelper)
        m_pHelper->disconnect();
    m_bConnected.store(false);
    sendConnectionStatus(false);
}

void ControllerBase::sendConnectionStatus(bool connected)
{
    // Held over the whole loop, so that no other thread can add or remove a callback while the map
    // is walked.
    GP::CriticalSectionLocker g(m_lock);
    for (auto& [h, cb] : m_aCallbacks)
        cb->connectionChanged(connected);
}

// Takes no lock itself: the caller must hold it, as addCallback and removeCallback do.
void ControllerBase::sendCallbackMapChanged()
{
    for (auto& [h, cb] : m_aCallbacks)
        cb->callbackMapChanged();
}

// Returns whether the new callback became the active one, not whether it was added. With none
// registered before, the first gets handle 1 and true, the second handle 2 and false. Handles
// start at 1 because 0 stands for no active callback.
bool ControllerBase::addCallback(XHLCallback* callback, unsigned long& handle)
{
    GP::CriticalSectionLocker g(m_lock);
    handle = m_uNextHandle++;
    m_aCallbacks[handle] = callback;
    bool becameActive = false;
    if (m_uActiveHandle.load() == 0) {
        // Takes the lock a second time on the same thread, so the lock must be re-entrant. The
        // callback is already in the map and hears of its own activation.
        setActiveCallbackHandle(handle);
        becameActive = true;
    }
    sendCallbackMapChanged();
    return becameActive;
}

bool ControllerBase::removeCallback(unsigned long handle, bool)
{
    // Looked up under the lock: the polling thread reads the map meanwhile.
    GP::CriticalSectionLocker g(m_lock);
    auto it = m_aCallbacks.find(handle);
    if (it == m_aCallbacks.end())
        return false;
    // Erased before a successor is chosen, so the removed callback gets no further calls from here
    // and cannot be picked again.
    m_aCallbacks.erase(it);
    if (m_uActiveHandle.load() == handle)
        setActiveCallbackHandle(m_aCallbacks.empty() ? 0 : m_aCallbacks.begin()->first);
    sendCallbackMapChanged();
    return true;
}

// The handle is not looked up in the map; for an unknown one getActiveCallback returns null.
void ControllerBase::setActiveCallbackHandle(unsigned long handle)
{
    if (handle == m_uActiveHandle.load())
        return;
    GP::CriticalSectionLocker g(m_lock);
    // Runs while the old handle is still stored, so requests an override makes with that handle
    // still pass the isActive test.
    if (handle == 0)
        turnAllDisplaysOff();
    m_uActiveHandle.store(handle);
    for (auto& [h, cb] : m_aCallbacks)
        cb->newActiveCallbackHandle(handle);
}

XHLCallback* ControllerBase::getActiveCallback()
{
    GP::CriticalSectionLocker g(m_lock);
    const unsigned long active = m_uActiveHandle.load();
    if (active == 0)
        return nullptr;
    auto it = m_aCallbacks.find(active);
    return it == m_aCallbacks.end() ? nullptr : it->second;
}

bool ControllerBase::checkHandleExist(unsigned long handle)
{
    GP::CriticalSectionLocker g(m_lock);
    return m_aCallbacks.count(handle) != 0;
}

void ControllerBase::checkSwitches(unsigned long handle)
{
    if (isActive(handle) && m_pHelper)
        m_pHelper->checkSwitches();
}

void ControllerBase::checkPedals(unsigned long handle)
{
    if (isActive(handle) && m_pHelper)
        m_pHelper->checkPedals();
}

void ControllerBase::checkEncoders(unsigned long handle)
{
    if (isActive(handle) && m_pHelper)
        m_pHelper->checkEncoders();
}

void ControllerBase::checkMidiEvents(unsigned long handle)
{
    if (isActive(handle) && m_pHelper)
        m_pHelper->checkMidiEvents();
}

// Takes no handle, so unlike the check calls it works whichever client is active.
void ControllerBase::setCallbackActive(eHWElement element, bool active)
{
    if (m_pHelper)
        m_pHelper->setCallbackActive(element, active);
}

void ControllerBase::setFilterSampleRate(unsigned long handle, double rate)
{
    if (!isActive(handle))
        return;
    for (auto& e : m_aEncoders)
        e->setFilterSampleRate(rate);
    for (auto& p : m_aPedals)
        p->setFilterSampleRate(rate);
}

// Stores the level as 0 to 63, cut rather than rounded: 0.5 gives 31.5 and is kept as 31. False
// means either a refused request or an unchanged value, so true tells the caller that updateLEDs
// has something new to send.
bool ControllerBase::setLEDLevel(unsigned long handle, int index, float level)
{
    if (!isActive(handle) || index < 0 || index >= m_iNumLEDLevels)
        return false;
    // Clamping would let a NaN through, and converting it to an integer is undefined; it counts as
    // full level.
    if (std::isnan(level))
        level = 1.0f;
    const auto v = static_cast<uint8_t>(std::clamp(level, 0.0f, 1.0f) * 63.0f);
    uint8_t& stored = m_aLEDLevels[static_cast<size_t>(index)];
    const bool changed = stored != v;
    stored = v;
    return changed;
}

uint8_t ControllerBase::getLEDLevel(int index) const
{
    return index >= 0 && index < m_iNumLEDLevels ? m_aLEDLevels[static_cast<size_t>(index)] : 0;
}

bool ControllerBase::isInputPending() const
{
    return m_pHelper != nullptr && m_pHelper->isInputPending();
}

bool ControllerBase::updateLEDs(unsigned long handle)
{
    if (!isActive(handle) || !m_pHelper)
        return false;
    // The helper takes a writable buffer, so it gets a copy and cannot alter the stored levels.
    std::vector<uint8_t> copy(m_aLEDLevels);
    return m_pHelper->writeAnalogIO(copy.data(), static_cast<int>(copy.size()));
}

bool ControllerBase::updateTouchSensitivity(unsigned long handle)
{
    if (!isActive(handle) || !m_pHelper)
        return false;
    // A controller without encoders sends the default sensitivity.
    const uint8_t level = m_aEncoders.empty() ? 110 : m_aEncoders.front()->getTouchSensitivity();
    // One value goes out for all 32 bytes: the first encoder's sensitivity stands for every
    // encoder.
    unsigned char block[32];
    std::fill(block, block + 32, level);
    return m_pHelper->writeTouchSensitivity(block, 32);
}

bool ControllerBase::setDirectMonitorMode(unsigned long handle, int mode)
{
    int current = 0;
    if (!isActive(handle) || !m_pHelper || !m_pHelper->getDirectMonitorMode(&current))
        return false;
    // Bit 7 of the device's current mode is carried over, which is why the mode is read first:
    // with 0x81 current, mode 2 is sent as 130; with 0x01 it is sent as 2. The mode is expected
    // within 0 to 127.
    return m_pHelper->setDirectMonitorMode((current & 0x80) ? mode + 128 : mode);
}

// Reports the mode without bit 7, so a device value of 130 reads as 2. On failure the caller's
// variable is left untouched.
bool ControllerBase::getDirectMonitorMode(int* mode)
{
    int current = 0;
    if (mode == nullptr || !m_pHelper || !m_pHelper->getDirectMonitorMode(&current))
        return false;
    *mode = current & 0x7F;
    return true;
}

bool ControllerBase::I2Cread(int a, unsigned char* buffer, int b, int c, int d)
{
    return m_pHelper && m_pHelper->I2Cread(a, buffer, b, c, d);
}

bool ControllerBase::I2Cwrite(int a, unsigned char* buffer, int b, int c, int d)
{
    return m_pHelper && m_pHelper->I2Cwrite(a, buffer, b, c, d);
}

int ControllerBase::getMidiMessageLength(uint8_t status)
{
    return 1 + MidiParser::getDataSizeForStatus(status);
}

// Needs no active handle. Short messages go out in one call, system-exclusive data is fetched from
// the store by the event's handle, and other event types are refused.
bool ControllerBase::sendMidiEvent(int port, AB::Event& event)
{
    if (!m_pHelper)
        return false;
    if (event.type == AB::eEventMidi) {
        unsigned char bytes[4];
        std::copy(event.data, event.data + 4, bytes);
        return m_pHelper->sendMidiEvent(port, bytes, getMidiMessageLength(event.data[0]));
    }
    if (event.type != SysExStore::kSysExEventType)
        return false;
    std::vector<uint8_t> bytes;
    if (!SysExStore::get(SysExStore::handleOf(event), bytes) || bytes.empty())
        return false;
    // 150 bytes go out as pieces of 62, 62 and 26. A failing piece ends the transfer, but the
    // pieces before it have already been sent.
    for (size_t pos = 0; pos < bytes.size(); pos += kSysExPieceSize) {
        const int n = static_cast<int>(std::min<size_t>(kSysExPieceSize, bytes.size() - pos));
        if (!m_pHelper->sendMidiEvent(port, bytes.data() + pos, n))
            return false;
    }
    return true;
}

// The port counts come from virtual methods that return 0 here, so a model must override them
// before its parsers can be reached.
MidiParser* ControllerBase::getMidiParser(XHLCallback::ePortType type, int index)
{
    if (!m_pHelper)
        return nullptr;
    if (type == XHLCallback::eInputPort && index >= getNumMidiInputs())
        return nullptr;
    if (type == XHLCallback::eOutputPort && index >= getNumMidiOutputs())
        return nullptr;
    return m_pHelper->getMidiParser(type, index);
}

int ControllerBase::getFirmwareVersion() const { return m_pHelper ? m_pHelper->getFirmwareVersion() : 0; }

std::string ControllerBase::getDriverVersion() const { return m_pHelper ? m_pHelper->getDriverVersion() : std::string(); }

Pedal* ControllerBase::getPedal(int index)
{
    return index >= 0 && index < m_iNumPedals ? m_aPedals[static_cast<size_t>(index)].get() : nullptr;
}

Encoder* ControllerBase::getEncoder(int index)
{
    return index >= 0 && index < m_iNumEncoders ? m_aEncoders[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace QZ::XHL
