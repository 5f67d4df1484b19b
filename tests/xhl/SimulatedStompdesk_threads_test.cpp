// The simulated Stompdesk 2 that the preference "FootControllerDevice" =
// "simulated" picks: its input lines (garbage ignored, never a crash), its
// FIFOs (anything else refused), presses and releases reaching the device's
// switch input, and the LED lines of the reports the program sends.
#include "gp/src/Common/Registry_GP.h"
#include "xhl/src/DeviceBackend_XHL.h"
#include "xhl/src/SimulatedStompdesk_XHL.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace SimulatedStompdesk_threads_test {

namespace fs = std::filesystem;
using QZ::XHL::DeviceBackend;
using QZ::XHL::SimulatedStompdesk;
using Command = SimulatedStompdesk::Command;

namespace {

fs::path freshPath(const std::string& name)
{
    const fs::path path = fs::temp_directory_path() / ("simulated-stompdesk-" + name);
    fs::remove_all(path);
    return path;
}

fs::path makeFifo(const std::string& name)
{
    const fs::path path = freshPath(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// Writes bytes into the FIFO as an outside program would (open, write, close).
void writeTo(const fs::path& fifo, const std::string& bytes)
{
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// Waits (up to 20 s: a loaded machine's reader thread, polled every
// millisecond) until done() holds; whether it does.
template <class Done>
bool waitUntil(Done done)
{
    return test_support::waitUntil(std::chrono::seconds(20), done,
                                   test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

// Waits until the device has read n lines in all.
bool waitForLines(const SimulatedStompdesk& device, long n)
{
    return waitUntil([&] { return device.getLinesRead() >= n; });
}

} // namespace

TEST(SimulatedStompdesk, ParsesCommandsAndIgnoresEverythingElse)
{
    struct Case {
        std::string line;
        std::optional<Command> expected;
    };
    const Case cases[] = {
        {"press 1", Command{Command::ePress, 0, 0}},
        {"release 6", Command{Command::eRelease, 5, 0}},
        {"press 7", Command{Command::ePress, 6, 0}}, // the kick-down
        {"  press\t3  \r", Command{Command::ePress, 2, 0}},
        {"pedal 3 4095", Command{Command::ePedal, 2, 4095}},
        {"pedal 1 0", Command{Command::ePedal, 0, 0}},
        {"press 0", std::nullopt},
        {"press 8", std::nullopt},
        {"press -1", std::nullopt},
        {"press 4294967297", std::nullopt},
        {"press 2x", std::nullopt},
        {"press 0x2", std::nullopt},
        {"press", std::nullopt},
        {"press 2 3", std::nullopt},
        {"PRESS 2", std::nullopt},
        {"pedal 4 10", std::nullopt},
        {"pedal 2 4096", std::nullopt},
        {"pedal 2", std::nullopt},
        {"", std::nullopt},
        {std::string("press \0 2", 9), std::nullopt},
        {"\xff\xfe\x01 press 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimulatedStompdesk::parseLine(c.line), c.expected) << c.line;
}

TEST(SimulatedStompdesk, OpensOnlyFifos)
{
    const fs::path fifo = makeFifo("fifo");
    const fs::path file = freshPath("file");
    std::ofstream(file) << "press 1\n";
    const fs::path folder = freshPath("folder");
    fs::create_directories(folder);
    const fs::path link = freshPath("link");
    fs::create_symlink(fifo, link);
    struct Case {
        fs::path path;
        bool opens;
    };
    for (const Case& c : {Case{fifo, true}, Case{file, false}, Case{folder, false}, Case{link, false},
                          Case{freshPath("missing"), false}, Case{"/dev/null", false}}) {
        std::string error;
        const int fd = SimulatedStompdesk::openFifo(c.path.c_str(), error);
        EXPECT_EQ(fd >= 0, c.opens) << c.path << " " << error;
        EXPECT_EQ(error.empty(), c.opens) << c.path;
        if (fd >= 0)
            ::close(fd);
    }
    // A refused path leaves the device without input, and the file untouched.
    SimulatedStompdesk device(file.c_str(), file.c_str());
    EXPECT_FALSE(device.isListening());
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "press 1\n");
}

// Presses and releases written in pieces, between garbage, an overlong line
// and a line without its end, reach the device's switch input as the
// polling thread reads it (a pressed switch reads 0).
TEST(SimulatedStompdesk, LinesFromTheFifoPressAndReleaseItsSwitches)
{
    const fs::path input = makeFifo("input");
    SimulatedStompdesk device(input.c_str(), nullptr);
    ASSERT_TRUE(device.isListening());
    ASSERT_TRUE(device.open(0));
    uint8_t area[8] = {};
    ASSERT_TRUE(device.registerInput(DeviceBackend::eInputDigital, area, 8));
    int completions[DeviceBackend::eNumInputs];
    auto switches = [&] {
        device.service(0, completions);
        return area[0];
    };
    EXPECT_EQ(switches(), 0xFF);

    writeTo(input, "hello\n" + std::string(200, 'x') + "press 1\npre");
    writeTo(input, "ss 3\n\x01\x02\n");
    ASSERT_TRUE(waitForLines(device, 4));
    EXPECT_EQ(switches(), 0xFF & ~0x04) << "the overlong line is dropped whole, switch 3 pressed";
    writeTo(input, "press 7\r\nrelease 3\npress 99\n");
    ASSERT_TRUE(waitForLines(device, 7));
    EXPECT_EQ(switches(), 0xFF & ~0x40);
    writeTo(input, "release 7\n");
    ASSERT_TRUE(waitForLines(device, 8));
    EXPECT_EQ(switches(), 0xFF);
}

// Input is pending from the moment its line is in the FIFO until the
// polling thread has handled it: the device's first service after it
// copies it into the areas, the second begins only after the checks of
// that copy. A line that is no command sets nothing and ends with its read.
TEST(SimulatedStompdesk, InputIsPendingUntilTheSecondServiceAfterIt)
{
    const struct {
        const char* line;
        bool command;
    } cases[] = {{"press 2\n", true}, {"pedal 1 2000\n", true}, {"release 7\n", true}, {"hello\n", false}};
    for (const auto& c : cases) {
        const fs::path input = makeFifo("pending");
        SimulatedStompdesk device(input.c_str(), nullptr);
        ASSERT_TRUE(device.open(0));
        int completions[DeviceBackend::eNumInputs];
        device.service(0, completions);
        EXPECT_FALSE(device.isInputPending()) << c.line;
        writeTo(input, c.line);
        // A line that is no command may be read and dropped before this
        // look: only a command is sure to be pending still.
        if (c.command) {
            EXPECT_TRUE(device.isInputPending()) << c.line << ": in the FIFO, being read or not serviced";
        }
        ASSERT_TRUE(waitForLines(device, 1)) << c.line;
        if (c.command) {
            EXPECT_TRUE(device.isInputPending()) << c.line << ": read, not serviced";
            device.service(0, completions);
            EXPECT_TRUE(device.isInputPending()) << c.line << ": serviced, not checked";
            device.service(0, completions);
        }
        // The reader's last step after the line, its mark, may still be due.
        EXPECT_TRUE(waitUntil([&] { return !device.isInputPending(); })) << c.line;
        fs::remove(input);
    }
}

TEST(SimulatedStompdesk, EachDigitalOutputReportWritesItsLeds)
{
    const fs::path leds = makeFifo("leds");
    const int reader = ::open(leds.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SimulatedStompdesk device(nullptr, leds.c_str());
    ASSERT_TRUE(device.open(0));
    for (uint8_t bits : {uint8_t(0x20), uint8_t(0x41)}) {
        DeviceBackend::Transfer t;
        t.method = DeviceBackend::eMethodDigitalOut;
        t.structIn = {bits, 0x06, 0x7E, 0, 0, 0, 0, 0};
        ASSERT_TRUE(device.call(t));
    }
    char text[64] = {};
    ASSERT_GT(::read(reader, text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "leds 1000000\nleds 0000011\n");
    ::close(reader);
}

TEST(SimulatedStompdesk, IsTheBackendThePreferenceNames)
{
    ASSERT_TRUE(QZ::GP::Registry::init("QZ Korvane", "korvane-simulated-stompdesk"));
    // ("usb" would open the machine's USB devices.)
    for (const char* choice : {"simulated", "none", "Simulated", "simulated ", ""}) {
        QZ::GP::Registry::set("FootControllerDevice", std::string(choice), QZ::GP::Registry::eSetApplication);
        const std::string name = DeviceBackend::createConfigured()->getName();
        EXPECT_EQ(name, std::string(choice) == "simulated" ? "simulated" : "none") << choice;
    }
    QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
    QZ::GP::Registry::deInit();
}

}  // namespace SimulatedStompdesk_threads_test
