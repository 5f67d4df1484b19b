/*
 * Turns text lines from one FIFO into switch and pedal input, and writes a line of LED states to
 * another for each digital-output report taken. A reader thread polls the input, gathers bytes
 * into lines, parses them and sets the inputs of the base device, whose service() hands them on.
 * LED lines go the other way, on the thread that uses call(). The constructor opens the
 * descriptors before it starts the reader, and the destructor joins the reader before it closes
 * them.
 */
#include "xhl/src/SimulatedStompdesk_XHL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "gp/src/Common/ThreadGuard_GP.h"
#include "xhl/src/KV2Control_XHL.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace QZ::XHL {

namespace {

constexpr unsigned kMaxPedalValue = 4095;

std::vector<std::string_view> tokensOf(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size()) {
        const size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        tokens.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return tokens;
}

// A whole token of decimal digits within [low, high].
std::optional<unsigned> numberOf(std::string_view token, unsigned low, unsigned high)
{
    unsigned value = 0;
    // from_chars takes no sign or leading blank and reports overflow as an error; the end check
    // refuses tokens such as "3x", where parsing stops early.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The FIFO at path, or -1 (and the reason in the debug trace).
int openReported(const char* path, std::string_view role)
{
    // An unset or empty path just leaves this side out, without a trace message.
    if (path == nullptr || *path == '\0')
        return -1;
    std::string error;
    const int fd = SimulatedStompdesk::openFifo(path, error);
    if (fd < 0)
        GP::DebugTrace::outputString("Simulated Stompdesk 2: %.*s %s refused: %s\n", int(role.size()), role.data(), path,
                                     error.c_str());
    return fd;
}

} // namespace

std::optional<SimulatedStompdesk::Command> SimulatedStompdesk::parseLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::vector<std::string_view> tokens = tokensOf(line);
    if ((tokens.size() == 2) && (tokens[0] == "press" || tokens[0] == "release")) {
        const std::optional<unsigned> n = numberOf(tokens[1], 1, KV2Control::kNumSwitches);
        if (!n)
            return std::nullopt;
        // Numbers count from 1 outside and from 0 inside: "press 7" gives index 6.
        return Command{tokens[0] == "press" ? Command::ePress : Command::eRelease, int(*n) - 1, 0};
    }
    if (tokens.size() == 3 && tokens[0] == "pedal") {
        const std::optional<unsigned> n = numberOf(tokens[1], 1, KV2Control::kNumPedals);
        const std::optional<unsigned> v = numberOf(tokens[2], 0, kMaxPedalValue);
        if (!n || !v)
            return std::nullopt;
        return Command{Command::ePedal, int(*n) - 1, *v};
    }
    return std::nullopt;
}

int SimulatedStompdesk::openFifo(const char* path, std::string& error)
{
    struct stat before {};
    // lstat does not follow links, so a symbolic link to a FIFO is refused as well.
    if (::lstat(path, &before) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (!S_ISFIFO(before.st_mode)) {
        error = "not a FIFO";
        return -1;
    }
    // Read and write: a FIFO with a reader and a writer of our own never
    // blocks an open, never ends and never raises SIGPIPE.
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat opened {};
    // Checks the descriptor itself, as the path may have come to name something else since the
    // lstat.
    if (::fstat(fd, &opened) != 0 || !S_ISFIFO(opened.st_mode)) {
        ::close(fd);
        error = "not a FIFO";
        return -1;
    }
    return fd;
}

std::string SimulatedStompdesk::ledLine(const std::vector<uint8_t>& report)
{
    std::string line = "leds ";
    for (int i = 0; i < KV2Control::kNumSwitches; ++i)
        line += !report.empty() && KV2Control::isLEDLit(report.data(), i) ? '1' : '0';
    return line + "\n";
}

SimulatedStompdesk::SimulatedStompdesk(const char* inputPath, const char* ledPath)
{
    addCandidate("Stompdesk2");
    setLogging(false);
    m_iWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_iInput = openReported(inputPath, "input");
    m_iLeds = openReported(ledPath, "LED output");
    // Without the eventfd nothing could end the reader's unlimited poll, so the reader starts only
    // when both descriptors exist.
    if (m_iInput >= 0 && m_iWake >= 0)
        m_reader = std::thread([this] { GP::ThreadGuard("the simulated device's reader").run([this] { readerLoop(); }); });
}

std::unique_ptr<SimulatedStompdesk> SimulatedStompdesk::createFromEnvironment()
{
    return std::make_unique<SimulatedStompdesk>(std::getenv(kInputVariable), std::getenv(kLedVariable));
}

SimulatedStompdesk::~SimulatedStompdesk()
{
    if (m_reader.joinable()) {
        // Nobody reads the eventfd back, so it stays readable and the reader finds it at its next
        // poll even if it is busy now.
        const uint64_t one = 1;
        (void)!::write(m_iWake, &one, sizeof one);
        m_reader.join();
    }
    for (int fd : {m_iInput, m_iLeds, m_iWake})
        if (fd >= 0)
            ::close(fd);
}

void SimulatedStompdesk::apply(const Command& command)
{
    switch (command.kind) {
    case Command::ePress:
        setSwitch(command.index, true);
        break;
    case Command::eRelease:
        setSwitch(command.index, false);
        break;
    case Command::ePedal:
        setPedal(command.index, command.value);
        break;
    }
}

bool SimulatedStompdesk::isInputPending() const
{
    // In the order the input travels: the FIFO, the reader, the device.
    int waiting = 0;
    // Testing the stages front to back finds input that moves on between two tests at its later
    // stage. An unfinished line is no longer counted once its bytes are read.
    if (m_iInput >= 0 && ::ioctl(m_iInput, FIONREAD, &waiting) == 0 && waiting > 0)
        return true;
    return m_bReading.load() || SimulatedDevice::isInputPending();
}

void SimulatedStompdesk::onDigitalOut(const std::vector<uint8_t>& report)
{
    // Runs under the device's lock; the descriptor is non-blocking, so a stalled LED reader cannot
    // hold up the device.
    if (m_iLeds < 0)
        return;
    const std::string line = ledLine(report);
    // A full FIFO drops the line (lines are far shorter than PIPE_BUF, so
    // none is ever cut).
    (void)!::write(m_iLeds, line.data(), line.size());
}

void SimulatedStompdesk::readerLoop()
{
    pollfd fds[2] = {{m_iInput, POLLIN, 0}, {m_iWake, POLLIN, 0}};
    char buffer[256];
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        // Marked before the read takes the bytes out of the FIFO, cleared
        // once their lines are applied: input is never out of sight.
        m_bReading.store(true);
        const ssize_t n = ::read(m_iInput, buffer, sizeof buffer);
        if (n > 0)
            consume(buffer, size_t(n));
        m_bReading.store(false);
        // Another reader of the same FIFO can take the bytes between poll and read; EAGAIN then
        // just means polling again.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void SimulatedStompdesk::consume(const char* bytes, size_t n)
{
    // A read may end in mid-line, so m_sLine and m_bOverlong carry over to the next call.
    for (size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (!m_bOverlong)
                if (const std::optional<Command> command = parseLine(m_sLine))
                    apply(*command);
            m_sLine.clear();
            m_bOverlong = false;
            // Counted after apply(), so whoever sees the new count knows that the line has been
            // applied.
            m_iLinesRead.fetch_add(1);
        } else if (m_sLine.size() >= kMaxLine) {
            // The 81st character drops the line: the flag swallows the rest up to the newline,
            // which keeps a tail such as "press 1" from passing as a command.
            m_bOverlong = true;
            m_sLine.clear();
        } else if (!m_bOverlong) {
            m_sLine += c;
        }
    }
}

} // namespace QZ::XHL
