// The metronome: metres, parameters and texts, beat timing and clicks, tap
// tempo, the time information it gives while free-running, samples and its
// state block.
#include "ComponentHarness.h"
#include "UserMessages.h"
#include "HeapCallCounter.h"
#include "ChunkFuzz.h"
#include "ProductEngine.h"

#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "media/src/Init_MEDIA.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Metronom/Metronom_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Metronome_test {

using namespace korvane_test;
using QZ::VANE::COMP::Metronom;
using QZ::VANE::COMP::MetronomAU;
using QZ::VANE::COMP::MetronomAudioData;
using QZ::VANE::COMP::Metrum;
using QZ::VANE::COMP::metrumTable;

namespace {

// The audio data alone, with one-frame samples: the click adds 1, the clack
// 0.5 to the left channel of the tool bus, so the bus shows beat starts.
struct ClickRig {
    explicit ClickRig(int metre = 3, float sampleRate = 44100.0f, float bpm = 120.0f)
    {
        click.allocateBuffers(2, 1);
        clack.allocateBuffers(2, 1);
        click.getChannel(0)[0] = click.getChannel(1)[0] = 1.0f;
        clack.getChannel(0)[0] = clack.getChannel(1)[0] = 0.5f;
        d.m_aMetrum = metrumTable()[static_cast<size_t>(metre)];
        d.setSampleRate(sampleRate);
        d.setBPM(bpm);
        d.m_pClickBlock = &click;
        d.m_pClackBlock = &clack;
        d.m_nClickPos = d.m_nClackPos = 1; // nothing playing yet
        d.m_pInputs[0] = in;
        d.m_pInputs[1] = in;
        d.m_pToolBus[0] = bus[0];
        d.m_pToolBus[1] = bus[1];
        d.resume();
    }
    // Beat starts within the next frames: (frame, accent).
    std::vector<std::pair<int, bool>> run(int frames, int block = 128)
    {
        std::vector<std::pair<int, bool>> starts;
        for (int at = 0; at < frames; at += block) {
            const int n = std::min(block, frames - at);
            std::fill_n(bus[0], 128, 0.0f);
            std::fill_n(bus[1], 128, 0.0f);
            d.process(n);
            for (int i = 0; i < n; ++i) {
                if (bus[0][i] != 0.0f)
                    starts.emplace_back(done + i, bus[0][i] >= 1.0f);
            }
            done += n;
        }
        return starts;
    }
    MetronomAudioData d;
    QZ::AB::AudioBlock click, clack;
    float in[128] = {};
    float bus[2][128] = {};
    int done = 0;
};

// Records what the time-info manager sends.
struct TimeListener : QZ::DSP::TimeInfoListener {
    unsigned getTimeInfoAspects() const override { return eTempo | ePosition | eWholeTimeInfo; }
    void onBPMChanged(double bpm) override { tempo = bpm; }
    void onPositionChanged(double p, bool play) override
    {
        position = p;
        playing = play;
    }
    void onTimeInfoChanged(const QZ::AB::TimeInfo* info) override
    {
        if (info != nullptr)
            last = *info;
    }
    double tempo = 0.0;
    double position = -1.0;
    bool playing = false;
    QZ::AB::TimeInfo last;
};

// A 16-bit PCM WAV file of the samples given.
void writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels)
{
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

class Metronome : public ::testing::Test {
protected:
    Metronome()
    {
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(0x14010000, 69);
            m_bStartedMedia = true;
        }
        std::string drained;
        while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(drained)) {
        }
    }
    ~Metronome() override
    {
        if (m_bStartedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    Metronom* metronome() { return static_cast<Metronom*>(m_db.getSoundDatabase()->getRack()->getMetronom()); }
    MetronomAU* unit() { return static_cast<MetronomAU*>(metronome()->getAudio()); }
    ParameterBase* param(const char* id) { return unit()->findParameterByID(id); }
    MetronomAudioData* live()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        return static_cast<MetronomAudioData*>(metronome()->getAudioData(blocker));
    }
    int messages()
    {
        int count = 0;
        std::string text;
        while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(text))
            ++count;
        return count;
    }
    std::string tempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }
    // Loads a 64-frame click of 16000 at rate as the click (and the clack);
    // the file's path.
    std::string useClick(const char* file, uint32_t rate, bool asClackToo)
    {
        const std::string path = tempFile(file);
        writeWav(path, std::vector<int16_t>(64, 16000), rate, 1);
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path);
        EXPECT_TRUE(unit()->setClickSample(name));
        if (asClackToo) {
            EXPECT_TRUE(unit()->setClackSample(name));
        }
        return path;
    }

    bool m_bStartedMedia = false;
    ProductDatabase m_db;
};

} // namespace

TEST(MetronomeMetres, TheTableHoldsTheTwentyNineMetres)
{
    const std::vector<Metrum>& t = metrumTable();
    ASSERT_EQ(t.size(), 29u);
    struct Row {
        size_t index;
        const char* name;
        int32_t numerator, denominator;
        float subdivision;
        uint32_t accent, click;
    };
    const Row rows[] = {{0, "none", 1, 1, 1.0f, 1, 0xFFFFFFFFu},    {3, "4/4", 4, 4, 1.0f, 1, 0xFFFFFFFFu},
                        {6, "5/4 (3+2)", 5, 4, 1.0f, 9, 0xFFFFFFFFu}, {8, "7/8", 7, 8, 1.0f, 1, 0xFFFFFFFFu},
                        {14, "9/4 (5+4)", 9, 4, 1.0f, 33, 0xFFFFFFFFu}, {19, "3/8", 3, 8, 3.0f, 1, 1},
                        {23, "6/8", 6, 8, 3.0f, 1, 9},              {24, "7/8 (3+4)", 7, 8, 2.0f, 1, 41},
                        {26, "8/8", 8, 8, 2.0f, 1, 85},             {28, "12/8", 12, 8, 3.0f, 1, 585}};
    for (const Row& r : rows) {
        const Metrum& m = t[r.index];
        EXPECT_STREQ(m.name, r.name);
        EXPECT_EQ(m.numerator, r.numerator) << r.name;
        EXPECT_EQ(m.denominator, r.denominator) << r.name;
        EXPECT_EQ(m.subdivision, r.subdivision) << r.name;
        EXPECT_EQ(m.accentMask, r.accent) << r.name;
        EXPECT_EQ(m.clickMask, r.click) << r.name;
    }
}

TEST_F(Metronome, DefaultsAndTheMetreLookUps)
{
    ASSERT_NE(metronome(), nullptr);
    EXPECT_TRUE(metronome()->isFix());
    EXPECT_TRUE(metronome()->canBeSuspended());
    EXPECT_FALSE(metronome()->isComponentVisible()); // the rack hides a new metronome
    EXPECT_EQ(unit()->getMetrumIndex(), 3);
    EXPECT_FLOAT_EQ(unit()->getCurrentBPM(), 120.0f);
    bool sync = false, mute = true, on = false;
    param("Sn")->getValue(sync);
    param("Mu")->getValue(mute);
    param("Pwr")->getValue(on);
    EXPECT_TRUE(sync);
    EXPECT_FALSE(mute);
    EXPECT_TRUE(on);
    EXPECT_FLOAT_EQ(param("Vl")->getNormedValue(), 0.5f);
    EXPECT_NEAR(live()->m_fGain, 0.1262f, 0.0005f);
    EXPECT_EQ(param("Pwr")->getVersionStamp(), 411021300u);
    EXPECT_FALSE(param("Tp")->getFlags() & ParameterBase::kSaved);
    EXPECT_TRUE(param("Tp")->getFlags() & ParameterBase::kMomentary);
    EXPECT_FALSE(param("Tmp")->getFlags() & ParameterBase::kAutomatable);
    for (const char* id : {"Pwr", "Sn", "Mu", "Vl"})
        EXPECT_TRUE(param(id)->getFlags() & ParameterBase::kAutomatable) << id;

    const Metrum beyond = unit()->getMetrum(29);
    EXPECT_EQ(beyond.numerator, 0);
    EXPECT_EQ(beyond.clickMask, 0u);
    EXPECT_EQ(beyond.name, nullptr);
    live()->m_aMetrum.numerator = 15;
    live()->m_aMetrum.denominator = 16;
    EXPECT_EQ(unit()->getMetrumIndex(), 0);
    unit()->setMetrumIndex(6);
    EXPECT_EQ(unit()->getMetrumIndex(), 6);
}

TEST(MetronomeTexts, VolumeLawAndTexts)
{
    struct Case {
        float v;
        float gain;
        const char* text;
    };
    const Case cases[] = {{0.0f, 0.0f, "-Inf dB"},
                          {0.25f, 0.0260f, "-31.7dB"},
                          {0.5f, 0.1262f, "-18.0dB"},
                          {0.75f, 0.5123f, " -5.8dB"},
                          {1.0f, 2.0f, " +6.0dB"},
                          {-1.0f, 0.0f, "-Inf dB"},
                          {2.0f, 2.0f, " +6.0dB"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(QZ::VANE::COMP::metronomeGainOf(c.v), c.gain, 0.0005f) << c.v;
        std::string text;
        QZ::VANE::COMP::metronome_amp(c.v, text, nullptr);
        EXPECT_EQ(text, c.text) << c.v;
    }
    EXPECT_EQ(QZ::VANE::COMP::metronomeGainOf(0.0f), 0.0f);
    std::string tempo;
    QZ::VANE::COMP::CONV::zero_to_ten((120.0f - 30.0f) / 370.0f, tempo, nullptr);
    EXPECT_EQ(tempo, "2.43");
}

TEST(MetronomeClicks, QuarterBeatsAre22050SamplesApartAndTheFirstIsTheAccent)
{
    ClickRig rig;
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 22050);
    const auto starts = rig.run(22050 * 5);
    ASSERT_EQ(starts.size(), 5u);
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].first, static_cast<int>(i) * 22050);
        EXPECT_EQ(starts[i].second, i % 4 == 0) << i;
    }
    EXPECT_EQ(rig.d.m_nBar, 2); // the first beat after a resume opens bar 1
}

TEST(MetronomeClicks, SixEightSoundsEighthsOneAndFour)
{
    ClickRig rig(23);
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 7350);
    const auto starts = rig.run(7350 * 12);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0], std::make_pair(0, true));
    EXPECT_EQ(starts[1], std::make_pair(3 * 7350, false));
    EXPECT_EQ(starts[2], std::make_pair(6 * 7350, true));
    EXPECT_EQ(starts[3], std::make_pair(9 * 7350, false));
}

TEST(MetronomeClicks, TwoBeatStartsInOneBlock)
{
    ClickRig rig(3, 1000.0f, 400.0f); // 150 samples per beat at 1 kHz
    rig.d.m_aMetrum.subdivision = 3.0f;
    rig.d.update();
    ASSERT_EQ(rig.d.m_nSamplesPerBeat, 50);
    const auto starts = rig.run(128);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].first, 50);
    EXPECT_EQ(starts[2].first, 100);
}

TEST(MetronomeClicks, MuteKeepsCounting)
{
    ClickRig rig;
    rig.d.setMute(true);
    EXPECT_TRUE(rig.run(22050 * 3).empty());
    EXPECT_EQ(rig.d.m_nBeat, 2);
    rig.d.setMute(false);
    const auto starts = rig.run(22050);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, 22050 * 3);
    EXPECT_FALSE(starts[0].second);
}

// A silent block (muted) moves a playing click as a sounding block does,
// whether it reads the lengths from the blocks or from the lengths given
// without blocks, passes the audio and adds nothing to the tool bus: free
// running, where beats start the clicks, and synced to a standing host,
// where a block plays as one stretch (the clicks started by hand).
TEST(MetronomeClicks, SilentBlocksMoveAPlayingClickAsSoundingOnesDo)
{
    for (const bool synced : {false, true}) {
        SCOPED_TRACE(synced ? "synced" : "free running");
        ClickRig sounding(3, 1000.0f, 400.0f), muted(3, 1000.0f, 400.0f), lengthsOnly(3, 1000.0f, 400.0f);
        for (ClickRig* rig : {&sounding, &muted, &lengthsOnly}) {
            rig->d.setSync(synced);
            rig->click.allocateBuffers(2, 120);
            rig->clack.allocateBuffers(2, 70);
            for (QZ::AB::AudioBlock* b : {&rig->click, &rig->clack})
                for (uint32_t c = 0; c < 2; ++c)
                    std::fill_n(b->getChannel(c), b->getFrameCount(), 0.25f);
            for (int i = 0; i < 128; ++i)
                rig->in[i] = 0.001f * static_cast<float>(i) - 0.05f;
        }
        muted.d.setMute(true);
        lengthsOnly.d.setMute(true);
        lengthsOnly.d.m_pClickBlock = lengthsOnly.d.m_pClackBlock = nullptr;
        lengthsOnly.d.m_aSampleFrames[0] = 120;
        lengthsOnly.d.m_aSampleFrames[1] = 70;
        int midClick = 0;
        for (int block = 0; block < 40; ++block) {
            const int n = 37 + (block * 13) % 60; // 150 samples a beat: clicks across block edges
            for (ClickRig* rig : {&sounding, &muted, &lengthsOnly}) {
                if (synced && block % 3 == 0) {
                    rig->d.m_nClickPos = 0;
                    rig->d.m_nClackPos = 40;
                }
            }
            sounding.run(n, n);
            muted.run(n, n);
            lengthsOnly.run(n, n);
            for (ClickRig* rig : {&muted, &lengthsOnly}) {
                ASSERT_EQ(rig->d.m_nClickPos, sounding.d.m_nClickPos) << block;
                ASSERT_EQ(rig->d.m_nClackPos, sounding.d.m_nClackPos) << block;
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(rig->bus[0][i], 0.0f) << block << " " << i;
                    ASSERT_EQ(rig->d.m_pOutputs[0][i], rig->in[i]) << block << " " << i;
                    ASSERT_EQ(rig->d.m_pOutputs[1][i], rig->in[i]) << block << " " << i;
                }
            }
            for (ClickRig* rig : {&muted, &lengthsOnly})
                ASSERT_EQ(rig->d.m_nSamplePos, sounding.d.m_nSamplePos) << block;
            midClick += (sounding.d.m_nClickPos > 0 && sounding.d.m_nClickPos < 120) ||
                        (sounding.d.m_nClackPos > 0 && sounding.d.m_nClackPos < 70);
        }
        EXPECT_GT(midClick, 5);
    }
}

TEST(MetronomeClicks, WithoutARateOrATempoTheAudioPasses)
{
    MetronomAudioData d;
    float in[128], out0[128];
    for (int i = 0; i < 128; ++i)
        in[i] = static_cast<float>(i);
    d.m_pInputs[0] = d.m_pInputs[1] = in;
    d.process(128);
    std::copy_n(d.m_pOutputs[0], 128, out0);
    EXPECT_EQ(out0[77], 77.0f);
    EXPECT_EQ(d.m_nBeat, 0);
    EXPECT_EQ(d.m_nSamplesPerBeat, 0);
    d.setSampleRate(0.0f);
    d.setSampleRate(std::nanf(""));
    EXPECT_EQ(d.m_fSampleRate, 0.0f);
}

// A block before a compile links the live copy to its unit: the audio
// passes, no beat is counted and nothing reaches the tool bus.
TEST(MetronomeClicks, BeforeItsUnitIsLinkedTheBlockPassesTheAudio)
{
    ClickRig rig;
    ASSERT_EQ(rig.d.m_pAudio, nullptr);
    for (int i = 0; i < 128; ++i)
        rig.in[i] = 0.01f * static_cast<float>(i);
    const int32_t beat = rig.d.m_nBeat;
    EXPECT_EQ(MetronomAU::doBuffer(&rig.d, nullptr, 128), 128);
    EXPECT_EQ(rig.d.m_pOutputs[0][77], rig.in[77]);
    EXPECT_EQ(rig.d.m_pOutputs[1][127], rig.in[127]);
    EXPECT_EQ(rig.d.m_nBeat, beat);
    EXPECT_EQ(rig.d.m_nSamplePos, 0);
    EXPECT_EQ(*std::max_element(std::begin(rig.bus[0]), std::end(rig.bus[0])), 0.0f);
}

TEST(MetronomeSync, HostTempoAndSignature)
{
    ClickRig rig;
    rig.d.setSync(true);
    QZ::AB::TimeInfo info;
    info.tempo = 90.0f;
    info.numerator = 5;
    info.denominator = 4;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_fBPM, 90.0f);
    EXPECT_EQ(rig.d.m_aMetrum.accentMask, 9u);
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 29400);
    // A mask of 5 stays.
    rig.d.m_aMetrum.numerator = 4;
    rig.d.m_aMetrum.accentMask = 5;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_aMetrum.accentMask, 5u);
    // 7/8 from 4/4: 17; 3/8: unchanged; 3/2: 1.
    info.numerator = 7;
    info.denominator = 8;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_aMetrum.accentMask, 17u);
    info.numerator = 3;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_aMetrum.accentMask, 17u);
    info.denominator = 2;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_aMetrum.accentMask, 1u);
    // A tempo of 0 or not a number keeps the last one.
    for (float broken : {0.0f, -10.0f, std::nanf(""), INFINITY}) {
        info.tempo = broken;
        rig.d.onTimeInfoChanged(&info);
        EXPECT_EQ(rig.d.m_fBPM, 90.0f);
        EXPECT_GT(rig.d.m_nSamplesPerBeat, 0);
    }
    // Without a bar start from the host no beat starts; the position sets
    // the place in the beat.
    info.tempo = 120.0f;
    info.flags = QZ::AB::TimeInfo::ePlaying;
    info.position = QZ::AB::BeatTickTime::fromQuarterNotes(10.25);
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_nSamplePos, 22050 / 4 * (rig.d.m_nSamplesPerBeat / 22050));
    EXPECT_TRUE(rig.run(22050 * 2).empty());
    // A chosen metre keeps the host's signature out.
    rig.d.m_bMetrumChosen = true;
    info.numerator = 9;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_aMetrum.numerator, 3);
}

TEST(MetronomeSync, EveryHostBlockLeavesTheBeatLengthOfTheRateTempoAndSubdivisionAsTheyStand)
{
    // 44.1 kHz at the host's 120 beats per minute: 22050 samples a quarter.
    ClickRig rig;
    rig.d.setSync(true);
    QZ::AB::TimeInfo info;
    info.tempo = 120.0f;
    info.numerator = rig.d.m_aMetrum.numerator;
    info.denominator = rig.d.m_aMetrum.denominator;
    rig.d.onTimeInfoChanged(&info);
    ASSERT_EQ(rig.d.m_nSamplesPerBeat, 22050 / rig.d.m_aMetrum.subdivision);
    // The editor's metre sets a subdivision without a count: the next block
    // brings the count to it.
    Metrum metre = rig.d.metrum();
    metre.subdivision = 2 * metre.subdivision;
    rig.d.setMetrum(metre);
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 22050 / metre.subdivision);
    // A count another thread stored from a tempo the host's has replaced
    // (the metronome free-running for a moment) does not outlast a block,
    // though rate, tempo and subdivision are those of the last block's.
    rig.d.setSync(false);
    rig.d.setBPM(90.0f);
    rig.d.setSync(true);
    ASSERT_EQ(rig.d.m_nSamplesPerBeat, 29400 / metre.subdivision);
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_fBPM, 120.0f);
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 22050 / metre.subdivision);
    // A new rate and a new tempo count at once.
    rig.d.setSampleRate(48000.0f);
    info.tempo = 100.0f;
    rig.d.onTimeInfoChanged(&info);
    EXPECT_EQ(rig.d.m_nSamplesPerBeat, 28800 / metre.subdivision);
}

// Synced to a standing host, the count goes on one a frame and wraps at the
// beat's length whatever the blocks (a count at the length stays there
// until the next frame): no beat starts and nothing sounds. Once it runs
// free, its first beat starts where the count reaches the length.
TEST(MetronomeSync, AStandingHostsCountWrapsAtEachBeatWhateverTheBlocks)
{
    const struct {
        const char* what;
        int32_t count; // before the blocks
        int block;
        int frames;
        int32_t after;
    } cases[] = {
        {"within a beat", 10, 32, 64, 74},
        {"onto the beat's end", 0, 50, 100, 100},
        {"on from the beat's end", 100, 32, 30, 30},
        {"one frame at a time over the end", 99, 1, 2, 1},
        {"a block of none", 100, 0, 0, 100},
        {"from before the host's song start", -30, 32, 96, 66},
        {"blocks longer than a beat", 5, 128, 640, 45},
        {"a block of exactly a beat from its end", 100, 100, 200, 100},
    };
    const int32_t subdivision = metrumTable()[3].subdivision;
    for (const auto& c : cases) {
        for (const bool muted : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (muted ? ", muted" : ", sounding"));
            ClickRig rig(3, 200.0f * float(subdivision), 120.0f);
            rig.d.setSync(true);
            rig.d.setMute(muted);
            ASSERT_EQ(rig.d.m_nSamplesPerBeat, 100);
            const int32_t beat = rig.d.m_nBeat;
            rig.d.m_nSamplePos = c.count;
            if (c.block == 0)
                rig.d.process(0);
            else
                EXPECT_TRUE(rig.run(c.frames, c.block).empty());
            EXPECT_EQ(rig.d.m_nSamplePos, c.after);
            EXPECT_EQ(rig.d.m_nBeat, beat);
            rig.d.setMute(false);
            rig.d.setSync(false);
            const int start = rig.done;
            const auto starts = rig.run(150, 50);
            ASSERT_FALSE(starts.empty());
            EXPECT_EQ(starts[0].first - start, c.after >= 100 ? 0 : 100 - c.after);
        }
    }
}

// A playing host with a valid bar start (flags 0x802) places the beat:
// the position past the bar start, less half a beat, rounded (ties to even)
// and wrapped at the numerator; the beat sounds at once.
TEST(MetronomeSync, AHostBarStartPlacesTheBeat)
{
    const struct {
        const char* what;
        uint32_t flags;
        double position;
        double barStart;
        int32_t beat; // -1: the beat stays
    } cases[] = {
        {"a quarter into beat 3", 0x802, 10.25, 8.0, 2},
        {"on beat 3: a tie, to even", 0x802, 10.0, 8.0, 2},
        {"on the bar start: a tie to 0", 0x802, 9.0, 8.0, 0},
        {"late in beat 4", 0x802, 11.75, 8.0, 3},
        {"past the bar wraps", 0x802, 12.9, 8.0, 0},
        {"stopped", 0x800, 10.25, 8.0, -1},
        {"no bar start", 0x002, 10.25, 8.0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClickRig rig;
        rig.d.setSync(true);
        rig.d.m_nBeat = 1;
        QZ::AB::TimeInfo info;
        info.flags = c.flags;
        info.position = QZ::AB::BeatTickTime::fromQuarterNotes(c.position);
        info.barStart = QZ::AB::BeatTickTime::fromQuarterNotes(c.barStart);
        rig.d.onTimeInfoChanged(&info);
        const auto starts = rig.run(128);
        if (c.beat < 0) {
            EXPECT_EQ(rig.d.m_nBeat, 1);
            EXPECT_TRUE(starts.empty());
            continue;
        }
        EXPECT_EQ(rig.d.m_nBeat, c.beat);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], std::make_pair(0, c.beat == 0));
    }
}

TEST_F(Metronome, TapsSetTheTempoAndTheWait)
{
    param("Sn")->setValue(false);
    const uint64_t second = 1000000000ull;
    unit()->onTapAt(100 * second);
    EXPECT_EQ(live()->m_nTapWait, 44100); // one tap at 120 BPM: two beats
    EXPECT_EQ(live()->m_nBeat, 0);
    EXPECT_EQ(unit()->takeFlash(), MetronomAU::eFlashClick);
    unit()->onTapAt(100 * second + second / 2);
    EXPECT_FLOAT_EQ(unit()->getCurrentBPM(), 120.0f);
    EXPECT_EQ(live()->m_nBeat, 1);
    EXPECT_EQ(unit()->takeFlash(), MetronomAU::eFlashClack);
    EXPECT_EQ(live()->m_nTapWait, 44100); // twice the tapped interval

    unit()->setMetrumIndex(20); // 4/8: two eighths a beat
    unit()->onTapAt(200 * second);
    unit()->onTapAt(200 * second + second / 2);
    EXPECT_FLOAT_EQ(unit()->getCurrentBPM(), 60.0f);

    param("Sn")->setValue(true); // synced: taps do nothing, the wait ends
    EXPECT_EQ(live()->m_nTapWait, 0);
    const float bpm = unit()->getCurrentBPM();
    unit()->onTapAt(300 * second);
    EXPECT_EQ(live()->m_nTapWait, 0);
    EXPECT_EQ(unit()->getCurrentBPM(), bpm);
}

TEST(MetronomeClicks, TheTapWaitEndsWithASilentBeatThenTheNext)
{
    ClickRig rig;
    rig.run(128); // beat 0 at frame 0
    rig.d.m_nTapWait = 1000;
    const auto starts = rig.run(128 * 200);
    ASSERT_FALSE(starts.empty());
    // The wait runs out 104 frames into the block at 1024: the silent beat
    // (1) is counted and the next one (2) starts with that block, 104 frames
    // early; the grid restarts from it.
    EXPECT_EQ(starts[0].first, 1024);
    EXPECT_FALSE(starts[0].second);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1].first, 1024 + 22050);
}

TEST_F(Metronome, ItsTempoAndPositionReachTheListenersWhileFreeRunning)
{
    TimeListener listener;
    m_db.getTimeInfoManager().registerListener(&listener);
    param("Sn")->setValue(false);
    param("Tmp")->setValue(100.0f);
    const std::vector<float> second(44100, 0.0f);
    runRack(m_db, second, second);
    const double before = listener.position;
    runRack(m_db, second, second);
    EXPECT_DOUBLE_EQ(listener.tempo, 100.0);
    EXPECT_TRUE(listener.playing);
    EXPECT_NEAR(listener.position - before, 100.0 / 60.0, 0.01); // one second at 100 BPM
    EXPECT_EQ(listener.last.flags, QZ::AB::TimeInfo::ePlaying);
    EXPECT_EQ(listener.last.numerator, 4);
    EXPECT_LT(listener.last.position.ticks, QZ::AB::BeatTickTime::kTicksPerBeat);
    m_db.getTimeInfoManager().unregisterListener(&listener);
}

// The block function of a linked, free-running metronome with clicks (beats,
// samples, the time information it hands on) neither allocates nor frees.
TEST_F(Metronome, ItsBlocksNeitherAllocateNorFree)
{
    const std::string clickPath = useClick("metronome-rt-click.wav", 44100, false);
    param("Sn")->setValue(false);
    param("Tmp")->setValue(400.0f);
    metronome()->setComponentVisible(true);
    TimeListener listener;
    m_db.getTimeInfoManager().registerListener(&listener);
    MetronomAudioData* d = live();
    ASSERT_NE(d->m_pAudio, nullptr);
    float in[128] = {};
    d->m_pInputs[0] = d->m_pInputs[1] = in;
    MetronomAU::doBuffer(d, nullptr, 128);
    const double start = listener.position;
    long calls = 0;
    {
        korvane_test::HeapCallCounter counter;
        for (int block = 0; block < 400; ++block)
            MetronomAU::doBuffer(d, nullptr, 128);
        calls = counter.calls();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(listener.position - start, 400.0 * 128.0 / 44100.0 * 400.0 / 60.0, 0.1); // at 400 BPM
    m_db.getTimeInfoManager().unregisterListener(&listener);
    std::filesystem::remove(clickPath);
}

// The unit's hidden blocks take the click lengths each sample swap
// publishes: a click goes on from the place a shown metronome leaves it.
TEST_F(Metronome, HiddenBlocksMoveTheClicksAsShownOnes)
{
    const std::string clickPath = useClick("metronome-length-click.wav", 44100, true);
    param("Sn")->setValue(false);
    param("Tmp")->setValue(400.0f); // 6615 samples a beat: beats inside blocks
    MetronomAudioData* d = live();
    ASSERT_NE(d->m_pAudio, nullptr);
    float in[128] = {};
    d->m_pInputs[0] = d->m_pInputs[1] = in;
    const auto positions = [&](bool shown) {
        metronome()->setComponentVisible(shown);
        d->m_nClickPos = d->m_nClackPos = 1 << 20; // nothing playing
        d->resume();
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (int block = 0; block < 300; ++block) {
            MetronomAU::doBuffer(d, nullptr, 128);
            seen.emplace_back(d->m_nClickPos, d->m_nClackPos);
        }
        return seen;
    };
    const auto shown = positions(true);
    const auto hidden = positions(false);
    EXPECT_EQ(hidden, shown);
    int midClick = 0;
    for (const auto& [click, clack] : shown)
        midClick += (click > 0 && click < 64) || (clack > 0 && clack < 64);
    EXPECT_GT(midClick, 0);
    std::filesystem::remove(clickPath);
}

TEST_F(Metronome, ClicksReachTheOutputAtTheBeatSpacing)
{
    const std::string clickPath = useClick("metronome-click.wav", 22050, true);
    EXPECT_EQ(messages(), 0);
    param("Sn")->setValue(false);
    param("Vl")->setValue(1.0f); // gain 2
    metronome()->setComponentVisible(true);
    const StereoRun out = runRack(m_db, std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f));
    std::vector<int> starts;
    for (size_t i = 1; i < out.left.size(); ++i) {
        if (std::fabs(out.left[i]) > 0.3f && std::fabs(out.left[i - 1]) < 0.3f)
            starts.push_back(static_cast<int>(i));
    }
    // The grid runs since the rack started: the last two starts of the second.
    ASSERT_GE(starts.size(), 2u);
    const int last = starts.back();
    EXPECT_EQ(last - starts[starts.size() - 2], 22050);
    EXPECT_NEAR(out.left[static_cast<size_t>(last) + 20], 16000.0f / 32768.0f * 2.0f * m_db.hostGain(), 0.05f);
    param("Mu")->setValue(true);
    const StereoRun muted = runRack(m_db, std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f));
    EXPECT_EQ(*std::max_element(muted.left.begin(), muted.left.end()), 0.0f);
    std::filesystem::remove(clickPath);
}

// A hidden metronome keeps counting its beats and sends nothing.
TEST_F(Metronome, HiddenItKeepsCountingAndIsSilent)
{
    const std::string clickPath = useClick("metronome-hidden-click.wav", 22050, true);
    param("Sn")->setValue(false);
    param("Vl")->setValue(1.0f);
    ASSERT_FALSE(metronome()->isComponentVisible());
    auto beats = [&] { return live()->m_nBar * live()->m_aMetrum.numerator + live()->m_nBeat; };
    const int32_t before = beats();
    const StereoRun hidden = runRack(m_db, std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f));
    EXPECT_EQ(*std::max_element(hidden.left.begin(), hidden.left.end()), 0.0f);
    EXPECT_EQ(beats() - before, 2); // a second at 120 BPM
    metronome()->setComponentVisible(true);
    const StereoRun shown = runRack(m_db, std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f));
    EXPECT_GT(*std::max_element(shown.left.begin(), shown.left.end()), 0.3f);
    std::filesystem::remove(clickPath);
}

TEST_F(Metronome, SamplesMissingAndCorruptAndTooLong)
{
    QZ::GP::FileName missing;
    missing.setFullFromSystemPath(tempFile("no-such-click.wav"));
    EXPECT_FALSE(unit()->setClickSample(missing));
    EXPECT_EQ(messages(), 0);

    const std::string corrupt = tempFile("metronome-corrupt.wav");
    std::ofstream(corrupt, std::ios::binary) << "RIFF nonsense that is no wave file";
    QZ::GP::FileName bad;
    bad.setFullFromSystemPath(corrupt);
    EXPECT_FALSE(unit()->setClickSample(bad));
    EXPECT_EQ(messages(), 1);

    // 12 s at 8 kHz: cut to 10 s, converted to 44.1 kHz.
    const std::string longer = tempFile("metronome-long.wav");
    writeWav(longer, std::vector<int16_t>(8000 * 12, 1000), 8000, 1);
    QZ::GP::FileName name;
    name.setFullFromSystemPath(longer);
    ASSERT_TRUE(unit()->setClackSample(name));
    QZ::GP::FileName kept;
    unit()->getClackName(kept);
    EXPECT_EQ(kept.getFull(), name.getFull());
    EXPECT_TRUE(unit()->takeSamplesChanged());
    EXPECT_FALSE(unit()->takeSamplesChanged());
    std::filesystem::remove(corrupt);
    std::filesystem::remove(longer);
}

// Without clicks in the installation folder the preferences name them: a
// new metronome loads them, and so does one switched on again, from the
// main thread when the switch came on the audio thread.
TEST_F(Metronome, WithoutInstalledClicksThePreferredOnesAreLoaded)
{
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-metronome"));
    QZ::GP::FileName none;
    unit()->getClickName(none);
    ASSERT_FALSE(none.isFile()) << "the test folder holds no clicks";
    const std::string clickPath = tempFile("preferred-click.wav");
    const std::string clackPath = tempFile("preferred-clack.wav");
    writeWav(clickPath, std::vector<int16_t>(64, 16000), 44100, 1);
    writeWav(clackPath, std::vector<int16_t>(64, 8000), 44100, 1);
    QZ::GP::FileName click, clack;
    click.setFullFromSystemPath(clickPath);
    clack.setFullFromSystemPath(clackPath);
    // A system path, and a full path in the program's own form.
    ASSERT_TRUE(Registry::set("MetronomeDefaultClick", clickPath, Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("MetronomeDefaultClack", clack.getFull(), Registry::eSetShared));
    {
        ProductDatabase fresh;
        auto* other = static_cast<MetronomAU*>(fresh.getSoundDatabase()->getRack()->getMetronom()->getAudio());
        QZ::GP::FileName loaded;
        other->getClickName(loaded);
        EXPECT_EQ(loaded.getFull(), click.getFull());
        other->getClackName(loaded);
        EXPECT_EQ(loaded.getFull(), clack.getFull());
    }
    {
        QZ::VANE::COMP::NotificationQueue::Deferral audioThread(m_db.getNotificationQueue());
        metronome()->suspend();
        metronome()->resume();
        QZ::GP::FileName loaded;
        unit()->getClickName(loaded);
        EXPECT_FALSE(loaded.isFile());
    }
    m_db.getNotificationQueue().deliver();
    QZ::GP::FileName loaded;
    unit()->getClickName(loaded);
    EXPECT_EQ(loaded.getFull(), click.getFull());
    unit()->getClackName(loaded);
    EXPECT_EQ(loaded.getFull(), clack.getFull());
    EXPECT_EQ(messages(), 0);
    Registry::removeAll(Registry::eSetApplication);
    Registry::removeAll(Registry::eSetShared);
    Registry::deInit();
    std::filesystem::remove(clickPath);
    std::filesystem::remove(clackPath);
}

TEST_F(Metronome, TheStateBlockKeepsTheMetre)
{
    for (int index : {3, 6, 10, 23, 22}) {
        unit()->setMetrumIndex(index);
        const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { unit()->save(s); });
        unit()->setMetrumIndex(0);
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) { unit()->load(s); });
        EXPECT_EQ(unit()->getMetrumIndex(), index);
        EXPECT_STREQ(unit()->getCurrentMetrum().name, metrumTable()[static_cast<size_t>(index)].name);
    }
    // A metre no entry matches keeps its values and the previous name.
    live()->m_aMetrum.numerator = 15;
    live()->m_aMetrum.denominator = 16;
    live()->m_aMetrum.accentMask = 3;
    const std::vector<uint8_t> odd = saveToBytes([&](QZ::GP::Stream& s) { unit()->save(s); });
    unit()->setMetrumIndex(2);
    loadFromBytes(odd, [&](QZ::GP::Stream& s) { unit()->load(s); });
    EXPECT_EQ(unit()->getCurrentMetrum().numerator, 15);
    EXPECT_EQ(unit()->getCurrentMetrum().denominator, 16);
    EXPECT_EQ(unit()->getCurrentMetrum().accentMask, 3u);
    EXPECT_STREQ(unit()->getCurrentMetrum().name, "3/4");
}

// The parameters load the tempo before Sync: a free-running metronome's
// tempo still comes back into a metronome that was synced.
TEST_F(Metronome, AFreeRunningTempoComesBackIntoASyncedMetronome)
{
    param("Sn")->setValue(false);
    param("Tmp")->setValue(180.0f);
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { unit()->save(s); });
    param("Sn")->setValue(true);
    QZ::AB::TimeInfo host;
    host.tempo = 60.0f;
    live()->onTimeInfoChanged(&host);
    ASSERT_FLOAT_EQ(unit()->getCurrentBPM(), 60.0f);
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { unit()->load(s); });
    EXPECT_FLOAT_EQ(unit()->getCurrentBPM(), 180.0f);

    // A synced state keeps following the host.
    const std::vector<uint8_t> synced = [&] {
        param("Sn")->setValue(true);
        return saveToBytes([&](QZ::GP::Stream& s) { unit()->save(s); });
    }();
    live()->onTimeInfoChanged(&host);
    loadFromBytes(synced, [&](QZ::GP::Stream& s) { unit()->load(s); });
    EXPECT_FLOAT_EQ(unit()->getCurrentBPM(), 60.0f);
}

TEST_F(Metronome, AnEightItemBlockTurnsSyncOn)
{
    param("Sn")->setValue(false);
    std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) {
        unit()->AudioComponentAU::save(s);
        DB::ChunkBlockWrite block(&s, 1);
        block << int32_t(8) << int32_t(6) << uint32_t(1) << std::string("6/8") << std::string() << std::string()
              << 3.0f << uint32_t(9);
        block.endBlockWrite();
    });
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { unit()->load(s); });
    bool sync = false;
    param("Sn")->getValue(sync);
    EXPECT_TRUE(sync);
    EXPECT_EQ(unit()->getMetrumIndex(), 23);
}

TEST_F(Metronome, ADamagedBlockIsAChunkBlockErrorAndKeepsWhatWasRead)
{
    unit()->setMetrumIndex(6);
    const std::vector<uint8_t> good = saveToBytes([&](QZ::GP::Stream& s) { unit()->save(s); });
    fuzzBlock(good, blockLoader(*unit()), 12000, 300, [&] {
        const float bpm = unit()->getCurrentBPM();
        EXPECT_TRUE(bpm >= 30.0f && bpm <= 400.0f) << bpm;
    });
    EXPECT_EQ(unit()->getMetrumIndex(), 6);
}

}  // namespace Metronome_test
