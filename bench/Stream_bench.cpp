// Memory stream writes of a 1 MB chunk: into a buffer that must grow (step
// and factor growth, as the session chunk is written) and into one that
// already has room.
#include "gp/src/Common/MemoryStream_GP.h"

#include <benchmark/benchmark.h>

#include <vector>

using QZ::GP::IStorage;
using QZ::GP::MemoryStream;

namespace {

constexpr uint64_t kChunk = 1 << 20;

const std::vector<uint8_t>& chunk()
{
    static const std::vector<uint8_t> s_chunk(kChunk, 0x5A);
    return s_chunk;
}

void BM_MemoryStreamWrite1MBGrowFactor(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryStream stream;
        stream.init(IStorage::eWrite, uint64_t(262144), 1.0f);
        stream.writeRaw(chunk().data(), kChunk);
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_MemoryStreamWrite1MBGrowFactor);

void BM_MemoryStreamWrite1MBGrowStep(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryStream stream;
        stream.init(IStorage::eWrite, uint64_t(8192), uint64_t(8192));
        stream.writeRaw(chunk().data(), kChunk);
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_MemoryStreamWrite1MBGrowStep);

void BM_MemoryStreamWrite1MBPreallocated(benchmark::State& state)
{
    MemoryStream stream;
    stream.init(IStorage::eWrite, kChunk, uint64_t(0));
    for (auto _ : state) {
        stream.getMemoryStorage().seek(0, IStorage::eFromBegin);
        stream.writeRaw(chunk().data(), kChunk);
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_MemoryStreamWrite1MBPreallocated);

// The same megabyte written as typed 32-bit values, one storage call each.
void BM_MemoryStreamWrite1MBAsU32(benchmark::State& state)
{
    MemoryStream stream;
    stream.init(IStorage::eWrite, kChunk, uint64_t(0));
    for (auto _ : state) {
        stream.getMemoryStorage().seek(0, IStorage::eFromBegin);
        for (uint32_t i = 0; i < kChunk / 4; ++i)
            stream.writeU32(i);
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_MemoryStreamWrite1MBAsU32);

} // namespace
