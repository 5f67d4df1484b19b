// The controller's helper object: a thread that polls the device's input
// areas every 10 ms (1000 ms while disconnected), turns switch bits into
// switch notifications, feeds pedals and encoders and drains the MIDI
// parsers; and the interface of the device transfers, which a transport
// class implements (HelperPOSIX).
#pragma once

#include "gp/src/Common/Thread_GP.h"
#include "xhl/src/ControllerBase_XHL.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QZ::XHL {

class MidiParser;

class HelperBase : public GP::Thread {
public:
    // The waits of the polling thread and the transport; tests shorten them.
    struct Timing {
        int pollMs = 10;          // between two polling passes
        int disconnectedMs = 1000; // a pass while the controller is not connected
        int settleMs = 2000;      // after a device arrives, before it is opened
        int terminateMs = 20;     // after the thread ended
    };

    HelperBase(int numSwitches, int numPedals, int numEncoders);
    ~HelperBase() override;

    void run() override;
    virtual void init(ControllerBase* controller);
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool writeDigitalIO(unsigned char* bytes, int length) = 0;
    virtual bool writeAnalogIO(unsigned char* bytes, int length) = 0;
    virtual bool writeTouchSensitivity(unsigned char* bytes, int length) = 0;
    virtual bool sendDisplayCommand(unsigned char command) = 0;
    virtual bool sendDisplayCommand(unsigned char command, unsigned char value) = 0;
    virtual bool sendDisplayData(unsigned char* bytes, int length) = 0;
    virtual bool I2Cread(int a, unsigned char* buffer, int b, int c, int d) = 0;
    virtual bool I2Cwrite(int a, unsigned char* buffer, int b, int c, int d) = 0;
    virtual bool sendMidiEvent(int port, unsigned char* bytes, int length) = 0;
    virtual bool setDirectMonitorMode(int mode) = 0;
    virtual bool getDirectMonitorMode(int* mode) = 0;
    // Stops the device notifications (arrival and removal); called before
    // the controller goes away.
    virtual void stopNotifications() {}
    // Waits for input for one polling interval.
    virtual void waitForEvents() = 0;
    // Whether the device holds input the polling thread has not handled
    // yet (DeviceBackend::isInputPending). Any thread; takes no lock.
    virtual bool isInputPending() const { return false; }
    virtual void getEncoderBuffer(unsigned char** buffer) = 0;
    virtual void getAnalogBuffer(unsigned char** buffer) = 0;
    virtual void getDigitalBuffer(unsigned char** buffer) = 0;

    void setCallbackActive(ControllerBase::eHWElement kind, bool enabled);
    bool isCallbackActive(ControllerBase::eHWElement kind) const { return m_aPassEnabled[kind].load(); }
    MidiParser* getMidiParser(XHLCallback::ePortType type, int index);
    void checkSwitches();
    void checkPedals();
    void checkEncoders();
    void checkMidiEvents();
    // Stops the polling thread and waits for its end.
    void terminate();
    // Starts the polling thread unless it runs.
    bool startPolling();
    bool isPolling() { return isThreadAttached(); }

    int getFirmwareVersion() const { return m_iFirmwareVersion.load(); }
    const std::string& getDriverVersion() const { return m_sDriverVersion; }
    int getNumSwitches() const { return m_iNumSwitches; }
    int getNumPedals() const { return m_iNumPedals; }
    int getNumEncoders() const { return m_iNumEncoders; }
    bool getSwitchState(int i) const { return m_aSwitchStates[static_cast<size_t>(i)] != 0; }

    void setTiming(const Timing& timing) { m_timing = timing; }
    const Timing& getTiming() const { return m_timing; }
    // Sleeps up to ms; returns early (true) when the thread is asked to stop.
    bool sleepUnlessStopped(int ms);

protected:
    void buttonChanged(int i);

    ControllerBase* m_pController = nullptr;
    std::atomic<int32_t> m_iFirmwareVersion{0};

private:
    std::atomic<bool> m_bStop{false};
    unsigned char* m_pEncoderInput = nullptr;
    unsigned char* m_pAnalogInput = nullptr;
    unsigned char* m_pDigitalInput = nullptr;
    int32_t m_iNumPedals;
    int32_t m_iNumSwitches;
    int32_t m_iNumEncoders;
    std::string m_sDriverVersion;
    std::vector<uint8_t> m_aSwitchStates;
    std::atomic<bool> m_aPassEnabled[3] = {false, false, false};
    std::vector<std::unique_ptr<MidiParser>> m_aInputParsers;
    std::vector<std::unique_ptr<MidiParser>> m_aOutputParsers;
    Timing m_timing;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
};

} // namespace QZ::XHL
