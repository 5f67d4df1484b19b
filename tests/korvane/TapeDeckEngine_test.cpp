// The tape deck engine: volume curve, gain ramps, the read-ahead sizes, the
// transport, loop points, positions, meters and time texts.
#include "LoneDeck.h"
#include "TapeDeckRig.h"

#include "src/components/Framework/Conv_COMP.h"

#include <gtest/gtest.h>

namespace TapeDeckEngine_test {

using namespace korvane_test;
using QZ::VANE::COMP::TransportRequests;

namespace {

// Shared start for the tests that play a file. At the default 88200 frames and 44100 Hz, one frame
// is 1/88200 on the 0 to 1 scale that the play and loop positions use.
class TapeDeckEngine : public TapeDeckRig {
protected:
    // The head deck with a two-second file, volume at unity, settled.
    void loadHead(size_t frames = 88200)
    {
        head().open(makeFile("engine.wav", frames));
        // At 1.0 the volume curve gives gain 1, so the meters can later be compared with the
        // file's own level.
        headParam("pv")->setValue(1.0f);
        settle(head());
    }
};

} // namespace

TEST(TapeDeckVolume, TheCurveFromSilenceToUnity)
{
    struct Case {
        float x;
        float gain;
        float tolerance;
    };
    // The argument is a control position from 0 to 1, not decibels. Position 0.84661 gives a gain
    // of 0.5035, and 20 x log10(0.5035) is about -5.96, which agrees with the -6.0dB text checked
    // below.
    for (const Case& c : {Case{0.0f, 0.0f, 1e-6f}, Case{1.0f, 1.0f, 1e-6f}, Case{0.84661f, 0.5035f, 5e-4f},
                          Case{0.5f, 0.1f, 1e-3f}})
        EXPECT_NEAR(TapeDeckBase::dBToAmp(c.x), c.gain, c.tolerance) << c.x;
    std::string text;
    QZ::VANE::COMP::CONV::master_volume(0.84661f, text, nullptr);
    EXPECT_EQ(text, " -6.0dB");
}

TEST(TapeDeckGains, ARampTakesSevenControlPeriodsAndTinyStepsLandAtOnce)
{
    LoneDeck<TapeDeck1AudioData> lone;
    TapeDeck1AudioData& deck = lone.deck;
    deck.setVolume(1.0f);
    QZ::DSP::Vec4 g0, g1;
    int rampPeriods = 0;
    // Runs 20 periods although only 7 may show a gain below 1, so a ramp that lasts too long is
    // counted rather than cut off.
    for (int tick = 0; tick < 20; ++tick) {
        deck.doControlRate();
        deck.advanceGains(128, g0, g1);
        if (g0.lane(0) < 1.0f)
            ++rampPeriods;
    }
    EXPECT_EQ(rampPeriods, 7);
    EXPECT_EQ(g0.lane(0), 1.0f);
    EXPECT_EQ(g1.lane(1), 0.0f); // the record lane kept its target

    // A change whose per-sample step squared is below 1e-15 lands at once.
    deck.setVolume(0.9999999f);
    deck.doControlRate();
    deck.advanceGains(128, g0, g1);
    // A squared step of 1e-15 is about 3.2e-8 per sample, or 4e-6 over a period of 128. The change
    // made here is smaller, so both gains already equal the target and no ramp is left.
    EXPECT_EQ(g0.lane(0), TapeDeckBase::dBToAmp(0.9999999f));
    EXPECT_EQ(g1.lane(0), g0.lane(0));

    // While recording, the volume is the record volume.
    deck.setRec(true); // no temporary folder here: the deck is armed anyway
    deck.setVolume(0.5f);
    EXPECT_FLOAT_EQ(deck.getRecordVolume(), 0.5f);
    EXPECT_FLOAT_EQ(deck.getVolume(), 0.5f);
    deck.setRec(false);
    // The 0.5 went to the record volume alone, so the playback volume set before arming shows
    // again.
    EXPECT_FLOAT_EQ(deck.getVolume(), 0.9999999f);
}

TEST(TapeDeckGains, ARampOverABlockEndsOnItsTargetAndOneFrameStaysAsItIs)
{
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 5);
    std::fill_n(block.getChannel(0), 5, 1.0f);
    std::fill_n(block.getChannel(1), 5, 2.0f);
    // Five frames have four steps between them, so the gain rises by 0.25 per frame: 0, 0.25, 0.5,
    // 0.75, 1. Channel 0 holds ones and shows the gains directly; channel 1 ends on 2.0 x 1.
    TapeDeckBase::applyGainRamp(block, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(block.getChannel(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(block.getChannel(0)[2], 0.5f);
    EXPECT_FLOAT_EQ(block.getChannel(1)[4], 2.0f);
    block.setFrameCount(1);
    TapeDeckBase::applyGainRamp(block, 0.25f, 0.25f);
    EXPECT_FLOAT_EQ(block.getChannel(1)[0], 0.0f); // unchanged from the ramp above
}

TEST_F(TapeDeckEngine, TheForeRunFollowsTheDatabaseRateInBlocksOf1024)
{
    struct Case {
        float rate;
        int32_t foreRun;
        int32_t maximum;
    };
    // The sizes match a quarter of a second rounded up to whole blocks: 44100 / 4 = 11025 needs 11
    // x 1024 = 11264, and 48000 / 4 = 12000 needs 12 x 1024 = 12288. The maximum is four times the
    // fore run.
    for (const Case& c : {Case{44100.0f, 11264, 45056}, Case{48000.0f, 12288, 49152}}) {
        m_db.setSampleRate(c.rate);
        const auto& chain = head().getMedia()->m_aPlayback;
        EXPECT_EQ(chain.getForeRun(), c.foreRun) << c.rate;
        EXPECT_EQ(chain.getMaxBuffered(), c.maximum) << c.rate;
        EXPECT_EQ(chain.getMaxBlockFrames(), 1024);
    }
}

TEST_F(TapeDeckEngine, OpeningLoopsTheWholeFileAndStopPausesThenRewinds)
{
    loadHead();
    TapeDeck1AudioData& deck = head();
    EXPECT_TRUE(deck.getLoop());
    EXPECT_FLOAT_EQ(deck.getLoopStart(), 0.0f);
    EXPECT_FLOAT_EQ(deck.getLoopEnd(), 1.0f);
    EXPECT_EQ(deck.getNumSamples(), 88200);

    deck.setLoopStart(0.25f);
    deck.setPlayPosition(0.5f);
    settle(deck);
    headParam("pl")->setValue(true);
    runSilence(1280);
    EXPECT_TRUE(deck.getPlay());
    const float playedTo = deck.getPlayPosition(0);
    // The reported position is the start of the newest block and so trails the played frames by up
    // to 128. The tolerance of 2e-3 is about 176 frames, enough to cover that.
    EXPECT_NEAR(playedTo, 0.5f + 1280.0f / 88200.0f, 2e-3f);

    deck.setStop(true); // pauses where it is
    EXPECT_FALSE(deck.getPlay());
    EXPECT_NEAR(deck.getPlayPosition(-1), playedTo, 2e-3f);
    deck.setStop(true); // past the loop start: back to it
    EXPECT_FLOAT_EQ(deck.getPlayPosition(-1), 0.25f);
    deck.setStop(true); // at the loop start: back to 0
    EXPECT_FLOAT_EQ(deck.getPlayPosition(-1), 0.0f);

    deck.setLoop(false);
    // The deck is already paused, so one call acts as the second Stop. The loop start of 0.25 set
    // above is passed over because looping is off.
    deck.setPlayPosition(0.5f);
    deck.setStop(true); // looping off: the second Stop goes to 0
    EXPECT_FLOAT_EQ(deck.getPlayPosition(-1), 0.0f);
}

TEST_F(TapeDeckEngine, AFinishedFileRestartsAndAFileWithoutLoopStopsAtItsEnd)
{
    loadHead(22050);
    TapeDeck1AudioData& deck = head();
    deck.setLoop(false);
    deck.setPlayPosition(0.9f);
    settle(deck);
    deck.setPlay(true);
    runSilence(4096); // 0.1 of the file remains: 2205 frames
    EXPECT_FALSE(deck.getPlay());
    EXPECT_FALSE(deck.isPlaying());
    EXPECT_GE(deck.getPlayPosition(0), 0.99f);

    // Play at the end of the file seeks to 0 within the call: the position is checked before any
    // more audio runs.
    deck.setPlay(true); // from 0 again
    EXPECT_FLOAT_EQ(deck.getPlayPosition(0), 0.0f);
    settle(deck);
    // Ten blocks of 128 frames; the tenth starts at 9 x 128 = 1152, the value expected below.
    runSilence(1280);
    // The newest position marks the start of the newest block.
    EXPECT_NEAR(deck.getPlayPosition(0), 1152.0f / 22050.0f, 1e-6f);
}

TEST_F(TapeDeckEngine, LinkedRequestsAreTakenByBothDecksInOneControlPeriodHeadFirst)
{
    loadHead();
    tail().open(makeFile("tail.wav", 44100));
    settle(tail());
    tailParam("iS")->setValue(false); // "Sync To Master" off links the decks
    // Both decks must hand out the same object, since a request made on one deck reaches the other
    // through it.
    TransportRequests* requests = head().getTransportRequests();
    ASSERT_NE(requests, nullptr);
    EXPECT_EQ(tail().getTransportRequests(), requests);
    EXPECT_TRUE(requests->get(TransportRequests::eLinked));

    // While linked, pressing Play on either deck only posts a request. The decks start when the
    // next control period runs, which keeps them in step.
    tailParam("pl")->setValue(true);
    EXPECT_FALSE(head().isPlaying()); // only requested
    EXPECT_TRUE(head().getPlay());    // pending counts as playing
    runSilence(128);
    EXPECT_TRUE(head().isPlaying());
    EXPECT_TRUE(tail().isPlaying());
    // The request is cleared once both decks have taken it, while the two taken flags stay set.
    EXPECT_FALSE(requests->get(TransportRequests::ePlayRequested));
    EXPECT_TRUE(requests->get(TransportRequests::ePlayTakenByHead));
    EXPECT_TRUE(requests->get(TransportRequests::ePlayTakenByTail));

    headParam("st")->setValue(true);
    runSilence(128);
    EXPECT_FALSE(head().getPlay());
    EXPECT_FALSE(tail().getPlay());

    tailParam("iS")->setValue(true); // each deck alone
    EXPECT_FALSE(requests->get(TransportRequests::eLinked));
    // Unlinked, the parameter starts its own deck within the call, so no audio has to run before
    // the check.
    headParam("pl")->setValue(true);
    EXPECT_TRUE(head().isPlaying());
    EXPECT_FALSE(tail().isPlaying());
}

TEST_F(TapeDeckEngine, ShortLoopsAreRefusedButSwitchLoopingOnAndLoopEndsHereJumpsBack)
{
    loadHead();
    TapeDeck1AudioData& deck = head();
    deck.setLoop(false);
    const float end = deck.getLoopEnd();
    // 88200 x 0.99709755 = 87943: a loop of 257 frames is taken, 256 is not.
    EXPECT_EQ(deck.setLoopStart(1.0f - 257.0f / 88200.0f), 257);
    // The start is kept as a whole frame, 88200 - 257 = 87943, and reported divided by the file
    // length, which is why an exact comparison works.
    EXPECT_EQ(deck.getLoopStart(), float(87943) / 88200.0f);
    // The return value is the length of the loop asked for, even when it is refused. Had this one
    // been taken, the start would have moved to frame 87944.
    EXPECT_EQ(deck.setLoopStart(1.0f - 256.0f / 88200.0f), 256);
    EXPECT_EQ(deck.getLoopStart(), float(87943) / 88200.0f);
    EXPECT_TRUE(deck.getLoop());
    EXPECT_EQ(deck.getLoopEnd(), end);

    // Widens the loop again so that the play position of 0.5 lies inside it.
    deck.setLoopStart(0.1f);
    deck.setPlayPosition(0.5f);
    settle(deck);
    deck.setPlay(true);
    runSilence(512);
    // Sets the loop end at the current play position, about 512 frames past the middle, and then
    // jumps to the loop start. The jump is reported before any more audio runs.
    headParam("leh")->setValue(true);
    EXPECT_FLOAT_EQ(deck.getPlayPosition(-1), deck.getLoopStart());
    EXPECT_NEAR(deck.getLoopEnd(), 0.5f + 512.0f / 88200.0f, 2e-3f);
}

TEST_F(TapeDeckEngine, ASeekIsReportedAtOnceAndLatencyLooksBack)
{
    loadHead();
    TapeDeck1AudioData& deck = head();
    deck.setPlayPosition(0.75f);
    // Checked before settle, so the position has to come from the seek itself and not from blocks
    // already read.
    EXPECT_FLOAT_EQ(deck.getPlayPosition(-1), 0.75f);
    deck.setPlayPosition(0.25f);
    settle(deck);
    deck.setPlay(true);
    runSilence(128 * 8);
    // Eight blocks have run, so the newest one starts 7 x 128 = 896 frames past the seek point and
    // the one before it at 768.
    const float now = deck.getPlayPosition(0);
    // Walking back from the newest block until twice the latency (256
    // frames) is summed ends at the block before it.
    EXPECT_NEAR(now - deck.getPlayPosition(128), 128.0f / 88200.0f, 1e-5f);
    deck.setPlay(false);
    EXPECT_FLOAT_EQ(deck.getPlayPosition(128), now); // not playing: no latency
}

TEST_F(TapeDeckEngine, MetersReadAndResetAndAnEmptyDeckReadsSilence)
{
    // Starting from 1.0 shows that the deck really writes the zero.
    float left = 1.0f, right = 1.0f;
    head().getAndResetLevels(left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(head().getPlayPosition(-1), 0.0f);
    EXPECT_EQ(head().getNumSamples(), 0);
    EXPECT_EQ(head().getLoopEnd(), 1.0f);

    loadHead();
    head().setPlay(true);
    runSilence(4096);
    head().getAndResetLevels(left, right);
    EXPECT_NEAR(left, 0.5f, 0.01f); // the file's sine at unity volume
    EXPECT_NEAR(right, 0.25f, 0.01f);
    head().setPlay(false);
    runSilence(128);
    // The first call takes the peak that playing left behind and resets it; the second, with no
    // audio in between, has to read zero.
    head().getAndResetLevels(left, right);
    head().getAndResetLevels(left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
}

TEST_F(TapeDeckEngine, AFileOfNoFramesNeverDivides)
{
    const std::string path = tempPath("empty.wav");
    writeStereoWav(path, {}, {});
    head().open(nameOf(path));
    // A file without frames still counts as open. That is why the time text below is 0:00.00 and
    // not the dashes of a deck with no chain, while positions and loop points fall back to fixed
    // values instead of being divided by a length of 0.
    EXPECT_TRUE(head().isPlaybackOpen());
    EXPECT_EQ(head().getNumSamples(), 0);
    EXPECT_EQ(head().getLoopStart(), 0.0f);
    EXPECT_EQ(head().getLoopEnd(), 1.0f);
    head().setPlayPosition(0.5f);
    EXPECT_EQ(head().getPlayPosition(-1), 0.0f);
    head().setPlay(true);
    runSilence(512);
    EXPECT_EQ(head().getPlayPosition(0), 0.0f);
    std::string text;
    head().formatTimeFromNormed(0.5f, text);
    EXPECT_EQ(text, "0:00.00");
}

TEST_F(TapeDeckEngine, TimeTexts)
{
    std::string text;
    head().formatTime(44100, text);
    EXPECT_EQ(text, "--:--.-"); // no chain open
    loadHead();
    struct Case {
        unsigned frames;
        const char* text;
    };
    // Below an hour the text is minutes, seconds and hundredths; from 3600 seconds on it is hours,
    // minutes and seconds. The fraction is then dropped, not rounded: 3723.5 seconds gives
    // 1:02:03.
    for (const Case& c : {Case{unsigned(61.5 * 44100), "1:01.50"}, Case{unsigned(3600 * 44100), "1:00:00"},
                          Case{unsigned(3723.5 * 44100), "1:02:03"}, Case{0, "0:00.00"}}) {
        head().formatTime(c.frames, text);
        EXPECT_EQ(text, c.text);
    }
    head().getTotalTime(text);
    EXPECT_EQ(text, "0:02.00");
    head().formatTimeFromNormed(0.5f, text);
    EXPECT_EQ(text, "0:01.00");
}

}  // namespace TapeDeckEngine_test
