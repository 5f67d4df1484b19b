// The VevozIdu kernel at 48 kHz in blocks of 128 frames, with the audio
// thread's floating-point mode (denormals flushed, rounding toward minus
// infinity): the cost per stereo frame with a flat load and with a cabinet's
// load.
#include "dsp/src/VaneVevozIdu_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"
#include "tests/support/SpeakerRows.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace {

using QZ::DSP::VaneVevozIdu;

constexpr float kVevozRate = 48000.0f;
constexpr int kVevozBlock = 128;

void benchVevozIdu(benchmark::State& state, bool cabinet)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr((saved & ~0x6000u) | 0x8040u | 0x2000u); // FTZ, DAZ, round down
    QZ::DSP::WaveshapingTables::init();
    auto kernel = std::make_unique<VaneVevozIdu>();
    kernel->init();
    kernel->m_fSampleRate = kVevozRate;
    kernel->m_iControlPeriod = kVevozBlock;
    kernel->updateRateDependantValues();
    kernel->setCabinetImpedance(cabinet ? 3 : 0, cabinet ? korvane_test::kResonantSpeakerRow : nullptr);
    kernel->resume();
    // A plucked tone (two partials, decaying, restarted every half second).
    std::vector<float> tone(24000);
    for (size_t n = 0; n < tone.size(); ++n) {
        const double t = static_cast<double>(n) / kVevozRate;
        tone[n] = static_cast<float>(0.3 * std::exp(-4.0 * t) *
                                     (std::sin(2 * M_PI * 196.0 * t) + 0.4 * std::sin(2 * M_PI * 392.0 * t)));
    }
    std::vector<float> left(kVevozBlock), right(kVevozBlock);
    float* out[2] = {left.data(), right.data()};
    size_t at = 0;
    for (auto _ : state) {
        const float* in[2] = {tone.data() + at, tone.data() + at};
        kernel->onControlRate();
        kernel->processBuffer(in, out, kVevozBlock);
        benchmark::DoNotOptimize(left.data());
        at = (at + kVevozBlock) % (tone.size() - kVevozBlock);
    }
    state.SetItemsProcessed(state.iterations() * kVevozBlock);
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kVevozBlock),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    _mm_setcsr(saved);
}

void BM_VevozIduFlatLoad(benchmark::State& state)
{
    benchVevozIdu(state, false);
}
void BM_VevozIduCabinetLoad(benchmark::State& state)
{
    benchVevozIdu(state, true);
}

} // namespace

BENCHMARK(BM_VevozIduFlatLoad);
BENCHMARK(BM_VevozIduCabinetLoad);
