// The device transport under the USB foot controller's helper object: finds
// candidate devices, opens one, carries the numbered transfers of the
// device protocol (docs/foot-controllers.md), keeps the registered input
// areas up to date and reports device arrival and removal. Implementations:
// SimulatedDevice (tests, CI; SimulatedStompdesk played through FIFOs),
// LibUsbBackend (the real device) and
// NoneBackend (no device backend configured: always disconnected).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QZ::XHL {

class DeviceBackend {
public:
    // Input registrations (asynchronous methods).
    enum eInput { eInputMidi = 0, eInputAnalog = 1, eInputDigital = 2, eInputEncoder = 3, eNumInputs = 4 };
    // Synchronous transfer methods.
    enum eMethod {
        eMethodI2CRead = 0,
        eMethodI2CWrite = 1,
        eMethodDigitalOut = 2,
        eMethodDeviceInfo = 3,
        eMethodAutoMessages = 5,
        eMethodAnalogOut = 6,
        eMethodDisplay = 7,
        eMethodTouchSensitivity = 10,
        eMethodMidiOut = 12,
        eMethodSetDirectMonitor = 13,
        eMethodGetDirectMonitor = 14
    };
    static constexpr int kDeviceInfoSize = 110;
    static constexpr int kMidiRecordSize = 72;
    static constexpr int kMidiRecords = 8;

    // One transfer: scalar inputs, a structure in, scalar outputs, a
    // structure out (its capacity in, its length out).
    struct Transfer {
        int method = 0;
        std::vector<uint64_t> scalarsIn;
        std::vector<uint8_t> structIn;
        std::vector<uint64_t> scalarsOut;
        std::vector<uint8_t> structOut;
    };

    // Device arrival and removal, told on the backend's own thread.
    class PlugListener {
    public:
        virtual void deviceArrived() = 0;
        virtual void deviceRemoved(int candidate) = 0;

    protected:
        ~PlugListener() = default;
    };

    virtual ~DeviceBackend() = default;

    virtual const char* getName() const = 0;
    // The candidates present now, by id.
    virtual std::vector<int> enumerate() = 0;
    virtual bool open(int candidate) = 0;
    virtual void close() = 0;
    // A synchronous transfer on the open device; false on failure.
    virtual bool call(Transfer& transfer) = 0;
    // Registers an input area that service() keeps filled.
    virtual bool registerInput(eInput input, uint8_t* area, int size) = 0;
    // Waits up to ms for input and copies it into the registered areas.
    // Answers, per input, how many completions arrived (for MIDI: records).
    virtual void service(int ms, int completions[eNumInputs]) = 0;
    virtual void setPlugListener(PlugListener* listener) = 0;
    // Whether input the device took has not yet reached the polling
    // thread's handling (a simulated device's inputs set but not yet
    // serviced and checked). Any thread; takes no lock.
    virtual bool isInputPending() const { return false; }

    // The backend the preference "FootControllerDevice" names ("usb",
    // "simulated" or "none"; anything else, or no value, gives "none").
    static std::unique_ptr<DeviceBackend> createConfigured();
    // Tests install a factory that createConfigured answers instead.
    using Factory = std::unique_ptr<DeviceBackend> (*)();
    static void setFactory(Factory factory);
};

// Nothing is ever found.
class NoneBackend : public DeviceBackend {
public:
    const char* getName() const override { return "none"; }
    std::vector<int> enumerate() override { return {}; }
    bool open(int) override { return false; }
    void close() override {}
    bool call(Transfer&) override { return false; }
    bool registerInput(eInput, uint8_t*, int) override { return false; }
    void service(int ms, int completions[eNumInputs]) override;
    void setPlugListener(PlugListener*) override {}
};

} // namespace QZ::XHL
