/*
 * Links one instance to the foot controller that all instances share. Controller callbacks,
 * filtered by this instance's handle, and switch parameters reach changeControl(), which stores
 * the value and sends an event to the receiver; the built-in pedal first goes through a smoother
 * in onControlRate(). A timed pass, onTimer(), works the other way: it sets lights and preset
 * number and ends host touches. init() must come before setActive(), as it registers the handle.
 * Atomics carry values between the threads, and a lock keeps the receiver fixed during a pass.
 */
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "xhl/src/Init_XHL.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/Pedal_XHL.h"

#include <cmath>
#include <string>

namespace QZ::VANE::COMP {

QZ::XHL::KV2Control* Stompdesk2Interface::s_pKV2C = nullptr;
std::atomic<int32_t> Stompdesk2Interface::s_iInstanceCount{0};
Stompdesk2Interface::Calibrator Stompdesk2Interface::s_aInternalPedalCalibrator;
Stompdesk2Interface::Calibrator Stompdesk2Interface::s_aExternalPedal1Calibrator;
Stompdesk2Interface::Calibrator Stompdesk2Interface::s_aExternalPedal2Calibrator;

namespace {

// Indexed like getCalibrator(), and part of the registry keys, as in AutoCalibrateDK2Ext1Min:
// another order or spelling would lose stored ranges.
constexpr const char* kCalibratorNames[3] = {"DK2Ext1", "DK2Ext2", "DK2"};

} // namespace

// ---- Calibrator

float Stompdesk2Interface::Calibrator::getCalibratedValue(float raw)
{
    float mn = m_fMin.load(), mx = m_fMax.load();
    // While calibrating, the range grows to take in the reading before it is used, so the reading
    // can't fall outside.
    if (m_bCalibrating.load()) {
        mx = std::max(mx, raw);
        mn = std::min(mn, raw);
        set(mn, mx);
    }
    // Taking 3 % off each end makes the stops reachable: a range of 0 to 1 gives lo 0.03 and hi
    // 0.97, so 0.02 becomes 0, 0.25 becomes 0.22 / 0.94 = 0.234 and 0.98 becomes 1.
    const float inset = (mx - mn) * 0.03f;
    const float lo = mn + inset;
    const float hi = mx - inset;
    float x = raw;
    if (x - lo < 0.005f)
        x = lo;
    if (hi - x < 0.005f)
        x = hi;
    if (std::fabs(hi - lo) < 0.01f)
        return 0.5f;
    return (x - lo) / (hi - lo);
}

void Stompdesk2Interface::Calibrator::doCalibration(bool on)
{
    // Reset before the flag goes up, so the new range starts from scratch; switching off keeps
    // what was gathered.
    if (on)
        reset();
    m_bCalibrating.store(on);
}

void Stompdesk2Interface::Calibrator::saveToRegistry(const char* name) const
{
    if (!GP::Registry::isInitialised())
        return;
    const std::string base = std::string("AutoCalibrate") + name;
    // Written only when changed, so an untouched calibration writes nothing.
    float stored = 0.0f;
    const float mn = m_fMin.load(), mx = m_fMax.load();
    // Only the application's scope is compared, so a range that loadFromRegistry() took from the
    // shared scope is written to the application's.
    GP::Registry::get((base + "Min").c_str(), 10000.0f, stored, GP::Registry::eGetApplication);
    if (stored != mn)
        GP::Registry::set((base + "Min").c_str(), mn, GP::Registry::eSetApplication);
    GP::Registry::get((base + "Max").c_str(), -10000.0f, stored, GP::Registry::eGetApplication);
    if (stored != mx)
        GP::Registry::set((base + "Max").c_str(), mx, GP::Registry::eSetApplication);
}

void Stompdesk2Interface::Calibrator::loadFromRegistry(const char* name)
{
    reset();
    if (!GP::Registry::isInitialised())
        return;
    const std::string base = std::string("AutoCalibrate") + name;
    float mn = 10000.0f, mx = -10000.0f;
    GP::Registry::get((base + "Min").c_str(), 10000.0f, mn, GP::Registry::eGetApplicationThenShared);
    GP::Registry::get((base + "Max").c_str(), -10000.0f, mx, GP::Registry::eGetApplicationThenShared);
    set(mn, mx);
}

// Any index other than 0 or 1 means the built-in pedal, which callers address as 2.
Stompdesk2Interface::Calibrator& Stompdesk2Interface::getCalibrator(int pedalIndex)
{
    switch (pedalIndex) {
    case 0:
        return s_aExternalPedal1Calibrator;
    case 1:
        return s_aExternalPedal2Calibrator;
    default:
        return s_aInternalPedalCalibrator;
    }
}

// ---- life cycle

Stompdesk2Interface::Stompdesk2Interface(DB::Database* database) : m_pDatabase(database)
{
    m_lock.init();
    if (s_pKV2C == nullptr) {
        s_pKV2C = QZ::XHL::KV2Control::instance();
        // Set before the polling thread starts reading the pedals.
        for (int i = 0; i < QZ::XHL::KV2Control::kNumPedals; ++i)
            s_pKV2C->getPedal(i)->setThreshold(0.005);
        if (!s_pKV2C->isInitialized())
            s_pKV2C->init();
    }
    ++s_iInstanceCount;
}

Stompdesk2Interface::~Stompdesk2Interface()
{
    // Before the count drops, because deInit() saves the calibration only while it is 1.
    if (m_bInitialised)
        deInit();
    if (--s_iInstanceCount == 0) {
        // Without the layer's start-up nobody else deletes the controller.
        if (!QZ::XHL::Lib::isInitialized())
            delete s_pKV2C;
        s_pKV2C = nullptr;
    }
    m_lock.deInit();
}

void Stompdesk2Interface::init()
{
    if (m_bInitialised)
        return;
    // A further instance must not load, as that would overwrite the ranges already in use.
    if (s_iInstanceCount.load() == 1)
        for (int i = 0; i < 3; ++i)
            getCalibrator(i).loadFromRegistry(kCalibratorNames[i]);
    s_pKV2C->addCallback(this, m_uHandle);
    m_iPassPeriod = kPassMs;
    m_pUpdate = std::make_unique<QZ::GP::WorkQueue>("the foot controller's update", [this] { onTimer(); });
    m_pUpdate->setPeriod(m_iPassPeriod);
    m_pUpdate->wake(); // the first pass at once
    m_bInitialised = true;
}

void Stompdesk2Interface::deInit()
{
    if (!m_bInitialised)
        return;
    // Unhooked first, so input ends before the ranges are saved and the update pass is taken down.
    s_pKV2C->removeCallback(m_uHandle, false);
    if (s_iInstanceCount.load() == 1)
        for (int i = 0; i < 3; ++i)
            getCalibrator(i).saveToRegistry(kCalibratorNames[i]);
    m_pUpdate.reset(); // waits for a pass in progress
    m_bInitialised = false;
}

void Stompdesk2Interface::setEventReceiver(QZ::VANE::AUDIO::AudioClassLink* receiver)
{
    // onTimer() holds this lock over a pass, so the receiver can't change between its null check
    // and updateControl()'s use.
    GP::CriticalSectionLocker g(m_lock);
    m_pReceiver.store(receiver);
}

void Stompdesk2Interface::setSampleRate(float sampleRate)
{
    m_fSampleRate = sampleRate;
    m_fControlRate = sampleRate / static_cast<float>(m_iControlPeriod);
    // Per control period the smoother's speed shrinks by 0.5^(5 / rate), which halves it every 0.2
    // s. At 48000 Hz and a period of 32 the rate is 1500 and the factor about 0.9977.
    m_fDecay = m_fControlRate > 0.0f ? static_cast<float>(std::pow(0.5, 5.0 / m_fControlRate)) : 0.0f;
}

void Stompdesk2Interface::setControlPeriod(int frames)
{
    if (frames <= 0)
        return;
    m_iControlPeriod = frames;
    if (m_fSampleRate > 0.0f)
        setSampleRate(m_fSampleRate);
}

// ---- values

float Stompdesk2Interface::getControlValue(int control) const
{
    return control >= 0 && control < eNumControls ? m_aControlValues[static_cast<size_t>(control)].load() : 0.0f;
}

float Stompdesk2Interface::getDisplay(int control) const
{
    return control >= 0 && control < eNumControls ? m_aDisplayValues[static_cast<size_t>(control)].load() : 0.0f;
}

int Stompdesk2Interface::getTouchCountdown(int control) const
{
    return control >= 0 && control < eNumControls ? m_aTouchCountdowns[static_cast<size_t>(control)].load() : 0;
}

void Stompdesk2Interface::setDisplay(int control, float v)
{
    if (control < 0 || control >= eNumControls || isEqual(getDisplay(control), v))
        return;
    m_aDisplayValues[static_cast<size_t>(control)].store(v);
    sendToHardware(control, v);
}

void Stompdesk2Interface::sendToHardware(int control, float v)
{
    if (s_pKV2C == nullptr)
        return;
    // The display takes the number itself, switch controls a light that is on from 0.5; pedals
    // have nothing to show on the device.
    if (control == ePresetDisplay)
        s_pKV2C->setPresetNr(m_uHandle, static_cast<int>(v));
    else if (control >= 0 && control <= eKickDown)
        s_pKV2C->setSwitchLED(m_uHandle, control, v >= 0.5f);
}

void Stompdesk2Interface::resetMembers()
{
    // Sends nothing. With the stored displays at 0, the next connected pass finds lit switches and
    // the preset number changed and transmits them again.
    for (int i = 0; i < eNumControls; ++i) {
        m_aControlValues[static_cast<size_t>(i)].store(0.0f);
        m_aDisplayValues[static_cast<size_t>(i)].store(0.0f);
    }
}

void Stompdesk2Interface::onHardwareStateChanged(int control, float v) { changeControl(control, v, false); }

void Stompdesk2Interface::changeControl(int control, float v, bool audioThread)
{
    if (control < 0 || control >= eNumControls || isEqual(getControlValue(control), v))
        return;
    // NaN is tested separately because std::clamp returns it unchanged.
    m_aControlValues[static_cast<size_t>(control)].store(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f));
    // The audio thread uses an event on the stack and only requests the host touch; onTimer()
    // carries it out.
    if (audioThread) {
        m_aTouchRequests[static_cast<size_t>(control)].store(true);
        if (AUDIO::AudioClassLink* r = m_pReceiver.load()) {
            AUDIO::Stompdesk2Event e;
            e.setupEvent(control, v);
            r->processEvent(e);
        }
        return;
    }
    if (m_pReceiver.load() != nullptr && m_pDatabase != nullptr && getParameterForControl(control) != nullptr) {
        // Only the first change of a movement touches; later ones just restart the countdown, so
        // the host sees one gesture.
        if (m_aTouchCountdowns[static_cast<size_t>(control)].load() == 0)
            touch(control);
        m_aTouchCountdowns[static_cast<size_t>(control)].store(kTouchPasses);
    }
    sendEvent(control, v);
    m_uChanges.fetch_add(1, std::memory_order_acq_rel); // after the event is queued
}

void Stompdesk2Interface::sendEvent(int control, float v)
{
    AUDIO::AudioClassLink* r = m_pReceiver.load();
    if (r == nullptr)
        return;
    auto* e = new AUDIO::Stompdesk2Event();
    e->setupEvent(control, v);
    if (auto* audioClass = dynamic_cast<AUDIO::KorvaneAudioClassBase*>(r)) {
        // The queue owns the event from here, so only the direct path below deletes it.
        audioClass->enqueueEvent(e);
        return;
    }
    // A receiver without a queue handles the event at once.
    r->processEvent(*e);
    delete e;
}

ParameterBase* Stompdesk2Interface::getParameterForControl(int control) const
{
    if (m_pReceiver.load() == nullptr || m_pDatabase == nullptr || m_pDatabase->getRealTimeControlDB() == nullptr)
        return nullptr;
    // Made just for its fingerprint, the key under which a parameter is assigned to this control.
    AUDIO::Stompdesk2Event e;
    e.setupEvent(control, 0.0f);
    return m_pDatabase->getRealTimeControlDB()->getRemoteControlDB().getParameterForSource(e.getFingerprint());
}

void Stompdesk2Interface::touch(int control)
{
    ParameterBase* p = getParameterForControl(control);
    // A parameter was found only if the database and its real-time part exist, hence no further
    // checks.
    DB::HostAutomationDB* host = p != nullptr ? m_pDatabase->getRealTimeControlDB()->getHostAutomationDB() : nullptr;
    if (host != nullptr)
        host->onTouch(p);
}

void Stompdesk2Interface::unTouch(int control)
{
    ParameterBase* p = getParameterForControl(control);
    DB::HostAutomationDB* host = p != nullptr ? m_pDatabase->getRealTimeControlDB()->getHostAutomationDB() : nullptr;
    if (host != nullptr)
        host->onUnTouch(p);
}

// ---- activity

void Stompdesk2Interface::setActive(bool active)
{
    if (s_pKV2C == nullptr || m_uHandle == 0)
        return;
    // Only the active instance may release the controller; otherwise switching one off would take
    // it from another.
    if (active)
        s_pKV2C->setActiveCallbackHandle(m_uHandle);
    else if (isActive())
        s_pKV2C->setActiveCallbackHandle(0);
}

bool Stompdesk2Interface::isActive() const
{
    return s_pKV2C != nullptr && m_uHandle != 0 && s_pKV2C->getActiveCallbackHandle() == m_uHandle;
}

bool Stompdesk2Interface::getStompdeskDefaultActive()
{
    // In a host, a lone instance takes the controller by default; a second one starts inactive.
    return DB::TargetInfo::isStandalone() || s_iInstanceCount.load() == 1;
}

// ---- calibration

void Stompdesk2Interface::doCalibration()
{
    if (s_pKV2C == nullptr || !s_pKV2C->isConnected())
        return;
    if (GP::Registry::isInitialised())
        GP::Registry::set("DK2Calibrated", 1u, GP::Registry::eSetApplication);
    // Collecting starts before the message shows, so pedal moves made while it is open count. It
    // lasts until endCalibration().
    for (int i = 0; i < 3; ++i)
        getCalibrator(i).doCalibration(true);
    DB::UIDatabaseBase::showMessage(kCalibrationText);
}

void Stompdesk2Interface::endCalibration()
{
    for (int i = 0; i < 3; ++i)
        getCalibrator(i).doCalibration(false);
}

void Stompdesk2Interface::resetCalibrators()
{
    for (int i = 0; i < 3; ++i)
        getCalibrator(i).reset();
}

// ---- XHL callbacks

void Stompdesk2Interface::switchChanged(unsigned long handle, int switchIndex, bool pressed)
{
    if (handle == m_uHandle && switchIndex >= 0 && switchIndex <= eKickDown)
        onHardwareStateChanged(switchIndex, pressed ? 1.0f : 0.0f);
}

void Stompdesk2Interface::pedalChanged(unsigned long handle, int pedalIndex, float value)
{
    if (handle != m_uHandle || pedalIndex < 0 || pedalIndex > 2)
        return;
    const float v = getCalibrator(pedalIndex).getCalibratedValue(value);
    // Index 2, the built-in pedal, only sets a target for the smoother; 0 and 1 take effect at
    // once, which needs the two external controls to be neighbours.
    if (pedalIndex == 2)
        m_fPedalTarget.store(v);
    else
        onHardwareStateChanged(eExternalPedal1 + pedalIndex, v);
}

void Stompdesk2Interface::connectionChanged(bool) { resetMembers(); }

void Stompdesk2Interface::newActiveCallbackHandle(unsigned long) { resetMembers(); }

// ---- the built-in pedal's smoother (audio thread)

void Stompdesk2Interface::onControlRate()
{
    // Published one period late: a count of 5 read now is released at the next call, when the
    // period that took its events is over.
    m_uChangesTaken.store(m_uChangesSeen, std::memory_order_release);
    m_uChangesSeen = m_uChanges.load(std::memory_order_acquire);
    if (!m_bAudioRunning.load(std::memory_order_relaxed))
        m_bAudioRunning.store(true, std::memory_order_release);
    const float target = m_fPedalTarget.load();
    const float d = target - m_fLastReported;
    // Speed grows with the square of the distance from the last reported value, so small jitter is
    // smoothed hard and real moves pass fast. At rate 1500 a distance of 0.5 gives 0.95 x 1500 x
    // 0.25 = 356.
    const float a = 0.95f * m_fControlRate * d * d;
    const float b = m_fSpeed * m_fDecay;
    m_fSpeed = std::max(std::max(a, b), 0.25f);
    // Speed 356 at rate 1500 gives c0 = 0.525 and a coefficient of 0.28; the floor of 0.25 gives
    // 0.9993. The factor 0.95 holds c0 at -0.9 or above for distances up to 1, so the square stays
    // below 1 and the filter settles.
    const double c0 = 1.0 - 2.0 * m_fSpeed / m_fControlRate;
    m_dCoefficient = std::min(c0 * c0, 0.999999);
    m_dSmoothed = target * (1.0 - m_dCoefficient) + m_dCoefficient * m_dSmoothed;
    const auto y = static_cast<float>(m_dSmoothed);
    // A dead band around the smoothed value: after reporting 0.500, y = 0.504 stays silent and
    // 0.506 is sent. Near the ends the value snaps, so exactly 0 and 1 are reached.
    float value = y, lo = y - 0.005f, hi = y + 0.005f;
    if (y <= 0.005f) {
        value = 0.0f;
        lo = -0.005f;
        hi = 0.005f;
    } else if (y >= 0.995f) {
        value = 1.0f;
        lo = 0.995f;
        hi = 1.005f;
    }
    if (m_fLastReported >= lo && m_fLastReported <= hi)
        return;
    changeControl(ePedal, value, true);
    m_fLastReported = value;
}

// ---- the update pass

void Stompdesk2Interface::updateControl(int i)
{
    AUDIO::AudioClassLink* r = m_pReceiver.load();
    if (i == ePresetDisplay) {
        // The preset manager is made after the Database (and this thread)
        // started: it is read only once audio runs.
        if (!m_bAudioRunning.load(std::memory_order_acquire))
            return;
        QZ::PM::MGR::BankManager* banks = r->getBankManager();
        QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr;
        // The display counts from 1: preset number 0 shows as 1.
        if (bank != nullptr)
            setDisplay(i, static_cast<float>(bank->getSelectedPresetNumber() + 1));
        return;
    }
    if (i >= eExternalPedal1) {
        if (!isEqual(getDisplay(i), getControlValue(i)))
            m_aDisplayValues[static_cast<size_t>(i)].store(getControlValue(i));
        return;
    }
    float wanted;
    if (ParameterBase* p = getParameterForControl(i)) {
        const float v = p->getNormedValue();
        if (p->getFlags() & ParameterBase::kSwitch) {
            wanted = v >= 0.5f ? 1.0f : 0.0f;
        } else {
            // Lit in the half nearer the range's maximum, also when reversed: with 0.8 to 0.2 the
            // middle is 0.5 and 0.3 lights up.
            const float lo = p->getRemoteMin(), hi = p->getRemoteMax(), m = (lo + hi) / 2.0f;
            wanted = ((hi > lo && v > m) || (hi <= lo && v < m)) ? 1.0f : 0.0f;
        }
    } else {
        wanted = getControlValue(i) >= 0.5f ? 1.0f : 0.0f;
    }
    setDisplay(i, wanted);
}

void Stompdesk2Interface::onTimer()
{
    // Read before the pass and published after it, so a change that arrives meanwhile still counts
    // as open.
    const uint32_t taken = m_uChangesTaken.load(std::memory_order_acquire);
    const bool connected = s_pKV2C != nullptr && s_pKV2C->isConnected();
    {
        GP::CriticalSectionLocker g(m_lock);
        const bool withDatabase = m_pReceiver.load() != nullptr && m_pDatabase != nullptr;
        if (withDatabase) {
            for (int i = 0; i < eNumControls; ++i) {
                if (m_aTouchRequests[static_cast<size_t>(i)].exchange(false) && getParameterForControl(i) != nullptr) {
                    if (m_aTouchCountdowns[static_cast<size_t>(i)].load() == 0)
                        touch(i);
                    // One more than kTouchPasses, because the countdown below already runs in this
                    // pass.
                    m_aTouchCountdowns[static_cast<size_t>(i)].store(kTouchPasses + 1);
                }
                std::atomic<int32_t>& c = m_aTouchCountdowns[static_cast<size_t>(i)];
                if (c.load() > 0 && --c == 0)
                    unTouch(i);
            }
        }
        // Touches are served above even when disconnected, since parameters can move controls too.
        if (withDatabase && connected)
            for (int i = 0; i < eNumControls; ++i)
                updateControl(i);
    }
    const int period = m_pReceiver.load() != nullptr && !connected ? kDisconnectedMs : kPassMs;
    if (period != m_iPassPeriod && m_pUpdate) {
        m_iPassPeriod = period;
        m_pUpdate->setPeriod(period);
    }
    m_uChangesPassed.store(taken, std::memory_order_release);
}

bool Stompdesk2Interface::isWorkInProgress() const
{
    // In the order input travels: the device, then the interface.
    if (s_pKV2C != nullptr && s_pKV2C->isInputPending())
        return true;
    const uint32_t changes = m_uChanges.load(std::memory_order_acquire);
    // Without a connected controller an update pass shows nothing of a
    // change (no lights, no display; and it comes only once a second): the
    // change is handled once a control period took its event.
    const bool shown = s_pKV2C != nullptr && s_pKV2C->isConnected();
    const uint32_t handled = (shown ? m_uChangesPassed : m_uChangesTaken).load(std::memory_order_acquire);
    // The signed difference survives wrap-around: 2 changes against 0xFFFFFFFF handled gives 3,
    // still open.
    return int32_t(changes - handled) > 0;
}

} // namespace QZ::VANE::COMP
