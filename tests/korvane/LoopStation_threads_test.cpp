// The Loop Machine's mode machine under threads: an audio thread runs
// blocks while a control thread presses the buttons and turns the switches
// (fixed seed) and a third thread saves and loads the loops; the audio
// stays finite and the machine ends in a mode it can report.
#include "LoopStationRig.h"

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

namespace LoopStation_threads_test {

using namespace korvane_test;
using D = QZ::VANE::COMP::LoopStationAudioData;

// The file type is registered before the loop file is named and saved. The inner scope then ends
// the rig before the file is removed and the type unregistered, so no loop machine outlives what
// it uses.
TEST(LoopStationThreads, ButtonsAndFileActionsBesideTheAudioThread)
{
    QZ::GP::FileTypeManager::init();
    const auto registration = QZ::GP::FileTypeManager::beginRegister();
    QZ::GP::FileTypeManager::registerType("Loop Machine File", "Loop Machine File", "ls", QZ::GP::makeMacMagic("aLsF"));
    QZ::GP::FileTypeManager::endRegister(registration);
    QZ::GP::FileName file;
    file.setFullFromSystemPath((std::filesystem::temp_directory_path() / "threads.ls").string());
    {
        LoopStationRig rig;
        // The loop is recorded and saved before any thread starts; the files thread only loads
        // this one file again and again.
        rig.recordLoop(3000);
        ASSERT_TRUE(rig.d.saveFile(file));
        // The source is set before the audio thread exists and is left alone afterwards, so it
        // needs no lock.
        rig.source = [](long f) { return 0.2f * float(std::sin(0.03 * double(f))); };
        // The audio thread alone sets this, after its 1500 blocks; the other two threads poll it
        // to know when to stop.
        std::atomic<bool> done{false};
        std::atomic<int> nonFinite{0};
        std::thread audio([&] {
            for (int block = 0; block < 1500; ++block) {
                // Every seventh block, starting with block 0, is half as long, so the block size
                // keeps changing under the machine.
                rig.block(block % 7 == 0 ? 64 : 128);
                // Only the last left sample of each block is looked at. The result is counted here
                // and checked after the joins.
                if (!std::isfinite(rig.left.back()))
                    nonFinite.fetch_add(1);
            }
            done = true;
        });
        std::thread control([&] {
            // The seed fixes the sequence of actions, but how they fall between the audio blocks
            // still differs from run to run.
            std::mt19937 random(5150);
            while (!done.load()) {
                switch (random() % 9) {
                case 0: rig.press(&D::setRecordPlayOverdub); break;
                case 1: rig.press(&D::setStopNew); break;
                case 2: rig.press(&D::doUndo); break;
                case 3: rig.press(&D::doRedo); break;
                case 4: rig.d.setReverse(random() % 2 == 0); break;
                case 5: rig.d.doPhraseSelect(random() % 2 == 0); break;
                case 6: rig.d.setSync(random() % 2 == 0); break;
                case 7: rig.d.setAutoStart(random() % 4 == 0); break;
                default: rig.d.setPlaybackVolume(float(random() % 100) / 100.0f); break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        std::thread files([&] {
            for (int round = 0; round < 3 && !done.load(); ++round) {
                rig.d.loadFile(file);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // The audio thread is joined first since its end releases the others. The checks below
        // read the rig only when no thread can still change it.
        audio.join();
        control.join();
        files.join();
        EXPECT_EQ(nonFinite.load(), 0);
        EXPECT_LE(int(rig.d.getMode()), int(QZ::VANE::COMP::eLoopOverdub));
        EXPECT_FALSE(rig.engine().isLoading());
    }
    std::filesystem::remove(std::filesystem::temp_directory_path() / "threads.ls");
    QZ::GP::FileTypeManager::unregister(registration);
}

}  // namespace LoopStation_threads_test
