// korvane-render gives the same bytes for the same command whatever the
// machine's load: sixteen renders of the factory bank's "Crunch" side by
// side (each loading the preset while the others take the cores) write
// identical files.
#include "support/TestSupport.h"
#include "LV2TestKit.h"
#include "ParallelRenders.h"
#include "tools/common/GuitarTake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace RepeatableRenders_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr int kRenders = 16;

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(RepeatableRenders, SixteenRendersOfOneProgramSideBySideAreTheSameBytes)
{
    const fs::path folder = korvane_test::freshFolder("repeatable-renders");
    // Half a second of the chord take: the kernels' states differ from the
    // first frame when the preset's rack has played a different number of
    // frames before it.
    std::vector<float> take = korvane_tools::chordTake(kRate);
    take.resize(kRate / 2);
    ASSERT_TRUE(lv2_test::writeWav(folder / "take.wav", take, 1, kRate));
    std::vector<std::string> lines;
    for (int r = 0; r < kRenders; ++r)
        lines.push_back("--program 1 '" + (folder / "take.wav").string() + "' '" +
                        (folder / (std::to_string(r) + ".wav")).string() + "'");
    const std::vector<bool> rendered = lv2_test::renderSideBySide(lines, folder / "data");
    const std::string first = bytesOf(folder / "0.wav");
    ASSERT_FALSE(first.empty());
    for (int r = 0; r < kRenders; ++r) {
        ASSERT_TRUE(rendered[size_t(r)]) << "render " << r;
        EXPECT_TRUE(bytesOf(folder / (std::to_string(r) + ".wav")) == first) << "render " << r << " differs";
    }
}

} // namespace RepeatableRenders_test
