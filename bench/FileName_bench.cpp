// File names parse against the file system on every change, and every file
// goes through the file storage: the cost of a parse of an existing file, of a
// path mapping, of a folder search over a preset-sized folder, and of saving
// a 1 MB file through a temporary file and a rename.
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileSearch_GP.h"
#include "gp/src/Files/FileStream_GP.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace QZ::GP;
namespace fs = std::filesystem;

namespace {

// A folder of 128 presets (one bank's worth) below the temporary folder.
const fs::path& benchFolder()
{
    static const fs::path s_folder = [] {
        FileTypeManager::init();
        const char* tmp = std::getenv("TMPDIR");
        fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / ("korvane-bench-files-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < 128; ++i)
            std::ofstream(folder / ("Preset " + std::to_string(i) + ".wav")) << "x";
        return folder;
    }();
    return s_folder;
}

void BM_FileNameParseExistingFile(benchmark::State& state)
{
    const std::string full = FileName::POSIX2HFSPath((benchFolder() / "Preset 7.wav").string());
    for (auto _ : state) {
        FileName name(full);
        benchmark::DoNotOptimize(name.getType());
    }
}
BENCHMARK(BM_FileNameParseExistingFile);

void BM_FileNameSystemPath(benchmark::State& state)
{
    const FileName name(FileName::POSIX2HFSPath((benchFolder() / "Preset 7.wav").string()));
    for (auto _ : state)
        benchmark::DoNotOptimize(name.getSystemPath(false));
}
BENCHMARK(BM_FileNameSystemPath);

void BM_FileSearchBankFolder(benchmark::State& state)
{
    const FileName folder(FileName::POSIX2HFSPath(benchFolder().string()));
    for (auto _ : state) {
        FileSearch search(FileTypeManager::getStdType(FileTypeManager::eWAV), folder, FileSearch::eRecursive);
        FileName out;
        int count = 0;
        while (search.findNext(out))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_FileSearchBankFolder);

void BM_FileStreamSave1MB(benchmark::State& state)
{
    FileName name(FileName::POSIX2HFSPath((benchFolder() / "save.wav").string()));
    name.setType(FileTypeManager::getStdType(FileTypeManager::eWAV));
    const std::vector<uint8_t> data(1 << 20, 0x5A);
    for (auto _ : state) {
        FileStream stream;
        stream.open(name, IStorage::eWrite);
        stream.writeRaw(data.data(), data.size());
        benchmark::DoNotOptimize(stream.close());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_FileStreamSave1MB);

} // namespace
