// A scripted device transport for tests and CI: candidates with product
// names and firmware versions, failure injection per step, switch and pedal
// setters, raw input areas and MIDI records, plug and unplug, and a log of
// every transfer. Test threads drive it while the polling thread services
// it; everything is guarded by its own lock.
#pragma once

#include "xhl/src/DeviceBackend_XHL.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QZ::XHL {

class SimulatedDevice : public DeviceBackend {
public:
    // Steps that can be made to fail.
    enum eStep {
        eFailOpen,
        eFailInfo,
        eFailRegisterDigital,
        eFailRegisterAnalog,
        eFailRegisterEncoder,
        eFailAutoMessages,
        eFailTransfers // every transfer after connecting
    };
    struct Candidate {
        std::string productName;
        uint16_t firmware = 0;
        std::vector<uint8_t> infoRecord; // when not empty, answered as it stands
    };
    struct LogEntry {
        std::string what; // "open 0", "close", "method 3", "register 2" ...
        std::vector<uint64_t> scalars;
        std::vector<uint8_t> bytes;
    };

    SimulatedDevice();

    // Script.
    int addCandidate(const std::string& productName, uint16_t firmware = 0x0102);
    void setInfoRecord(int candidate, std::vector<uint8_t> record);
    void failStep(eStep step, bool fail = true);
    void setSwitch(int index, bool pressed);
    void setPedal(int index, unsigned raw);
    void setDigitalBytes(const std::vector<uint8_t>& bytes);
    void setAnalogBytes(const std::vector<uint8_t>& bytes);
    void setEncoderBytes(const std::vector<uint8_t>& bytes);
    // Raw 72-byte records delivered at the next service.
    void pushMidiRecords(const std::vector<uint8_t>& records);
    void setDirectMonitorValue(int value);
    // Plug removes nothing: an unplugged candidate is gone until plugged.
    void unplug();
    void plug();

    // Inspection.
    std::vector<LogEntry> getLog();
    void clearLog();
    std::vector<std::vector<uint8_t>> getDigitalOutReports();
    int getOpenCount(int candidate);
    int getCloseCount();
    bool isOpen();
    // Blocks until the polling thread has serviced the device n more times.
    void waitForServices(int n);
    // The transfer log is kept unless switched off (a device that runs for a
    // whole session keeps none).
    void setLogging(bool on);

    // DeviceBackend
    const char* getName() const override { return "simulated"; }
    std::vector<int> enumerate() override;
    bool open(int candidate) override;
    void close() override;
    bool call(Transfer& transfer) override;
    bool registerInput(eInput input, uint8_t* area, int size) override;
    void service(int ms, int completions[eNumInputs]) override;
    void setPlugListener(PlugListener* listener) override;
    // Inputs set (switches, pedals, areas, MIDI) that the polling thread has
    // not yet serviced and checked: true until the second service after the
    // last of them (the first copies it into the areas; the polling thread
    // begins the second only after its checks of that copy are done).
    bool isInputPending() const override { return m_iServiceCount.load() < m_iInputDue.load(); }

protected:
    // Every digital-output report the device takes, told under the device's
    // lock on the caller's thread.
    virtual void onDigitalOut(const std::vector<uint8_t>& report) { (void)report; }

private:
    void log(const std::string& what, std::vector<uint64_t> scalars = {}, std::vector<uint8_t> bytes = {});
    // Under the lock: an input was set now.
    void noteInput() { m_iInputDue.store(m_iServiceCount.load() + 2); }

    std::mutex m_lock;
    std::condition_variable m_serviced;
    std::vector<Candidate> m_aCandidates;
    std::set<eStep> m_aFailing;
    bool m_bPlugged = true;
    int m_iOpen = -1;
    std::vector<int> m_aOpenCounts;
    int m_iCloseCount = 0;
    std::array<uint8_t, 8> m_aDigital;
    std::array<uint8_t, 128> m_aAnalog{};
    std::array<uint8_t, 16> m_aEncoder{};
    std::vector<uint8_t> m_aMidi;
    std::array<uint8_t*, eNumInputs> m_aAreas{};
    std::array<int, eNumInputs> m_aAreaSizes{};
    std::array<bool, eNumInputs> m_aCompleted{};
    int m_iDirectMonitor = 0;
    std::atomic<long> m_iServiceCount{0}; // written under the lock, read by any thread
    std::atomic<long> m_iInputDue{0};     // the service count that ends the pending input
    std::vector<LogEntry> m_aLog;
    bool m_bLogging = true;
    PlugListener* m_pListener = nullptr;
};

} // namespace QZ::XHL
