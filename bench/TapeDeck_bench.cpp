// The head tape deck's buffer function per 128-frame block at 44.1 kHz:
// idle, playing a file (time stretch off, and at tempo 80 %), and
// recording; each also reports the heap calls per block after warm-up
// (expected 0). The heap calls are counted by the operators below, which
// replace the global ones for the whole benchmark program (one relaxed
// atomic add per call).
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Init_MEDIA.h"
#include "src/components/TapeDeck/TapeDeckMedia_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1AudioData_COMP.h"
#include "src/database/TempFileManager_DB.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_heapCalls{0};

} // namespace

// The plain and the nothrow forms are replaced together: the plain
// delete frees what either of them allocated (std::stable_sort's buffer
// comes from the nothrow new), so both must take it from malloc.
namespace {

void* countedMalloc(std::size_t size) noexcept
{
    g_heapCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void countedFree(void* p) noexcept
{
    if (p != nullptr)
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = countedMalloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace {

using QZ::VANE::COMP::TapeDeck1AudioData;
using QZ::VANE::COMP::TapeDeckMedia;

constexpr uint32_t kBlock = 128;

// A two-second stereo sine as a 16-bit WAV file in the temporary folder.
std::string benchFile()
{
    const std::string path = (std::filesystem::temp_directory_path() / "tapedeck-bench.wav").string();
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t frames = 88200;
    f.write("RIFF", 4);
    u32(36 + frames * 4);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(12000.0 * std::sin(0.0628 * double(i)));
        u16(static_cast<uint16_t>(s));
        u16(static_cast<uint16_t>(s));
    }
    return path;
}

enum eMode { eIdle, ePlaying, ePlayingStretched, eRecording };

void BM_HeadDeckBlock(benchmark::State& state)
{
    const auto mode = static_cast<eMode>(state.range(0));
    if (!QZ::MEDIA::Lib::isInitialized())
        QZ::MEDIA::Lib::init(QZ::MEDIA::Lib::getCompiledVersion(), QZ::MEDIA::Lib::getCompiledFlavour());
    if (!QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::init("QZ Korvane", "korvane-bench-tapedeck");
    if (QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV).isNull())
        QZ::GP::FileTypeManager::init();
    if (!QZ::VANE::DB::TempFileManager::isInitialized())
        QZ::VANE::DB::TempFileManager::init();
    {
        TapeDeckMedia media;
        TapeDeck1AudioData deck;
        deck.setMedia(&media);
        deck.setSampleRate(44100.0f, kBlock);
        deck.init();
        deck.resume();
        std::vector<float> input(kBlock);
        for (uint32_t i = 0; i < kBlock; ++i)
            input[i] = 0.3f * std::sin(0.05f * float(i));
        float* inputs[2] = {input.data(), input.data()};
        for (int c = 0; c < 4; ++c)
            deck.m_pOutputs[c] = deck.m_aOutputBuffers[c];
        QZ::AB::AudioBlock& in = media.m_aWrappers[0];
        QZ::AB::AudioBlock& mainOut = media.m_aWrappers[1];
        QZ::AB::AudioBlock& sideOut = media.m_aWrappers[2];
        in.wrapBuffers(inputs, kBlock);
        mainOut.wrapBuffers(deck.m_pOutputs, kBlock);
        sideOut.wrapBuffers(deck.m_pOutputs + 2, kBlock);

        if (mode == ePlaying || mode == ePlayingStretched) {
            QZ::GP::FileName name;
            name.setFullFromSystemPath(benchFile());
            deck.open(name);
            deck.setTimeStretchEnabled(mode == ePlayingStretched);
            if (mode == ePlayingStretched)
                deck.setSpeed(80);
            deck.setPlay(true);
        } else if (mode == eRecording) {
            deck.setRec(true);
            deck.setPlay(true);
        }
        deck.setVolume(1.0f);
        auto block = [&] {
            deck.doControlRate();
            deck.doBuffer(in, mainOut, sideOut);
        };
        for (int i = 0; i < 64; ++i)
            block();
        long heapCalls = 0;
        for (auto _ : state) {
            const long before = g_heapCalls.load(std::memory_order_relaxed);
            block();
            heapCalls += g_heapCalls.load(std::memory_order_relaxed) - before;
            benchmark::DoNotOptimize(deck.m_pOutputs[0]);
            // The workers keep up as they would in real time (untimed).
            if (state.iterations() % 32 == 0) {
                state.PauseTiming();
                if (mode == eRecording)
                    media.m_aRecording.getAsyncer().waitIdle();
                else if (mode != eIdle)
                    media.m_aPlayback.getAsyncer().waitIdle();
                state.ResumeTiming();
            }
        }
        state.counters["heap_calls_per_block"] = double(heapCalls) / double(state.iterations());
        deck.deInit();
    }
}
BENCHMARK(BM_HeadDeckBlock)->Arg(eIdle)->Arg(ePlaying)->Arg(ePlayingStretched)->Arg(eRecording);

} // namespace
