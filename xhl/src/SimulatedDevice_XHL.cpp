/*
 * Plays a device from memory: setters write switch, pedal, encoder and MIDI state into byte
 * buffers, and service() copies them into the areas the client registered. A session runs open(),
 * then registerInput() for the wanted inputs, then repeated service() calls, with call() answering
 * transfers in between. One non-recursive mutex guards the shared state: the public methods take
 * it, while log() and noteInput() rely on the caller holding it. Plug listeners are told only
 * after it is released.
 */
#include "xhl/src/SimulatedDevice_XHL.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace QZ::XHL {

// Switch bits are active low, so all ones means that no switch is pressed.
SimulatedDevice::SimulatedDevice() { m_aDigital.fill(0xFF); }

void SimulatedDevice::log(const std::string& what, std::vector<uint64_t> scalars, std::vector<uint8_t> bytes)
{
    // Takes no lock itself: callers already hold m_lock, and locking it again here would deadlock.
    if (m_bLogging)
        m_aLog.push_back({what, std::move(scalars), std::move(bytes)});
}

void SimulatedDevice::setLogging(bool on)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_bLogging = on;
}

int SimulatedDevice::addCandidate(const std::string& productName, uint16_t firmware)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Candidates are never removed, so the returned index stays valid as the id for open();
    // m_aOpenCounts grows in step and shares that index.
    m_aCandidates.push_back({productName, firmware, {}});
    m_aOpenCounts.push_back(0);
    return static_cast<int>(m_aCandidates.size()) - 1;
}

void SimulatedDevice::setInfoRecord(int candidate, std::vector<uint8_t> record)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_aCandidates.at(static_cast<size_t>(candidate)).infoRecord = std::move(record);
}

void SimulatedDevice::failStep(eStep step, bool fail)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (fail)
        m_aFailing.insert(step);
    else
        m_aFailing.erase(step);
}

void SimulatedDevice::setSwitch(int index, bool pressed)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (index < 0 || index >= 64)
        return;
    // Eight switches share a byte, lowest bit first, and a press clears the bit: switch 10 is bit
    // 2 of byte 1, so pressing it turns 0xFF into 0xFB.
    uint8_t& byte = m_aDigital[static_cast<size_t>(index / 8)];
    const uint8_t bit = static_cast<uint8_t>(1u << (index % 8));
    byte = pressed ? static_cast<uint8_t>(byte & ~bit) : static_cast<uint8_t>(byte | bit);
    noteInput();
}

void SimulatedDevice::setPedal(int index, unsigned raw)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (index < 0 || index >= 64)
        return;
    // Two bytes per pedal, high byte first: pedal 1 at 4095 (0x0FFF) puts 0x0F in byte 2 and 0xFF
    // in byte 3. The index limit of 64 keeps both within the 128 bytes.
    m_aAnalog[static_cast<size_t>(2 * index)] = static_cast<uint8_t>(raw >> 8);
    m_aAnalog[static_cast<size_t>(2 * index + 1)] = static_cast<uint8_t>(raw & 0xFF);
    noteInput();
}

template <size_t N>
static void copyInto(std::array<uint8_t, N>& dst, const std::vector<uint8_t>& src)
{
    // A short source changes only the leading bytes and keeps the rest; a long one is cut to the
    // array's size.
    std::copy_n(src.begin(), std::min(N, src.size()), dst.begin());
}

void SimulatedDevice::setDigitalBytes(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> g(m_lock);
    copyInto(m_aDigital, bytes);
    noteInput();
}

void SimulatedDevice::setAnalogBytes(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> g(m_lock);
    copyInto(m_aAnalog, bytes);
    noteInput();
}

void SimulatedDevice::setEncoderBytes(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> g(m_lock);
    copyInto(m_aEncoder, bytes);
    noteInput();
}

void SimulatedDevice::pushMidiRecords(const std::vector<uint8_t>& records)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_aMidi.insert(m_aMidi.end(), records.begin(), records.end());
    noteInput();
}

void SimulatedDevice::setDirectMonitorValue(int value)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_iDirectMonitor = value;
}

void SimulatedDevice::unplug()
{
    PlugListener* l;
    int was;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bPlugged = false;
        // m_iOpen stays set, so the listener gets the id that was open (-1 for none) and a later
        // close() still logs and counts.
        was = m_iOpen;
        l = m_pListener;
        log("unplug");
    }
    // Called without the lock, so that the listener may call back into the device, for example
    // close(), without deadlocking.
    if (l != nullptr)
        l->deviceRemoved(was);
}

void SimulatedDevice::plug()
{
    PlugListener* l;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bPlugged = true;
        l = m_pListener;
        log("plug");
    }
    if (l != nullptr)
        l->deviceArrived();
}

std::vector<SimulatedDevice::LogEntry> SimulatedDevice::getLog()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_aLog;
}

void SimulatedDevice::clearLog()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_aLog.clear();
}

std::vector<std::vector<uint8_t>> SimulatedDevice::getDigitalOutReports()
{
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<std::vector<uint8_t>> out;
    // Matches the text that call() logs. Since call() logs before it checks anything, refused
    // reports appear here too.
    for (const LogEntry& e : m_aLog)
        if (e.what == "method 2")
            out.push_back(e.bytes);
    return out;
}

int SimulatedDevice::getOpenCount(int candidate)
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_aOpenCounts.at(static_cast<size_t>(candidate));
}

int SimulatedDevice::getCloseCount()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_iCloseCount;
}

bool SimulatedDevice::isOpen()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_iOpen >= 0;
}

void SimulatedDevice::waitForServices(int n)
{
    std::unique_lock<std::mutex> g(m_lock);
    // The target counts from now, so services already done do not help. After five seconds the
    // wait ends without telling the caller whether the target was reached.
    const long target = m_iServiceCount + n;
    m_serviced.wait_for(g, std::chrono::seconds(5), [&] { return m_iServiceCount >= target; });
}

std::vector<int> SimulatedDevice::enumerate()
{
    std::lock_guard<std::mutex> g(m_lock);
    log("enumerate");
    std::vector<int> ids;
    if (m_bPlugged)
        for (size_t i = 0; i < m_aCandidates.size(); ++i)
            ids.push_back(static_cast<int>(i));
    return ids;
}

bool SimulatedDevice::open(int candidate)
{
    std::lock_guard<std::mutex> g(m_lock);
    log("open " + std::to_string(candidate));
    if (!m_bPlugged || m_aFailing.count(eFailOpen) || candidate < 0 ||
        static_cast<size_t>(candidate) >= m_aCandidates.size())
        return false;
    ++m_aOpenCounts[static_cast<size_t>(candidate)];
    m_iOpen = candidate;
    m_aCompleted.fill(false);
    // Areas of an earlier session are forgotten, so inputs have to be registered again after each
    // open.
    m_aAreas.fill(nullptr);
    return true;
}

void SimulatedDevice::close()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_iOpen < 0)
        return;
    log("close");
    ++m_iCloseCount;
    m_iOpen = -1;
    m_aAreas.fill(nullptr);
}

bool SimulatedDevice::call(Transfer& t)
{
    std::lock_guard<std::mutex> g(m_lock);
    log("method " + std::to_string(t.method), t.scalarsIn, t.structIn);
    if (m_iOpen < 0 || !m_bPlugged)
        return false;
    switch (t.method) {
    case eMethodDeviceInfo: {
        if (m_aFailing.count(eFailInfo))
            return false;
        const Candidate& c = m_aCandidates[static_cast<size_t>(m_iOpen)];
        // A scripted record is cut to the room offered in structOut: 10 bytes for a 4-byte
        // structOut give 4, while a shorter record shrinks structOut.
        if (!c.infoRecord.empty()) {
            t.structOut.assign(c.infoRecord.begin(),
                               c.infoRecord.begin() + static_cast<long>(std::min<size_t>(c.infoRecord.size(),
                                                                                         t.structOut.size())));
            return true;
        }
        std::vector<uint8_t> rec(kDeviceInfoSize, 0);
        // The name fills at most bytes 37 to 102, so byte 103 stays zero behind even the longest
        // name; the firmware follows at 104 in the host's byte order.
        std::memcpy(rec.data() + 37, c.productName.data(), std::min<size_t>(c.productName.size(), 66));
        std::memcpy(rec.data() + 104, &c.firmware, 2);
        t.structOut = rec;
        return true;
    }
    case eMethodAutoMessages:
        return !m_aFailing.count(eFailAutoMessages);
    case eMethodGetDirectMonitor:
        t.scalarsOut.assign(1, static_cast<uint64_t>(m_iDirectMonitor));
        return !m_aFailing.count(eFailTransfers);
    case eMethodSetDirectMonitor:
        if (!t.scalarsIn.empty())
            m_iDirectMonitor = static_cast<int>(t.scalarsIn[0]);
        return !m_aFailing.count(eFailTransfers);
    case eMethodDigitalOut:
        if (m_aFailing.count(eFailTransfers))
            return false;
        onDigitalOut(t.structIn);
        return true;
    default:
        return !m_aFailing.count(eFailTransfers);
    }
}

bool SimulatedDevice::registerInput(eInput input, uint8_t* area, int size)
{
    std::lock_guard<std::mutex> g(m_lock);
    log("register " + std::to_string(input), {static_cast<uint64_t>(size)});
    if (m_iOpen < 0)
        return false;
    if ((input == eInputDigital && m_aFailing.count(eFailRegisterDigital)) ||
        (input == eInputAnalog && m_aFailing.count(eFailRegisterAnalog)) ||
        (input == eInputEncoder && m_aFailing.count(eFailRegisterEncoder)))
        return false;
    // Only the pointer is kept: the buffer belongs to the caller and must stay valid until close()
    // or the next open(), since service() writes into it.
    m_aAreas[input] = area;
    m_aAreaSizes[input] = size;
    return true;
}

void SimulatedDevice::service(int ms, int completions[eNumInputs])
{
    std::unique_lock<std::mutex> g(m_lock);
    for (int i = 0; i < eNumInputs; ++i)
        completions[i] = 0;
    if (m_iOpen >= 0 && m_bPlugged) {
        auto fill = [&](eInput in, const uint8_t* src, size_t n) {
            if (m_aAreas[in] == nullptr)
                return;
            std::memcpy(m_aAreas[in], src, std::min(n, static_cast<size_t>(m_aAreaSizes[in])));
            completions[in] = 1;
        };
        fill(eInputDigital, m_aDigital.data(), m_aDigital.size());
        fill(eInputAnalog, m_aAnalog.data(), m_aAnalog.size());
        fill(eInputEncoder, m_aEncoder.data(), m_aEncoder.size());
        if (m_aAreas[eInputMidi] != nullptr && !m_aMidi.empty()) {
            const size_t cap = static_cast<size_t>(m_aAreaSizes[eInputMidi]);
            const size_t n = std::min({m_aMidi.size(), cap, static_cast<size_t>(kMidiRecords * kMidiRecordSize)});
            // Clears the whole area first, so that nothing of an earlier, longer delivery remains
            // behind a shorter one.
            std::memset(m_aAreas[eInputMidi], 0, cap);
            std::memcpy(m_aAreas[eInputMidi], m_aMidi.data(), n);
            m_aMidi.erase(m_aMidi.begin(), m_aMidi.begin() + static_cast<long>(n));
            // Rounds up, so a partial last record counts: with 72-byte records, 100 bytes give
            // (100 + 71) / 72 = 2.
            completions[eInputMidi] = static_cast<int>((n + kMidiRecordSize - 1) / kMidiRecordSize);
        }
    }
    // Counted even while closed or unplugged, so waitForServices() and isInputPending() still make
    // progress.
    ++m_iServiceCount;
    m_serviced.notify_all();
    // Sleeping without the lock lets other threads set inputs and read the log meanwhile.
    g.unlock();
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SimulatedDevice::setPlugListener(PlugListener* listener)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_pListener = listener;
}

} // namespace QZ::XHL
