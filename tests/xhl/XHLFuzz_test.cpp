// Damaged device data through the layer, with fixed seeds: info records,
// input areas, MIDI records and raw MIDI bytes, truncated and flipped. No
// crash, no over-read (ASan), no unbounded growth.
#include "xhl/src/HelperPOSIX_XHL.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/MidiParser_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"
#include "xhl/src/SysExStore_XHL.h"
#include "xhl/XHLRecorder.h"

#include <gtest/gtest.h>

#include <random>

namespace XHLFuzz_test {

using namespace QZ::XHL;

namespace {

// Uses the low eight bits of one draw per byte, and n may be 0. The data depends on the seed and
// on the order of draws, so an added draw changes all data after it.
std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// A controller with MIDI ports, so that MIDI records reach parsers.
class MidiController : public ControllerBase {
public:
    // `device` receives a plain pointer, taken before the move hands ownership to the helper. It
    // is valid only as long as the controller keeps that helper.
    explicit MidiController(SimulatedDevice*& device) : ControllerBase(0, 3, 0)
    {
        auto d = std::make_unique<SimulatedDevice>();
        device = d.get();
        setHelper(std::make_unique<HelperPOSIX>(7, 3, 0, std::move(d)));
    }
    // The helper is shut down here because once this body has ended, virtual calls no longer reach
    // the overrides of this class.
    ~MidiController() override { shutdownHelper(); }
    void turnAllDisplaysOff() override {}
    const char* getProductName() const override { return "Stompdesk2"; }
    bool getInvertButtons() const override { return false; }
    std::string getGUID() const override { return {}; }
    int getNumMidiInputs() const override { return 2; }
    int getNumMidiOutputs() const override { return 2; }
};

} // namespace

TEST(XHLFuzz, InfoRecordsNeverConnectAWrongDevice)
{
    std::mt19937 rng(51);
    for (int round = 0; round < 60; ++round) {
        auto d = std::make_unique<SimulatedDevice>();
        SimulatedDevice* dev = d.get();
        KV2Control c(std::move(d));
        dev->addCandidate("x");
        // Lengths run from 0 to 139, so records both shorter and longer than the 110 bytes
        // compared below occur.
        std::vector<uint8_t> rec = randomBytes(rng, rng() % 140);
        dev->setInfoRecord(0, rec);
        c.init();
        // The expected answer comes from a 110-byte copy, padded with zeros or cut. It is computed
        // rather than assumed false, so the check would hold even if random bytes spelled the
        // product name.
        std::vector<uint8_t> full(110, 0);
        std::copy_n(rec.begin(), std::min<size_t>(rec.size(), 110), full.begin());
        EXPECT_EQ(c.isConnected(), HelperPOSIX::productNameOf(full.data()) == "Stompdesk2");
    }
}

TEST(XHLFuzz, InputAreasAndMidiRecords)
{
    std::mt19937 rng(2026);
    SimulatedDevice* dev = nullptr;
    MidiController c(dev);
    c.getHelper()->setTiming({0, 5, 5, 0});
    dev->addCandidate("Stompdesk2");
    // A pedal without a threshold ignores its readings, which would leave the range check below
    // with nothing to look at.
    for (int i = 0; i < 3; ++i)
        c.getPedal(i)->setThreshold(0.005);
    xhl_test::Recorder client;
    unsigned long h;
    c.addCallback(&client, h);
    c.init();
    ASSERT_TRUE(c.isConnected());
    for (int round = 0; round < 200; ++round) {
        dev->setDigitalBytes(randomBytes(rng, rng() % 10));
        dev->setAnalogBytes(randomBytes(rng, rng() % 130));
        dev->setEncoderBytes(randomBytes(rng, rng() % 20));
        // At most 215 bytes, one short of three 72-byte records, so the last record is often cut
        // off.
        std::vector<uint8_t> records = randomBytes(rng, rng() % (3 * 72));
        // The condition r + 8 keeps the patched count, bytes 4 to 7 of a record, inside the
        // vector.
        for (size_t r = 0; r + 8 <= records.size(); r += 72)
            if (rng() % 2) { // a plausible count now and then
                // A random 32-bit count would hardly ever be small. Counts from 0 to 69 fall on
                // both sides of the 64 bytes that follow a record's first eight.
                const int32_t n = static_cast<int32_t>(rng() % 70);
                std::memcpy(records.data() + r + 4, &n, 4);
                records[r] = static_cast<uint8_t>(rng() % 70);
            }
        dev->pushMidiRecords(records);
        // The other rounds go on without waiting, so the data also changes while the helper may be
        // busy with it.
        if (round % 20 == 0)
            dev->waitForServices(2);
    }
    dev->waitForServices(4);
    // A NaN would fail here too, since its comparisons are false.
    for (float v : client.pedals())
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    // Covers both port types with two ports each. The raw buffer must stay within its limit of
    // 1000 bytes whatever arrives.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(c.getMidiParser(static_cast<QZ::XHL::XHLCallback::ePortType>(t), i)->getRawCount(), 1000);
}

TEST(XHLFuzz, RawMidiBytes)
{
    std::mt19937 rng(7);
    // The store is shared by all parsers, so the test compares with the count at its start instead
    // of with zero.
    const size_t before = SysExStore::size();
    for (int round = 0; round < 200; ++round) {
        MidiParser p;
        std::vector<uint8_t> bytes = randomBytes(rng, rng() % 400);
        // Turns about a quarter of the bytes into 0xF0 to 0xFF, so that SysEx starts, ends and
        // interruptions are frequent.
        for (auto& b : bytes)
            if (rng() % 4 == 0)
                b = static_cast<uint8_t>(0xF0 | (rng() % 16));
        for (size_t pos = 0; pos < bytes.size(); pos += 64) {
            const int n = static_cast<int>(std::min<size_t>(64, bytes.size() - pos));
            p.addRawBytes(bytes.data() + pos, n);
            // Parsing at random moments splits messages across calls. Even unparsed, a round's 399
            // bytes at most fit the raw buffer.
            if (rng() % 3 == 0)
                p.parseRawBytes();
        }
        p.parseRawBytes();
        EXPECT_LE(p.getEvents().size(), bytes.size());
        for (const QZ::AB::Event& e : p.getEvents())
            if (e.type == SysExStore::kSysExEventType) {
                // The two extra bytes are the 0xF0 and 0xF7 that a stored message includes.
                EXPECT_LE(SysExStore::lengthOf(e), MidiParser::kMaxSysExBytes + 2);
                // The event carries only a handle. Clearing the list would leave the bytes in the
                // store and fail the final count.
                SysExStore::release(SysExStore::handleOf(e));
            }
        p.getEvents().clear();
    }
    EXPECT_EQ(SysExStore::size(), before);
}

}  // namespace XHLFuzz_test
