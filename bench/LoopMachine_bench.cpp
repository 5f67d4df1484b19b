// The loop machine's audio entry per 128-frame block (idle, playing, an
// overdub over ten layers, a 48 kHz host over a 44.1 kHz loop) and its
// worker's prefetch and write-behind time per second of recording. The
// loops' files are real temporary files.
#include "src/components/LoopMachine/LoopMachine_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Files/FileName_GP.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using QZ::VANE::COMP::Loop;
using QZ::VANE::COMP::LoopMachine;

constexpr int kBlock = 128;

// Four empty files in a fresh folder, removed with the object.
struct TempFiles {
    std::filesystem::path folder;
    QZ::GP::FileName names[4];
    TempFiles()
    {
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korvane-loopbench-XXXXXX";
        folder = ::mkdtemp(pattern);
        for (int i = 0; i < 4; ++i) {
            const auto path = folder / ("channel" + std::to_string(i) + ".raw");
            std::fclose(std::fopen(path.c_str(), "wb"));
            names[i] = QZ::GP::FileName(QZ::GP::FileName::POSIX2HFSPath(path.string()));
        }
    }
    ~TempFiles() { std::filesystem::remove_all(folder); }
};

// files is declared before machine and so is destroyed after it; together with deInit in the
// destructor, this keeps the folder in place until the machine has let go of its files.
struct Machine {
    TempFiles files;
    std::unique_ptr<LoopMachine> machine = std::make_unique<LoopMachine>();
    QZ::AB::AudioBlock in, out;
    long frame = 0;

    Machine(float hostRate, float loopRate)
    {
        machine->initFiles(files.names[0], files.names[1], files.names[2], files.names[3]);
        machine->setSampleRates(hostRate, loopRate, kBlock);
        machine->setPlaybackVolume(1.0f);
        machine->setRecordVolume(1.0f);
        machine->setRecordPan(0.5f);
        // block() makes no control-rate call, so whatever the machine advances there, after the
        // three settings above, gets only these twenty steps.
        for (int i = 0; i < 20; ++i)
            machine->onControlRate();
        in.allocateBuffers(2, kBlock);
        out.allocateBuffers(2, kBlock);
    }
    ~Machine() { machine->deInit(); }
    // frame carries the sine's phase from one block to the next, so the recorded signal has no
    // jump at block edges. The sine is made inside the timed call, so the idle benchmark carries
    // that cost too and can serve as the base for the others.
    void block(bool play, bool record)
    {
        for (int i = 0; i < kBlock; ++i)
            in.getChannel(0)[i] = in.getChannel(1)[i] = 0.3f * float(std::sin(double(frame + i) * 0.05));
        frame += kBlock;
        machine->doSRCBuffer(in, out, play, record);
    }
    // Used for set-up, which runs faster than real time: waiting after each block keeps the audio
    // side from getting ahead of the worker's file work. The timed loops call block() directly,
    // without that wait.
    void run(int blocks, bool play, bool record)
    {
        for (int b = 0; b < blocks; ++b) {
            block(play, record);
            machine->waitForWorker();
        }
    }
};

void BM_LoopMachineIdle(benchmark::State& state)
{
    Machine m(44100.0f, 44100.0f);
    for (auto _ : state)
        m.block(false, false);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LoopMachineIdle);

void BM_LoopMachinePlaying(benchmark::State& state)
{
    Machine m(44100.0f, 44100.0f);
    // 345 blocks of 128 are 44,160 frames, about one second at 44.1 kHz, so this records about
    // four seconds.
    m.run(345 * 4, false, true);
    m.run(4, true, false);
    for (auto _ : state)
        m.block(true, false);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LoopMachinePlaying);

void BM_LoopMachineOverdubOverTenLayers(benchmark::State& state)
{
    Machine m(44100.0f, 44100.0f);
    m.run(345 * 2, false, true);
    // The first recording and nine overdubs make ten layers. Each pass is as long as the first,
    // and the eight blocks with record off end one take before the next begins.
    for (int layer = 0; layer < 9; ++layer) {
        m.run(345 * 2, true, true);
        m.run(8, true, false);
    }
    m.run(4, true, true);
    for (auto _ : state)
        m.block(true, true);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LoopMachineOverdubOverTenLayers);

void BM_LoopMachine48kHostOver44kLoop(benchmark::State& state)
{
    Machine m(48000.0f, 44100.0f);
    // At 48 kHz a second is exactly 375 blocks, so this records two seconds of host time.
    m.run(375 * 2, false, true);
    m.run(4, true, false);
    for (auto _ : state)
        m.block(true, false);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LoopMachine48kHostOver44kLoop);

// The worker's share: prefetch and write-behind after each block of one
// second of recording (345 blocks), timed alone.
void BM_LoopWorkerPerSecondOfRecording(benchmark::State& state)
{
    TempFiles files;
    Loop loop;
    loop.init(files.names[0], files.names[1]);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, kBlock);
    for (int i = 0; i < kBlock; ++i)
        block.getChannel(0)[i] = block.getChannel(1)[i] = 0.25f;
    {
        // No LoopMachine drives this loop, so the take and the recording flag are set by hand
        // before the snippet starts at frame 0.
        loop.pushTake();
        loop.m_recording = true;
    }
    loop.startSnippet(0);
    int32_t position = 0;
    for (auto _ : state) {
        std::chrono::duration<double> worker{0.0};
        for (int b = 0; b < 345; ++b) {
            loop.doRecord(block);
            // Moved on before the prefetch, so the worker is given the end of the block just
            // recorded. It is not reset between iterations: each one records the next 44,160
            // frames of the same take.
            position += kBlock;
            const auto start = std::chrono::steady_clock::now();
            loop.prefetch(position, LoopMachine::kPrefetchFrames);
            worker += std::chrono::steady_clock::now() - start;
        }
        state.SetIterationTime(worker.count());
    }
    loop.onStopRecord(position);
    loop.deInit();
}
BENCHMARK(BM_LoopWorkerPerSecondOfRecording)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
