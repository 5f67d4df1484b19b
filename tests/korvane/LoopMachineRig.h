// A loop machine over four memory streams at 44.1 kHz with 128-frame
// control periods, unity gains and helpers that drive it block by block.
#pragma once

#include "src/components/LoopMachine/LoopMachine_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "VectorStorage.h"
#include "gp/src/Common/Stream_GP.h"

#include <functional>
#include <memory>
#include <vector>

namespace korvane_test {

struct LoopMachineRig {
    static constexpr float kRate = 44100.0f;
    static constexpr int kBlock = 128;
    // The record gain of pan 0.5 at record volume 1.
    static constexpr float kCentre = 0.9946f;

    korvane_test::VectorStorage storage[4];
    QZ::GP::Stream streams[4];
    std::unique_ptr<QZ::VANE::COMP::LoopMachine> machine = std::make_unique<QZ::VANE::COMP::LoopMachine>();
    QZ::AB::AudioBlock in, out;
    // Input value of absolute host frame f (both channels; right negated).
    std::function<float(long)> source = [](long) { return 0.0f; };
    long frame = 0;
    std::vector<float> left, right; // every output frame so far
    bool keepOutput = true;

    explicit LoopMachineRig(float hostRate = kRate, float loopRate = kRate)
    {
        for (int i = 0; i < 4; ++i) {
            streams[i].setStorage(&storage[i]);
        }
        machine->initStreams(&streams[0], &streams[1], &streams[2], &streams[3]);
        machine->setSampleRates(hostRate, loopRate, kBlock);
        setGains(1.0f, 1.0f, 0.5f);
        in.allocateBuffers(2, kBlock);
        out.allocateBuffers(2, kBlock);
    }
    ~LoopMachineRig() { machine->deInit(); }

    // Targets, then enough control periods for the ramp to land.
    void setGains(float playback, float record, float pan)
    {
        machine->setPlaybackVolume(playback);
        machine->setRecordVolume(record);
        machine->setRecordPan(pan);
        for (int i = 0; i <= machine->getRampPeriods() + 1; ++i)
            machine->onControlRate();
    }

    // Runs blocks of 128 host frames; the worker finishes each pass before
    // the next block, so playback finds its pages.
    void run(int blocks, bool play, bool record, bool waitForWorker = true)
    {
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i) {
                const float v = source(frame + i);
                in.getChannel(0)[i] = v;
                in.getChannel(1)[i] = -v;
            }
            frame += kBlock;
            machine->doSRCBuffer(in, out, play, record);
            if (keepOutput) {
                left.insert(left.end(), out.getChannel(0), out.getChannel(0) + kBlock);
                right.insert(right.end(), out.getChannel(1), out.getChannel(1) + kBlock);
            }
            if (waitForWorker)
                machine->waitForWorker();
        }
    }
    void stop(int blocks = 1) { run(blocks, false, false); }
    void play(int blocks = 1) { run(blocks, true, false); }
    void record(int blocks = 1) { run(blocks, false, true); }
    void overdub(int blocks = 1) { run(blocks, true, true); }

    QZ::VANE::COMP::Loop& loop() { return machine->currentLoop(); }
    std::vector<QZ::VANE::COMP::Loop::Snippet> snippets(int newestIndex)
    {
        return loop().getTake(newestIndex)->snippets;
    }
    // The loop's content at a depth, read back through the audio path.
    std::vector<float> content(int position, int frames, int depth = 0, bool reverse = false,
                               QZ::VANE::COMP::Loop* which = nullptr)
    {
        QZ::VANE::COMP::Loop& l = which != nullptr ? *which : loop();
        QZ::AB::AudioBlock b;
        b.allocateBuffers(2, uint32_t(frames));
        l.prefetch(position, 16384);
        l.doPlayback(position, b, depth, reverse);
        return std::vector<float>(b.getChannel(0), b.getChannel(0) + frames);
    }
    // The last n output frames of channel 0.
    std::vector<float> lastOutput(size_t n) const
    {
        return std::vector<float>(left.end() - long(n), left.end());
    }
};

} // namespace korvane_test
