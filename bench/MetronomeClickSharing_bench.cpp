// Loading a metronome's click in an instance of a process: decoded and
// resampled (the first instance at a rate, or a file changed on disk), and
// taken from another instance that holds it (every further instance).
#include "media/src/Init_MEDIA.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/Metronom_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MetronomeClickSharing_bench {

namespace {

namespace fs = std::filesystem;

// A 45 ms mono 16-bit click at 44.1 kHz, as the shipped ones are.
std::string clickFile()
{
    const fs::path path = fs::temp_directory_path() / "korvane-bench-click.wav";
    std::vector<int16_t> samples(1985);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(20000.0 * std::exp(-double(i) / 300.0) * std::sin(0.356 * double(i)));
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return path.string();
}

struct Instance {
    Instance()
    {
        db.init();
        db.setSampleRate(48000.0f);
    }
    ~Instance() { db.deInit(); }
    QZ::VANE::COMP::MetronomAU& metronome()
    {
        return *static_cast<QZ::VANE::COMP::MetronomAU*>(db.getSoundDatabase()->getRack()->getMetronom()->getAudio());
    }
    QZ::VANE::DB::Database db;
};

void loadClick(benchmark::State& state, bool shared)
{
    const bool media = !QZ::MEDIA::Lib::isInitialized();
    if (media)
        QZ::MEDIA::Lib::init(0x14010000, 69);
    const std::string path = clickFile();
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path);
    Instance holder, loader;
    holder.metronome().setClickSample(name);
    for (auto _ : state) {
        if (!shared) {
            // Changed on disk: decoded anew.
            state.PauseTiming();
            fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(loader.metronome().setClickSample(name));
    }
    if (media)
        QZ::MEDIA::Lib::deInit();
}

void BM_MetronomeClickDecoded(benchmark::State& state) { loadClick(state, false); }
void BM_MetronomeClickShared(benchmark::State& state) { loadClick(state, true); }

BENCHMARK(BM_MetronomeClickDecoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetronomeClickShared)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace MetronomeClickSharing_bench
