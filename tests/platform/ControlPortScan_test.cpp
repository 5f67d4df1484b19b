// The control-port scan reports exactly the ports whose host value differs
// from the last value, on the processor's own path and on the baseline one:
// changes at a run's ends, at the edges of its groups of sixteen and of
// sixty-four (the first, a middle and the last whole group of sixty-four, and
// the groups of sixteen after them), inside the four-port tail and in the
// ports read one by one, a NaN, several at once.
#include "platform/hostlib/ControlPortScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace ControlPortScan_test {

using QZ::HOSTLIB::ControlPortScan;

namespace {

// 551 ports: 0..538 in the host's array (a run of 539: 33 groups of sixteen,
// that is eight groups of sixty-four, 0..511, and one of sixteen, 512..527,
// and a tail of eleven), 539..544 each at a value of its own, 545..550 not
// connected.
constexpr size_t kPorts = 551;
constexpr size_t kInArray = 539;
constexpr size_t kConnected = 545;

struct Host {
    std::vector<float> last = std::vector<float>(kPorts, 0.5f);
    std::vector<float> array = std::vector<float>(kInArray, 0.5f);
    std::vector<float> own = std::vector<float>(kConnected - kInArray, 0.5f);
    ControlPortScan scan;

    explicit Host(bool baseline)
    {
        scan.setUp(last.data(), kPorts);
        if (baseline)
            scan.holdToBaseline();
        for (size_t i = 0; i < kConnected; ++i)
            scan.connect(i, i < kInArray ? &array[i] : &own[i - kInArray]);
    }
    float& value(size_t port) { return port < kInArray ? array[port] : own[port - kInArray]; }
    std::set<size_t> changed()
    {
        std::set<size_t> ports;
        scan.scan([&](size_t port, float v) {
            ports.insert(port);
            if (!std::isnan(v))
                last[port] = v;
        });
        return ports;
    }
};

} // namespace

TEST(ControlPortScan, ReportsExactlyThePortsThatChangedOnEitherPath)
{
    const std::vector<std::set<size_t>> cases = {
        {},
        {0},
        {15},
        {16},
        {31, 32},
        {63},
        {64},
        {200},
        {447},
        {448},
        {500},
        {511},
        {512},
        {63, 64, 448, 511},
        {20, 470},
        {527},
        {528},
        {538},
        {539},
        {544},
        {0, 17, 255, 530, 541},
        {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116},
    };
    for (const bool baseline : {false, true}) {
        Host host(baseline);
        EXPECT_TRUE(host.changed().empty()) << baseline;
        for (const std::set<size_t>& change : cases) {
            for (size_t port : change)
                host.value(port) += 0.25f;
            EXPECT_EQ(host.changed(), change) << baseline;
            EXPECT_TRUE(host.changed().empty()) << baseline;
        }
        // A NaN differs from every value, its own last one too, block after
        // block; a port not connected is never read.
        for (const size_t port : {size_t(0), size_t(300), size_t(511), size_t(520)}) {
            const float held = host.value(port);
            host.value(port) = NAN;
            EXPECT_EQ(host.changed(), std::set<size_t>{port}) << baseline << " " << port;
            EXPECT_EQ(host.changed(), std::set<size_t>{port}) << baseline << " " << port;
            host.value(port) = held;
        }
        host.last[550] = 0.75f;
        EXPECT_TRUE(host.changed().empty()) << baseline;
    }
}

} // namespace ControlPortScan_test
