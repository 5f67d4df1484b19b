// Decoded click samples shared by every metronome of the process: one block
// per file (as it stands on disk: its name, size and time of change) and
// rate, kept while a metronome holds it, so a further instance at the same
// rate decodes and resamples nothing.
//
// Any thread but the audio thread (decoding allocates); the entries are
// guarded by the cache's lock, which no decode holds. The blocks are never
// written once made: the audio thread reads the one its metronome holds.
#pragma once

#include "ab/src/AudioBlock_AB.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace QZ::VANE::COMP {

class ClickSampleCache {
public:
    using Block = std::shared_ptr<const QZ::AB::AudioBlock>;

    // The block of the file at the rate (0: the file's own): the one a
    // metronome holds, else what decode makes (null when it fails), which
    // then serves the others.
    static Block get(const std::string& systemPath, float rate, const std::function<Block()>& decode);
    // Decodes run so far (tests and benchmarks).
    static uint64_t getDecodeCount();
};

} // namespace QZ::VANE::COMP
