/*
 * Runs time-stretching on Rubber Band's real-time mode, behind a factory that can be replaced. A
 * block takes two calls in order: GetFramesNeeded stores the wanted output length and answers with
 * the input to bring, then ProcessData feeds that input and hands out the stored length. Between
 * them, per-channel queues absorb the stretcher's uneven output. A kit has no lock, so calls on
 * one instance must not overlap.
 */
#include "media/src/Services/TimeStretchKit_MEDIA.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace QZ::MEDIA {

namespace {

using RubberBand::RubberBandStretcher;

// Output frames kept ahead of the caller, so that the stretcher's uneven
// hops never leave a call short: the first blocks after a reset carry this
// much extra silence (about 20 ms at 48 kHz).
constexpr int32_t kOutputReserve = 1024;

class RubberBandKit final : public TimeStretchKit {
public:
    RubberBandKit(int32_t blockSize, int32_t channels, float sampleRate)
        : m_blockSize(std::max(blockSize, 1)),
          m_channels(channels),
          m_stretcher(size_t(sampleRate), size_t(channels),
                      RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever |
                          RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionEngineFaster)
    {
        // Must precede the first process call; the feeding loops below keep to this limit.
        m_stretcher.setMaxProcessSize(size_t(m_blockSize));
        m_queue.resize(size_t(channels));
        m_scratch.resize(size_t(channels));
        for (auto& s : m_scratch)
            s.resize(size_t(m_blockSize));
        m_in.resize(size_t(channels));
        m_out.resize(size_t(channels));
        // Comes last because it already runs silence through the stretcher and needs the buffers
        // sized.
        Reset();
    }

    void Reset() override
    {
        m_stretcher.reset();
        for (auto& q : m_queue)
            q.clear();
        m_queued = 0;
        m_pendingOutput = 0;
        // Set before the padding is fed, since feedSilence calls collect, which uses the skip up.
        // If the delay is 1000 and the padding yields 600 frames, 400 are still to be dropped
        // afterwards.
        m_skip = int64_t(m_stretcher.getStartDelay());
        feedSilence(int32_t(m_stretcher.getPreferredStartPad()));
    }

    int32_t SetStretchQPitchFactor(float stretch, float pitch) override
    {
        // The negated comparisons also catch NaN. A refused pair leaves both earlier factors in
        // force.
        if (!(stretch > 0.0f) || !(pitch > 0.0f) || !std::isfinite(stretch) || !std::isfinite(pitch))
            return -1;
        m_stretch = stretch;
        m_stretcher.setTimeRatio(stretch);
        m_stretcher.setPitchScale(pitch);
        return 0;
    }

    int32_t GetFramesNeeded(int32_t outputFrames) override
    {
        // Kept for ProcessData, which is not told the output length.
        m_pendingOutput = std::max(outputFrames, 0);
        // Input whose output tops the queue up to these frames plus the
        // reserve; a queue that ran short asks for more next time, so the
        // level corrects itself after a factor change. The stretcher's start
        // delay (output it gives first and that is dropped) counts as
        // missing too, so the first blocks after a reset are whole.
        const double missing = double(m_pendingOutput + kOutputReserve + m_skip) - double(m_queued);
        // With 512 frames wanted, 1200 queued and no skip left, 336 are missing; at stretch 2 that
        // takes 168 input frames. Rounding up avoids falling a frame short.
        return missing > 0.0 ? int32_t(std::ceil(missing / m_stretch)) : 0;
    }

    int32_t ProcessData(const float* const* input, int32_t inputFrames, float* const* output) override
    {
        // Input longer than the block size goes in pieces, 1268 frames as 512, 512 and 244, and
        // each piece's output is collected before the next goes in.
        for (int32_t done = 0; done < inputFrames;) {
            const int32_t n = std::min(m_blockSize, inputFrames - done);
            for (int32_t c = 0; c < m_channels; ++c)
                m_in[size_t(c)] = input[c] + done;
            // False tells the stretcher that more input follows, so the stream is never closed.
            m_stretcher.process(m_in.data(), size_t(n), false);
            collect();
            done += n;
        }
        const int32_t n = m_pendingOutput;
        // A short queue is padded: with 400 frames queued for 512, 400 are copied, 112 become
        // zeros and 512 is still returned.
        const int32_t take = int32_t(std::min<int64_t>(n, m_queued));
        for (int32_t c = 0; c < m_channels; ++c) {
            auto& q = m_queue[size_t(c)];
            std::copy_n(q.begin(), take, output[c]);
            std::fill(output[c] + take, output[c] + n, 0.0f);
            q.erase(q.begin(), q.begin() + take);
        }
        m_queued -= take;
        return n;
    }

private:
    void feedSilence(int32_t frames)
    {
        // The scratch buffers may hold audio from earlier collect calls.
        for (auto& s : m_scratch)
            std::fill(s.begin(), s.end(), 0.0f);
        for (int32_t c = 0; c < m_channels; ++c)
            m_in[size_t(c)] = m_scratch[size_t(c)].data();
        for (int32_t done = 0; done < frames;) {
            const int32_t n = std::min(m_blockSize, frames - done);
            m_stretcher.process(m_in.data(), size_t(n), false);
            collect();
            done += n;
        }
    }

    // Moves what the stretcher has ready into the output queue, dropping the
    // start delay.
    void collect()
    {
        for (;;) {
            const int available = m_stretcher.available();
            if (available <= 0)
                return;
            // The scratch buffers hold one block, so a larger backlog takes several rounds.
            const int32_t n = std::min<int32_t>(available, m_blockSize);
            for (int32_t c = 0; c < m_channels; ++c)
                m_out[size_t(c)] = m_scratch[size_t(c)].data();
            const auto got = int32_t(m_stretcher.retrieve(m_out.data(), size_t(n)));
            int32_t from = 0;
            if (m_skip > 0) {
                // The skip may end inside a piece: with 400 left and 512 retrieved, the last 112
                // are queued.
                from = int32_t(std::min<int64_t>(m_skip, got));
                m_skip -= from;
            }
            for (int32_t c = 0; c < m_channels; ++c)
                m_queue[size_t(c)].insert(m_queue[size_t(c)].end(), m_scratch[size_t(c)].begin() + from,
                                          m_scratch[size_t(c)].begin() + got);
            m_queued += got - from;
        }
    }

    int32_t m_blockSize;
    int32_t m_channels;
    RubberBandStretcher m_stretcher;
    double m_stretch = 1.0;
    std::vector<std::vector<float>> m_queue;
    std::vector<std::vector<float>> m_scratch;
    std::vector<const float*> m_in;
    std::vector<float*> m_out;
    // Frames in each channel's queue; the channels stay equally long.
    int64_t m_queued = 0;
    int64_t m_skip = 0;
    int32_t m_pendingOutput = 0;
};

TimeStretchKit* createRubberBandKit(int32_t blockSize, int32_t channels, float sampleRate, int32_t /*mode*/)
{
    // The negated test refuses NaN as well as rates that would truncate to 0.
    if (channels <= 0 || !(sampleRate >= 1.0f))
        return nullptr;
    try {
        return new RubberBandKit(blockSize, channels, sampleRate);
    } catch (...) {
        // A failed construction becomes null, which CreateInstance reports as -1.
        return nullptr;
    }
}

// Atomic, so the factory can be exchanged while another thread creates a kit; existing kits are
// unaffected.
std::atomic<TimeStretchKit::Factory> s_factory{&createRubberBandKit};

} // namespace

int32_t TimeStretchKit::CreateInstance(TimeStretchKit*& instance, int32_t blockSize, int32_t channels,
                                       float sampleRate, int32_t mode)
{
    instance = s_factory.load()(blockSize, channels, sampleRate, mode);
    return instance != nullptr ? 0 : -1;
}

void TimeStretchKit::DestroyInstance(TimeStretchKit*& instance)
{
    delete instance;
    // Nulling the caller's pointer makes a second call harmless.
    instance = nullptr;
}

void TimeStretchKit::setFactory(Factory factory)
{
    // Null restores the built-in kit, so the stored factory is always callable.
    s_factory.store(factory != nullptr ? factory : &createRubberBandKit);
}

} // namespace QZ::MEDIA
