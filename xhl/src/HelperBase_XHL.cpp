/*
 * Runs the polling thread that turns the device's input buffers into notifications. Each pass
 * compares switch bits with the stored states, hands raw values to the pedals and encoders, drains
 * the MIDI parsers and then waits in waitForEvents(). The passes hold the controller lock while
 * they call the client, and the switch, pedal and encoder passes stay idle until
 * setCallbackActive() enables them. init() has to come before polling, as it sets the controller
 * and creates the parsers.
 */
#include "xhl/src/HelperBase_XHL.h"

#include "xhl/src/Encoder_XHL.h"
#include "xhl/src/MidiParser_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SysExStore_XHL.h"

#include <chrono>

namespace QZ::XHL {

// States start as released, so a switch already held down at the first pass is reported as
// pressed.
HelperBase::HelperBase(int numSwitches, int numPedals, int numEncoders)
    : m_iNumPedals(numPedals), m_iNumSwitches(numSwitches), m_iNumEncoders(numEncoders),
      m_aSwitchStates(static_cast<size_t>(std::max(numSwitches, 0)), 0)
{
}

HelperBase::~HelperBase() = default;

void HelperBase::init(ControllerBase* controller)
{
    m_pController = controller;
    for (int i = 0; i < controller->getNumMidiInputs(); ++i)
        m_aInputParsers.push_back(std::make_unique<MidiParser>());
    for (int i = 0; i < controller->getNumMidiOutputs(); ++i)
        m_aOutputParsers.push_back(std::make_unique<MidiParser>());
}

void HelperBase::setCallbackActive(ControllerBase::eHWElement kind, bool enabled)
{
    if (kind >= ControllerBase::eSwitches && kind <= ControllerBase::eEncoders)
        m_aPassEnabled[kind].store(enabled);
}

MidiParser* HelperBase::getMidiParser(XHLCallback::ePortType type, int index)
{
    auto& list = type == XHLCallback::eInputPort ? m_aInputParsers : m_aOutputParsers;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

bool HelperBase::sleepUnlessStopped(int ms)
{
    std::unique_lock<std::mutex> g(m_waitLock);
    // The predicate is tested before waiting too, so a stop requested earlier ends the sleep at
    // once.
    return m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
}

void HelperBase::run()
{
    // The buffer addresses are fetched once per thread run, so the areas must not move while it
    // polls.
    getEncoderBuffer(&m_pEncoderInput);
    getDigitalBuffer(&m_pDigitalInput);
    getAnalogBuffer(&m_pAnalogInput);
    while (!m_bStop.load()) {
        if (m_pController == nullptr || !m_pController->isConnected()) {
            sleepUnlessStopped(m_timing.disconnectedMs);
            continue;
        }
        checkSwitches();
        checkEncoders();
        checkPedals();
        checkMidiEvents();
        m_pController->doControllerSpecificStuff();
        waitForEvents();
    }
}

bool HelperBase::startPolling()
{
    if (isThreadAttached())
        return true;
    // Cleared before the start because run() ends at once when it finds the flag set.
    m_bStop.store(false);
    return startThread(ePriority1);
}

void HelperBase::terminate()
{
    if (isThreadAttached()) {
        {
            // The flag is set under the lock of the wait. Otherwise the thread could test it, miss
            // the notification and sleep on, for up to 1000 ms while disconnected.
            std::lock_guard<std::mutex> g(m_waitLock);
            m_bStop.store(true);
        }
        m_wake.notify_all();
        // The caller must not hold the controller lock here: a pass waiting for that lock could
        // not finish, and the join would not return.
        joinThread();
        sleepUnlessStopped(m_timing.terminateMs);
    }
    m_bStop.store(false);
}

void HelperBase::checkSwitches()
{
    if (!isCallbackActive(ControllerBase::eSwitches) || m_pDigitalInput == nullptr)
        return;
    GP::CriticalSectionLocker g(m_pController->getLock());
    m_pController->preProcessDigitalBuffer(m_pDigitalInput);
    const bool invert = m_pController->getInvertButtons();
    for (int i = 0; i < m_iNumSwitches; ++i) {
        // Bits count from the lowest: switch 10 is bit 2 of byte 1. Unless buttons are inverted, a
        // clear bit means pressed.
        const bool bit = (m_pDigitalInput[i / 8] >> (i % 8)) & 1;
        const bool pressed = invert ? bit : !bit;
        if (pressed != (m_aSwitchStates[static_cast<size_t>(i)] != 0))
            buttonChanged(i);
    }
}

void HelperBase::buttonChanged(int i)
{
    // Toggles the stored state, so it may only be called when the input differs from it. The state
    // changes even without a client, so a client that becomes active later is not told of earlier
    // changes.
    uint8_t& state = m_aSwitchStates[static_cast<size_t>(i)];
    state = state ? 0 : 1;
    if (Encoder* enc = m_pController->getEncoderForSwitch(i)) {
        enc->setTouched(state != 0);
        // At sensitivity 255 a touch marks the encoder as touched, but the press is not sent as a
        // switch event.
        if (enc->getTouchSensitivity() == 255 && state != 0)
            return;
    }
    if (XHLCallback* cb = m_pController->getActiveCallback())
        cb->switchChanged(m_pController->getActiveCallbackHandle(), i, state != 0);
}

void HelperBase::checkPedals()
{
    if (!isCallbackActive(ControllerBase::ePedals) || m_pAnalogInput == nullptr)
        return;
    GP::CriticalSectionLocker g(m_pController->getLock());
    for (int i = 0; i < m_iNumPedals && i < m_pController->getNumPedals(); ++i) {
        // High byte first: bytes 1 and 2 give 1 * 256 + 2 = 258.
        const unsigned raw = m_pAnalogInput[2 * i] * 256u + m_pAnalogInput[2 * i + 1];
        m_pController->getPedal(i)->calculate(raw);
    }
}

void HelperBase::checkEncoders()
{
    if (!isCallbackActive(ControllerBase::eEncoders) || m_pEncoderInput == nullptr)
        return;
    GP::CriticalSectionLocker g(m_pController->getLock());
    for (int i = 0; i < m_pController->getNumEncoders(); ++i) {
        int first = 0, second = 0;
        if (m_pController->getEncoderBytePosition(i, first, second) && first >= 0 && second >= 0 && first < 16 &&
            second < 16)
            m_pController->getEncoder(i)->calculate(m_pEncoderInput[first], m_pEncoderInput[second]);
    }
}

void HelperBase::checkMidiEvents()
{
    if (m_pController == nullptr)
        return;
    GP::CriticalSectionLocker g(m_pController->getLock());
    // The loop index is cast to ePortType, so the input port must be value 0 and the output port
    // value 1.
    for (int type = 0; type < 2; ++type) {
        auto& list = type == 0 ? m_aInputParsers : m_aOutputParsers;
        for (size_t i = 0; i < list.size(); ++i) {
            MidiParser& p = *list[i];
            p.parseRawBytes();
            for (const AB::Event& e : p.getEvents()) {
                if (XHLCallback* cb = m_pController->getActiveCallback())
                    cb->callbackMidiEvent(static_cast<XHLCallback::ePortType>(type), static_cast<int>(i), e);
                // Released whether or not a client took the event, or the stored SysEx data would
                // pile up. A client must use the data during the callback.
                if (e.type == SysExStore::kSysExEventType)
                    SysExStore::release(SysExStore::handleOf(e));
            }
            p.getEvents().clear();
        }
    }
}

} // namespace QZ::XHL
