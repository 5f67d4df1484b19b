// The simulated Stompdesk 2 behind the preference "FootControllerDevice" =
// "simulated": a simulated device that identifies as one "Stompdesk2" and is
// played from outside the process through two FIFOs that the environment
// names (docs/foot-controllers.md):
//   KORVANE_STOMPDESK_FIFO  lines "press N" and "release N" (N 1 to 6 the
//                           foot switches, 7 the kick-down) and "pedal N V"
//                           (N 1 to 3, V the raw 12-bit value 0..4095), read
//                           on the device's own reader thread and handed to
//                           the polling thread as the switch and pedal input
//                           of the real device; other lines are ignored;
//   KORVANE_STOMPDESK_LEDS  one line "leds DDDDDDD" (switches 1 to 6 and the
//                           kick-down, 1 lit) per switch-LED report the
//                           program sends; dropped while the FIFO is full.
// Only FIFOs are opened (a path that is anything else is refused), both read
// and write, so neither end ever blocks and no reader or writer coming and
// going disturbs the device.
#pragma once

#include "xhl/src/SimulatedDevice_XHL.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace QZ::XHL {

class SimulatedStompdesk : public SimulatedDevice {
public:
    static constexpr const char* kInputVariable = "KORVANE_STOMPDESK_FIFO";
    static constexpr const char* kLedVariable = "KORVANE_STOMPDESK_LEDS";
    // Longer lines are dropped whole.
    static constexpr size_t kMaxLine = 80;

    struct Command {
        enum eKind { ePress, eRelease, ePedal };
        eKind kind = ePress;
        int index = 0; // counted from 0
        unsigned value = 0; // the pedal's raw value
        bool operator==(const Command&) const = default;
    };

    // One input line (without its newline); nothing for anything but a
    // well-formed command in range.
    static std::optional<Command> parseLine(std::string_view line);
    // The FIFO at path opened for reading and writing without blocking;
    // -1 with the reason in error when it is not a FIFO or cannot be opened.
    static int openFifo(const char* path, std::string& error);
    // The line a digital-output report gives on the LED FIFO.
    static std::string ledLine(const std::vector<uint8_t>& report);

    // Either path may be null or refused (the debug trace says why): that
    // side is then left out.
    SimulatedStompdesk(const char* inputPath, const char* ledPath);
    // The device on the FIFOs the environment names.
    static std::unique_ptr<SimulatedStompdesk> createFromEnvironment();
    ~SimulatedStompdesk() override;

    // Whether the input FIFO was taken.
    bool isListening() const { return m_reader.joinable(); }
    // The input lines handled so far, garbage included.
    long getLinesRead() const { return m_iLinesRead.load(); }
    void apply(const Command& command);
    // Input on its way to the polling thread: bytes waiting in the input
    // FIFO, a read being handled by the reader, or switch and pedal inputs
    // not yet serviced and checked. Any thread; takes no lock.
    bool isInputPending() const override;

protected:
    void onDigitalOut(const std::vector<uint8_t>& report) override;

private:
    void readerLoop();
    void consume(const char* bytes, size_t n);

    int m_iInput = -1;
    int m_iLeds = -1;
    int m_iWake = -1; // an eventfd that stops the reader
    std::thread m_reader;
    std::string m_sLine;
    bool m_bOverlong = false;
    std::atomic<long> m_iLinesRead{0};
    std::atomic<bool> m_bReading{false}; // the reader, from before a read to after its lines are applied
};

} // namespace QZ::XHL
