// The transport half of the helper object: opens the device through a
// DeviceBackend (candidates checked by the product name of their device
// information), registers the input areas, implements every transfer as a
// numbered backend transfer, and follows device arrival and removal. An
// arrival connects from the helper's timer (its queue on the process's
// workers) after the settling delay, a removal disconnects from it at once:
// the thread that reports them never waits.
#pragma once

#include "gp/src/Common/ThreadPool_GP.h"
#include "xhl/src/DeviceBackend_XHL.h"
#include "xhl/src/HelperBase_XHL.h"

#include <array>
#include <chrono>
#include <mutex>
#include <string>

namespace QZ::XHL {

class HelperPOSIX : public HelperBase, private DeviceBackend::PlugListener {
public:
    static constexpr int kDigitalAreaSize = 8;
    static constexpr int kAnalogAreaSize = 128;
    static constexpr int kEncoderAreaSize = 16;
    static constexpr int kMidiAreaSize = DeviceBackend::kMidiRecords * DeviceBackend::kMidiRecordSize;

    HelperPOSIX(int numSwitches, int numPedals, int numEncoders, std::unique_ptr<DeviceBackend> backend);
    ~HelperPOSIX() override;

    bool connect() override;
    void disconnect() override;
    bool writeDigitalIO(unsigned char* bytes, int length) override;
    bool writeAnalogIO(unsigned char* bytes, int length) override;
    bool writeTouchSensitivity(unsigned char* bytes, int length) override;
    bool sendDisplayCommand(unsigned char command) override;
    bool sendDisplayCommand(unsigned char command, unsigned char value) override;
    bool sendDisplayData(unsigned char* bytes, int length) override;
    bool I2Cread(int a, unsigned char* buffer, int b, int c, int d) override;
    bool I2Cwrite(int a, unsigned char* buffer, int b, int c, int d) override;
    bool sendMidiEvent(int port, unsigned char* bytes, int length) override;
    bool setDirectMonitorMode(int mode) override;
    bool getDirectMonitorMode(int* mode) override;
    void stopNotifications() override;
    void waitForEvents() override;
    bool isInputPending() const override { return m_pBackend->isInputPending(); }
    void getEncoderBuffer(unsigned char** buffer) override { *buffer = m_aEncoderArea.data(); }
    void getAnalogBuffer(unsigned char** buffer) override { *buffer = m_aAnalogArea.data(); }
    void getDigitalBuffer(unsigned char** buffer) override { *buffer = m_aDigitalArea.data(); }

    bool getDeviceInfo(uint8_t record[DeviceBackend::kDeviceInfoSize]);
    // The MIDI completion: hands each valid record to its port's parser.
    void midiInputCallback(int count);
    DeviceBackend& getBackend() { return *m_pBackend; }
    // The last message written to the debug trace.
    std::string getLastTrace();
    // The product name of an info record, read within bytes 37..109 only.
    static std::string productNameOf(const uint8_t record[DeviceBackend::kDeviceInfoSize]);

private:
    void deviceArrived() override;
    void deviceRemoved(int candidate) override;
    bool fail(const char* message);
    bool transfer(DeviceBackend::Transfer& t);
    bool structIn(int method, std::vector<uint64_t> scalars, const unsigned char* bytes, int length, int blockSize);
    // The timer's pass: a removal's disconnect, an arrival's connect once
    // the settling delay is over.
    void timerPass();

    std::unique_ptr<DeviceBackend> m_pBackend;
    std::mutex m_transportLock; // serialises transfers and open/close
    int m_iMatched = -1;
    std::array<uint8_t, kDigitalAreaSize> m_aDigitalArea{};
    std::array<uint8_t, kAnalogAreaSize> m_aAnalogArea{};
    std::array<uint8_t, kEncoderAreaSize> m_aEncoderArea{};
    std::array<uint8_t, kMidiAreaSize> m_aMidiArea{};
    std::mutex m_traceLock;
    std::string m_sLastTrace;

    // The arrival and removal timer: what is due, under the lock.
    std::mutex m_timerLock;
    bool m_bConnectDue = false;
    bool m_bDisconnectDue = false;
    std::chrono::steady_clock::time_point m_connectAt;
    QZ::GP::WorkQueue m_aTimer{"the foot controller's timer", [this] { timerPass(); }};
};

} // namespace QZ::XHL
