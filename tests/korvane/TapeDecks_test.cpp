// The head and tail tape decks in the product's rack: recording, saving,
// the decks' parameters, the insert position, tempo and pitch, the tail
// deck's sums, the linked transport, the transfer and the saved state.
#include "ComponentHarness.h"
#include "ChunkFuzz.h"
#include "HeapCallCounter.h"
#include "TapeDeckRig.h"
#include "support/TestSupport.h"
#include "support/WaitUntil.h"

#include "ab/src/SessionFiles_AB.h"
#include "ab/src/ThreadRole_AB.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "media/src/Services/TimeStretchKit_MEDIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace TapeDecks_test {

using namespace korvane_test;
using QZ::GP::Registry;

namespace {

// One 24-bit step: what a recorded sample may differ from its source.
constexpr float kQuantum = 1.0f / 8388608.0f;

class TapeDecks : public TapeDeckRig {
protected:
    // The head deck's outputs 0-3 and inputs 0-1 of the last block.
    struct Outputs {
        std::vector<float> in[2], main[2], side[2];
    };
    std::function<void(int)> captureHead(Outputs& o)
    {
        return [this, &o](int) {
            TapeDeck1AudioData& d = head();
            for (int c = 0; c < 2; ++c) {
                o.in[c].insert(o.in[c].end(), d.m_pInputs[c], d.m_pInputs[c] + 128);
                o.main[c].insert(o.main[c].end(), d.m_pOutputs[c], d.m_pOutputs[c] + 128);
                o.side[c].insert(o.side[c].end(), d.m_pOutputs[2 + c], d.m_pOutputs[2 + c] + 128);
            }
        };
    }

    // Records the input on a deck by its parameters and stops; the deck
    // has opened the recording when this returns.
    void recordOn(ComponentAudio* unit, TapeDeckBase& deck, const std::vector<float>& left,
                  const std::vector<float>& right, const std::function<void(int)>& afterBlock = {})
    {
        unit->findParameterByID("rec")->setValue(true);
        ASSERT_TRUE(deck.getRec());
        unit->findParameterByID("pl")->setValue(true);
        run(left, right, afterBlock);
        unit->findParameterByID("st")->setValue(true);
        ASSERT_TRUE(waitForReopen(deck));
        EXPECT_FALSE(deck.getRec());
    }

    std::string fileOf(TapeDeckBase& deck) { return deck.getCurrentlyLoadedFile().getSystemPath(true); }

    // A 16-bit stereo RF64 take at 44.1 kHz of `frames` frames as a sparse
    // file: silence, then makeFile's sine in its last `tail` frames.
    QZ::GP::FileName makeLongTake(const char* fileName, uint64_t frames, size_t tail)
    {
        const std::string path = tempPath(fileName);
        const std::string sineFile = tempPath("long take tail.wav");
        makeFile("long take tail.wav", tail);
        std::ifstream sine(sineFile, std::ios::binary);
        std::vector<char> samples(tail * 4);
        sine.seekg(44);
        sine.read(samples.data(), std::streamsize(samples.size()));
        std::filesystem::remove(sineFile);

        const uint64_t dataBytes = frames * 4;
        std::vector<uint8_t> header;
        auto le = [&header](uint64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header.push_back(uint8_t(v >> (8 * i)));
        };
        auto id = [&header](const char* s) { header.insert(header.end(), s, s + 4); };
        id("RF64"), le(0xFFFFFFFF, 4), id("WAVE");
        id("ds64"), le(28, 4), le(72 + dataBytes, 8), le(dataBytes, 8), le(frames, 8), le(0, 4);
        id("fmt "), le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(44100 * 4, 4), le(4, 2), le(16, 2);
        id("data"), le(0xFFFFFFFF, 4);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        }
        std::filesystem::resize_file(path, header.size() + dataBytes);
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(header.size() + dataBytes - samples.size()));
        out.write(samples.data(), std::streamsize(samples.size()));
        EXPECT_TRUE(out.good());
        return nameOf(path);
    }
};

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// A time-stretch kit that remembers the factors it was given.
struct RecordingKit : QZ::MEDIA::TimeStretchKit {
    static inline float s_stretch = 0.0f;
    static inline float s_pitch = 0.0f;
    void Reset() override {}
    int32_t SetStretchQPitchFactor(float stretch, float pitch) override
    {
        s_stretch = stretch;
        s_pitch = pitch;
        return 0;
    }
    int32_t GetFramesNeeded(int32_t outputFrames) override { return outputFrames; }
    int32_t ProcessData(const float* const* input, int32_t frames, float* const* output) override
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(input[c], frames, output[c]);
        return frames;
    }
    static TimeStretchKit* create(int32_t, int32_t, float, int32_t) { return new RecordingKit; }
};

} // namespace

// ---- recording

// The one-pass pass and sum give the bits of the steps they stand for
// (clearing and adding: a -0 becomes +0), on the baseline path and the
// processor's, over turns of 32, eights, a tail and in place, for block
// sizes below, on and off a turn.
TEST(TapeDeckBlocks, TheOnePassPassAndSumGiveTheStepsBits)
{
    for (const uint32_t frames : {37u, 8u, 5u, 32u, 45u, 96u, 129u}) {
        SCOPED_TRACE(::testing::Message() << frames << " frames");
        const auto fill = [frames](QZ::AB::AudioBlock& block, float scale) {
            block.allocateBuffers(2, frames);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    block.getChannel(c)[i] = i % 5 == 0 ? -0.0f : scale * (static_cast<float>(i) - 17.5f) * (c + 1.0f);
            block.getChannel(1)[3] = 1e-40f;
        };
        const auto sameBits = [frames](const QZ::AB::AudioBlock& x, const QZ::AB::AudioBlock& y) {
            for (uint32_t c = 0; c < 2; ++c)
                if (std::memcmp(x.getChannel(c), y.getChannel(c), frames * sizeof(float)) != 0)
                    return false;
            return true;
        };
        for (const bool baseline : {true, false}) {
            struct Hold {
                explicit Hold(bool on) { QZ::DSP::CpuFeatures::holdToBaseline(on); }
                ~Hold() { QZ::DSP::CpuFeatures::holdToBaseline(false); }
            } hold(baseline);
            QZ::AB::AudioBlock a, b, passed, stepped, summed, inPlace;
            fill(a, 0.25f);
            fill(b, -0.5f);
            fill(passed, 9.0f);
            fill(stepped, 9.0f);
            TapeDeckBase::passBlock(a, passed);
            TapeDeckBase::clearBlock(stepped);
            TapeDeckBase::addBlock(a, stepped);
            EXPECT_TRUE(sameBits(passed, stepped)) << "pass, baseline " << baseline;

            fill(summed, 9.0f);
            TapeDeckBase::sumBlocks(a, b, summed);
            fill(stepped, 9.0f);
            TapeDeckBase::clearBlock(stepped);
            stepped.copy(a, 0, 0, frames);
            TapeDeckBase::addBlock(b, stepped);
            EXPECT_TRUE(sameBits(summed, stepped)) << "sum, baseline " << baseline;

            fill(inPlace, 0.25f);
            TapeDeckBase::sumBlocks(inPlace, b, inPlace);
            EXPECT_TRUE(sameBits(inPlace, stepped)) << "sum in place, baseline " << baseline;

            // The idle decks' pairs of pointers.
            fill(passed, 9.0f);
            TapeDeckBase::passPair(a.getChannelTable(), passed.getChannelTable(), frames);
            fill(stepped, 9.0f);
            TapeDeckBase::clearBlock(stepped);
            TapeDeckBase::addBlock(a, stepped);
            EXPECT_TRUE(sameBits(passed, stepped)) << "pair passed, baseline " << baseline;
            fill(summed, 9.0f);
            TapeDeckBase::sumPairs(a.getChannelTable(), b.getChannelTable(), summed.getChannelTable(), frames);
            fill(stepped, 9.0f);
            TapeDeckBase::clearBlock(stepped);
            stepped.copy(a, 0, 0, frames);
            TapeDeckBase::addBlock(b, stepped);
            EXPECT_TRUE(sameBits(summed, stepped)) << "pairs summed, baseline " << baseline;
            fill(inPlace, 0.25f);
            TapeDeckBase::sumPairs(inPlace.getChannelTable(), b.getChannelTable(), inPlace.getChannelTable(), frames);
            EXPECT_TRUE(sameBits(inPlace, stepped)) << "pairs summed in place, baseline " << baseline;
            fill(inPlace, 0.25f);
            TapeDeckBase::passPair(inPlace.getChannelTable(), inPlace.getChannelTable(), frames);
            fill(stepped, 9.0f);
            TapeDeckBase::clearBlock(stepped);
            TapeDeckBase::addBlock(a, stepped);
            EXPECT_TRUE(sameBits(inPlace, stepped)) << "pair passed in place, baseline " << baseline;
        }
    }
}

TEST_F(TapeDecks, ARecordingIsA24BitStereoWavInTheLastingFolderOfTheInputThroughTheLimiter)
{
    const std::vector<float> left = sineWave(22050, 220.0, 0.5f);
    const std::vector<float> right = sineWave(22050, 330.0, 0.25f);
    Outputs o;
    recordOn(headUnit(), head(), left, right, captureHead(o));

    const std::string path = fileOf(head());
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(QZ::VANE::DB::TempFileManager::lastingFolder()));
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("TapeDeck 1 ", 0), 0u) << path;
    const WavContents wav = readWav(path);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.bits, 24);
    EXPECT_EQ(wav.blockAlign, 6);
    EXPECT_EQ(wav.dataBytes, 22050u * 6);
    ASSERT_EQ(wav.left.size(), 22050u);
    // While recording, the head deck passes its input on unchanged; the
    // file holds that input at record gain 1, below the limit unchanged.
    for (size_t i = 0; i < wav.left.size(); ++i) {
        ASSERT_NEAR(wav.left[i], o.in[0][i], kQuantum) << i;
        ASSERT_NEAR(wav.right[i], o.in[1][i], kQuantum) << i;
        ASSERT_EQ(o.main[0][i], o.in[0][i]) << i;
    }
    // Loaded at 0 with the recording, looping over it.
    EXPECT_EQ(head().getNumSamples(), 22050);
    EXPECT_EQ(head().getPlayPosition(-1), 0.0f);
    EXPECT_TRUE(head().getLoop());
    EXPECT_TRUE(messages().empty());
}

TEST_F(TapeDecks, TheRecordGainScalesAndTheLimiterHoldsPeaksBelowFullScale)
{
    headParam("rv")->setValue(0.84661f);
    runSilence(2048); // the record ramp has landed
    std::vector<float> left = sineWave(8192, 220.0, 0.5f);
    std::vector<float> loud = sineWave(8192, 220.0, 3.0f);
    left.insert(left.end(), loud.begin(), loud.end());
    Outputs o;
    recordOn(headUnit(), head(), left, left, captureHead(o));
    const WavContents wav = readWav(fileOf(head()));
    ASSERT_EQ(wav.left.size(), left.size());
    const float gain = TapeDeckBase::dBToAmp(0.84661f);
    for (size_t i = 0; i < 8192; ++i)
        ASSERT_NEAR(wav.left[i], o.in[0][i] * gain, 2 * kQuantum) << i;
    float peak = 0.0f;
    for (size_t i = 8192; i < wav.left.size(); ++i)
        peak = std::max(peak, std::fabs(wav.left[i]));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f); // limited, not silenced
}

TEST_F(TapeDecks, ArmedTheLimitingLampAndTheRecordMetersActBeforeAnythingIsWritten)
{
    headParam("rec")->setValue(true);
    run(sineWave(2048, 220.0, 2.0f), sineWave(2048, 220.0, 2.0f));
    EXPECT_EQ(head().displayLimitingLamp(), 1.0f);
    float left = 0.0f, right = 0.0f;
    head().getAndResetLevels(left, right);
    EXPECT_GT(left, 0.9f);
    EXPECT_LE(left, 1.0f); // limited
    EXPECT_EQ(head().getNumSamples(), 0);
    headParam("rec")->setValue(false);
    EXPECT_EQ(head().displayLimitingLamp(), 0.0f);
}

TEST_F(TapeDecks, DisarmingWritesTheHeaderAtOnce)
{
    headParam("rec")->setValue(true);
    headParam("pl")->setValue(true);
    runSilence(4096);
    const std::string path = fileOf(head());
    headParam("rec")->setValue(false);
    EXPECT_FALSE(head().isPlaying());
    EXPECT_FALSE(head().isReopenPending());
    EXPECT_EQ(readWav(path).dataBytes, 4096u * 6);
}

// PLAY pressed right after STOP ended a recording, while the background
// worker has not yet opened the take: once it has, the take plays (the
// press is not lost to the newly opened file's idle reader).
TEST_F(TapeDecks, PlayPressedWhileTheFinishedTakeOpensPlaysIt)
{
    headParam("pv")->setValue(1.0f);
    headParam("rec")->setValue(true);
    headParam("pl")->setValue(true);
    run(sineWave(8192, 441.0, 0.5f), sineWave(8192, 441.0, 0.5f));
    QZ::PM::UndoBuffer* undo = m_db.getUndoBuffer();
    undo->lockCriticalSection(); // holds the worker before it opens the take
    headParam("st")->setValue(true);
    ASSERT_TRUE(head().isReopenPending());
    headParam("pl")->updateInternalValue();
    headParam("pl")->setValue(true);
    undo->unlockCriticalSection();
    ASSERT_TRUE(waitForReopen(head()));
    settle(head());
    EXPECT_TRUE(head().getPlay());
    const StereoRun played = runSilence(4096);
    float peak = 0.0f;
    for (float v : played.left)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << "the take plays";
}

// Host automation arms the deck on the audio thread; the background worker
// creates the take. PLAY pressed before the take is open starts it once it
// is.
TEST_F(TapeDecks, PlayPressedWhileTheWorkerCreatesTheTakeRecordsIt)
{
    QZ::PM::UndoBuffer* undo = m_db.getUndoBuffer();
    {
        const QZ::AB::ThreadRole::Scope audio(QZ::AB::eThreadAudio);
        undo->lockCriticalSection(); // holds the worker before it creates the take
        headParam("rec")->setValue(true);
        headParam("pl")->setValue(true);
        EXPECT_FALSE(head().isRecordingOpen());
        undo->unlockCriticalSection();
    }
    // The worker opens the take, then starts its writer for the PLAY
    // pressed meanwhile: both are the worker's, a moment apart.
    ASSERT_TRUE(waitFor([this] { return head().isRecordingOpen() && head().getPlay(); }));
    EXPECT_TRUE(head().getRec());
    run(sineWave(8192, 441.0, 0.5f), sineWave(8192, 441.0, 0.5f));
    const std::string path = fileOf(head());
    headParam("rec")->setValue(false);
    EXPECT_EQ(readWav(path).dataBytes, 8192u * 6);

}

TEST_F(TapeDecks, PlayOnFromTheFirstBlockAfterAnOpenPlaysTheTake)
{
    // A reopened session: the take opens and PLAY is on before the
    // read-ahead had a chance to fill.
    headParam("pv")->setValue(1.0f);
    for (int attempt = 0; attempt < 5; ++attempt) {
        head().open(makeFile("first block.wav", 44100));
        headParam("pl")->setValue(true);
        const StereoRun played = runSilence(16384);
        float peak = 0.0f;
        for (size_t i = 8192; i < played.left.size(); ++i)
            peak = std::max(peak, std::fabs(played.left[i]));
        EXPECT_GT(peak, 0.3f) << "attempt " << attempt;
        EXPECT_TRUE(head().getPlay()) << "attempt " << attempt;
        headParam("st")->setValue(true);
        headParam("st")->setValue(false);
        headParam("pl")->setValue(false);
    }
}

// Every request that moves the playback to a new place starts a read-ahead
// on the deck's worker, and the deck's component (what the plug-in's work
// answer reads) waits for it from the request until the fore-run for that
// place is read; not after, while the deck plays and its worker reads again
// behind the blocks.
TEST_F(TapeDecks, ARequestThatMovesThePlaybackWaitsForItsReadAheadUntilTheForeRunIsRead)
{
    const QZ::GP::FileName take = makeFile("read-ahead.wav", 44100);
    const QZ::GP::FileName other = makeFile("read-ahead other.wav", 44100);
    const auto* component = dynamic_cast<const QZ::VANE::COMP::TapeDeckComponent*>(rack().getPlayer());
    ASSERT_NE(component, nullptr);
    auto press = [&](const char* id) {
        headParam(id)->setValue(true);
        headParam(id)->setValue(false);
    };
    struct Case {
        const char* request;
        std::function<void()> before, act;
    };
    std::vector<uint8_t> withTake;
    const Case cases[] = {
        {"an open", [] {}, [&] { head().open(take); }},
        {"a saved state's take",
         [&] {
             head().open(take);
             withTake = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
             head().open(other);
         },
         [&] { loadFromBytes(withTake, [&](QZ::GP::Stream& s) { headUnit()->load(s); }); }},
        {"a locate while playing",
         [&] {
             head().open(take);
             headParam("pl")->setValue(true);
             runSilence(4096);
         },
         [&] { head().setPlayPosition(0.5f); }},
        {"STOP of a paused deck (a rewind)",
         [&] {
             head().open(take);
             headParam("pl")->setValue(true);
             runSilence(4096);
             press("st"); // the pause
         },
         [&] { press("st"); }},
        {"PLAY of a take played to its end",
         [&] {
             head().open(take);
             head().setLoop(false);
             head().setPlayPosition(0.995f);
         },
         [&] { headParam("pl")->setValue(true); }},
    };
    for (const Case& c : cases) {
        c.before();
        settle(head());
        ASSERT_FALSE(component->isReadAheadPending()) << c.request << ": settled before";
        auto& playback = head().getMedia()->m_aPlayback;
        const uint32_t generation = playback.isInitialised() ? playback.getReadAhead(0).generation() : 0;
        c.act();
        auto& ra = playback.getReadAhead(0);
        EXPECT_NE(ra.generation(), generation) << c.request << ": the request moved the playback";
        // Whenever it reads not pending, the new place's fore-run is there.
        ASSERT_TRUE(test_support::waitUntil(std::chrono::minutes(1), [&] {
            if (component->isReadAheadPending())
                return false;
            EXPECT_GE(ra.m_buffered.of(ra.generation()), playback.getForeRun()) << c.request;
            return true;
        })) << c.request;
        headParam("pl")->setValue(true);
        run(std::vector<float>(8192), std::vector<float>(8192),
            [&](int offset) { EXPECT_FALSE(component->isReadAheadPending()) << c.request << " at " << offset; });
        press("st");
        press("st");
        settle(head());
    }
}

TEST_F(TapeDecks, SavingCopiesTheFileAndContinuesWithTheCopy)
{
    recordOn(headUnit(), head(), sineWave(4096, 220.0, 0.5f), sineWave(4096, 220.0, 0.5f));
    const std::string recording = fileOf(head());
    const std::string target = tempPath("saved take.wav");
    ASSERT_TRUE(head().saveTo(nameOf(target)));
    EXPECT_EQ(fileOf(head()), target);
    EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(recording));
    EXPECT_EQ(head().getNumSamples(), 4096);

    // A copy that cannot be made whole is reported; the deck keeps its file.
    EXPECT_FALSE(head().saveTo(nameOf(tempPath("no such folder/take.wav"))));
    EXPECT_EQ(messages(), std::vector<std::string>{TapeDeckBase::kCantSaveMessage});
    EXPECT_EQ(fileOf(head()), target);
    EXPECT_TRUE(head().isPlaybackOpen());
}

TEST_F(TapeDecks, ANewRecordingProposesTheLastFolderWithItsOwnName)
{
    Registry::set(TapeDeckBase::kLoadFolderKey, std::string("Root:home:me:Takes:old take.wav"),
                  Registry::eSetApplication);
    headParam("rec")->setValue(true);
    std::string folder;
    Registry::get(TapeDeckBase::kLoadFolderKey, "", folder, Registry::eGetApplicationThenShared);
    const QZ::GP::FileName recording = head().getCurrentlyLoadedFile();
    EXPECT_EQ(folder, "Root:home:me:Takes:" + recording.getNameBody() + ".wav");

}

TEST_F(TapeDecks, UnreadableFilesAndAMissingTemporaryFolderAreReported)
{
    const std::string garbage = tempPath("garbage.wav");
    std::ofstream(garbage) << "RIFF this is not audio";
    head().open(nameOf(garbage));
    EXPECT_EQ(messages(), std::vector<std::string>{TapeDeckBase::kCantLoadMessage});
    EXPECT_FALSE(head().isPlaybackOpen());

    // Only regular files are opened (reading a pipe would never end).
    // A pipe an earlier run of this test left (--gtest_repeat) goes first.
    const std::string pipe = tempPath("pipe.wav");
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    head().open(nameOf(pipe));
    EXPECT_FALSE(head().isPlaybackOpen());
    EXPECT_TRUE(messages().empty());

    // Neither a lasting folder (the data folder is a file) nor a temporary one.
    const std::string notAFolder = tempPath("data-is-a-file");
    std::ofstream(notAFolder) << "x";
    korvane_test::ScopedEnv data("XDG_DATA_HOME", notAFolder);
    QZ::VANE::DB::TempFileManager::deInit();
    headParam("rec")->setValue(true);
    EXPECT_EQ(messages(), std::vector<std::string>{TapeDeckBase::kCantCreateMessage});
    EXPECT_FALSE(head().isRecordingOpen());
    headParam("rec")->setValue(false);
    QZ::VANE::DB::TempFileManager::init();
}

// ---- the head deck

TEST_F(TapeDecks, TheHeadDecksParametersInOrderWithTheirFinalFlags)
{
    struct Row {
        const char* id;
        const char* name;
        uint32_t flags;
    };
    const Row rows[] = {
        {"pl", "Play", 0x2C0},          {"st", "Stop", 0x2C2},
        {"rec", "Record", 0xC0},        {"l", "Loop", 0xC4},
        {"te", "Tempo", 0x44},          {"tr", "Transpose", 0x44},
        {"tu", "Tune", 0x44},           {"pv", "Volume", 0x144},
        {"rv", "Record Volume", 0x144}, {"pp", "Playback Position", 0x2C0},
        {"iP", "Insert Position", 0x104}, {"ll", "Limiting", 0x100},
        {"ls", "Loop Start", 0x384},    {"le", "Loop End", 0x384},
        // The loop-point buttons act once per press: momentary (0x2), as
        // Stop is, so hosts show them as buttons.
        {"lsh", "Loop Starts Here", 0xC2}, {"leh", "Loop Ends Here", 0xC2},
    };
    EXPECT_EQ(headUnit()->getParameterCollection().size(), std::size(rows)); // no "On/Off"
    for (const Row& r : rows) {
        ParameterBase* p = headParam(r.id);
        ASSERT_NE(p, nullptr) << r.id;
        EXPECT_STREQ(p->getDisplayName(), r.name);
        EXPECT_EQ(p->getFlags(), r.flags) << r.id;
        const bool stamped = std::string(r.id) == "lsh" || std::string(r.id) == "leh";
        EXPECT_EQ(p->getVersionStamp(), stamped ? 510081019u : 0u) << r.id;
    }
    float volume = 0.0f;
    headParam("pv")->getValue(volume);
    EXPECT_FLOAT_EQ(volume, 0.84661f);
    int tempo = 0;
    headParam("te")->getValue(tempo);
    EXPECT_EQ(tempo, 100);
}

TEST_F(TapeDecks, InsertPositionSendsThePlaybackIntoTheRackOrAroundIt)
{
    const QZ::GP::FileName file = makeFile("insert.wav", 8192);
    head().open(file);
    headParam("pv")->setValue(1.0f);
    runSilence(2048); // the playback ramp has landed
    const std::vector<float> played = sineWave(8192, 441.0, 0.5f);
    // Into the rack again after around it: the side outputs are silent again.
    for (bool around : {false, true, false}) {
        headParam("iP")->setValue(around);
        head().setPlayPosition(0.0f);
        settle(head());
        head().setPlay(true);
        Outputs o;
        run(std::vector<float>(1024, 0.25f), std::vector<float>(1024, -0.125f), captureHead(o));
        head().setPlay(false);
        for (size_t i = 0; i < 1024; ++i) {
            const float p = std::lrint(played[i] * 32768.0f) / 32768.0f;
            if (around) {
                ASSERT_EQ(o.main[0][i], o.in[0][i]) << i;
                ASSERT_NEAR(o.side[0][i], p, 1e-4f) << i;
                ASSERT_NEAR(o.side[1][i], p * 0.5f, 1e-4f) << i;
            } else {
                ASSERT_NEAR(o.main[0][i], o.in[0][i] + p, 1e-4f) << i;
                ASSERT_EQ(o.side[0][i], 0.0f) << i;
                ASSERT_EQ(o.side[1][i], 0.0f) << i;
            }
        }
    }
}

// A deck that neither records nor plays passes its input on (the head as
// 0 + x, the tail as rack + head pair), keeps the head's side outputs
// silent after playback wrote them, and moves its volume ramp meanwhile: a
// volume set while idle ramps as it does while the deck plays.
TEST_F(TapeDecks, IdleDecksPassTheirInputAndMoveTheirVolumeRamp)
{
    constexpr size_t kIdle = 256;
    const QZ::GP::FileName file = makeFile("idle.wav", 8192);
    head().open(file);
    headParam("pv")->setValue(1.0f);
    headParam("iP")->setValue(true); // around the rack, into the tail
    runSilence(2048);
    // What the tail takes in and gives out, channel by channel.
    std::vector<float> rack, side, out;
    const auto captureTail = [&](int) {
        TapeDeck2AudioData& t = tail();
        for (int c = 0; c < 2; ++c) {
            rack.insert(rack.end(), t.m_pInputs[c], t.m_pInputs[c] + 128);
            side.insert(side.end(), t.m_pInputs[2 + c], t.m_pInputs[2 + c] + 128);
            out.insert(out.end(), t.m_pOutputs[c], t.m_pOutputs[c] + 128);
        }
    };
    const auto playAround = [&](size_t frames) {
        head().setPlayPosition(0.0f);
        settle(head());
        head().setPlay(true);
        Outputs o;
        run(std::vector<float>(frames, 0.25f), std::vector<float>(frames, -0.125f), [&](int offset) {
            captureHead(o)(offset);
            captureTail(offset);
        });
        head().setPlay(false);
        return o;
    };
    const auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    const Outputs loud = playAround(1024 + kIdle);
    EXPECT_GT(peakOf(loud.side[0]), 0.4f);
    // The ramp from the first played frame on.
    headParam("pv")->setValue(0.5f);
    const Outputs playing = playAround(1024 + kIdle);

    // The idle tail adds the head's playback.
    EXPECT_GT(peakOf(side), 0.4f);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(bits(out[i]), bits(rack[i] + side[i])) << i;

    headParam("pv")->setValue(1.0f);
    Outputs idle;
    rack.clear(), side.clear(), out.clear();
    std::vector<float> left = sineWave(2048, 97.0, 0.75f);
    std::vector<float> right(left.rbegin(), left.rend());
    run(left, right, [&](int offset) {
        captureHead(idle)(offset);
        captureTail(offset);
    });
    for (int c = 0; c < 2; ++c) {
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(bits(idle.main[c][i]), bits(0.0f + idle.in[c][i])) << c << " " << i;
            ASSERT_EQ(bits(idle.side[c][i]), 0u) << c << " " << i;
        }
    }
    EXPECT_GT(peakOf(idle.main[0]), 0.1f);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(bits(out[i]), bits(rack[i] + side[i])) << i;

    // The same ramp with its first frames idle.
    headParam("pv")->setValue(0.5f);
    runSilence(kIdle);
    const Outputs later = playAround(1024);
    size_t compared = 0;
    for (size_t i = 0; i < 1024; ++i) {
        if (std::fabs(loud.side[0][i]) < 0.2f || std::fabs(loud.side[0][kIdle + i]) < 0.2f)
            continue;
        ++compared;
        ASSERT_NEAR(later.side[0][i] / loud.side[0][i], playing.side[0][kIdle + i] / loud.side[0][kIdle + i], 1e-3f)
            << i;
    }
    EXPECT_GT(compared, 100u);
    EXPECT_LT(later.side[0][975] / loud.side[0][975], 0.9f);
}

TEST_F(TapeDecks, TempoTransposeAndTuneReachTheTimeStretchStage)
{
    head().open(makeFile("tempo.wav", 44100));
    const auto& chain = head().getMedia()->m_aPlayback;
    struct Case {
        int tempo, transpose, tune;
        float stretch, pitch;
    };
    for (const Case& c : {Case{50, 0, 0, 1.5f, 1.0f}, Case{150, 0, 0, 0.5f, 1.0f}, Case{100, 12, 0, 1.0f, 2.0f},
                          Case{100, -12, -50, 1.0f, float(std::exp2(-12.5 / 12.0))}}) {
        headParam("te")->setValue(c.tempo);
        headParam("tr")->setValue(c.transpose);
        headParam("tu")->setValue(c.tune);
        EXPECT_FLOAT_EQ(chain.getStretch(0), c.stretch) << c.tempo;
        EXPECT_NEAR(chain.getPitch(0), c.pitch, 1e-6f) << c.transpose;
    }
    headParam("te")->setValue(50);
    EXPECT_EQ(head().getOutputLength(), 66150u); // plays 1.5 times as long
    std::string total;
    head().getTotalTime(total);
    EXPECT_EQ(total, "0:01.50");

    head().open(makeFile("tempo2.wav", 44100)); // every open starts at normal tempo and pitch
    EXPECT_EQ(head().getSpeed(), 100);
    EXPECT_EQ(head().getPitch(), 0);
    EXPECT_EQ(head().getTune(), 0);
    EXPECT_FLOAT_EQ(chain.getStretch(0), 1.0f);
}

TEST_F(TapeDecks, WithTimeStretchOffTheKitGetsOneAndOne)
{
    Registry::set(TapeDeckBase::kTimeStretchQualityKey, 0, Registry::eSetApplication);
    QZ::MEDIA::TimeStretchKit::setFactory(&RecordingKit::create);
    head().open(makeFile("nostretch.wav", 44100));
    EXPECT_FALSE(head().getTimeStretchEnabled());
    headParam("te")->setValue(50);
    headParam("tr")->setValue(12);
    EXPECT_EQ(RecordingKit::s_stretch, 1.0f);
    EXPECT_EQ(RecordingKit::s_pitch, 1.0f);
    EXPECT_EQ(head().getOutputLength(), 44100u);
    head().setTimeStretchEnabled(true);
    headParam("tr")->setValue(0);
    EXPECT_EQ(RecordingKit::s_stretch, 1.5f);
    head().deInit();
    QZ::MEDIA::TimeStretchKit::setFactory(nullptr);
}

TEST_F(TapeDecks, TheTimeStretchPreferenceSwitchesTheHeadDecksStage)
{
    head().open(makeFile("quality.wav", 44100));
    for (int quality : {0, 1}) {
        Registry::set(TapeDeckBase::kTimeStretchQualityKey, quality, Registry::eSetApplication);
        EXPECT_EQ(m_db.getSoundDatabase()->setTimeStretchQuality(), quality);
        EXPECT_EQ(head().getTimeStretchEnabled(), quality == 1);
    }
}

// ---- the tail deck

TEST_F(TapeDecks, TheTailDecksParametersAndStamps)
{
    const char* order[] = {"pv", "pl", "st", "rec", "l", "pp", "ll", "iS", "ls", "le", "lsh", "leh", "rv"};
    EXPECT_EQ(tailUnit()->getParameterCollection().size(), std::size(order));
    for (const char* id : order) {
        ParameterBase* p = tailParam(id);
        ASSERT_NE(p, nullptr) << id;
        const bool loopHere = std::string(id) == "lsh" || std::string(id) == "leh";
        EXPECT_EQ(p->getVersionStamp(), loopHere ? 510081019u : 510051019u) << id;
        EXPECT_EQ(p->getFlags(), headParam(id) != nullptr ? headParam(id)->getFlags() : 0x104u) << id;
    }
}

TEST_F(TapeDecks, TheTailAddsTheHeadPairAndRecordsTheSumThroughItsRecordGain)
{
    head().open(makeFile("around.wav", 44100));
    headParam("pv")->setValue(1.0f);
    headParam("iP")->setValue(true);
    settle(head());
    head().setPlay(true);
    struct Sums {
        std::vector<float> rack, side, out;
    } s;
    auto capture = [&](int) {
        TapeDeck2AudioData& t = tail();
        s.rack.insert(s.rack.end(), t.m_pInputs[0], t.m_pInputs[0] + 128);
        s.side.insert(s.side.end(), t.m_pInputs[2], t.m_pInputs[2] + 128);
        s.out.insert(s.out.end(), t.m_pOutputs[0], t.m_pOutputs[0] + 128);
    };
    EXPECT_EQ(tail().m_pInputs[2], head().m_pOutputs[2]);
    // Armed but stopped: the meters move, nothing is written.
    tailParam("rec")->setValue(true);
    run(std::vector<float>(1024, 0.25f), std::vector<float>(1024, 0.25f));
    float left = 0.0f, right = 0.0f;
    tail().getAndResetLevels(left, right);
    EXPECT_GT(left, 0.25f);
    EXPECT_EQ(tail().getNumSamples(), 0);

    tailParam("pl")->setValue(true);
    run(std::vector<float>(8192, 0.25f), std::vector<float>(8192, 0.25f), capture);
    tailParam("st")->setValue(true);
    ASSERT_TRUE(waitForReopen(tail()));
    const WavContents wav = readWav(fileOf(tail()));
    ASSERT_EQ(wav.left.size(), 8192u);
    for (size_t i = 0; i < 8192; ++i) {
        ASSERT_EQ(s.out[i], s.rack[i] + s.side[i]) << i;
        ASSERT_NEAR(wav.left[i], s.out[i], kQuantum) << i;
    }
    EXPECT_GT(*std::max_element(s.side.begin(), s.side.end()), 0.4f);

    // Its own playback adds to the sum.
    tail().setPlay(true);
    s = {};
    run(std::vector<float>(1024, 0.25f), std::vector<float>(1024, 0.25f), capture);
    float own = 0.0f;
    for (size_t i = 0; i < 1024; ++i)
        own = std::max(own, std::fabs(s.out[i] - s.rack[i] - s.side[i]));
    EXPECT_GT(own, 0.1f);
}

TEST_F(TapeDecks, TheTransferFinishesTheRecordingAndOpensItInTheHeadDeck)
{
    tailParam("rec")->setValue(true);
    tailParam("pl")->setValue(true);
    run(sineWave(6144, 220.0, 0.5f), sineWave(6144, 220.0, 0.5f));
    const std::string recording = fileOf(tail());
    {
        QZ::VANE::AUDIO::RackBlocker blocker; // as the panel holds it
        tail().transferToTapeDeck1();
    }
    EXPECT_FALSE(tail().getRec());
    EXPECT_FALSE(tail().hasBackgroundWork());
    EXPECT_EQ(readWav(recording).dataBytes, 6144u * 6);
    EXPECT_EQ(fileOf(head()), recording);
    EXPECT_EQ(head().getNumSamples(), 6144);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// ---- saved state

TEST_F(TapeDecks, TheSavedStateReopensTheFileAndAnEmptyDeckStaysEmpty)
{
    const std::vector<uint8_t> empty = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    const QZ::GP::FileName a = makeFile("state a.wav", 4096);
    head().open(a);
    const std::vector<uint8_t> withA = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    head().open(makeFile("state b.wav", 4096));

    loadFromBytes(withA, [&](QZ::GP::Stream& s) { headUnit()->load(s); });
    EXPECT_EQ(fileOf(head()), a.getSystemPath(true));
    EXPECT_TRUE(head().isPlaybackOpen());

    loadFromBytes(empty, [&](QZ::GP::Stream& s) { tailUnit()->load(s); });
    EXPECT_FALSE(tail().isPlaybackOpen());
    EXPECT_TRUE(messages().empty());
}

TEST_F(TapeDecks, ATakePastFourGiBPlaysToItsEndAndItsSavedStateReopensIt)
{
    constexpr uint64_t kFrames = ((1ull << 32) + (1 << 20)) / 4; // about 6 h 46 min
    constexpr size_t kTail = 44100;
    const QZ::GP::FileName take = makeLongTake("long take.wav", kFrames, kTail);
    head().open(take);
    ASSERT_TRUE(head().isPlaybackOpen());
    EXPECT_EQ(head().getNumSamples(), int32_t(kFrames));
    EXPECT_TRUE(messages().empty());

    // From the silent middle, then (a seek while playing: PLAY pressed that
    // close to the end would start again from 0) half a second before the
    // end, where the sine is.
    headParam("pv")->setValue(1.0f);
    head().setPlayPosition(0.5f);
    settle(head());
    headParam("pl")->setValue(true);
    EXPECT_LT(peakOf(runSilence(4096).left), 1e-3f) << "the middle is silent";
    head().setPlayPosition(float(double(kFrames - kTail / 2) / double(kFrames)));
    settle(head());
    EXPECT_GT(peakOf(runSilence(8192).left), 0.3f) << "the end of the take plays";
    headParam("st")->setValue(true);

    const std::vector<uint8_t> state = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    head().open(makeFile("short take.wav", 4096));
    loadFromBytes(state, [&](QZ::GP::Stream& s) { headUnit()->load(s); });
    EXPECT_EQ(fileOf(head()), take.getSystemPath(true));
    EXPECT_EQ(head().getNumSamples(), int32_t(kFrames));
    EXPECT_TRUE(messages().empty());
    head().open(makeFile("short take.wav", 4096));
    std::filesystem::remove(take.getSystemPath(true));
}

TEST_F(TapeDecks, AStateNamingAMissingFileIsReportedOncePerRestoreAndTheDeckStaysAsItWas)
{
    const QZ::GP::FileName gone = makeFile("gone.wav", 4096);
    head().open(gone);
    const std::vector<uint8_t> state = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    const QZ::GP::FileName kept = makeFile("kept.wav", 4096);
    head().open(kept);
    std::filesystem::remove(gone.getSystemPath(true));
    // Each restore (a host state call) reads it twice, as a trial load and
    // the real one do; no editor is open, so the host's log (standard error)
    // gets the message too, once per restore.
    for (int restore = 0; restore < 2; ++restore) {
        ::testing::internal::CaptureStderr();
        {
            const QZ::AB::SessionFiles::StateCall call(nullptr);
            for (int load = 0; load < 2; ++load)
                loadFromBytes(state, [&](QZ::GP::Stream& s) { headUnit()->load(s); });
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::vector<std::string> texts = messages();
        ASSERT_EQ(texts.size(), 1u) << restore;
        EXPECT_EQ(texts[0].rfind(TapeDeckBase::kMissingFileMessage, 0), 0u);
        EXPECT_EQ(fileOf(head()), kept.getSystemPath(true));
        const size_t first = log.find("Korvane: Sorry, the tape deck's file couldn't be found: ");
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find("Korvane: Sorry", first + 1), std::string::npos) << log;
        EXPECT_NE(log.find(gone.getSystemPath(false)), std::string::npos) << "named by its path: " << log;
    }
}

// The user's settings (the fixed-components file) belong to no session: saved
// there, the deck names no take (nor keeps one alive); an older such file
// that names a take, present or gone, opens nothing and says nothing.
TEST_F(TapeDecks, TheUsersSettingsNameNoTakeAndOpenNone)
{
    const QZ::GP::FileName take = makeFile("settings take.wav", 4096);
    head().open(take);
    const std::vector<uint8_t> named = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    std::vector<uint8_t> settings;
    {
        const QZ::AB::SessionFiles::UserSettings scope;
        settings = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    }
    const std::string body = "settings take"; // the file name record's body
    const auto holds = [&](const std::vector<uint8_t>& bytes) {
        return std::search(bytes.begin(), bytes.end(), body.begin(), body.end()) != bytes.end();
    };
    EXPECT_TRUE(holds(named));
    EXPECT_FALSE(holds(settings)) << "the settings name no take";
    const QZ::GP::FileName other = makeFile("other take.wav", 4096);
    for (const bool gone : {false, true}) {
        head().open(other);
        if (gone)
            std::filesystem::remove(take.getSystemPath(true));
        ::testing::internal::CaptureStderr();
        {
            const QZ::AB::SessionFiles::UserSettings scope;
            loadFromBytes(named, [&](QZ::GP::Stream& s) { headUnit()->load(s); });
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << gone;
        EXPECT_TRUE(messages().empty()) << gone;
        EXPECT_EQ(fileOf(head()), other.getSystemPath(true)) << "the deck keeps its own take; gone: " << gone;
    }
}

// The host closes the session (the library shuts down): the take a saved
// state names stays for the reopened session, a take no state named goes.
TEST_F(TapeDecks, ATakeASavedStateNamesOutlivesShutdownAnUnsavedOneDoesNot)
{
    recordOn(headUnit(), head(), sineWave(4096, 220.0, 0.5f), sineWave(4096, 220.0, 0.5f));
    const std::string saved = fileOf(head());
    const std::vector<uint8_t> state = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    for (const char* id : {"st", "pl", "rec"})
        headParam(id)->setValue(false);
    recordOn(headUnit(), head(), sineWave(4096, 330.0, 0.5f), sineWave(4096, 330.0, 0.5f));
    const std::string unsaved = fileOf(head());
    ASSERT_NE(saved, unsaved);
    QZ::VANE::DB::TempFileManager::deInit();
    QZ::VANE::DB::TempFileManager::init();
    EXPECT_FALSE(std::filesystem::exists(unsaved));
    ASSERT_TRUE(std::filesystem::exists(saved));
    loadFromBytes(state, [&](QZ::GP::Stream& s) { headUnit()->load(s); });
    EXPECT_EQ(fileOf(head()), saved);
    EXPECT_TRUE(head().isPlaybackOpen());
    EXPECT_EQ(head().getNumSamples(), 4096);
    EXPECT_TRUE(messages().empty());
    std::filesystem::remove(saved);
}

TEST_F(TapeDecks, ADamagedStateIsAChunkBlockErrorAndTheDeckKeepsItsFile)
{
    const QZ::GP::FileName a = makeFile("fuzz.wav", 4096);
    head().open(a);
    const std::vector<uint8_t> good = saveToBytes([&](QZ::GP::Stream& s) { headUnit()->save(s); });
    fuzzBlock(good, blockLoader(*headUnit()), 47047, 120, [&] {
        EXPECT_EQ(fileOf(head()), a.getSystemPath(true));
        messages();
    });
    EXPECT_TRUE(head().isPlaybackOpen());
}

// ---- the audio thread

TEST_F(TapeDecks, PlayingAndRecordingBlocksNeverTouchTheHeap)
{
    head().open(makeFile("heap.wav", 44100));
    settle(head());
    head().setPlay(true);
    tailParam("rec")->setValue(true);
    tailParam("pl")->setValue(true);
    HostBlock block(128 * 40, 0.25f, -0.25f);
    for (int offset = 0; offset < 128 * 8; offset += 128)
        block.run(m_db.audioRack(), offset, 128);
    HeapCallCounter counter;
    for (int offset = 128 * 8; offset < block.frames(); offset += 128)
        block.run(m_db.audioRack(), offset, 128);
    EXPECT_EQ(counter.calls(), 0);
    EXPECT_EQ(tail().getMedia()->m_aRecording.getDroppedFrames(), 0u);
}

// The audio thread drives both decks as host automation does (their
// engines' transport, position, loop, tempo and pitch calls) while the
// read-ahead and write-behind workers run. The rack's blocks with busy decks
// enter no lock beyond what the same blocks with idle decks enter (the
// rack's own modulation pass tries one), the deck calls enter none, and
// neither touches the heap.
TEST_F(TapeDecks, TheAudioThreadTakesNoLockWhileItPlaysSeeksRetunesAndRecords)
{
    head().open(makeFile("locks.wav", 44100));
    settle(head());
    ASSERT_TRUE(tail().openNewTake()); // open before the audio thread arms the deck
    HostBlock block(128 * 32, 0.25f, -0.25f);
    auto runBlocks = [&] {
        for (int offset = 0; offset < block.frames(); offset += 128)
            block.run(m_db.audioRack(), offset, 128);
    };
    const QZ::AB::ThreadRole::Scope audio(QZ::AB::eThreadAudio);
    runBlocks(); // first calls of each path
    uint64_t idleBlockLocks = 0;
    {
        const QZ::GP::CriticalSection::ThreadCounter locks;
        runBlocks();
        idleBlockLocks = locks.entered();
    }
    const std::vector<std::function<void()>> deckCalls = {
        [&] { head().setPlay(true); },
        [&] { head().setSpeed(80); },
        [&] { head().setPitch(3); },
        [&] { head().setPlayPosition(0.5f); },
        [&] { head().setLoopStart(0.25f); },
        [&] { head().setLoopEnd(0.75f); },
        [&] { head().setStop(true); },
        [&] { head().setPlay(true); },
        [&] { (void)head().getPlayPosition(-1); },
        [&] { tail().setRec(true); },
        [&] { tail().setPlay(true); },
    };
    for (const auto& call : deckCalls) {
        {
            const QZ::GP::CriticalSection::ThreadCounter locks;
            HeapCallCounter heap;
            call();
            EXPECT_EQ(locks.entered(), 0u);
            EXPECT_EQ(heap.calls(), 0);
        }
        const QZ::GP::CriticalSection::ThreadCounter locks;
        HeapCallCounter heap;
        runBlocks();
        EXPECT_EQ(locks.entered(), idleBlockLocks);
        EXPECT_EQ(heap.calls(), 0);
    }
    EXPECT_TRUE(head().getPlay());
    EXPECT_GT(tail().getMedia()->m_aRecording.getWritePosition(0), 0u) << "the tail deck recorded";
}

}  // namespace TapeDecks_test
