// Processing chains: the audio thread's cost of pulling a 128-frame block
// from the read-ahead queue and of queueing one for writing behind, and the
// worker's throughput through the time-stretch stage at stretch 0.5, 1.0
// and 1.5, as a real-time factor (seconds of audio per second of work).
#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/MemoryStorage_GP.h"
#include "media/src/Services/Chains_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace QZ::MEDIA;

namespace {

constexpr uint32_t kFrames = 44100 * 4;

// A 16-bit stereo WAV of two tones, held by a storage that owns its bytes.
class WavStorage : public QZ::GP::MemoryStorage {
public:
    WavStorage()
    {
        auto le = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                m_bytes.push_back(uint8_t(v >> (8 * i)));
        };
        auto tag = [&](const char* t) { m_bytes.insert(m_bytes.end(), t, t + 4); };
        tag("RIFF");
        le(36 + kFrames * 4, 4);
        tag("WAVE");
        tag("fmt ");
        le(16, 4);
        le(1, 2);
        le(2, 2);
        le(44100, 4);
        le(44100 * 4, 4);
        le(4, 2);
        le(16, 2);
        tag("data");
        le(kFrames * 4, 4);
        for (uint32_t i = 0; i < kFrames; ++i) {
            le(uint32_t(int16_t(12000 * std::sin(float(i) * 0.0627f))) & 0xFFFF, 2);
            le(uint32_t(int16_t(12000 * std::sin(float(i) * 0.0941f))) & 0xFFFF, 2);
        }
        init(eRead, m_bytes.data(), m_bytes.size());
    }

private:
    std::vector<uint8_t> m_bytes;
};

WaveDecoderStream* toneReader()
{
    auto* reader = new WaveDecoderStream;
    reader->init(new WavStorage, true, true);
    return reader;
}

// Takes every block and keeps nothing.
class NullEncoder : public AudioEncoderStream {
public:
    bool seekToSample(unsigned) override { return true; }
    unsigned implPutSamples(const QZ::AB::ConstAudioBlock& block) override { return block.getFrameCount(); }
};

void BM_ReadAheadPull128(benchmark::State& state)
{
    PlaybackChain chain;
    chain.attachStream(toneReader(), true);
    chain.setSizesForRate(44100.0f);
    chain.init(1);
    chain.setEnabled(0, false);
    chain.setTargetSampleRate(44100.0f);
    chain.setLoop(0, int32_t(kFrames));
    chain.setLoopOn(true);
    chain.seek(0, 0.0);
    chain.getAsyncer().waitIdle();
    chain.setActive(0, true);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 128);
    block.createSourceTargetMap();
    uint32_t pulled = 0;
    for (auto _ : state) {
        chain.getSamples(block, 0);
        benchmark::DoNotOptimize(block.getChannel(0)[0]);
        // A host pulls in real time; the loop is far faster, so it lets the
        // worker catch up (untimed) every eight blocks.
        if (++pulled % 8 == 0) {
            state.PauseTiming();
            chain.getAsyncer().waitIdle();
            state.ResumeTiming();
        }
    }
    state.counters["underruns"] = double(chain.getUnderruns());
    chain.deInit();
}
BENCHMARK(BM_ReadAheadPull128);

void BM_WriteBehindQueue128(benchmark::State& state)
{
    RecordingChain chain;
    chain.attachStream(new NullEncoder, true);
    chain.init(1);
    chain.setTargetSampleRate(44100.0f);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 128);
    for (uint32_t i = 0; i < 128; ++i)
        block.getChannel(0)[i] = block.getChannel(1)[i] = 0.1f;
    uint32_t queued = 0;
    for (auto _ : state) {
        chain.putSamples(block, 0);
        if (++queued % 32 == 0) { // the worker writes behind, untimed
            state.PauseTiming();
            chain.getAsyncer().waitIdle();
            state.ResumeTiming();
        }
    }
    state.counters["dropped_frames"] = double(chain.getDroppedFrames());
    chain.deInit();
}
BENCHMARK(BM_WriteBehindQueue128);

// What the read-ahead worker runs: the stages below the decoupler, in
// blocks of 1024 output frames.
void BM_StretchWorkerThroughput(benchmark::State& state)
{
    using Stack = AudioBlockProcessor<StretchKitTS<SampleRateConverter<SimpleLooper<DecoderEnd>>>>;
    Stack chain;
    chain.attachStream(toneReader(), true);
    chain.init(1);
    chain.setTargetSampleRate(48000.0f);
    chain.setLoop(0, int32_t(kFrames));
    chain.setLoopOn(true);
    chain.setStretch(0, float(state.range(0)) / 10.0f);
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, 1024);
    block.createSourceTargetMap();
    for (auto _ : state) {
        chain.getSamples(block, 0);
        benchmark::DoNotOptimize(block.getChannel(0)[0]);
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()) * 1024.0 / 48000.0, benchmark::Counter::kIsRate);
    chain.deInit();
}
BENCHMARK(BM_StretchWorkerThroughput)->Arg(5)->Arg(10)->Arg(15);

} // namespace
