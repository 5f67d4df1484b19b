/*
 * Connects the helper to a device backend: it finds the device by product name, registers the
 * input areas, carries the output transfers and follows arrival and removal. connect() starts
 * polling as its last step, and waitForEvents() then services the backend on the polling thread.
 * Arrival and removal only set flags under m_timerLock; timerPass() acts on them later through the
 * controller. m_transportLock guards the match and the transfers, and m_iMatched is negative while
 * no device is open.
 */
#include "xhl/src/HelperPOSIX_XHL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "xhl/src/MidiParser_XHL.h"

#include <cstring>

namespace QZ::XHL {

HelperPOSIX::HelperPOSIX(int numSwitches, int numPedals, int numEncoders, std::unique_ptr<DeviceBackend> backend)
    : HelperBase(numSwitches, numPedals, numEncoders), m_pBackend(std::move(backend))
{
    // Replaces a null backend, so the other methods can use m_pBackend without a test.
    if (!m_pBackend)
        m_pBackend = std::make_unique<NoneBackend>();
    m_pBackend->setPlugListener(this);
}

HelperPOSIX::~HelperPOSIX()
{
    // Notifications stop first so that no timer pass reconnects during destruction; the polling
    // thread ends next, and only then is the backend closed.
    stopNotifications();
    terminate();
    std::lock_guard<std::mutex> g(m_transportLock);
    m_pBackend->close();
}

void HelperPOSIX::stopNotifications()
{
    m_pBackend->setPlugListener(nullptr);
    m_aTimer.stop();
}

bool HelperPOSIX::fail(const char* message)
{
    GP::DebugTrace::outputString("%s\n", message);
    // The trace has its own lock because connect() calls this while it holds m_transportLock.
    std::lock_guard<std::mutex> g(m_traceLock);
    m_sLastTrace = message;
    return false;
}

std::string HelperPOSIX::getLastTrace()
{
    std::lock_guard<std::mutex> g(m_traceLock);
    return m_sLastTrace;
}

std::string HelperPOSIX::productNameOf(const uint8_t record[DeviceBackend::kDeviceInfoSize])
{
    const char* name = reinterpret_cast<const char*>(record + 37);
    // The name starts at byte 37 and can fill the remaining 73 bytes without a terminator, so the
    // search for its end is bounded by the record.
    return std::string(name, strnlen(name, DeviceBackend::kDeviceInfoSize - 37));
}

bool HelperPOSIX::getDeviceInfo(uint8_t record[DeviceBackend::kDeviceInfoSize])
{
    DeviceBackend::Transfer t;
    t.method = DeviceBackend::eMethodDeviceInfo;
    t.structOut.assign(DeviceBackend::kDeviceInfoSize, 0);
    if (!transfer(t))
        return false;
    // A short answer leaves zeros behind it: after 60 bytes, the firmware field at byte 104 reads
    // as 0.
    std::memset(record, 0, DeviceBackend::kDeviceInfoSize);
    std::memcpy(record, t.structOut.data(), std::min<size_t>(t.structOut.size(), DeviceBackend::kDeviceInfoSize));
    return true;
}

bool HelperPOSIX::connect()
{
    const std::string wanted = m_pController != nullptr ? m_pController->getProductName() : "";
    {
        std::lock_guard<std::mutex> g(m_transportLock);
        m_pBackend->close();
        m_iMatched = -1;
    }
    for (int id : m_pBackend->enumerate()) {
        {
            std::lock_guard<std::mutex> g(m_transportLock);
            // A failed open ends the whole search, whereas a failed information query below only
            // moves on to the next candidate.
            if (!m_pBackend->open(id))
                return fail("Device open failed");
            // Set before the query because transfer() refuses to work while m_iMatched is
            // negative. The lock is released first, as transfer() takes it again and a std::mutex
            // is not recursive.
            m_iMatched = id;
        }
        uint8_t record[DeviceBackend::kDeviceInfoSize];
        if (!getDeviceInfo(record)) {
            // An unread record never identifies a device.
            fail("Device information query failed");
            disconnect();
            continue;
        }
        uint16_t firmware;
        std::memcpy(&firmware, record + 104, 2);
        m_iFirmwareVersion.store(firmware);
        // The match leaves the loop with the device open. Any other candidate goes through
        // disconnect(), which resets m_iMatched, so a negative value after the loop means that
        // nothing matched.
        if (productNameOf(record) == wanted)
            break;
        disconnect();
    }
    if (m_iMatched < 0) {
        // Without a device backend nothing is ever found: no message.
        if (dynamic_cast<NoneBackend*>(m_pBackend.get()) != nullptr)
            return false;
        return fail("Hardware not found.");
    }
    {
        std::lock_guard<std::mutex> g(m_transportLock);
        if (!m_pBackend->registerInput(DeviceBackend::eInputDigital, m_aDigitalArea.data(), kDigitalAreaSize))
            return fail("DigitalInputCallback connection failed");
        if (!m_pBackend->registerInput(DeviceBackend::eInputAnalog, m_aAnalogArea.data(), kAnalogAreaSize))
            return fail("AnalogInputCallback connection failed");
        if (!m_pBackend->registerInput(DeviceBackend::eInputEncoder, m_aEncoderArea.data(), kEncoderAreaSize))
            return fail("EncoderInputCallback connection failed");
        // Registered only for a controller with MIDI ports. Unlike the three areas above, its
        // result does not decide whether the connect succeeds.
        if (m_pController != nullptr && (m_pController->getNumMidiInputs() > 0 || m_pController->getNumMidiOutputs() > 0))
            m_pBackend->registerInput(DeviceBackend::eInputMidi, m_aMidiArea.data(), kMidiAreaSize);
    }
    DeviceBackend::Transfer t;
    t.method = DeviceBackend::eMethodAutoMessages;
    // A controller with encoders but no pedals sends 1, 0, 2.
    t.scalarsIn = {1, getNumPedals() > 0 ? 2u : 0u, getNumEncoders() > 0 ? 2u : 0u};
    if (!transfer(t))
        return fail("AutoMessage connection failed");
    // Started last, so the first pass finds the areas registered and the device set up.
    startPolling();
    return true;
}

void HelperPOSIX::disconnect()
{
    // The thread must end before the lock is taken, since a transfer made during a pass would wait
    // for that lock and block the join. It must also end before the close, because waitForEvents()
    // uses the backend without the lock.
    terminate();
    std::lock_guard<std::mutex> g(m_transportLock);
    m_pBackend->close();
    m_iMatched = -1;
}

bool HelperPOSIX::transfer(DeviceBackend::Transfer& t)
{
    std::lock_guard<std::mutex> g(m_transportLock);
    // Callers must not hold m_transportLock. Without a matched device the transfer fails and the
    // backend is not called.
    return m_iMatched >= 0 && m_pBackend->call(t);
}

bool HelperPOSIX::structIn(int method, std::vector<uint64_t> scalars, const unsigned char* bytes, int length,
                           int blockSize)
{
    DeviceBackend::Transfer t;
    t.method = method;
    t.scalarsIn = std::move(scalars);
    // A positive blockSize fixes the size sent: with 8, three bytes are followed by five zeros,
    // and of ten bytes only the first eight go out. With 0 the data keeps its own length. A
    // negative length counts as empty.
    const int n = std::max(0, blockSize > 0 ? std::min(length, blockSize) : length);
    t.structIn.assign(static_cast<size_t>(blockSize > 0 ? blockSize : n), 0);
    if (n > 0 && bytes != nullptr)
        std::memcpy(t.structIn.data(), bytes, static_cast<size_t>(n));
    return transfer(t);
}

bool HelperPOSIX::writeDigitalIO(unsigned char* bytes, int length)
{
    return structIn(DeviceBackend::eMethodDigitalOut, {8}, bytes, length, 8);
}

bool HelperPOSIX::writeAnalogIO(unsigned char* bytes, int length)
{
    return structIn(DeviceBackend::eMethodAnalogOut, {static_cast<uint64_t>(std::max(length, 0))}, bytes, length, 0);
}

bool HelperPOSIX::writeTouchSensitivity(unsigned char* bytes, int length)
{
    return structIn(DeviceBackend::eMethodTouchSensitivity, {32}, bytes, length, 32);
}

bool HelperPOSIX::sendDisplayCommand(unsigned char command)
{
    // The first scalar is 0 for commands and 1 for data, the second is the number of bytes that
    // count within the 63-byte block.
    return structIn(DeviceBackend::eMethodDisplay, {0, 1}, &command, 1, 63);
}

bool HelperPOSIX::sendDisplayCommand(unsigned char command, unsigned char value)
{
    const unsigned char bytes[2] = {command, value};
    return structIn(DeviceBackend::eMethodDisplay, {0, 2}, bytes, 2, 63);
}

bool HelperPOSIX::sendDisplayData(unsigned char* bytes, int length)
{
    // Rejected here because structIn() would cut the data to 63 bytes while the scalar still gave
    // the full length.
    if (length < 0 || length > 63)
        return false;
    return structIn(DeviceBackend::eMethodDisplay, {1, static_cast<uint64_t>(length)}, bytes, length, 63);
}

static DeviceBackend::Transfer i2c(int method, int a, unsigned char* buffer, int b, int c, int d)
{
    DeviceBackend::Transfer t;
    t.method = method;
    // The buffer travels as an address, not as copied bytes, so it must stay valid until the
    // transfer returns.
    t.scalarsIn = {static_cast<uint64_t>(a), reinterpret_cast<uintptr_t>(buffer), static_cast<uint64_t>(b),
                   static_cast<uint64_t>(c), static_cast<uint64_t>(d)};
    return t;
}

bool HelperPOSIX::I2Cread(int a, unsigned char* buffer, int b, int c, int d)
{
    DeviceBackend::Transfer t = i2c(DeviceBackend::eMethodI2CRead, a, buffer, b, c, d);
    return transfer(t);
}

bool HelperPOSIX::I2Cwrite(int a, unsigned char* buffer, int b, int c, int d)
{
    DeviceBackend::Transfer t = i2c(DeviceBackend::eMethodI2CWrite, a, buffer, b, c, d);
    return transfer(t);
}

bool HelperPOSIX::sendMidiEvent(int port, unsigned char* bytes, int length)
{
    // 64 bytes is the most that fits: the 72-byte record has 8 bytes before its data.
    if (length < 0 || length > 64 || (length > 0 && bytes == nullptr))
        return false;
    std::vector<uint8_t> record(DeviceBackend::kMidiRecordSize, 0);
    // The port is in byte 0, the count in bytes 4 to 7 and the data from byte 8. A three-byte
    // message fills bytes 8 to 10 and the rest stays zero.
    record[0] = static_cast<uint8_t>(port);
    const int32_t count = length;
    std::memcpy(record.data() + 4, &count, 4);
    if (length > 0)
        std::memcpy(record.data() + 8, bytes, static_cast<size_t>(length));
    DeviceBackend::Transfer t;
    t.method = DeviceBackend::eMethodMidiOut;
    t.structIn = std::move(record);
    return transfer(t);
}

bool HelperPOSIX::setDirectMonitorMode(int mode)
{
    DeviceBackend::Transfer t;
    t.method = DeviceBackend::eMethodSetDirectMonitor;
    t.scalarsIn = {static_cast<uint64_t>(mode)};
    return transfer(t);
}

bool HelperPOSIX::getDirectMonitorMode(int* mode)
{
    DeviceBackend::Transfer t;
    t.method = DeviceBackend::eMethodGetDirectMonitor;
    // On failure the caller's value is left as it was.
    if (mode == nullptr || !transfer(t) || t.scalarsOut.empty())
        return false;
    *mode = static_cast<int>(t.scalarsOut[0]);
    return true;
}

void HelperPOSIX::waitForEvents()
{
    int completions[DeviceBackend::eNumInputs] = {};
    // This wait sets the pace of the polling loop, and the areas it fills are read by the next
    // pass.
    m_pBackend->service(getTiming().pollMs, completions);
    // The first completion of an input enables its pass.
    if (m_pController != nullptr) {
        if (completions[DeviceBackend::eInputDigital] > 0)
            m_pController->setCallbackActive(ControllerBase::eSwitches, true);
        if (completions[DeviceBackend::eInputAnalog] > 0)
            m_pController->setCallbackActive(ControllerBase::ePedals, true);
        if (completions[DeviceBackend::eInputEncoder] > 0)
            m_pController->setCallbackActive(ControllerBase::eEncoders, true);
    }
    if (completions[DeviceBackend::eInputMidi] > 0)
        midiInputCallback(completions[DeviceBackend::eInputMidi]);
}

void HelperPOSIX::midiInputCallback(int count)
{
    if (m_pController == nullptr)
        return;
    // Limits the reads to the eight records of the area, whatever count the backend gives.
    count = std::clamp(count, 0, DeviceBackend::kMidiRecords);
    for (int r = 0; r < count; ++r) {
        const uint8_t* rec = m_aMidiArea.data() + r * DeviceBackend::kMidiRecordSize;
        int32_t n;
        std::memcpy(&n, rec + 4, 4);
        // Records with impossible counts are dropped.
        if (n < 0 || n > 64)
            continue;
        // Codes from 64 up are output ports: 66 is output 2, while 2 is input 2. A port without a
        // parser loses its bytes.
        const uint8_t code = rec[0];
        const auto type = code >= 64 ? XHLCallback::eOutputPort : XHLCallback::eInputPort;
        const int index = code >= 64 ? code - 64 : code;
        if (MidiParser* p = m_pController->getMidiParser(type, index))
            p->addRawBytes(rec + 8, n);
    }
}

void HelperPOSIX::deviceArrived()
{
    const int settle = getTiming().settleMs;
    {
        std::lock_guard<std::mutex> g(m_timerLock);
        m_bConnectDue = true;
        // Another arrival during the delay moves the connect back, so the device gets the full
        // settling time after the last one.
        m_connectAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(settle);
    }
    m_aTimer.wakeAfter(settle);
}

void HelperPOSIX::deviceRemoved(int candidate)
{
    {
        std::lock_guard<std::mutex> g(m_timerLock);
        // m_timerLock is taken before m_transportLock; code that needs both must keep this order
        // to avoid a deadlock.
        std::lock_guard<std::mutex> t(m_transportLock);
        // The removal of another device is ignored, and a pending connect stays due. A negative
        // candidate counts as a removal whatever is matched.
        if (candidate != m_iMatched && candidate >= 0)
            return;
        m_bDisconnectDue = true;
        m_bConnectDue = false;
    }
    m_aTimer.wake();
}

void HelperPOSIX::timerPass()
{
    std::unique_lock<std::mutex> g(m_timerLock);
    // The disconnect goes first, so a device unplugged and soon plugged in again is closed before
    // its new connect.
    if (m_bDisconnectDue) {
        m_bDisconnectDue = false;
        // The lock is released during the controller call, so arrivals and removals can still be
        // noted and are seen below.
        g.unlock();
        if (m_pController != nullptr && m_pController->isInitialized() && m_pController->isConnected())
            m_pController->disconnect();
        g.lock();
    }
    if (!m_bConnectDue)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The remaining time is rounded up to whole milliseconds: 0.4 ms waits 1, where 0 would wake
    // the timer too early again.
    if (now < m_connectAt) {
        // Woken before the settling delay is over (a removal's pass, or an
        // arrival that moved the time on): the pass for the connect comes.
        m_aTimer.wakeAfter(static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(m_connectAt - now).count()));
        return;
    }
    // Cleared before the connect, so an arrival during it sets the flag anew and is not lost.
    m_bConnectDue = false;
    g.unlock();
    if (m_pController != nullptr && m_pController->isInitialized() && !m_pController->isConnected())
        m_pController->connect();
}

} // namespace QZ::XHL
