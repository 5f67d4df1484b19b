#include "LoopMachineRig.h"
#include "UserMessages.h"
#include "VectorStorage.h"

#include "src/database/TempFileManager_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "support/TestSupport.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <thread>

#include <unistd.h>

namespace LoopMachine_threads_test {

using korvane_test::LoopMachineRig;
using korvane_test::takeUserMessages;
using QZ::VANE::COMP::Cache;
using QZ::VANE::COMP::LoopMachine;

namespace {

float tone(long f)
{
    return 0.3f * float(std::sin(double(f) * 0.05));
}

} // namespace

TEST(LoopMachineThreads, SixtySecondsOfRecordingAndOverdubNeverReadTheFileOnTheAudioThread)
{
    LoopMachineRig rig;
    rig.keepOutput = false;
    const std::thread::id audio = std::this_thread::get_id();
    std::atomic<long> audioReads{0}, workerReads{0}, writes{0};
    for (auto& s : rig.storage) {
        s.onRead = [&] { (std::this_thread::get_id() == audio ? audioReads : workerReads).fetch_add(1); };
        s.onWrite = [&] {
            writes.fetch_add(1);
            // A slow disk: every write takes at least 10 microseconds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(10);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        };
    }
    rig.source = tone;
    // The blocks run far faster than real time against a slow disk, as in
    // an offline render: the writes wait for the file instead of being lost.
    rig.machine->setOffline(true);
    const int second = 345; // 128-frame blocks per second at 44.1 kHz
    rig.run(10 * second, false, true, false); // a ten-second first pass
    rig.run(5 * second, true, false, false);
    for (int layer = 0; layer < 4; ++layer) {
        // A host's second between laps lets the worker prepare the next
        // take; a fast build runs the blocks far quicker than real time.
        rig.machine->waitForWorker();
        rig.run(10 * second, true, true, false); // one lap of overdub
        rig.run(second, true, false, false);
    }
    rig.run(5 * second, true, false, false);
    rig.machine->waitForWorker();
    EXPECT_EQ(audioReads.load(), 0) << "the audio thread never reads the file";
    EXPECT_GT(workerReads.load(), 0);
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(rig.loop().getTakeCount(), 5);
    EXPECT_EQ(rig.machine->getCurrentLoopLength(), 10 * second * 128);
    for (int c = 0; c < 2; ++c)
        rig.loop().getCache(c).flush();
    // The current loop is loop 2, over the third and fourth streams.
    EXPECT_EQ(rig.storage[2].data.size(), size_t(rig.loop().getCache(0).getPos())) << "everything reached the file";
    EXPECT_EQ(rig.storage[3].data.size(), rig.storage[2].data.size());
}

TEST(LoopMachineThreads, TheAudioThreadGoesOnWhileTheWorkerIsStuckOnTheDisk)
{
    takeUserMessages(); // none left by other tests
    LoopMachineRig rig;
    rig.keepOutput = false;
    rig.source = tone;
    rig.record(40);
    rig.play(10);
    std::atomic<bool> release{false}, stuck{false};
    for (auto& s : rig.storage) {
        auto hold = [&] {
            stuck = true;
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        s.onRead = hold;
        s.onWrite = hold;
    }
    // Blocks run on their own thread so that a wait shows as a time-out
    // here instead of a hang.
    auto blocks = std::async(std::launch::async, [&] {
        rig.run(50, true, true, false); // overdub: records and plays
        // The blocks after it run while the worker is stuck (on a loaded
        // machine the worker may reach the disk only after many blocks).
        test_support::waitUntil(std::chrono::seconds(10), [&] { return stuck.load(); });
        rig.run(300, true, false, false);
    });
    const bool finished = blocks.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release = true;
    blocks.wait();
    EXPECT_TRUE(stuck.load()) << "the worker reached the disk";
    EXPECT_TRUE(finished) << "the audio thread waited for the worker";
    rig.machine->waitForWorker();
    EXPECT_EQ(rig.loop().getTakeCount(), 2);
    // The blocks the disk could not take are lost, and the user hears of it
    // once.
    EXPECT_GT(rig.machine->getLostBytes(), 0);
    rig.play(20);
    EXPECT_EQ(takeUserMessages(), std::vector<std::string>{LoopMachine::kRecordingIncompleteMessage});
}

TEST(LoopMachineThreads, ALoadHoldingTheEngineLetsTheInputPassUnchanged)
{
    LoopMachineRig rig;
    rig.source = [](long) { return 0.5f; };
    std::promise<void> entered, leave;
    std::thread holder([&] {
        const LoopMachine::Hold hold(*rig.machine);
        entered.set_value();
        leave.get_future().wait();
    });
    entered.get_future().wait();
    rig.record(4);
    leave.set_value();
    holder.join();
    EXPECT_EQ(rig.left.back(), 0.5f) << "passed through without the record gain";
    EXPECT_EQ(rig.loop().getTakeCount(), 0) << "nothing was recorded";
    rig.record(4);
    EXPECT_NEAR(rig.left.back(), 0.5f * LoopMachineRig::kCentre, 1e-6);
    EXPECT_EQ(rig.loop().getTakeCount(), 1);
}

TEST(LoopMachineThreads, WithoutTempDirOrInstallDirTheEngineStillRecords)
{
    namespace fs = std::filesystem;
    using QZ::GP::Registry;
    using QZ::VANE::DB::TempFileManager;
    const fs::path tmp = korvane_test::freshFolder("loopmachine-tmp");
    korvane_test::ScopedEnv env("TMPDIR", tmp.string());
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-loopmachine"));
    Registry::set("TempDir", std::string(), Registry::eSetApplication);
    Registry::set("InstallDir", std::string(), Registry::eSetApplication);
    TempFileManager::init();
    ASSERT_TRUE(TempFileManager::isInitialized());
    {
        auto machine = std::make_unique<LoopMachine>();
        ASSERT_TRUE(machine->init());
        machine->setSampleRates(44100.0f, 44100.0f, 128);
        machine->setPlaybackVolume(1.0f);
        machine->setRecordVolume(1.0f);
        machine->setRecordPan(0.5f);
        for (int i = 0; i < 10; ++i)
            machine->onControlRate();
        QZ::AB::AudioBlock in, out;
        in.allocateBuffers(2, 128);
        out.allocateBuffers(2, 128);
        for (uint32_t c = 0; c < 2; ++c)
            std::fill_n(in.getChannel(c), 128, 0.25f);
        for (int b = 0; b < 20; ++b)
            machine->doSRCBuffer(in, out, false, true);
        machine->doSRCBuffer(in, out, true, false);
        machine->waitForWorker();
        EXPECT_EQ(machine->getCurrentLoopLength(), 2560);
        machine->getLoop1().flush();
        machine->getLoop2().flush();
        const fs::path folder = tmp / ("korvane-" + std::to_string(::getuid())) / TempFileManager::processFolderName();
        auto rawFiles = [&folder] {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".raw")
                    found.push_back(entry.path());
            return found;
        };
        size_t filled = 0;
        for (const fs::path& file : rawFiles())
            filled += fs::file_size(file) == (2560u + 512u) * 4u ? 1 : 0; // the pass and its cross-fade
        EXPECT_EQ(rawFiles().size(), 4u) << "two files per loop";
        EXPECT_EQ(filled, 2u) << "the recorded loop's two channels";
        machine->deInit();
        EXPECT_TRUE(rawFiles().empty()) << "the files go with the engine";
    }
    TempFileManager::deInit();
    Registry::deInit();
}

TEST(LoopMachineThreads, ACachesWriterAndWorkerKeepEveryBlockInOrderOrCountItLost)
{
    // The writer plays the audio thread (also reading back what it wrote),
    // the worker writes behind and loads pages. First the writer may wait
    // (offline) and loses nothing, then it may not: its lost blocks are
    // zeros in the file, counted.
    korvane_test::VectorStorage storage;
    QZ::GP::Stream stream(&storage);
    Cache cache;
    cache.init(&stream);
    constexpr int32_t kBlock = 512, kBlocks = 3000;
    auto pattern = [](int32_t block) { return uint8_t(1 + block % 251); };
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done.load()) {
            cache.doAsyncWriting();
            cache.prefetchMissed();
            cache.prefetch(std::max(cache.getPos() - Cache::kPageSize, 0), Cache::kPageSize);
        }
    });
    std::vector<uint8_t> block(static_cast<size_t>(kBlock)), heard(static_cast<size_t>(kBlock));
    for (int32_t b = 0; b < 2 * kBlocks; ++b) {
        cache.setMayWait(b < kBlocks);
        std::fill(block.begin(), block.end(), pattern(b));
        cache.write(block.data(), kBlock);
        cache.read(b * kBlock, heard.data(), kBlock);
    }
    done = true;
    worker.join();
    cache.flush();
    // Lost blocks at the very end may be missing from the file: what lies
    // beyond its end reads as zeros too.
    ASSERT_LE(storage.data.size(), size_t(2 * kBlocks * kBlock));
    storage.data.resize(size_t(2 * kBlocks * kBlock), 0);
    int64_t silent = 0;
    for (int32_t b = 0; b < 2 * kBlocks; ++b) {
        const auto first = storage.data.begin() + b * kBlock;
        ASSERT_TRUE(*first == pattern(b) || (*first == 0 && b >= kBlocks)) << "block " << b;
        ASSERT_TRUE(std::all_of(first, first + kBlock, [&](uint8_t v) { return v == *first; })) << "block " << b;
        silent += *first == 0 ? kBlock : 0;
    }
    EXPECT_EQ(silent, cache.getLostBytes());
    cache.deInit();
}

TEST(LoopMachineThreads, APageReadWhileTheWorkerReusesItsSlotGivesThatPageOrZerosNeverAnother)
{
    // Three times as many pages as slots: the worker's loads keep taking
    // slots that the reader has just found.
    constexpr int32_t kPages = 3 * Cache::kNumPages;
    constexpr int32_t kWords = Cache::kPageSize / 4;
    korvane_test::VectorStorage storage;
    storage.data.resize(size_t(kPages) * Cache::kPageSize);
    auto* words = reinterpret_cast<uint32_t*>(storage.data.data());
    for (int32_t i = 0; i < kPages * kWords; ++i)
        words[i] = uint32_t(i) + 1; // no word of the file is 0
    QZ::GP::Stream stream{&storage};
    Cache cache;
    cache.init(&stream);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int32_t p = 0; !stop.load(); p = (p + 7) % kPages)
            cache.prefetch(p * Cache::kPageSize, 1);
    });
    long hits = 0, wrong = 0;
    const QZ::GP::CriticalSection::ThreadCounter lockCounter;
    uint32_t got[64];
    for (int32_t n = 0; hits < 20000 && n < 50'000'000; ++n) {
        const int32_t page = (n * 13) % kPages;
        const int32_t word = (n * 61) % (kWords - 64);
        cache.read(page * Cache::kPageSize + word * 4, got, sizeof got);
        if (got[0] == 0) {
            wrong += std::count_if(got, got + 64, [](uint32_t w) { return w != 0; });
            continue;
        }
        ++hits;
        for (int32_t i = 0; i < 64; ++i)
            wrong += got[i] != uint32_t(page * kWords + word + i) + 1;
    }
    const uint64_t entered = lockCounter.entered();
    stop.store(true);
    worker.join();
    cache.deInit();
    EXPECT_EQ(hits, 20000) << "the reader found pages cached";
    EXPECT_EQ(wrong, 0) << "a piece is its own page's bytes or zeros";
    EXPECT_EQ(entered, 0u) << "the reader takes no lock";
}

// The audio thread records, overdubs, plays and undoes while the host's
// state thread saves the loops and restores what it saved, and the editor
// undoes, redoes and reads the layers, the length and the synced position,
// all at once. Every restore lands whole, and the engine ends in a state
// that saves and loads again.
TEST(LoopMachineThreads, RecordPlayUndoSaveAndRestoreAtOnce)
{
    LoopMachineRig rig;
    rig.keepOutput = false;
    rig.source = tone;
    rig.record(60);
    rig.play(10);
    std::atomic<bool> done{false};
    std::atomic<int> restores{0}, reads{0};
    std::thread audio([&] {
        for (int round = 0; round < 8; ++round) {
            rig.run(50, true, true, false);
            rig.run(30, true, false, false);
            rig.machine->onUndo();
            rig.run(30, true, false, false);
            if (round % 2 == 1)
                rig.machine->onRedo();
        }
        done = true;
    });
    std::thread state([&] {
        while (!done.load()) {
            korvane_test::VectorStorage file;
            QZ::GP::Stream stream(&file);
            rig.machine->save(stream);
            file.seek(0, QZ::GP::IStorage::eFromBegin);
            rig.machine->load(stream);
            restores.fetch_add(1);
        }
    });
    std::thread editor([&] {
        while (!done.load()) {
            rig.machine->getNumLayers();
            rig.machine->getCurrentLoopLength();
            rig.machine->getSyncedPlayPos(1000.0);
            rig.machine->getSamplesPerBeat();
            rig.machine->onUndo();
            rig.machine->onRedo();
            reads.fetch_add(1);
        }
    });
    audio.join();
    state.join();
    editor.join();
    EXPECT_GT(restores.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // What is left saves and loads again.
    korvane_test::VectorStorage file;
    QZ::GP::Stream stream(&file);
    rig.machine->save(stream);
    file.seek(0, QZ::GP::IStorage::eFromBegin);
    EXPECT_NO_THROW(rig.machine->load(stream));
    rig.play(20);
}

} // namespace LoopMachine_threads_test
