// Every factory preset is reached from every other by a MIDI program change,
// in both plug-in types, with the host alive and the sound finite: presets
// whose racks hold as many components of other types (Lead and Ambient) used
// to end the host at the second change.
#include "ProgramHostKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace FactoryProgramChanges_test {

using namespace program_host;

// The factory bank's four programs: Clean, Crunch, Lead, Ambient.
constexpr int kFactoryPrograms = 4;

// A walk through the four programs that takes every ordered pair (a change
// to the program already loaded included) exactly once: the de Bruijn
// sequence of order two over four symbols, closed by its first symbol.
constexpr int kEveryPair[] = {0, 0, 1, 0, 2, 0, 3, 1, 1, 2, 1, 3, 2, 2, 3, 3, 0};

class FactoryProgramChanges : public ::testing::TestWithParam<const char*> {};

TEST_P(FactoryProgramChanges, EveryOrderedPairLoadsAndSounds)
{
    bool seen[kFactoryPrograms][kFactoryPrograms] = {};
    for (size_t i = 1; i < std::size(kEveryPair); ++i)
        seen[kEveryPair[i - 1]][kEveryPair[i]] = true;
    for (const auto& row : seen)
        for (bool pair : row)
            ASSERT_TRUE(pair) << "the walk misses a pair";

    auto host = started(GetParam());
    int previous = -1;
    for (int program : kEveryPair) {
        ASSERT_EQ(programChange(*host, program), Program::eLoaded) << previous << " -> " << program;
        const std::vector<float> left = renderTone(*host);
        EXPECT_GT(rms(left), 1e-4) << previous << " -> " << program;
        previous = program;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTypes, FactoryProgramChanges,
                         ::testing::Values(RenderHost::kStereoURI, RenderHost::kMonoURI));

// The host's own sequence: a state saved after one program, restored in a
// new process, then the other program.
TEST(FactoryProgramChangesRender, ASavedProgramThenAnotherRendersInANewProcess)
{
    const fs::path folder = korvane_test::freshFolder("factory-program-pairs");
    std::vector<float> take(2 * 4800, 0.1f);
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const std::string in = "'" + (folder / "in.wav").string() + "' ";
    const struct {
        const char* plugin;
        int saved;
        int next;
    } cases[] = {{"stereo", 2, 3}, {"mono", 3, 2}};
    for (const auto& c : cases) {
        const std::string state = "'" + (folder / (std::string(c.plugin) + ".ttl")).string() + "' ";
        const std::string plugin = std::string("--plugin ") + c.plugin + " ";
        const auto saved = render(plugin + "--program " + std::to_string(c.saved) + " --save-state " + state + in +
                                      "'" + (folder / "first.wav").string() + "'",
                                  folder);
        ASSERT_EQ(saved.first, 0) << saved.second;
        const fs::path out = folder / (std::string(c.plugin) + ".wav");
        const auto next = render(plugin + "--state " + state + "--program " + std::to_string(c.next) + " " + in +
                                     "'" + out.string() + "'",
                                 folder);
        ASSERT_EQ(next.first, 0) << c.plugin << ": " << next.second;
        const std::vector<float> left = renderedLeft(out);
        ASSERT_FALSE(left.empty()) << c.plugin;
        EXPECT_GT(rms(left), 1e-4) << c.plugin;
    }
}

} // namespace FactoryProgramChanges_test
