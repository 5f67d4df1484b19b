// The hardware controller layer without a thread: library entry, callback
// registry, LED levels, direct monitor, MIDI output, the foot controller's
// digital-output report, pedal and encoder decoding and the MIDI parser.
#include "xhl/src/ControllerBase_XHL.h"
#include "xhl/src/Encoder_XHL.h"
#include "xhl/src/HelperPOSIX_XHL.h"
#include "xhl/src/Init_XHL.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/MidiParser_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"
#include "xhl/src/SysExStore_XHL.h"
#include "xhl/XHLRecorder.h"

#include <gtest/gtest.h>

namespace XHLLayer_test {

using namespace QZ::XHL;
using xhl_test::Recorder;

namespace {

// A controller with LED levels and a simulated, connected device.
class LevelController : public ControllerBase {
public:
    // Hands out a plain pointer to the device before the helper takes ownership of it. With the
    // default of four LEDs the valid indices are 0 to 3.
    explicit LevelController(SimulatedDevice*& device, int leds = 4) : ControllerBase(1, 2, leds)
    {
        auto d = std::make_unique<SimulatedDevice>();
        device = d.get();
        device->addCandidate("Test");
        setHelper(std::make_unique<HelperPOSIX>(8, 2, 1, std::move(d)));
    }
    // Ends the helper while this class's overrides can still be called.
    ~LevelController() override { shutdownHelper(); }
    // Counts the calls, so that a test can tell when the base class asks for darkness.
    void turnAllDisplaysOff() override { ++displaysOff; }
    const char* getProductName() const override { return "Test"; }
    bool getInvertButtons() const override { return false; }
    std::string getGUID() const override { return {}; }
    int displaysOff = 0;
};

// A foot controller on a simulated device, initialized and with one active client. The log is
// cleared last, so the reports a test finds are those it caused itself.
struct KV2Fixture : ::testing::Test {
    KV2Fixture()
    {
        auto d = std::make_unique<SimulatedDevice>();
        device = d.get();
        device->addCandidate("Stompdesk2");
        kv2 = std::make_unique<KV2Control>(std::move(d));
        kv2->getHelper()->setTiming({1, 5, 5, 0});
        kv2->init();
        kv2->addCallback(&client, handle);
        device->clearLog();
    }
    // Empty if nothing was sent. Comparing a whole report then fails cleanly, but indexing the
    // result needs a report to exist.
    std::vector<uint8_t> lastReport()
    {
        auto r = device->getDigitalOutReports();
        return r.empty() ? std::vector<uint8_t>{} : r.back();
    }
    // Owned through `kv2`, so valid only as long as that lives.
    SimulatedDevice* device = nullptr;
    std::unique_ptr<KV2Control> kv2;
    Recorder client;
    unsigned long handle = 0;
};

} // namespace

TEST(XHLLib, InitChecksVersionAndFlavour)
{
    // The same two literals are passed to init() below; if the compiled values change, both places
    // must follow.
    EXPECT_EQ(Lib::getCompiledVersion(), 0x01030001);
    EXPECT_EQ(Lib::getCompiledFlavour(), 69);
    ASSERT_TRUE(Lib::init(0x01030001, 69));
    EXPECT_TRUE(Lib::isInitialized());
    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialized());
}

TEST(XHLController, HandlesStartAtOneAreNeverReusedAndTheLowestTakesOver)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    Recorder a, b, d;
    unsigned long ha = 0, hb = 0, hd = 0;
    // The result says whether the new client became the active one, not whether it was registered:
    // b and d get false and still receive handles 2 and 3.
    EXPECT_TRUE(c.addCallback(&a, ha));
    EXPECT_EQ(ha, 1u);
    EXPECT_EQ(a.log(), (std::vector<std::string>{"active 1", "map"}));
    EXPECT_FALSE(c.addCallback(&b, hb));
    EXPECT_FALSE(c.addCallback(&d, hd));
    EXPECT_EQ(hb, 2u);
    EXPECT_EQ(c.getActiveCallbackHandle(), 1u);
    // Drops what b and d logged while being added, so that the next check sees only the takeover.
    b.clear();
    d.clear();
    EXPECT_TRUE(c.removeCallback(1, false));
    EXPECT_EQ(c.getActiveCallbackHandle(), 2u);
    // Every remaining client is told about the new active handle, not just the one that takes
    // over.
    EXPECT_EQ(b.log(), (std::vector<std::string>{"active 2", "map"}));
    EXPECT_EQ(d.log(), (std::vector<std::string>{"active 2", "map"}));
    EXPECT_FALSE(c.removeCallback(1, false));
    EXPECT_TRUE(c.removeCallback(2, false));
    EXPECT_TRUE(c.removeCallback(3, false));
    EXPECT_EQ(c.getActiveCallbackHandle(), 0u);
    // The displays go dark once, when the last client leaves; the handovers from 1 to 2 and from 2
    // to 3 did not touch them.
    EXPECT_EQ(c.displaysOff, 1);
    unsigned long next = 0;
    c.addCallback(&a, next);
    // Counting goes on after 3 although no handle is in use any more, so an old handle cannot hit
    // a new client.
    EXPECT_EQ(next, 4u);
    a.clear();
    c.setActiveCallbackHandle(4);
    // Handle 4 was already active, and setting it again notifies nobody.
    EXPECT_TRUE(a.log().empty());
}

TEST(XHLController, LedLevelsAreStoredAsSixBitBytes)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    Recorder a;
    unsigned long h = 0;
    c.addCallback(&a, h);
    EXPECT_TRUE(c.setLEDLevel(h, 0, 0.5f));
    // 0.5 * 63 = 31.5 is cut to 31, not rounded up.
    EXPECT_EQ(c.getLEDLevel(0), 31);
    // False because the stored byte does not change.
    EXPECT_FALSE(c.setLEDLevel(h, 0, 0.5f));
    c.setLEDLevel(h, 1, 2.0f);
    EXPECT_EQ(c.getLEDLevel(1), 63);
    c.setLEDLevel(h, 1, -1.0f);
    EXPECT_EQ(c.getLEDLevel(1), 0);
    // Comparisons with NaN are false, so the outcome depends on how the clamping is written. It is
    // fixed here at full level, not zero.
    c.setLEDLevel(h, 2, std::nanf(""));
    EXPECT_EQ(c.getLEDLevel(2), 63);
    // Index 4 is one past the last LED. The next call is refused for its handle, which is not the
    // active one, and LED 0 keeps its 31.
    EXPECT_FALSE(c.setLEDLevel(h, 4, 0.5f));
    EXPECT_FALSE(c.setLEDLevel(h + 1, 0, 0.9f));
    EXPECT_EQ(c.getLEDLevel(0), 31);
}

TEST(XHLController, DirectMonitorKeepsBitSevenAndReadsSevenBits)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    Recorder a;
    unsigned long h = 0;
    c.addCallback(&a, h);
    c.init();
    ASSERT_TRUE(c.isConnected());
    // 0x85 is bit 7 plus 5, and reading strips that bit. Writing mode 3 sends 128 + 3 = 131, with
    // the bit set.
    dev->setDirectMonitorValue(0x85);
    int mode = -1;
    ASSERT_TRUE(c.getDirectMonitorMode(&mode));
    EXPECT_EQ(mode, 5);
    EXPECT_TRUE(c.setDirectMonitorMode(h, 3));
    auto log = dev->getLog();
    ASSERT_EQ(log.back().what, "method 13");
    EXPECT_EQ(log.back().scalars, (std::vector<uint64_t>{131}));
    EXPECT_FALSE(c.setDirectMonitorMode(h + 1, 3));
}

TEST(XHLController, MidiSendLengthsAndSysExPieces)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    // No client is registered in this test: sending MIDI takes a port and an event but no handle.
    c.init();
    struct Case {
        uint8_t status;
        int32_t length;
    };
    // The status byte alone decides the length: 0xC and 0xD channel messages take two bytes, the
    // other channel messages here three, and system messages have lengths of their own.
    for (Case k : {Case{0x90, 3}, Case{0xB3, 3}, Case{0xE0, 3}, Case{0xF2, 3}, Case{0xC1, 2}, Case{0xD0, 2},
                   Case{0xF1, 2}, Case{0xF3, 2}, Case{0xF6, 1}, Case{0xFA, 1}}) {
        dev->clearLog();
        QZ::AB::Event e(QZ::AB::eEventMidi);
        e.data[0] = k.status;
        ASSERT_TRUE(c.sendMidiEvent(1, e));
        auto log = dev->getLog();
        ASSERT_EQ(log.size(), 1u);
        int32_t n;
        // In the record sent to the device the port is byte 0 and the byte count a 32-bit number
        // at offset 4; memcpy avoids an unaligned read.
        std::memcpy(&n, log[0].bytes.data() + 4, 4);
        EXPECT_EQ(n, k.length) << int(k.status);
        EXPECT_EQ(log[0].bytes[0], 1);
    }
    // SysEx is cut into pieces of at most 62 bytes: 130 = 62 + 62 + 6. Exactly 62 bytes make one
    // piece, with no empty one after it.
    for (auto [size, pieces] : std::vector<std::pair<size_t, std::vector<int32_t>>>{
             {130, {62, 62, 6}}, {62, {62}}, {63, {62, 1}}}) {
        dev->clearLog();
        QZ::AB::Event e = SysExStore::makeEvent(std::vector<uint8_t>(size, 0x11));
        ASSERT_TRUE(c.sendMidiEvent(0, e));
        std::vector<int32_t> got;
        for (auto& l : dev->getLog()) {
            int32_t n;
            std::memcpy(&n, l.bytes.data() + 4, 4);
            got.push_back(n);
        }
        EXPECT_EQ(got, pieces);
        // The stored message is released by the code that made the event, after an accepted send
        // as well as after the refused one below.
        SysExStore::release(SysExStore::handleOf(e));
    }
    QZ::AB::Event empty = SysExStore::makeEvent({});
    EXPECT_FALSE(c.sendMidiEvent(0, empty));
    SysExStore::release(SysExStore::handleOf(empty));
    QZ::AB::Event other(7);
    EXPECT_FALSE(c.sendMidiEvent(0, other));
}

TEST_F(KV2Fixture, DigitalOutputReports)
{
    using R = std::vector<uint8_t>;
    struct Case {
        int n;
        R bytes;
    };
    // Different numbers can share a report: 250 expects the same bytes as 150, and -10 the same as
    // 0.
    for (const Case& k : {Case{0, {0x00, 0x00, 0x7E}}, Case{7, {0x00, 0x00, 0x0E}}, Case{9, {0x00, 0x00, 0xDE}},
                          Case{10, {0x00, 0x18, 0x7E}}, Case{42, {0x00, 0x98, 0xB7}}, Case{99, {0x00, 0xBC, 0xDF}},
                          Case{100, {0x00, 0xFF, 0x7E}}, Case{150, {0x00, 0xB7, 0x7F}}, Case{250, {0x00, 0xB7, 0x7F}},
                          Case{199, {0x00, 0xBF, 0xDF}}, Case{1234, {0x00, 0x3F, 0xCD}}, Case{-1, {0x00, 0x00, 0xFE}},
                          Case{-10, {0x00, 0x00, 0x7E}}}) {
        ASSERT_TRUE(kv2->setPresetNr(handle, k.n));
        R expected = k.bytes;
        // The table lists the first three bytes; the other five of the eight-byte report must be
        // zero.
        expected.resize(8, 0);
        EXPECT_EQ(lastReport(), expected) << k.n;
    }
    kv2->setPresetNr(handle, 0);
    ASSERT_TRUE(kv2->setSwitchLED(handle, 0, true));
    EXPECT_EQ(lastReport(), (R{0x20, 0x00, 0x7E, 0, 0, 0, 0, 0}));
    kv2->setSwitchLED(handle, 0, false);
    kv2->setSwitchLED(handle, 6, true);
    // Only one bit remains, so switching LED 0 off did clear its 0x20. LEDs run from 0 to 6, which
    // is why 7 is refused.
    EXPECT_EQ(lastReport()[0], 0x40);
    EXPECT_FALSE(kv2->setSwitchLED(handle, 7, true));
}

TEST_F(KV2Fixture, AnInactiveHandleChangesNothingAndDisplaysOffKeepsTheNumber)
{
    kv2->setPresetNr(handle, 5);
    const size_t sent = device->getDigitalOutReports().size();
    EXPECT_FALSE(kv2->setPresetNr(handle + 1, 42));
    EXPECT_FALSE(kv2->setSwitchLED(handle + 1, 1, true));
    // Refused calls must not even repeat the old report, hence the comparison of counts.
    EXPECT_EQ(device->getDigitalOutReports().size(), sent);
    kv2->setSwitchLED(handle, 1, true);
    // LEDs and number travel in the same report, so a change of one must resend the other.
    EXPECT_EQ(lastReport()[2], 0xDA); // still 5
    kv2->turnAllDisplaysOff();
    EXPECT_EQ(lastReport(), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0, 0, 0, 0, 0}));
    // Lighting one LED brings the number 5 back, while LED 1, lit before the displays went off,
    // stays dark: 0x08 is a single bit.
    kv2->setSwitchLED(handle, 2, true);
    EXPECT_EQ(lastReport()[0], 0x08);
    EXPECT_EQ(lastReport()[2], 0xDA);
    // Removing the only client darkens the device with the same report as turnAllDisplaysOff().
    kv2->removeCallback(handle, false);
    EXPECT_EQ(lastReport(), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0, 0, 0, 0, 0}));
}

TEST(XHLKV2, SegmentFont)
{
    EXPECT_TRUE(KV2Control::segmentUsed(1, 2));
    EXPECT_FALSE(KV2Control::segmentUsed(1, 1));
    EXPECT_TRUE(KV2Control::segmentUsed(1, 0));
    EXPECT_TRUE(KV2Control::segmentUsed(-3, 4));
}

namespace {

// A pedal of a controller whose client records the reports.
struct PedalFixture : ::testing::Test {
    // `dev` must stay declared before `c`: the controller's constructor writes through the
    // reference, and a later initializer would reset it to null. The client is added in the body,
    // when all members exist.
    PedalFixture() : c(dev) { c.addCallback(&client, h); }
    Pedal& pedal() { return *c.getPedal(0); }
    SimulatedDevice* dev = nullptr;
    LevelController c;
    Recorder client;
    unsigned long h = 0;
};

unsigned rawOf(double x) { return static_cast<unsigned>(std::lround(x * 4095.0)); }

} // namespace

TEST_F(PedalFixture, WithoutThresholdEveryReadingIsIgnored)
{
    pedal().calculate(0);
    pedal().calculate(4095);
    double lo, hi;
    pedal().getLowHighPosition(lo, hi);
    // -1 at both ends means that no reading has entered the calibration.
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, -1.0);
    EXPECT_TRUE(client.pedals().empty());
}

TEST_F(PedalFixture, AFullJumpReportsExactlyOneOnce)
{
    pedal().setThreshold(0.005);
    // The first reading sets both ends of the range, which leaves no span to report in.
    pedal().calculate(0);
    EXPECT_TRUE(client.pedals().empty());
    pedal().calculate(4095);
    // The jump arrives as a single exact 1.0, with no intermediate values.
    ASSERT_EQ(client.pedals(), (std::vector<float>{1.0f}));
    pedal().calculate(4095);
    pedal().calculate(9999); // clamped to full scale
    EXPECT_EQ(client.pedals().size(), 1u);
}

TEST_F(PedalFixture, ReportingNeedsASpanOfOneTenth)
{
    pedal().setThreshold(0.005);
    pedal().calculate(0);
    // Position 0.07 is reading 287. Repeating it shows that time alone does not start the reports
    // while the span stays below a tenth.
    for (int i = 0; i < 20; ++i)
        pedal().calculate(rawOf(0.07));
    EXPECT_TRUE(client.pedals().empty());
    // 410 + 1 = 411, and 411 / 4095 is about 0.1004, just over the limit. One such reading is
    // enough.
    pedal().calculate(rawOf(0.1) + 1);
    EXPECT_FALSE(client.pedals().empty());
}

TEST_F(PedalFixture, DeadZonesAtBothEnds)
{
    pedal().setThreshold(0.005);
    // Giving the range directly allows reports at once, without first moving the pedal from end to
    // end.
    pedal().setLowHighPosition(0.0, 1.0);
    pedal().calculate(rawOf(0.5));
    // Many equal readings let the value settle. The reports must then be exactly 0.0 at 0.02 and
    // exactly 1.0 at 0.976, hence no tolerance.
    for (int i = 0; i < 200; ++i)
        pedal().calculate(rawOf(0.02));
    ASSERT_FALSE(client.pedals().empty());
    EXPECT_EQ(client.pedals().back(), 0.0f);
    for (int i = 0; i < 200; ++i)
        pedal().calculate(rawOf(0.976));
    EXPECT_EQ(client.pedals().back(), 1.0f);
}

TEST_F(PedalFixture, SwitchModeReportsTheRestPositionAsOn)
{
    // Called for its effect: despite its name it puts the pedal into switch mode. No threshold is
    // set here, and the readings count all the same.
    pedal().isSwitch();
    pedal().setLowHighPosition(0.0, 1.0);
    pedal().calculate(0);    // seeds
    pedal().calculate(0);    // first after calibration, open: inverted
    pedal().calculate(4095); // closed
    pedal().calculate(0);
    // Four readings give three reports, since the first one only seeds. The values are inverted: 0
    // reports 1.0 and 4095 reports 0.0.
    EXPECT_EQ(client.pedals(), (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

TEST(XHLEncoder, AnglesFromSensorPairs)
{
    // The results are fractions of a turn: 13700 / 55000 is about 0.249, and 51475.6 / 55000 about
    // 0.936.
    EXPECT_NEAR(Encoder::normValues(130, 200), 137.0 * 100 / 55000, 1e-5);
    EXPECT_NEAR(Encoder::normValues(40, 100), (503 * 28.75 + 519.5 * 71.25) / 55000, 1e-4);
}

TEST(XHLEncoder, UnwrapsOverTurns)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    Encoder& e = *c.getEncoder(0);
    e.calculateSendDiff(0.95);
    // Read instead of assumed, since only the change in turns matters below.
    const int turns = e.getTurns();
    // From 0.95 to 0.05 is a drop of 0.9. Being more than half a turn, it counts as 0.1 forward
    // across zero and adds a turn; the way back takes it off again.
    e.calculateSendDiff(0.05);
    EXPECT_EQ(e.getTurns(), turns + 1);
    EXPECT_NEAR(e.getUnwrappedAngle(), turns + 1.05, 1e-9);
    e.calculateSendDiff(0.95);
    EXPECT_EQ(e.getTurns(), turns);
}

TEST(XHLEncoder, ReportsInWholeStepsOnly)
{
    SimulatedDevice* dev;
    LevelController c(dev);
    Recorder client;
    unsigned long h = 0;
    c.addCallback(&client, h);
    Encoder& e = *c.getEncoder(0);
    e.setResolution(1.0, 10.0);
    e.calculate(130, 200); // seeds the filter
    e.calculate(130, 200);
    // Both entries come from adding the client, so two equal readings have reported nothing.
    EXPECT_TRUE(client.log().size() == 2u); // active, map
    // A large accepted turn reports a multiple of the step, sign reversed.
    for (int i = 0; i < 3; ++i)
        e.calculate(200, 140);
    // Keeps the loop from passing without having checked anything.
    bool reported = false;
    for (auto& s : client.log())
        if (s.rfind("encoder 1 0 ", 0) == 0) {
            reported = true;
            // The prefix is 12 characters long and the value follows it. The remainder is 0 for
            // negative multiples too, such as -20.
            EXPECT_EQ(std::stoi(s.substr(12)) % 10, 0) << s;
        }
    EXPECT_TRUE(reported);
}

namespace {

// Feeds the bytes through the raw buffer or directly, two ways that can give different events for
// the same bytes. Returns each event as plain bytes, SysEx in full and the others as four bytes,
// and empties the parser's list so that it can be used again.
std::vector<std::vector<uint8_t>> parse(MidiParser& p, std::vector<uint8_t> bytes, bool raw)
{
    if (raw) {
        EXPECT_TRUE(p.addRawBytes(bytes.data(), static_cast<int>(bytes.size())));
        p.parseRawBytes();
    } else {
        for (uint8_t b : bytes)
            p.parseByte(b);
    }
    std::vector<std::vector<uint8_t>> out;
    for (const QZ::AB::Event& e : p.getEvents()) {
        if (e.type == SysExStore::kSysExEventType) {
            std::vector<uint8_t> s;
            EXPECT_TRUE(SysExStore::get(SysExStore::handleOf(e), s));
            EXPECT_EQ(s.size(), SysExStore::lengthOf(e));
            // The bytes have been copied, and the store would keep its entry otherwise.
            SysExStore::release(SysExStore::handleOf(e));
            out.push_back(s);
        } else {
            EXPECT_EQ(e.size, 24u);
            out.push_back({e.data[0], e.data[1], e.data[2], e.data[3]});
        }
    }
    p.getEvents().clear();
    return out;
}

using Bytes = std::vector<std::vector<uint8_t>>;

} // namespace

TEST(XHLMidiParser, ExamplesOfTheStateMachine)
{
    struct Case {
        std::vector<uint8_t> in;
        bool raw;
        Bytes out;
    };
    // The first case repeats status 0x90 for the second pair of data bytes. A clock byte 0xF8
    // inside a note vanishes on the raw way, but comes out ahead of the note on the direct way. An
    // empty SysEx and data without a status give nothing.
    const std::vector<Case> cases = {
        {{0x90, 0x3C, 0x64, 0x3E, 0x40}, false, {{0x90, 0x3C, 0x64, 0}, {0x90, 0x3E, 0x40, 0}}},
        {{0xC0, 0x05}, false, {{0xC0, 0x05, 0, 0}}},
        {{0x90, 0x3C, 0xF8, 0x64}, true, {{0x90, 0x3C, 0x64, 0}}},
        {{0x90, 0x3C, 0xF8, 0x64}, false, {{0xF8, 0, 0, 0}, {0x90, 0x3C, 0x64, 0}}},
        {{0x90, 0x3C, 0xFA, 0x64}, false, {{0xFA, 0, 0, 0}, {0x90, 0x3C, 0x64, 0}}},
        {{0xF0, 0x7E, 0x00, 0xF7}, false, {{0xF0, 0x7E, 0x00, 0xF7}}},
        {{0xF0, 0xF7}, false, {}},
        {{0xF6, 0x10}, false, {}},
        {{0x45, 0x20}, false, {}},
    };
    for (const Case& k : cases) {
        // A new parser for each case, so that no status carries over from the one before.
        MidiParser p;
        EXPECT_EQ(parse(p, k.in, k.raw), k.out);
    }
}

TEST(XHLMidiParser, InterruptedSysExKeepsItsBytesForTheNext)
{
    MidiParser p;
    // The 0x90 breaks off the first message without an event. The second 0xF0 then continues with
    // the 0x01 already held instead of starting empty.
    EXPECT_EQ(parse(p, {0xF0, 0x01, 0x90, 0xF0, 0x02, 0xF7}, false), (Bytes{{0xF0, 0x01, 0x02, 0xF7}}));
}

TEST(XHLMidiParser, SysExBeyondTheLimitIsDropped)
{
    MidiParser p;
    std::vector<uint8_t> big(MidiParser::kMaxSysExBytes + 10, 0x22);
    big.insert(big.begin(), 0xF0);
    big.push_back(0xF7);
    // An overlong message is dropped whole, not cut to the limit. The next one on the same parser
    // must come out without leftovers.
    EXPECT_TRUE(parse(p, big, false).empty());
    EXPECT_EQ(parse(p, {0xF0, 0x01, 0xF7}, false), (Bytes{{0xF0, 0x01, 0xF7}}));
}

TEST(XHLMidiParser, RawBufferHoldsAThousandBytes)
{
    MidiParser p;
    std::vector<uint8_t> chunk(990, 0x01);
    ASSERT_TRUE(p.addRawBytes(chunk.data(), 990));
    // 990 + 64 would exceed 1000, so the whole chunk is refused and none of it stored. Ten more
    // bytes fill the buffer exactly.
    EXPECT_FALSE(p.addRawBytes(chunk.data(), 64));
    EXPECT_EQ(p.getRawCount(), 990);
    EXPECT_TRUE(p.addRawBytes(chunk.data(), 10));
    EXPECT_FALSE(p.addRawBytes(chunk.data(), 1));
    EXPECT_FALSE(p.addRawBytes(chunk.data(), -1));
    p.parseRawBytes();
    // Parsing empties the buffer even though these data bytes, having no status, form no message.
    EXPECT_EQ(p.getRawCount(), 0);
}

}  // namespace XHLLayer_test
