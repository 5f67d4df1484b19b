// The tape decks while the rack plays on its own thread: a user opens a
// file, plays, seeks, turns the volumes and the tempo, records and stops
// (the rack's background worker opens each finished recording), and reads
// the meters and times, while a host asks whether the deck waits for its
// read-ahead. The audio stays finite, every recording ends with a
// whole header, and the deck ends loaded with the last one.
#include "TapeDeckRig.h"

#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace TapeDecks_threads_test {

using namespace korvane_test;

namespace {

class TapeDecksThreads : public TapeDeckRig {};

} // namespace

TEST_F(TapeDecksThreads, RecordingPlayingAndSeekingWhileTheRackPlays)
{
    const QZ::GP::FileName file = makeFile("threads.wav", 44100);
    std::vector<float> in(128);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.4f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    std::atomic<bool> stop{false};
    std::atomic<bool> broken{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        HostBlock block(128);
        block.in(0) = in;
        block.in(1) = in;
        while (!stop.load()) {
            block.run(m_db.audioRack());
            for (float v : block.out(0))
                if (!(std::fabs(v) < 4.0f))
                    broken = true;
            blocks.fetch_add(1);
        }
    });
    // A host asks whether the deck waits for its read-ahead, as the
    // program-state extension's work answer does, all the while.
    const auto* component = dynamic_cast<const QZ::VANE::COMP::TapeDeckComponent*>(rack().getPlayer());
    ASSERT_NE(component, nullptr);
    std::thread host([&] {
        while (!stop.load()) {
            (void)component->isReadAheadPending();
            std::this_thread::yield();
        }
    });
    auto waitBlocks = [&](int count) {
        const int seen = blocks.load();
        while (blocks.load() < seen + count)
            std::this_thread::yield();
    };

    // A panel's press: the parameter first reads the deck's state, so a
    // switch the deck turned off by itself can be turned on again.
    auto press = [&](const char* id, bool value) {
        ParameterBase* p = headParam(id);
        p->updateInternalValue();
        p->setValue(!value);
        p->setValue(value);
    };

    std::vector<std::string> recordings;
    for (int round = 0; round < 6; ++round) {
        head().open(file);
        press("pl", true);
        headParam("pv")->setValue(0.5f + 0.1f * static_cast<float>(round % 4));
        headParam("te")->setValue(80 + 10 * (round % 3));
        waitBlocks(20);
        headParam("pp")->setValue(0.25f * static_cast<float>(round % 4));
        float left = 0.0f, right = 0.0f;
        head().getAndResetLevels(left, right);
        std::string text;
        head().getCurrentTime(text);
        waitBlocks(10);
        press("st", true);

        press("rec", true);
        press("pl", true);
        waitBlocks(30);
        recordings.push_back(head().getCurrentlyLoadedFile().getSystemPath(true));
        press("st", true);
        ASSERT_TRUE(waitForReopen(head()));
        waitBlocks(5);
    }
    stop = true;
    audio.join();
    host.join();

    EXPECT_FALSE(broken.load());
    EXPECT_FALSE(head().getRec());
    EXPECT_EQ(head().getCurrentlyLoadedFile().getSystemPath(true), recordings.back());
    for (const std::string& path : recordings) {
        const WavContents wav = readWav(path);
        EXPECT_EQ(wav.bits, 24) << path;
        EXPECT_GT(wav.dataBytes, 0u) << path;
        EXPECT_EQ(wav.dataBytes % 6, 0u) << path;
        EXPECT_EQ(wav.left.size() * 6, wav.dataBytes) << path;
    }
}

}  // namespace TapeDecks_threads_test
