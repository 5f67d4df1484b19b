// A loop over two memory streams, with helpers that record takes the way
// the loop machine does and read playback back.
#pragma once

#include "src/components/LoopMachine/Loop_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "VectorStorage.h"
#include "gp/src/Common/Stream_GP.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane_test {

// A block whose frame values name their take and frame: left = tag + i,
// right = -(tag + i).
struct RampBlock : QZ::AB::AudioBlock {
    RampBlock(int frames, float tag)
    {
        allocateBuffers(2, uint32_t(frames));
        for (int i = 0; i < frames; ++i) {
            getChannel(0)[i] = tag + float(i);
            getChannel(1)[i] = -(tag + float(i));
        }
    }
};

struct LoopHarness {
    korvane_test::VectorStorage storage[2];
    QZ::GP::Stream streams[2];
    QZ::VANE::COMP::Loop loop;

    LoopHarness()
    {
        for (int c = 0; c < 2; ++c) {
            streams[c].setStorage(&storage[c]);
        }
        loop.initStreams(&streams[0], &streams[1]);
    }
    ~LoopHarness() { loop.deInit(); }

    // A new take at the front, recording set, as the loop machine starts one.
    QZ::VANE::COMP::Loop::Take* beginTake(bool reversed = false)
    {
        QZ::VANE::COMP::Loop::Take* take = loop.pushTake(reversed);
        loop.m_recording = true;
        return take;
    }
    // A whole take of one snippet: frames recorded from `start` on.
    void recordTake(int start, int frames, float tag, int stop)
    {
        beginTake();
        loop.startSnippet(start);
        loop.doRecord(RampBlock(frames, tag));
        loop.onStopRecord(stop);
    }
    // Writes everything behind and loads the pages playback reaches.
    void settle(int position = 0)
    {
        loop.prefetch(position, 16384);
        loop.flush();
        loop.prefetch(position, 16384);
    }
    std::vector<float> play(int position, int frames, int depth = 0, bool reverse = false, int channel = 0)
    {
        QZ::AB::AudioBlock out;
        out.allocateBuffers(2, uint32_t(frames));
        loop.doPlayback(position, out, depth, reverse);
        return std::vector<float>(out.getChannel(uint32_t(channel)), out.getChannel(uint32_t(channel)) + frames);
    }
    std::vector<QZ::VANE::COMP::Loop::Snippet> snippets(int newestIndex) const
    {
        return loop.getTake(newestIndex)->snippets;
    }
};

} // namespace korvane_test
