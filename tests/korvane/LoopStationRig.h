// The Loop Machine's audio data alone, its engine on temporary files, at
// 44.1 kHz host and engine rate with 128-frame control periods: runs frames
// in blocks of at most 128 with a control tick before each block and waits
// for the engine's worker after each, so playback finds its pages.
#pragma once

#include "LoopTempFiles.h"

#include "src/components/LoopMachine/LoopMachine_COMP.h"
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace korvane_test {

struct LoopStationRig {
    using D = QZ::VANE::COMP::LoopStationAudioData;
    static constexpr float kRate = 44100.0f;

    LoopTempFiles temp; // before the engine, which makes its files at once
    D d;
    // Input of absolute frame f (both channels).
    std::function<float(long)> source = [](long) { return 0.0f; };
    long frame = 0;
    std::vector<float> left; // every output frame so far

    explicit LoopStationRig(float hostRate = kRate)
    {
        d.initData();
        d.setSampleRate(hostRate, 128);
        d.setRecordVolume(0.5f);
        d.setPlaybackVolume(0.5f);
        d.setRecordPan(0.5f);
    }
    ~LoopStationRig() { d.deInitData(); }

    QZ::VANE::COMP::LoopMachine& engine() { return *d.getLoopMachine(); }

    // One block of up to 128 frames.
    void block(uint32_t frames)
    {
        float in[2][128];
        float out[2][128];
        for (uint32_t i = 0; i < frames; ++i)
            in[0][i] = in[1][i] = source(frame + long(i));
        const float* inputs[2] = {in[0], in[1]};
        float* outputs[2] = {out[0], out[1]};
        d.onControlRate();
        d.doBuffer(inputs, outputs, frames);
        left.insert(left.end(), out[0], out[0] + frames);
        frame += long(frames);
        engine().waitForWorker();
    }
    // frames in blocks of blockSize (the last one shorter).
    void run(uint32_t frames, uint32_t blockSize = 128)
    {
        while (frames > 0) {
            const uint32_t n = std::min(frames, blockSize);
            block(n);
            frames -= n;
        }
    }
    void press(void (D::*button)(bool))
    {
        (d.*button)(true);
        (d.*button)(false);
    }
    // Records a first pass of frames of a constant 0.25 (no sync), then
    // plays it; the loop's length.
    uint32_t recordLoop(uint32_t frames)
    {
        source = [](long) { return 0.25f; };
        press(&D::setRecordPlayOverdub);
        run(frames);
        press(&D::setRecordPlayOverdub);
        source = [](long) { return 0.0f; };
        run(128);
        return d.getCurrentLoopLength();
    }
};

} // namespace korvane_test
