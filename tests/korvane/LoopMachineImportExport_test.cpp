/*
 * Runs audio files into and out of a loop on disk: importing a WAV at another rate, refusing
 * unreadable files, and exporting the mix or its single layers. Exact sample values are pushed
 * straight into the loop, past the machine's gains and fades, so that exported files can be
 * compared with known numbers. Files are written and read back with the media library, which the
 * fixture starts if nobody has done so yet. Each import puts a clear marker over the old content
 * before the new take, so two undos are needed to get back to it.
 */
#include "LoopMachineRig.h"

#include "media/src/Init_MEDIA.h"
#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace LoopMachineImportExport_test {

using korvane_test::LoopMachineRig;
using QZ::GP::FileName;
using QZ::VANE::COMP::Loop;
using QZ::VANE::COMP::LoopMachine;
namespace fs = std::filesystem;

namespace {

FileName hfs(const fs::path& p)
{
    return FileName(FileName::POSIX2HFSPath(p.string()));
}

// A WAV file of the given channels and rate; channel c of frame f is value(c, f).
void writeWav(const fs::path& path, uint32_t channels, uint32_t rate, uint32_t frames,
              const std::function<float(uint32_t, uint32_t)>& value)
{
    QZ::MEDIA::WaveEncoderStream writer;
    QZ::MEDIA::AudioStream::Info info;
    info.valid = true;
    info.sampleRate = rate;
    info.numFrames = frames;
    info.numChannels = channels;
    info.bitsPerSample = 24;
    writer.setInfo(info);
    // Allocated on the heap and passed to the writer, which is given the open storage in init.
    auto* storage = new QZ::GP::FileStorage;
    FileName name = hfs(path);
    name.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    // A fatal assertion only leaves this helper, not the calling test, which would go on with an
    // incomplete file.
    ASSERT_TRUE(storage->open(name, QZ::GP::IStorage::eWrite));
    writer.init(storage, true, true);
    ASSERT_TRUE(writer.analyse());
    QZ::AB::AudioBlock block;
    block.allocateBuffers(channels, frames);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t f = 0; f < frames; ++f)
            block.getChannel(c)[f] = value(c, f);
    // The whole file goes out as one block, so the returned count must equal the requested frames.
    ASSERT_EQ(writer.implPutSamples(block), frames);
    writer.deInit();
}

// Channel c of a WAV file, with its rate.
std::vector<float> readWav(const fs::path& path, uint32_t channel, uint32_t* rate = nullptr)
{
    std::unique_ptr<QZ::MEDIA::AudioDecoderStream> reader(
        QZ::MEDIA::AudioStreamFactory::createDecoderStream(hfs(path)));
    EXPECT_NE(reader, nullptr) << path;
    // Fatal assertions need a void function, so a failure here returns an empty vector and the
    // caller's size or content checks report it.
    if (reader == nullptr || !reader->analyse())
        return {};
    const auto& info = reader->getInfo();
    if (rate != nullptr)
        *rate = info.sampleRate;
    QZ::AB::AudioBlock block;
    // At least one frame is allocated even for a file without frames; the real count is set
    // afterwards, and the result is then empty.
    block.allocateBuffers(info.numChannels, std::max(info.numFrames, 1u));
    block.setFrameCount(info.numFrames);
    const unsigned got = info.numFrames > 0 ? reader->implGetSamples(block) : 0;
    reader->deInit();
    return std::vector<float>(block.getChannel(channel), block.getChannel(channel) + got);
}

// The media library is shared by the whole process, so the fixture shuts it down only if its own
// constructor started it. Otherwise it would take the library away from whoever had initialised it
// before.
struct ImportExport : ::testing::Test {
    fs::path folder = korvane_test::freshFolder("loopmachine-files");
    bool startedMedia = false;
    ImportExport()
    {
        QZ::GP::FileTypeManager::init();
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(0x14010000, 69);
            startedMedia = true;
        }
    }
    ~ImportExport() override
    {
        if (startedMedia)
            QZ::MEDIA::Lib::deInit();
    }
};

// A loop of explicit frames (left = values, right = -values) as one take.
void putTake(LoopMachineRig& rig, const std::vector<float>& values, int32_t start = 0)
{
    // Goes through the steps of a recording by hand: a new take, the recording flag, a snippet,
    // the samples, and the stop. The samples keep their values, with no pan or volume factor.
    Loop& loop = rig.loop();
    {
        loop.pushTake();
        loop.m_recording = true;
    }
    std::vector<float> negated(values);
    for (float& v : negated)
        v = -v;
    QZ::AB::AudioBlock b;
    b.setupEmpty(2);
    // The block's channel pointers are not const, hence the cast; both vectors stay alive until
    // the recording call has returned.
    float* channels[2] = {const_cast<float*>(values.data()), negated.data()};
    b.wrapBuffers(channels, uint32_t(values.size()));
    loop.startSnippet(start);
    loop.doRecord(b);
    // The stop takes an end position, not a length: 1000 values from position 0 end at 1000, which
    // becomes the loop length.
    loop.onStopRecord(start + int32_t(values.size()));
}

} // namespace

TEST_F(ImportExport, AMonoFileAtFortyEightKilohertzIsRecordedIntoBothChannelsBehindAClearMarker)
{
    LoopMachineRig rig;
    putTake(rig, std::vector<float>(1000, 0.75f));
    const fs::path file = folder / "mono48k.wav";
    // One second of audio at 48000, which should become about 44100 frames in the loop.
    writeWav(file, 1, 48000, 48000, [](uint32_t, uint32_t f) { return 0.5f * float(std::sin(f * 0.01)); });
    ASSERT_TRUE(rig.machine->importAudioFile(hfs(file)));
    EXPECT_EQ(rig.machine->getExternalSampleRate(), 44100.0f) << "the converters are set back";
    EXPECT_EQ(rig.machine->getInternalSampleRate(), 44100.0f);
    EXPECT_FALSE(rig.machine->isLoading());
    EXPECT_NEAR(rig.machine->getCurrentLoopLength(), 44100, 64) << "converted to the loop rate";
    // The old take, the marker and the imported take, with the newest at index 0 and the marker at
    // index 1.
    ASSERT_EQ(rig.loop().getTakeCount(), 3);
    EXPECT_TRUE(rig.loop().getTake(1)->cleared);
    const auto left = rig.content(5000, 1000);
    QZ::AB::AudioBlock both;
    both.allocateBuffers(2, 1000);
    // Read from the loop directly, because the right channel is needed as well.
    rig.loop().doPlayback(5000, both, 0, false, true);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(both.getChannel(1)[i], both.getChannel(0)[i]) << "the same signal on both channels, frame " << i;
    // The sine repeats about every 577 frames after conversion, so 1000 frames are sure to contain
    // a peak near 0.5 times the centre factor.
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.45f * LoopMachineRig::kCentre);
    // The first undo uncovers the marker, which reads as an empty loop, and the second uncovers
    // the old take.
    rig.machine->onUndo();
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 0);
    rig.machine->onUndo();
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 1000) << "the old content comes back";
}

TEST_F(ImportExport, AnUnreadableFileIsReportedAndLeavesTheOldContentBehindTheMarker)
{
    LoopMachineRig rig;
    putTake(rig, std::vector<float>(1000, 0.75f));
    const fs::path file = folder / "noise.wav";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the import opens the file.
    std::ofstream(file) << "not a wave file at all";
    EXPECT_FALSE(rig.machine->importAudioFile(hfs(file)));
    EXPECT_FALSE(rig.machine->importAudioFile(hfs(folder / "missing.wav")));
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 0);
    EXPECT_FALSE(rig.machine->isLoading());
    // Two imports failed, and two undos are made before the 1000 old frames are back.
    rig.machine->onUndo();
    rig.machine->onUndo();
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 1000);
}

TEST_F(ImportExport, TheMixDownIsNormalisedAndASilentLoopStaysSilent)
{
    LoopMachineRig rig;
    std::vector<float> values(20000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5f * float(std::sin(double(i) * 0.003));
    putTake(rig, values);
    const fs::path file = folder / "mix.wav";
    ASSERT_TRUE(rig.machine->exportMixDown(hfs(file)));
    // Starts at 0 so that a failed read, which leaves it untouched, cannot pass the rate check.
    uint32_t rate = 0;
    const auto left = readWav(file, 0, &rate);
    const auto right = readWav(file, 1);
    EXPECT_EQ(rate, 44100u);
    ASSERT_EQ(left.size(), values.size());
    const float peak = *std::max_element(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); i += 97) {
        // The loop's peak is about 0.5, so the file holds roughly twice the loop's values and its
        // own peak is 1.
        ASSERT_NEAR(left[i], values[i] / peak, 1e-6) << i;
        ASSERT_NEAR(right[i], -values[i] / peak, 1e-6) << i;
    }
    // The peak of a silent loop is 0, so dividing by it would not give usable samples; the file
    // must hold 3000 exact zeros.
    LoopMachineRig quiet;
    putTake(quiet, std::vector<float>(3000, 0.0f));
    ASSERT_TRUE(quiet.machine->exportMixDown(hfs(folder / "silence.wav")));
    EXPECT_EQ(readWav(folder / "silence.wav", 0), std::vector<float>(3000, 0.0f));
}

TEST_F(ImportExport, AReverseLoopIsExportedAsItIsHeard)
{
    LoopMachineRig rig;
    std::vector<float> values(20000);
    // A rising ramp gives each frame its own value, which tells which frame was exported. Its peak
    // is already 1, so normalising changes nothing.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i + 1) / 20000.0f;
    putTake(rig, values);
    rig.machine->setReverse(true);
    ASSERT_TRUE(rig.machine->exportMixDown(hfs(folder / "reverse.wav")));
    const auto left = readWav(folder / "reverse.wav", 0);
    ASSERT_EQ(left.size(), values.size());
    // From position 0 backwards: 0, then the loop's end down to 1.
    EXPECT_NEAR(left[0], values[0], 1e-6);
    // Output frame 1 is loop frame 19999 and frame 102 is loop frame 19898.
    for (size_t k = 1; k < values.size(); k += 101)
        ASSERT_NEAR(left[k], values[values.size() - k], 1e-6) << k;
}

TEST_F(ImportExport, LayersAreExportedNewestLastLeavingUndoneLayersOut)
{
    LoopMachineRig rig;
    // Three layers, each the whole mix: 0.1, then +0.2, then +0.3.
    putTake(rig, std::vector<float>(2000, 0.1f));
    putTake(rig, std::vector<float>(2000, 0.3f));
    putTake(rig, std::vector<float>(2000, 0.6f));
    rig.loop().m_appliedUndoDepth = 1; // the newest is undone
    // Only the folder of the given name matters; the files in it are named by layer number,
    // counting from the oldest.
    ASSERT_TRUE(rig.machine->exportSingleLayers(hfs(folder / "any.wav")));
    EXPECT_FALSE(fs::exists(folder / "Loop Layer 3.wav"));
    const auto layer1 = readWav(folder / "Loop Layer 1.wav", 0);
    const auto layer2 = readWav(folder / "Loop Layer 2.wav", 0);
    ASSERT_EQ(layer1.size(), 2000u);
    ASSERT_EQ(layer2.size(), 2000u);
    EXPECT_NEAR(layer1[500], 0.1f, 1e-6) << "unscaled below full scale";
    // The second take holds 0.3 and the first 0.1, so the exported difference is 0.2.
    EXPECT_NEAR(layer2[500], 0.2f, 1e-6) << "the newest audible layer is what it added";
    // A layer beyond full scale scales them all together.
    LoopMachineRig loud;
    putTake(loud, std::vector<float>(100, 0.5f));
    putTake(loud, std::vector<float>(100, 2.0f));
    // Writes to the same folder and replaces the two layer files, whose earlier contents have
    // already been read.
    ASSERT_TRUE(loud.machine->exportSingleLayers(hfs(folder / "loud" )));
    // The layers are 0.5 and 1.5. Both are divided by 2.0, the level of the full mix, and not by
    // 1.5, the loudest layer, which gives 0.25 and 0.75.
    EXPECT_NEAR(readWav(folder / "Loop Layer 2.wav", 0)[10], 0.75f, 1e-6);
    EXPECT_NEAR(readWav(folder / "Loop Layer 1.wav", 0)[10], 0.25f, 1e-6);
}

}  // namespace LoopMachineImportExport_test
