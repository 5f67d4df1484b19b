/*
 * Checks how SyncedClock follows a host transport, and how the free-running Clock sends MIDI and
 * converts times. Most tests give syncTo a position and a block length, let createEvents write the
 * block's events into a buffer, and read them back through drain, which also empties it. The
 * expected numbers share one scale: 240000 ticks to a quarter note and 10000 to a MIDI clock, so
 * at 120 bpm and 48 kHz ten ticks pass per sample. The last test goes through the interface's
 * render entry instead and counts the clocks that the instrument receives.
 */
#include "ab/TestInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SyncedClock_test {

using namespace QZ::AB;
using korvane_test::TestInterface;

namespace {

// Gives each test a fresh interface at 48 kHz and an empty event buffer. A failed ASSERT in SetUp
// makes gtest skip the test body, so no test runs on a half-built rig.
class ClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        iface.attachPassThrough();
        ASSERT_TRUE(iface.init());
        iface.notifySampleRateChange(48000);
        ASSERT_TRUE(pool.init(sizeof(BufferedEvent), 64, 64, 0));
    }
    void TearDown() override
    {
        // The buffer was built on the pool, so it lets go of its events before the pool is shut
        // down.
        buffer.removeAll();
        pool.deInit();
    }

    static BeatTickTime at(int32_t beats, uint32_t ticks) { return BeatTickTime(beats, ticks); }

    struct Seen {
        uint32_t sample;
        uint8_t status;
        int64_t ticks; // for clock events: sixteenths x 60000 + leftover
    };
    // Copies the queued events into plain records before emptying the buffer, so the result stays
    // valid and the next createEvents call is read on its own.
    std::vector<Seen> drain()
    {
        std::vector<Seen> v;
        for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next) {
            const Event& ev = e->event;
            int64_t t = 0;
            // The two data bytes are the low and high seven bits of a count of sixteenths, and
            // extra holds the ticks left over. A clock at 3:10000 carries 12 and 10000, giving 12
            // x 60000 + 10000 = 730000.
            if (ev.type == eEventMidi)
                t = int64_t(ev.data[1] | (ev.data[2] << 7)) * 60000 + ev.extra;
            // Tempo events get status 0, because their first data byte is not a MIDI status and
            // could be mistaken for one.
            v.push_back({ev.position, ev.type == eEventTempo ? uint8_t(0) : ev.data[0], t});
        }
        buffer.removeAll();
        return v;
    }

    TestInterface iface;
    EventPool pool;
    // Declared after the pool it refers to, so it is also destroyed before it.
    EventBuffer buffer{pool};
};

} // namespace

TEST_F(ClockTest, AbsorbsHostJitter)
{
    SyncedClock clock(&iface, 120.0f);
    clock.syncTo(at(3, 0), 24000); // one quarter note at 120 bpm, 48 kHz
    EXPECT_EQ(clock.getExpectedPosition(), at(4, 0));
    clock.createEvents(buffer, 0);
    // The host is 5000 ticks late, half a MIDI clock. The clock keeps its own expected position
    // and reports no locate.
    clock.syncTo(at(4, 5000), 512);
    EXPECT_EQ(clock.getPosition(), at(4, 0));
    EXPECT_EQ(clock.getChangeFlags() & SyncedClock::eLocated, 0u);

    SyncedClock other(&iface, 120.0f);
    other.syncTo(at(3, 0), 24000);
    other.createEvents(buffer, 0);
    // A gap of 20000 ticks, two MIDI clocks, is too large for jitter, so the clock takes over the
    // host's position and flags a locate.
    other.syncTo(at(4, 20000), 512);
    EXPECT_EQ(other.getPosition(), at(4, 20000));
    EXPECT_NE(other.getChangeFlags() & SyncedClock::eLocated, 0u);
    // Slightly more than one MIDI clock still counts as jitter.
    SyncedClock edge(&iface, 120.0f);
    edge.syncTo(at(3, 0), 24000);
    edge.createEvents(buffer, 0);
    // This time the host is early, 10099 ticks short of 4:0, so the tolerance has to work in both
    // directions.
    edge.syncTo(at(3, 240000 - 10099), 512);
    EXPECT_EQ(edge.getPosition(), at(4, 0));
    buffer.removeAll();
}

TEST_F(ClockTest, BlockEndAdvancesByTempoAndSamples)
{
    SyncedClock clock(&iface, 120.0f);
    clock.syncTo(at(2, 100), 512);
    // 512 x 120 / (60 x 48000) quarter notes = 5120 ticks.
    EXPECT_EQ(clock.getBlockEnd(), at(2, 5220));
    EXPECT_EQ(clock.getBlockLength(), 512u);
    EXPECT_TRUE(clock.isRunning());
    // The first sync both moves the clock and sets it running, hence two flags at once.
    EXPECT_EQ(clock.getChangeFlags(), uint32_t(SyncedClock::eLocated | SyncedClock::eStartStop));
}

TEST_F(ClockTest, ClockAndSongPositionEventsOfAStart)
{
    SyncedClock clock(&iface, 120.0f);
    clock.syncTo(at(0, 0), 24000);
    clock.createEvents(buffer, InterfaceBase::eFilterClock);
    std::vector<Seen> seen = drain();
    // One song position plus 24 clocks. The clock due at sample 24000 belongs to the next block,
    // and the later sixteenths in this block bring no further song positions.
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen[0].status, 0xF2);
    EXPECT_EQ(seen[0].sample, 0u);
    for (uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(seen[i + 1].status, 0xF8);
        EXPECT_EQ(seen[i + 1].sample, i * 1000);
        EXPECT_EQ(seen[i + 1].ticks, int64_t(i) * 10000);
    }
    // createEvents uses up the pending change flags. Position 1:0 below is then the expected one,
    // so the next sync raises no new locate.
    EXPECT_EQ(clock.getChangeFlags(), 0u);
    // Default mask 7: tempo events only, none without a change.
    clock.syncTo(at(1, 0), 512);
    clock.createEvents(buffer, 7);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ClockTest, PointsRoundUpFromAnOddPosition)
{
    SyncedClock clock(&iface, 120.0f);
    // The block runs from 3:1 to 3:24001, so the multiples of 10000 inside it are 10000 and 20000;
    // the point at 3:0 has already passed.
    clock.syncTo(at(3, 1), 2400); // a tenth of a quarter: 24000 ticks
    clock.createEvents(buffer, InterfaceBase::eFilterClock);
    std::vector<Seen> seen = drain();
    ASSERT_GE(seen.size(), 2u);
    // Song position 3 beats 60000 ticks lies beyond the block end: only clocks.
    EXPECT_EQ(seen[0].status, 0xF8);
    EXPECT_EQ(seen[0].ticks, 3 * 240000 + 10000);
    EXPECT_EQ(seen[1].ticks, 3 * 240000 + 20000);

    SyncedClock longer(&iface, 120.0f);
    longer.syncTo(at(3, 1), 24000);
    longer.createEvents(buffer, InterfaceBase::eFilterClock);
    seen = drain();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].status, 0xF8); // clock at 3:10000 comes before the song position
    auto sp = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.status == 0xF2; });
    ASSERT_NE(sp, seen.end());
    EXPECT_EQ(sp->ticks, 3 * 240000 + 60000);
    // From 3:1 it is 59999 ticks to the song position, or 5999.9 samples, which has to come out as
    // 6000.
    EXPECT_EQ(sp->sample, 6000u);
}

TEST_F(ClockTest, TempoEventsOnlyOnChange)
{
    SyncedClock clock(&iface, 120.0f);
    TimeInfo info;
    info.flags = TimeInfo::ePlaying | TimeInfo::eTimeSigValid;
    info.tempo = 120.0f;
    clock.syncTo(info, 256, true);
    clock.createEvents(buffer, InterfaceBase::eFilterTempo);
    // The clock has started here, but its tempo still equals the constructor's 120, so there is no
    // tempo event.
    EXPECT_TRUE(drain().empty());
    info.numerator = 3;
    info.tempo = 90.0f;
    clock.syncTo(info, 256, true);
    clock.createEvents(buffer, InterfaceBase::eFilterTempo);
    ASSERT_EQ(buffer.getFirst() != nullptr, true);
    // Read straight from the buffer, since Seen keeps neither the tempo nor the time signature.
    // The reference points into the buffer, so drain may only follow its last use.
    const Event& e = buffer.getFirst()->event;
    EXPECT_EQ(e.type, eEventTempo);
    EXPECT_EQ(e.getExtraFloat(), 90.0f);
    EXPECT_EQ(e.data[1], 3);
    EXPECT_EQ(e.data[2], 4);
    drain();
    // Nonsense tempos keep the previous one.
    for (float bad : {0.0f, -10.0f, std::nanf(""), INFINITY}) {
        info.tempo = bad;
        clock.syncTo(info, 256, true);
        EXPECT_EQ(clock.getTempo(), 90.0f);
        EXPECT_EQ(clock.getChangeFlags() & SyncedClock::eTempoChanged, 0u);
    }
}

// A first stop holds the position, and a second one while stopped goes back to the start and
// counts as a locate. Passing true does both in one call, even from a running clock.
TEST_F(ClockTest, StopTwiceReturnsToStart)
{
    SyncedClock clock(&iface, 120.0f);
    clock.syncTo(at(8, 0), 512);
    clock.createEvents(buffer, 0);
    clock.doStop(false);
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(clock.getPosition(), at(8, 0));
    EXPECT_EQ(clock.getChangeFlags(), uint32_t(SyncedClock::eStartStop));
    clock.doStop(false);
    EXPECT_EQ(clock.getPosition(), at(0, 0));
    EXPECT_NE(clock.getChangeFlags() & SyncedClock::eLocated, 0u);
    clock.doStart();
    clock.doLocate(at(2, 0));
    clock.doStop(true);
    EXPECT_EQ(clock.getPosition(), at(0, 0));
}

TEST_F(ClockTest, StoppedHostLocatesWithoutRunning)
{
    SyncedClock clock(&iface, 120.0f);
    clock.syncTo(at(1, 0), 512);
    // The flags are left without ePlaying, so this sync stops the clock and moves it at the same
    // time.
    TimeInfo info;
    info.position = at(6, 120000);
    clock.syncTo(info, 512, true);
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(clock.getPosition(), at(6, 120000));
    clock.createEvents(buffer, 0xF); // nothing while stopped
    EXPECT_TRUE(drain().empty());
}

TEST_F(ClockTest, LoopWrapsTheExpectedPositionAndTheClocks)
{
    SyncedClock clock(&iface, 120.0f);
    clock.setLoopBegin(at(4, 0));
    clock.setLoopEnd(at(8, 0));
    clock.setLoopActive(true);
    // From 7.9 quarter notes, a block of 0.2 quarter notes (4800 samples).
    clock.syncTo(at(7, 216000), 4800);
    // The block end stays unwrapped: 216000 + 48000 ticks reach 8:24000. Only the expected
    // position wraps, carrying the 24000 ticks past the loop end over to 4:24000.
    EXPECT_EQ(clock.getBlockEnd(), at(8, 24000));
    EXPECT_EQ(clock.getExpectedPosition(), at(4, 24000));
    clock.createEvents(buffer, InterfaceBase::eFilterClock);
    std::vector<Seen> seen = drain();
    std::vector<int64_t> clocks;
    std::vector<uint32_t> samples;
    for (const Seen& s : seen)
        if (s.status == 0xF8) {
            clocks.push_back(s.ticks);
            samples.push_back(s.sample);
        }
    // 7:220000 and 7:230000 before the loop end, then 4:0, 4:10000, 4:20000.
    EXPECT_EQ(clocks, (std::vector<int64_t>{7 * 240000 + 220000, 7 * 240000 + 230000, 4 * 240000,
                                            4 * 240000 + 10000, 4 * 240000 + 20000}));
    // 0.1 sample per tick; the loop end falls on sample 2400.
    EXPECT_EQ(samples, (std::vector<uint32_t>{400, 1400, 2400, 3400, 4400}));
    // The host returns to the loop start: no locate.
    clock.syncTo(at(4, 24500), 512);
    // The reported 4:24500 is 500 ticks off the wrapped position, so it is absorbed as jitter.
    // Without the wrap it would look like a jump back of four beats.
    EXPECT_EQ(clock.getPosition(), at(4, 24000));
    EXPECT_EQ(clock.getChangeFlags() & SyncedClock::eLocated, 0u);
}

TEST_F(ClockTest, LoopWhoseEndIsNotAfterItsBeginDoesNotWrap)
{
    // An end equal to the begin gives a loop of no length, and an earlier one a negative length;
    // both must leave the position unwrapped.
    for (uint32_t end : {4u, 3u}) {
        SyncedClock clock(&iface, 120.0f);
        clock.setLoopBegin(at(4, 0));
        clock.setLoopEnd(at(int32_t(end), 0));
        clock.setLoopActive(true);
        clock.syncTo(at(3, 230000), 48000);
        EXPECT_EQ(clock.getExpectedPosition(), clock.getBlockEnd());
        clock.createEvents(buffer, InterfaceBase::eFilterClock);
        EXPECT_EQ(drain().size(), 49u); // a song position and 48 clocks, no wrap
    }
}

TEST_F(ClockTest, BlockLengthFollowsTheInternalRate)
{
    iface.doForceSRC(1, 2); // internal 96000
    SyncedClock clock(&iface, 120.0f);
    TimeInfo info;
    info.flags = TimeInfo::ePlaying;
    // With false the length counts host samples and is scaled to the internal rate, 101 x 96000 /
    // 48000 = 202. With true it is taken as internal already.
    clock.syncTo(info, 101, false);
    EXPECT_EQ(clock.getBlockLength(), 202u);
    clock.syncTo(info, 101, true);
    EXPECT_EQ(clock.getBlockLength(), 101u);
}

TEST_F(ClockTest, FreeRunningClockSendsMidi)
{
    Clock clock(&iface, 120.0f);
    EXPECT_DOUBLE_EQ(clock.getSamplesPerMidiClock(), 1000.0); // 48000 / (0.4 x 120)
    clock.setMidiOutput(Clock::eSendMidiClock, 3);
    clock.start();
    clock.tick(12000, true);
    ASSERT_FALSE(iface.sentMidi.empty());
    EXPECT_EQ(iface.sentMidi[0].data[0], 0xFA);
    EXPECT_EQ(iface.sentMidi[0].position, 0u);
    EXPECT_EQ(iface.sentMidi[0].index, 3u);
    // This vector hides the fixture's at() helper for the rest of the test.
    std::vector<uint32_t> at;
    for (size_t i = 1; i < iface.sentMidi.size(); ++i) {
        EXPECT_EQ(iface.sentMidi[i].data[0], 0xF8);
        at.push_back(iface.sentMidi[i].position);
    }
    ASSERT_EQ(at.size(), 12u);
    // The first clock comes one full clock length after the start message, not together with it,
    // so the twelfth falls due at the end of the 12000 samples.
    EXPECT_EQ(at[0], 1000u);
    EXPECT_EQ(at[10], 11000u);
    EXPECT_EQ(clock.getClocksSent(), 12u);
    EXPECT_DOUBLE_EQ(clock.getSongPositionClocks(), 12.0);
    EXPECT_EQ(clock.getSamplesProcessed(), 12000u);
    // Without MIDI output nothing is sent, but the clock still counts.
    iface.sentMidi.clear();
    clock.setMidiOutput(0, 3);
    clock.tick(12000, true);
    EXPECT_TRUE(iface.sentMidi.empty());
    EXPECT_EQ(clock.getClocksSent(), 24u);
}

TEST_F(ClockTest, SmpteTimes)
{
    Clock clock(&iface, 120.0f);
    SMPTETime t;
    AnyTime time;
    time.kind = AnyTime::eSamples;
    time.value = 48000.0 * 3723 + 24000; // 1 h 2 min 3 s and half a second
    ASSERT_TRUE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 2);
    EXPECT_EQ(t.seconds, 3);
    EXPECT_EQ(t.frames, 12); // 24 frames per second
    clock.setSmpteFrameRate(29.97f);
    // At 30000/1001 frames per second, 8008 samples are exactly five frames. With the decimal
    // 29.97 they come to about 4.999995, which would be cut down to 4.
    time.value = 48000.0 + 8008;
    ASSERT_TRUE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.frames, 5);
    time.kind = AnyTime::eMidiClocks;
    time.value = 48.0; // 48 clocks of 1000 samples
    ASSERT_TRUE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.frames, 0);
    time.kind = 7;
    // The 99 is a marker: a failed conversion must leave the caller's time untouched, for an
    // unknown kind as well as for negative, huge or NaN values.
    t.frames = 99;
    EXPECT_FALSE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.frames, 99);
    time.kind = AnyTime::eSamples;
    for (double bad : {-1.0, 1.0e300, std::nan("")}) {
        time.value = bad;
        EXPECT_FALSE(clock.AnyToSmpteTime(time, t)) << bad;
        EXPECT_EQ(t.frames, 99);
    }

    iface.notifySampleRateChange(44100);
    time.kind = AnyTime::eSamples;
    time.value = 10301.0; // just past 7 frames of 29.97 at 44.1 kHz (1471.47 samples each)
    ASSERT_TRUE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.frames, 7);
    iface.notifySampleRateChange(96000);
    time.value = 96000.0 + 16016; // 5 frames at twice 48 kHz
    ASSERT_TRUE(clock.AnyToSmpteTime(time, t));
    EXPECT_EQ(t.frames, 5);
}

TEST_F(ClockTest, AbsurdHostValuesStayBounded)
{
    // A tempo far beyond music and positions beyond the range of the beats
    // (bad host data) give a bounded block: at most one clock per sample,
    // positions held at the ends of the range.
    SyncedClock clock(&iface, 120.0f);
    clock.setTempo(1.0e9f);
    BeatTickTime far = at(2147483000, 0);
    far.position = 1.0e30;
    clock.syncTo(far, 64);
    EXPECT_EQ(clock.getBlockEnd().beats, 2147483646);
    clock.createEvents(buffer, InterfaceBase::eFilterClock | InterfaceBase::eFilterTempo);
    size_t clocks = 0;
    for (const Seen& s : drain())
        clocks += s.status == 0xF8 ? 1 : 0;
    EXPECT_LE(clocks, 64u);

    BeatTickTime nan = at(1, 0);
    nan.position = std::nan("");
    SyncedClock other(&iface, 120.0f);
    other.syncTo(nan, 64);
    // The beats were set to 1, yet the result is 0: the NaN in the position field decides, and it
    // is treated as the start.
    EXPECT_EQ(other.getBlockEnd().beats, 0);

    // A loop of one tick far behind the block end wraps in one step.
    SyncedClock looped(&iface, 120.0f);
    looped.setLoopBegin(at(0, 0));
    looped.setLoopEnd(at(0, 1));
    looped.setLoopActive(true);
    looped.setTempo(1.0e9f);
    looped.syncTo(at(0, 0), 48000);
    // An overshoot of a whole number of loop lengths ends on the loop end, not on its begin. With
    // a loop of one tick, that holds for any whole tick count.
    EXPECT_EQ(looped.getExpectedPosition(), at(0, 1));
}

TEST(SyncedClockThroughInterface, EveryClockLandsInsideTheConvertedBlock)
{
    // Host at 44.1 kHz, instrument at 48 kHz: the clock measures the block
    // at the internal rate, and every MIDI clock of two seconds at 120 beats
    // per minute (96) reaches the instrument inside its block.
    TestInterface iface;
    // The instrument accepts only 48 kHz, so the host's 44.1 kHz forces the interface to convert.
    iface.attachPassThrough()->rates = {48000};
    ASSERT_TRUE(iface.init());
    iface.notifySampleRateChange(44100);
    ASSERT_TRUE(iface.isConverting());
    iface.setEventFilter(InterfaceBase::eFilterTempo | InterfaceBase::eFilterClock);
    iface.timeInfo.flags = TimeInfo::ePlaying;
    double quarters = 0.0;
    size_t frames = 0;
    for (uint32_t i = 0; frames < 88200; ++i) {
        // Alternating lengths convert to about 499.6 and 500.7 internal samples, so block ends
        // keep falling between whole samples, where a clock could get lost.
        const uint32_t n = (i % 2 == 0) ? 459 : 460;
        iface.timeInfo.position = BeatTickTime::fromQuarterNotes(quarters);
        iface.timeInfo.position.position = quarters;
        std::vector<float> in(n, 0.0f), l(n), r(n);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {l.data(), r.data()};
        iface.render(ins, outs, n);
        quarters += 120.0 * n / (60.0 * 44100.0);
        frames += n;
    }
    size_t clocks = 0;
    for (const auto& seen : iface.instrument()->events)
        clocks += seen.event.data[0] == 0xF8 ? 1 : 0;
    // The loop stops after 192 blocks, or 88224 frames, slightly over two seconds, so the expected
    // count is scaled to about 96.03, with one clock of slack at the edges.
    EXPECT_NEAR(double(clocks), 96.0 * double(frames) / 88200.0, 1.0);
}

}  // namespace SyncedClock_test
