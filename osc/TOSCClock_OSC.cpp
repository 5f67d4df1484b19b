/*
 * Derives a local time and a beat position from the audio blocks passed to tick. As a slave it
 * sends its own local time to the master, gets it back together with the master's time, and works
 * out the offset from the pair. Replies arrive on the socket thread, which only queues them; the
 * next slave tick evaluates them. State and local time are atomics because the socket threads read
 * them too. A setState call must pick a role before ticks move the time.
 */
#include "osc/TOSCClock_OSC.h"

#include "osc/OSCStream_OSC.h"
#include "osc/TOSCPortManager_OSC.h"
#include "osc/TUDPSocket_OSC.h"
#include "osc/UDPError_OSC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kModeOffset = 6;
constexpr size_t kTimeAOffset = 8;
constexpr size_t kTimeBOffset = 16;
// At most 63 replies wait for the slave's tick.
constexpr unsigned long kMeasurementSlots = 64;

uint64_t readTime(const char* bytes)
{
    OSC::TStream in(bytes, 8);
    uint32_t high = 0;
    uint32_t low = 0;
    in.readU32(high);
    in.readU32(low);
    return OSC::limitTimeTag((uint64_t(high) << 32) | low);
}

} // namespace

bool TOSCClock::TIsTimePacket::matches(const char* data) const { return std::memcmp(data, bytes, sizeof bytes) == 0; }

TOSCClock::TOSCClock(TOSCPortManager* manager) : m_pManager(manager), m_measurements(kMeasurementSlots, tTimeInfo()) {}

TOSCClock::~TOSCClock() = default;

bool TOSCClock::initialize()
{
    if (!m_pSocket) {
        m_pSocket = std::make_unique<TUDPSocket>();
        m_pSocket->open(nullptr, &TOSCClock::socketEventHandler, this);
    }
    return true;
}

// --- State --------------------------------------------------------------------------

void TOSCClock::reset()
{
    // The state goes first, so handleMasterReply, which tests for eSlave, stops queueing replies
    // while the fields are cleared.
    m_iState.store(eOff, std::memory_order_release);
    m_info.offset = 0;
    m_info.synced = false;
    m_info.delay = 0;
    m_info.activity.store(false, std::memory_order_relaxed);
    m_info.jumped = 0;
    m_dSampleRate = 0;
    setLocalTime(0);
    m_uFrameCount = 0;
    m_requestTimer.doStop();
}

void TOSCClock::setStateOff() { reset(); }

void TOSCClock::setStateMaster()
{
    reset();
    m_iState.store(eMaster, std::memory_order_release);
}

void TOSCClock::setStateSlave()
{
    reset();
    m_dIntegral = 0;
    m_dCorrection = 0;
    m_requestTimer.doStart();
    m_uLastRequestTicks = m_requestTimer.getStartTicks();
    m_iUnanswered = 0;
    // Published last: a thread that reads eSlave also sees the fields above already set.
    m_iState.store(eSlave, std::memory_order_release);
}

// --- Tempo ------------------------------------------------------------------------------

void TOSCClock::startClock(double offsetSeconds)
{
    m_bRunning = true;
    // A count-in below zero: 120 bpm and 0.5 s give -1.0, so beat 0 comes after half a second of
    // local time.
    m_dPosition = -(m_dTempo * offsetSeconds / 60.0);
}

// trunc rounds toward zero, so the phase keeps the sign of the position: 2.25 gives 0.25, and
// -0.25 stays -0.25.
double TOSCClock::getTempoPhase() const { return m_dPosition - std::trunc(m_dPosition); }

bool TOSCClock::getNetworkActivity() { return m_info.activity.exchange(false, std::memory_order_acq_rel); }

void TOSCClock::updateInfo(double offset, double delay)
{
    // Each measurement counts for a tenth: from 0, two offsets of 0.05 give 0.005 and then 0.0095.
    m_info.offset = 0.1 * offset + 0.9 * m_info.offset;
    m_info.delay = 0.1 * delay + 0.9 * m_info.delay;
}

uint64_t TOSCClock::getLocalTime(double seconds) const
{
    if (getState() == eOff)
        return OSC::kTimeTagLatest;
    return OSC::secondsToTime(seconds + getLocalSeconds());
}

uint64_t TOSCClock::getRemoteTime(double seconds) const
{
    const eState state = getState();
    if (state == eOff || (state == eSlave && !m_info.synced))
        return OSC::kTimeTagImmediately;
    return OSC::secondsToTime(seconds + getLocalSeconds());
}

// --- Tick ---------------------------------------------------------------------------------

void TOSCClock::tick(uint32_t frames, double sampleRate)
{
    // A block without a usable rate keeps the clock where it is.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;
    // Kept so that the beat position can follow the change of local time, whatever caused it: a
    // counted block, a rate correction or a jump. At 120 bpm, 0.01 s of change moves it 0.02
    // beats.
    const double entry = getLocalSeconds();
    if (sampleRate != m_dSampleRate) {
        m_uFrameCount = 0;
        m_dSampleRate = sampleRate;
    }
    switch (getState()) {
    case eOff:
        break;
    case eMaster:
        // Uses the frames before this block, since the count grows at the end of the tick: with
        // 480 frames at 48000 Hz the first two ticks give 0 and 0.01.
        setLocalTime(double(m_uFrameCount) / m_dSampleRate);
        break;
    case eSlave:
        slaveTick(frames, sampleRate);
        break;
    }
    if (m_bRunning)
        m_dPosition += (getLocalSeconds() - entry) * m_dTempo / 60.0;
    m_uFrameCount += frames;
}

void TOSCClock::slaveTick(uint32_t frames, double sampleRate)
{
    // Set before measure runs, which scales its correction by the block length.
    m_dBlockDuration = frames / sampleRate;
    bool requestNow = false;
    bool jumped = false;
    if (m_measurements.hasItems()) {
        m_iUnanswered = 0;
        m_info.activity.store(true, std::memory_order_relaxed);
        // Only the newest reply counts.
        tTimeInfo newest;
        while (m_measurements.take(newest)) {
        }
        jumped = measure(newest, requestNow);
    }
    // After a jump the local time stays where the jump put it for this block.
    if (!jumped)
        setLocalTime(getLocalSeconds() + std::max(m_dBlockDuration + m_dCorrection, 0.0));
    sendRequestIfDue(requestNow);
}

bool TOSCClock::measure(const tTimeInfo& m, bool& requestNow)
{
    // Assumes equal travel both ways, so the master's time belongs to the midpoint. Sent 10.000,
    // received 10.020, master 10.050: offset 0.040 and half 0.010.
    const double offset = m.masterTime - (m.slaveSent + m.slaveReceived) / 2.0;
    const double echo = m.slaveReceived - m.slaveSent;
    const double half = echo / 2.0;
    const bool jump = offset < -kLockWindow || offset > kLockWindow;
    if (jump) {
        m_info.synced = false;
        m_info.jumped = 1;
        setLocalTime(m.masterTime + echo * 0.25);
        // The sum was built against the old local time and would pull the new one wrong.
        m_dIntegral = 0;
        m_dCorrection = 0;
    } else if (half > m_dLastHalfEcho) {
        // A slower round trip than the last: not trusted for control; ask again.
        m_info.jumped = 0;
        requestNow = true;
    } else {
        m_info.synced = true;
        m_info.jumped = 0;
        m_dIntegral += offset;
        // Seconds added to each coming block until a later measurement replaces it: offset 0.040
        // from a cleared integral and a 0.01 s block give (0.004 + 0.040) * 0.01 = 0.00044.
        m_dCorrection = (m_dIntegral * kIntegralGain + offset) * m_dBlockDuration * kGain;
    }
    // Stored for a refused reply too, so the bar moves with it: after halves of 8 and 12 ms, one
    // of 11 ms is accepted.
    m_dLastHalfEcho = half;
    updateInfo(offset, half);
    return jump;
}

void TOSCClock::sendRequestIfDue(bool requestNow)
{
    const uint64_t now = QZ::GP::Timer::getCurrentTicks();
    const double elapsed = double(now - m_uLastRequestTicks) / double(QZ::GP::Timer::getTicksPerSec());
    bool due = requestNow;
    if (elapsed >= kRequestInterval) {
        due = true;
        // The old count is compared, so six intervals pass and the seventh in a row without a
        // reply clears the activity flag.
        if (m_iUnanswered++ > kUnansweredLimit) {
            m_info.activity.store(false, std::memory_order_relaxed);
            m_iUnanswered = 0;
        }
    }
    if (!due)
        return;
    TOSCPort* master = m_pManager != nullptr ? m_pManager->getClockMaster() : nullptr;
    if (master != nullptr && master->isValid())
        sendPacket(master->getAddress(), eSlaveRequest, getLocalTime(0.0), 0);
    m_uLastRequestTicks = now;
}

// --- Packets --------------------------------------------------------------------------------

long TOSCClock::sendPacket(const TUDPAddress& destination, tMode mode, uint64_t timeA, uint64_t timeB)
{
    OSC::TStream out(m_sendBuffer, kPacketSize);
    out.writeBytes(m_tag.bytes, sizeof m_tag.bytes);
    const uint8_t modeAndReserved[2] = {uint8_t(mode), 0};
    out.writeBytes(modeAndReserved, 2);
    out.writeU64(OSC::limitTimeTag(timeA));
    out.writeU64(OSC::limitTimeTag(timeB));
    if (!m_pSocket)
        return UDP::kUnknownError;
    return m_pSocket->send(m_sendBuffer, kPacketSize, &destination);
}

bool TOSCClock::handleSlaveRequest(const TUDPAddress& sender, const char* bytes, uint32_t length)
{
    if (length != kPacketSize || !m_tag.matches(bytes))
        return false;
    if (uint8_t(bytes[kModeOffset]) == eSlaveRequest && getState() == eMaster) {
        // Time A goes back to the slave, which keeps no list of its requests and relies on this
        // echo.
        sendPacket(sender, eMasterReply, readTime(bytes + kTimeAOffset), OSC::secondsToTime(getLocalSeconds()));
        m_info.activity.store(true, std::memory_order_relaxed);
    }
    return true;
}

void TOSCClock::handleMasterReply()
{
    // Every waiting datagram is read: the socket thread only learns of new
    // data through its wait.
    for (;;) {
        TUDPAddress sender;
        const long got = m_pSocket ? m_pSocket->recv(m_receiveBuffer, kPacketSize, &sender) : UDP::kUnknownError;
        if (got < 0)
            return;
        if (got >= long(kPacketSize) && m_tag.matches(m_receiveBuffer) &&
            uint8_t(m_receiveBuffer[kModeOffset]) == eMasterReply && getState() == eSlave && isFromMaster(sender))
            postMeasurement({OSC::timeToSeconds(readTime(m_receiveBuffer + kTimeAOffset)),
                             OSC::timeToSeconds(readTime(m_receiveBuffer + kTimeBOffset)), getLocalSeconds()});
        // Counted after the measurement is queued, so whoever sees the new count can rely on the
        // queueing being over.
        m_uDatagramsRead.fetch_add(1, std::memory_order_release);
    }
}

bool TOSCClock::postMeasurement(const tTimeInfo& measurement) { return m_measurements.put(measurement); }

bool TOSCClock::isFromMaster(const TUDPAddress& sender) const
{
    // The reply leaves the master's clock socket, whose port is its own: only
    // the host is compared.
    TOSCPort* master = m_pManager != nullptr ? m_pManager->getClockMaster() : nullptr;
    return master != nullptr && master->isValid() && master->getAddress().getAddress() == sender.getAddress();
}

void TOSCClock::socketEventHandler(void* clock) { static_cast<TOSCClock*>(clock)->handleMasterReply(); }
