// Writes the metronome's default clicks into a folder, or checks that the
// folder holds exactly what it would write.
//
//   korvane-metronome-clicks --write <folder>
//   korvane-metronome-clicks --check <folder>
#include "ClickSynth.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "--write") != 0 && std::strcmp(argv[1], "--check") != 0)) {
        std::fprintf(stderr, "usage: %s --write|--check <folder>\n", argv[0]);
        return 2;
    }
    const bool write = std::strcmp(argv[1], "--write") == 0;
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    if (write)
        std::filesystem::create_directories(folder, error);
    int failures = 0;
    for (const auto& design : korvane_tools::clickDesigns()) {
        const std::vector<uint8_t> expected =
            korvane_tools::wavFileOf(korvane_tools::renderClick(design), korvane_tools::kClickRate);
        const std::filesystem::path path = folder / design.fileName;
        if (write) {
            // Written beside and renamed, so a failed write never leaves half a file.
            const std::filesystem::path temp = path.string() + ".new";
            std::ofstream out(temp, std::ios::binary);
            out.write(reinterpret_cast<const char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
            out.close();
            if (!out || (std::filesystem::rename(temp, path, error), error)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++failures;
            }
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> found{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (found != expected) {
            std::fprintf(stderr, "%s differs from the generator's output\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
