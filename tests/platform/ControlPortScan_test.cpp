// The control-port scan reports exactly the ports whose host value differs
// from the last value, on the processor's own path and on the baseline one:
// changes at a run's ends, at the edges of its groups of sixteen, of a
// hundred and twenty-eight and of two hundred and fifty-six (the first, a
// middle and the last whole group of them, and the ports after them), inside
// the shorter last group and in the ports read one by one, a NaN, a -0
// against a 0, several at once; and runs of every length up to past a group
// of a hundred and twenty-eight, and of lengths about the groups of two
// hundred and fifty-six, read to their last port and not past it.
#include "platform/hostlib/ControlPortScan.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace ControlPortScan_test {

using QZ::HOSTLIB::ControlPortScan;

namespace {

// 551 ports: 0..538 in the host's array (a run of 539: 33 groups of sixteen,
// that is two groups of two hundred and fifty-six, 0..511, and one of
// sixteen, 512..527, and a last group of eleven; 531..538 are the eight that
// end the run), 539..544 each at a value of its own, 545..550 not connected.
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
        {127},
        {128},
        {200},
        {255},
        {256},
        {255, 256},
        {383, 384},
        {447},
        {448},
        {500},
        {511},
        {512},
        {63, 64, 448, 511},
        {20, 470},
        {527},
        {528},
        {530},
        {531},
        {535},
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
        // A -0 equals a 0 (as floats compare), both ways.
        for (const size_t port : {size_t(0), size_t(255), size_t(256), size_t(511), size_t(530), size_t(538),
                                  size_t(541)}) {
            const float held = host.value(port);
            host.value(port) = 0.0f;
            EXPECT_EQ(host.changed(), std::set<size_t>{port}) << baseline << " " << port;
            host.value(port) = -0.0f;
            EXPECT_TRUE(host.changed().empty()) << baseline << " " << port;
            host.last[port] = -0.0f;
            host.value(port) = 0.0f;
            EXPECT_TRUE(host.changed().empty()) << baseline << " " << port;
            host.value(port) = held;
            EXPECT_EQ(host.changed(), std::set<size_t>{port}) << baseline << " " << port;
        }
        host.last[550] = 0.75f;
        EXPECT_TRUE(host.changed().empty()) << baseline;
    }
}

namespace {

// Room for floats that ends where a page nobody may read begins: a read past
// the last float faults.
class GuardedFloats {
public:
    GuardedFloats()
        : m_page(size_t(sysconf(_SC_PAGESIZE)))
        , m_pBase(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (m_pBase != MAP_FAILED)
            mprotect(static_cast<char*>(m_pBase) + m_page, m_page, PROT_NONE);
    }
    ~GuardedFloats()
    {
        if (m_pBase != MAP_FAILED)
            munmap(m_pBase, 2 * m_page);
    }
    GuardedFloats(const GuardedFloats&) = delete;
    GuardedFloats& operator=(const GuardedFloats&) = delete;
    bool ready() const { return m_pBase != MAP_FAILED; }
    // The last n floats before the guard.
    float* last(size_t n) const { return reinterpret_cast<float*>(static_cast<char*>(m_pBase) + m_page) - n; }

private:
    size_t m_page;
    void* m_pBase;
};

} // namespace

// A run of n ports whose host values and last values both end where a page
// nobody may read begins: each port changed alone is reported alone, and the
// scan reads nothing past the run (a read there faults). Every length up to
// 150, and lengths about the groups of two hundred and fifty-six with every
// kind of rest after them.
TEST(ControlPortScan, ARunOfAnyLengthReportsEachPortAndReadsNothingPastIt)
{
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 150; ++n)
        lengths.push_back(n);
    for (const size_t n : {248, 255, 256, 257, 263, 264, 287, 288, 289, 295, 296, 300, 383, 384, 511, 512, 513, 519,
                           520, 543, 544, 551, 552, 553, 767, 768, 775})
        lengths.push_back(n);
    const GuardedFloats hostRoom;
    const GuardedFloats lastRoom;
    ASSERT_TRUE(hostRoom.ready() && lastRoom.ready());
    for (const bool baseline : {false, true}) {
        for (const size_t n : lengths) {
            float* values = hostRoom.last(n);
            float* last = lastRoom.last(n);
            std::fill_n(values, n, 0.5f);
            std::fill_n(last, n, 0.5f);
            ControlPortScan scan;
            scan.setUp(last, n);
            if (baseline)
                scan.holdToBaseline();
            for (size_t i = 0; i < n; ++i)
                scan.connect(i, &values[i]);
            const auto changed = [&] {
                std::vector<size_t> ports;
                scan.scan([&](size_t port, float v) {
                    ports.push_back(port);
                    last[port] = v;
                });
                return ports;
            };
            EXPECT_TRUE(changed().empty()) << baseline << " " << n;
            for (size_t port = 0; port < n; ++port) {
                values[port] = 0.75f;
                EXPECT_EQ(changed(), std::vector<size_t>{port}) << baseline << " " << n;
                values[port] = 0.5f;
                EXPECT_EQ(changed(), std::vector<size_t>{port}) << baseline << " " << n;
            }
        }
    }
}

} // namespace ControlPortScan_test
