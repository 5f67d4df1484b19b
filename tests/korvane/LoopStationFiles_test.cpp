// The Loop Machine's file actions on its audio data: loading loop files and
// importing audio files, saving and exporting, with failures reported
// through the message queue.
#include "LoopStationRig.h"
#include "UserMessages.h"

#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Init_MEDIA.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LoopStationFiles_test {

using namespace korvane_test;
using D = QZ::VANE::COMP::LoopStationAudioData;
namespace fs = std::filesystem;

namespace {

// Each test starts with the loop file type registered and the message queue empty, then builds its
// own rig. Files go through the temporary folder: a helper writes hand-made bytes or the machine
// saves a file, and the test loads it back through rig.d. The return value shows success or
// failure, and messages() shows how many reports the action queued.
class LoopStationFiles : public ::testing::Test {
protected:
    LoopStationFiles()
    {
        // The library is process-wide and may already be running. The flag records who started it,
        // so the destructor shuts it down only if this fixture did.
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(0x14010000, 69);
            m_bStartedMedia = true;
        }
        // Empties the queue of anything left by earlier tests, because the tests compare exact
        // counts.
        messages();
        // The product registers the loop file type at start-up.
        QZ::GP::FileTypeManager::init();
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Loop Machine File", "Loop Machine File", "ls",
                                              QZ::GP::makeMacMagic("aLsF"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
    }
    ~LoopStationFiles() override
    {
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        if (m_bStartedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    static int messages()
    {
        int count = 0;
        std::string text;
        // Counting also empties the queue, so each call to messages() gives the number queued
        // since the previous call.
        while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(text))
            ++count;
        return count;
    }
    static QZ::GP::FileName nameOf(const fs::path& path)
    {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path.string());
        return name;
    }
    static fs::path temp(const char* file) { return fs::temp_directory_path() / file; }
    static void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<uint8_t> readBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The stream-buffer iterator reads raw bytes without skipping white space. A file that
        // cannot be opened gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // An older-layout loop file (little-endian): loop 1 of frames of 0.125,
    // loop 2 empty, the selection word as given.
    static std::vector<uint8_t> olderFile(uint32_t frames, uint32_t selected)
    {
        std::vector<uint8_t> bytes;
        auto u32 = [&](uint32_t v) {
            // Low byte first whatever the machine's own byte order: 3000 (0x0BB8) goes out as B8
            // 0B 00 00.
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(v >> (8 * i)));
        };
        auto f32 = [&](float v) {
            uint32_t u;
            // Copies the float's bit pattern, so it is stored unchanged through the same byte
            // order as the integers.
            std::memcpy(&u, &v, 4);
            u32(u);
        };
        u32(1);
        u32(0);
        u32(selected);
        u32(frames);
        f32(44100.0f);
        // Samples go in blocks of at most 1024 frames, each with its own frame count: 3000 frames
        // make blocks of 1024, 1024 and 952. With 0 frames no block is written.
        for (uint32_t done = 0; done < frames; done += 1024) {
            const uint32_t n = std::min(1024u, frames - done);
            u32(1);
            u32(n);
            u32(2);
            // Two floats per frame, so a full block holds 2048 of them.
            for (uint32_t s = 0; s < 2 * n; ++s)
                f32(0.125f);
        }
        u32(0);
        u32(0);
        f32(44100.0f);
        u32(0);
        return bytes;
    }

    bool m_bStartedMedia = false;
    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
};

} // namespace

TEST_F(LoopStationFiles, AnOlderFileSetsTheWantedLoopSoTheNextSwitchKeepsIt)
{
    LoopStationRig rig;
    const fs::path file = temp("older-selection.ls");
    writeBytes(file, olderFile(3000, 0));
    ASSERT_TRUE(rig.d.loadFile(nameOf(file)));
    EXPECT_EQ(messages(), 0);
    // Selection word 0 makes the file's first loop current.
    EXPECT_EQ(&rig.engine().currentLoop(), &rig.engine().getLoop1());
    // The wanted loop must agree with the loaded one, or the next mode switch would go to the
    // other loop. The press and the two blocks below run such a switch.
    EXPECT_EQ(rig.d.getWantedLoopB(), rig.engine().getLoopAB());
    EXPECT_GE(rig.d.getCurrentLoopLength(), 3000u);
    rig.press(&D::setRecordPlayOverdub);
    rig.run(256);
    EXPECT_EQ(rig.d.getMode(), QZ::VANE::COMP::eLoopPlay);
    EXPECT_EQ(&rig.engine().currentLoop(), &rig.engine().getLoop1()) << "the next switch keeps the loaded loop";
}

TEST_F(LoopStationFiles, ADamagedLoopFileLeavesBothLoopsAndQueuesTheMessage)
{
    LoopStationRig rig;
    rig.recordLoop(3000);
    const uint32_t before = rig.d.getCurrentLoopLength();
    const fs::path good = temp("good.ls");
    ASSERT_TRUE(rig.d.saveFile(nameOf(good)));
    std::vector<uint8_t> bytes = readBytes(good);
    ASSERT_GT(bytes.size(), 100u);
    // Cutting the second half leaves the start of a real saved file intact, so the damage is a
    // file that ends too soon.
    bytes.resize(bytes.size() / 2);
    const fs::path damaged = temp("damaged.ls");
    writeBytes(damaged, bytes);
    EXPECT_FALSE(rig.d.loadFile(nameOf(damaged)));
    EXPECT_EQ(messages(), 1);
    EXPECT_EQ(rig.d.getCurrentLoopLength(), before);
    // A failed load must also leave the loading state. Loading the good file afterwards shows that
    // the machine still accepts files.
    EXPECT_FALSE(rig.engine().isLoading());
    // The good file loads.
    EXPECT_TRUE(rig.d.loadFile(nameOf(good)));
    EXPECT_EQ(messages(), 0);
}

TEST_F(LoopStationFiles, FailedImportsAndExportsAreReported)
{
    LoopStationRig rig;
    rig.recordLoop(3000);
    const fs::path junk = temp("not-audio.wav");
    // The name ends in .wav, but 64 bytes of value 7 hold no RIFF header.
    writeBytes(junk, std::vector<uint8_t>(64, 7));
    EXPECT_FALSE(rig.d.loadFile(nameOf(junk)));
    EXPECT_EQ(messages(), 1);
    // The import cleared the loop behind an undoable marker.
    EXPECT_EQ(rig.d.getIsEmpty(), 1.0f);
    rig.press(&D::doUndo);
    // The undo takes effect in a block, so one is run before the loop is checked.
    rig.run(128);
    EXPECT_EQ(rig.d.getIsEmpty(), 0.0f);

    // The parent folder does not exist, so the file cannot be created there.
    const fs::path unwritable = temp("no-such-folder") / "mix.wav";
    EXPECT_FALSE(rig.d.exportMixDownTo(nameOf(unwritable)));
    EXPECT_EQ(messages(), 1);
    const fs::path mix = temp("loopstation-mix.wav");
    EXPECT_TRUE(rig.d.exportMixDownTo(nameOf(mix)));
    EXPECT_EQ(messages(), 0);
    // A plain PCM WAV header takes 44 bytes, so a larger file holds more than the header.
    EXPECT_GT(fs::file_size(mix), 44u);
}

}  // namespace LoopStationFiles_test
