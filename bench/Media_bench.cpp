// Audio file streams: decoding cost per stereo frame of WAV (16 and 24 bit),
// AIFF, MP3 and Ogg Vorbis read in blocks of 512 frames from memory; MP3
// analysis per megabyte and the latency of an MP3 seek with its first block.
#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/MemoryStorage_GP.h"
#include "media/src/Services/AIFFDecoderStream_MEDIA.h"
#include "media/src/Services/MP3DecoderStream_MEDIA.h"
#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace QZ::MEDIA;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kBlock = 512;
constexpr uint32_t kSeconds = 2;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector rather
// than an error, so callers have to cope with zero bytes.
Bytes fixture(const char* name)
{
    std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/media/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two seconds of a stereo tone pair written by the WAV writer.
Bytes toneWav(uint32_t bits)
{
    MemoryStorage storage;
    storage.init(IStorage::eReadWrite, uint64_t(0), uint64_t(1 << 16));
    WaveEncoderStream writer;
    writer.init(&storage, true, false);
    AudioStream::Info info;
    info.valid = true;
    info.sampleRate = 44100;
    info.numChannels = 2;
    info.bitsPerSample = bits;
    writer.setInfo(info);
    writer.analyse();
    QZ::AB::AudioBlock block;
    // The block holds one second and is written kSeconds times, so the tones start again from
    // phase zero at the second boundary.
    block.allocateBuffers(2, 44100);
    for (uint32_t i = 0; i < 44100; ++i) {
        block.getChannel(0)[i] = 0.5f * std::sin(float(i) * 0.0627f);
        block.getChannel(1)[i] = 0.5f * std::sin(float(i) * 0.0941f);
    }
    for (uint32_t s = 0; s < kSeconds; ++s)
        writer.implPutSamples(block);
    writer.deInit();
    // The writer's 44 header bytes plus frames x 2 channels x bytes per sample: 352844 bytes at 16
    // bits, 529244 at 24. The explicit end keeps spare storage capacity out of the result, and the
    // copy outlives the local storage.
    return Bytes(storage.getBuffer(), storage.getBuffer() + 44 + 44100 * kSeconds * 2 * (bits / 8));
}

// The same samples as a big-endian 16-bit AIFF file.
Bytes toneAiff()
{
    Bytes wav = toneWav(16);
    // Everything behind the 44-byte WAV header is sample data, 352800 bytes here.
    const uint32_t dataBytes = uint32_t(wav.size() - 44);
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(v >> s));
    };
    Bytes f = {'F', 'O', 'R', 'M'};
    // The FORM size leaves out its own 8-byte header: 4 for the AIFF tag, 26 for the COMM chunk (8
    // + 18), 16 for the SSND header with its two words, then the samples.
    be32(f, 4 + 26 + 16 + dataBytes);
    for (char c : std::string("AIFFCOMM"))
        f.push_back(uint8_t(c));
    be32(f, 18);
    f.insert(f.end(), {0, 2});
    // A stereo 16-bit frame takes 4 bytes, so 352800 bytes make 88200 frames.
    be32(f, dataBytes / 4);
    // Sample size 16, then the rate as an 80-bit extended float: exponent 0x400E less the bias
    // 0x3FFF is 15, and the mantissa's top word 0xAC44 is 44100.
    f.insert(f.end(), {0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    for (char c : std::string("SSND"))
        f.push_back(uint8_t(c));
    // The chunk size counts the offset and block size words, both zero, that come before the
    // samples.
    be32(f, 8 + dataBytes);
    be32(f, 0);
    be32(f, 0);
    // WAV stores the low byte first and AIFF the high byte, so each pair is swapped.
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        f.insert(f.end(), {wav[i + 1], wav[i]});
    return f;
}

// The reader over the bytes, analysed; false (and the benchmark skipped)
// when the file does not open.
template <typename Reader>
bool openOn(benchmark::State& state, Reader& reader, MemoryStorage& storage, Bytes& bytes)
{
    storage.init(IStorage::eRead, bytes.data(), bytes.size());
    reader.init(&storage, true, false);
    if (reader.analyse())
        return true;
    state.SkipWithError("the file does not open");
    return false;
}

// One iteration is a full pass over the file: back to sample 0, then blocks until the reader
// returns zero frames. Opening and analysis stay outside the timed loop.
template <typename Reader>
void decodeAll(benchmark::State& state, Bytes bytes)
{
    MemoryStorage storage;
    Reader reader;
    if (!openOn(state, reader, storage, bytes))
        return;
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, kBlock);
    uint64_t frames = 0;
    for (auto _ : state) {
        reader.seekToSample(0);
        for (;;) {
            // Asks for a full 512 frames again on every read, whatever count the block was left
            // with.
            block.setFrameCount(kBlock);
            const unsigned n = reader.implGetSamples(block);
            if (n == 0)
                break;
            frames += n;
        }
        benchmark::DoNotOptimize(block.getChannel(0)[0]);
    }
    reader.deInit();
    // The lower bound of 1 keeps the division defined when no iteration has run.
    state.counters["frames_per_pass"] = double(frames) / double(std::max<int64_t>(state.iterations(), 1));
    // Inverting the rate turns frames per second into seconds per frame: 882000 frames in 44.1 ms
    // show as 50 ns.
    state.counters["time_per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DecodeWav16(benchmark::State& state)
{
    decodeAll<WaveDecoderStream>(state, toneWav(16));
}
BENCHMARK(BM_DecodeWav16);

void BM_DecodeWav24(benchmark::State& state)
{
    decodeAll<WaveDecoderStream>(state, toneWav(24));
}
BENCHMARK(BM_DecodeWav24);

void BM_DecodeAiff16(benchmark::State& state)
{
    decodeAll<AIFFDecoderStream>(state, toneAiff());
}
BENCHMARK(BM_DecodeAiff16);

void BM_DecodeMp3(benchmark::State& state)
{
    decodeAll<MP3DecoderStream>(state, fixture("cbr64-stereo-44k.mp3"));
}
BENCHMARK(BM_DecodeMp3);

void BM_DecodeOggVorbis(benchmark::State& state)
{
    decodeAll<OggVorbisDecoderStream>(state, fixture("tagged-stereo-44k.ogg"));
}
BENCHMARK(BM_DecodeOggVorbis);

// About a megabyte of MP3 frames: the encoded file repeated.
const Bytes& megabyteOfMp3()
{
    // Built on the first call and shared by both MP3 benchmarks, which copy it before use.
    static const Bytes s_bytes = [] {
        const Bytes one = fixture("cbr64-stereo-44k.mp3");
        Bytes all;
        // Without the empty check a missing fixture would loop forever. Only whole copies are
        // added, so the result can pass a megabyte: a 300000-byte file is repeated four times.
        while (!one.empty() && all.size() < (1u << 20))
            all.insert(all.end(), one.begin(), one.end());
        return all;
    }();
    return s_bytes;
}

void BM_Mp3AnalysePerMegabyte(benchmark::State& state)
{
    Bytes bytes = megabyteOfMp3();
    for (auto _ : state) {
        // A new storage and reader in each iteration, so no pass can reuse what an earlier
        // analysis left in the reader.
        MemoryStorage storage;
        storage.init(IStorage::eRead, bytes.data(), bytes.size());
        MP3DecoderStream reader;
        reader.init(&storage, true, false);
        benchmark::DoNotOptimize(reader.analyse());
        reader.deInit();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Mp3AnalysePerMegabyte);

// A seek to a random frame and the first block behind it (the preroll
// frames are decoded and dropped inside).
void BM_Mp3SeekAndFirstBlock(benchmark::State& state)
{
    Bytes bytes = megabyteOfMp3();
    MemoryStorage storage;
    MP3DecoderStream reader;
    if (!openOn(state, reader, storage, bytes))
        return;
    QZ::AB::AudioBlock block;
    block.allocateBuffers(2, kBlock);
    // The fixed seed gives the same sequence of seek positions in every run, which keeps results
    // comparable.
    std::mt19937 random(7);
    // Bounds the start so that a whole block always follows it: with 1000 frames in the file,
    // seeks land on 0 to 487.
    const uint32_t frames = reader.getInfo().numFrames - kBlock;
    for (auto _ : state) {
        reader.seekToSample(random() % frames);
        block.setFrameCount(kBlock);
        benchmark::DoNotOptimize(reader.implGetSamples(block));
    }
    reader.deInit();
}
BENCHMARK(BM_Mp3SeekAndFirstBlock);

} // namespace
