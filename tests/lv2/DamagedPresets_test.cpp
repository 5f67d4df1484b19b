// A preset the plug-in cannot read is refused whole: the program change
// loads nothing, the sound and the rack stay as they were, the host lives
// on, and its log names the preset and its bank once. Mutated banks are
// driven through korvane-render as a host drives the bundle.
#include "ProgramHostKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace DamagedPresets_test {

using namespace program_host;

using tBytes = std::vector<uint8_t>;

// A chunk block's magic as it stands in a little-endian stream.
const tBytes kBlockMagic = {0x62, 0x63, 0x56, 0xCB};

tBytes factoryBank()
{
    std::ifstream in(fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / "Presets" / "Factory.bnk", std::ios::binary);
    return tBytes((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const fs::path& file, const tBytes& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

size_t find(const tBytes& bytes, const std::string& text, size_t from = 0)
{
    const auto at = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), text.begin(), text.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

// Offsets of every chunk block magic in [from, to).
std::vector<size_t> blockMagics(const tBytes& bytes, size_t from, size_t to)
{
    std::vector<size_t> at;
    for (size_t i = from; i + kBlockMagic.size() <= to; ++i) {
        if (std::equal(kBlockMagic.begin(), kBlockMagic.end(), bytes.begin() + std::ptrdiff_t(i)))
            at.push_back(i);
    }
    return at;
}

// The factory bank with the sound of "Lead" (slot 3) damaged: the magic of
// a block inside its chunk overwritten. The bank file itself still reads.
tBytes bankWithDamagedLead()
{
    tBytes bytes = factoryBank();
    const size_t lead = find(bytes, "Lead");
    const size_t ambient = find(bytes, "Ambient", lead);
    EXPECT_NE(lead, std::string::npos);
    EXPECT_NE(ambient, std::string::npos);
    const std::vector<size_t> blocks = blockMagics(bytes, lead, ambient);
    EXPECT_GE(blocks.size(), 3u);
    if (blocks.size() >= 3)
        std::fill_n(bytes.begin() + std::ptrdiff_t(blocks[2]), kBlockMagic.size(), uint8_t(0x5A));
    return bytes;
}

// A bank folder holding one bank file, chosen in a configuration folder of
// its own.
struct BankFolder {
    fs::path banks;
    fs::path config;
};

BankFolder bankFolder(const fs::path& folder, const tBytes& bank)
{
    BankFolder made{folder / "banks", folder / "config"};
    fs::create_directories(made.banks);
    fs::create_directories(made.config / "com.quazar.Korvane2");
    writeBytes(made.banks / "Damaged.bnk", bank);
    std::ofstream(made.config / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tKorvane2PresetManagerDirectory\t" << folderPreference(made.banks) << "\n";
    return made;
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// What a sanitizer prints when it finds a fault in the process.
bool sanitizerReported(const std::string& log)
{
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        if (log.find(report) != std::string::npos)
            return true;
    }
    return false;
}

TEST(DamagedPresets, AProgramChangeToADamagedPresetLeavesTheSoundAndTheHostAlone)
{
    const fs::path folder = korvane_test::freshFolder("damaged-preset-instance");
    const BankFolder made = bankFolder(folder, bankWithDamagedLead());
    const korvane_test::ScopedEnv config("XDG_CONFIG_HOME", made.config.string());
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        auto host = started(uri);
        ASSERT_EQ(programChange(*host, 1), Program::eLoaded) << uri;
        const std::string crunch = stateOf(*host);
        // Refused every time it is asked for, the sound still Crunch's.
        for (int attempt = 0; attempt < 2; ++attempt)
            ASSERT_EQ(programChange(*host, 2), Program::eLoadedNothing) << uri;
        EXPECT_EQ(stateOf(*host), crunch) << uri;
        EXPECT_GT(rms(renderTone(*host)), 1e-4) << uri;
        // The presets around it still load.
        EXPECT_EQ(programChange(*host, 3), Program::eLoaded) << uri;
        EXPECT_NE(stateOf(*host), crunch) << uri;
    }
}

TEST(DamagedPresets, TheRendererNamesThePresetAndItsBankOnceAndWritesNothing)
{
    const fs::path folder = korvane_test::freshFolder("damaged-preset-render");
    const BankFolder made = bankFolder(folder, bankWithDamagedLead());
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", std::vector<float>(2 * 4800, 0.1f), 2, int(kRate)));
    const fs::path out = folder / "out.wav";
    const auto refused =
        render("--bank 0 --program 2 '" + (folder / "in.wav").string() + "' '" + out.string() + "'", folder,
               made.config);
    EXPECT_EQ(refused.first, 1) << refused.second;
    EXPECT_FALSE(sanitizerReported(refused.second)) << refused.second;
    EXPECT_EQ(occurrences(refused.second, "the preset \"Lead\" (slot 3) of the bank \"Damaged\" cannot be read; "
                                          "it is not loaded"),
              1u)
        << refused.second;
    EXPECT_FALSE(fs::exists(out));
}

// ---- mutated banks

// The kinds of damage: bit flips anywhere behind the file's magic, runs of
// random bytes, and words of a block header (magic, format, version, count,
// end position) replaced by values near the edges.
tBytes mutated(const tBytes& original, uint32_t seed)
{
    std::mt19937 random(seed);
    tBytes bytes = original;
    auto pick = [&random](size_t from, size_t to) { return std::uniform_int_distribution<size_t>(from, to)(random); };
    // Behind "Quazar Preset Bank": the bank header's damage is the bank
    // reader's business and tested with it.
    const size_t body = find(bytes, "Quazar Preset Bank") + 18;
    switch (seed % 3) {
    case 0:
        for (size_t flips = pick(1, 4); flips > 0; --flips)
            bytes[pick(body, bytes.size() - 1)] ^= uint8_t(1u << pick(0, 7));
        break;
    case 1: {
        const size_t at = pick(body, bytes.size() - 1);
        for (size_t i = at; i < std::min(bytes.size(), at + pick(1, 16)); ++i)
            bytes[i] = uint8_t(pick(0, 255));
        break;
    }
    default: {
        const std::vector<size_t> blocks = blockMagics(bytes, body, bytes.size());
        const uint32_t edges[] = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, uint32_t(random())};
        const size_t word = blocks[pick(0, blocks.size() - 1)] + 4 * pick(0, 4);
        const uint32_t value = edges[pick(0, std::size(edges) - 1)];
        for (size_t i = 0; i < 4 && word + i < bytes.size(); ++i)
            bytes[word + i] = uint8_t(value >> (8 * i));
        break;
    }
    }
    return bytes;
}

// How a render of a mutated bank ended.
struct FuzzOutcome {
    bool signalled = false;
    bool sanitizer = false;
    bool refusedWithoutMessage = false;
    bool refused = false;
    bool presetRefused = false;
    std::string log;
};

FuzzOutcome renderMutated(const fs::path& root, const tBytes& bank, uint32_t seed)
{
    const fs::path folder = root / std::to_string(seed);
    fs::create_directories(folder);
    const BankFolder made = bankFolder(folder, bank);
    const fs::path out = folder / "out.wav";
    const int program = int(seed / 3 % 4);
    const auto result = render("--bank 0 --program " + std::to_string(program) + " '" + (root / "in.wav").string() +
                                   "' '" + out.string() + "'",
                               folder, made.config);
    FuzzOutcome outcome;
    outcome.log = result.second;
    outcome.signalled = result.first < 0;
    outcome.sanitizer = sanitizerReported(result.second);
    outcome.refused = result.first != 0;
    outcome.presetRefused = result.second.find("cannot be read; it is not loaded") != std::string::npos;
    // A refused program is the renderer's error (status 1) with its message:
    // the program loads nothing or is empty, or the bank is not there.
    const bool told = result.second.find("korvane-render: program ") != std::string::npos ||
                      result.second.find("korvane-render: there is no bank") != std::string::npos;
    outcome.refusedWithoutMessage = outcome.refused && (result.first != 1 || !told);
    fs::remove_all(folder);
    return outcome;
}

// A count from the environment, else the fallback.
uint32_t countFromEnvironment(const char* name, uint32_t fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::max(1u, uint32_t(std::strtoul(value, nullptr, 10))) : fallback;
}

// KORVANE_BANK_FUZZ sets how many banks are tried (the suite tries a few),
// KORVANE_BANK_FUZZ_JOBS how many korvane-render processes run at once (2).
TEST(DamagedPresetsFuzz, MutatedBanksNeverEndTheHost)
{
    const uint32_t banks = countFromEnvironment("KORVANE_BANK_FUZZ", 6);
    const uint32_t jobs = countFromEnvironment("KORVANE_BANK_FUZZ_JOBS", 2);
    const fs::path root = korvane_test::freshFolder("damaged-preset-fuzz");
    ASSERT_TRUE(lv2_test::writeWav(root / "in.wav", std::vector<float>(2 * 2400, 0.1f), 2, int(kRate)));
    const tBytes original = factoryBank();
    ASSERT_FALSE(original.empty());
    uint32_t refused = 0, presetsRefused = 0;
    for (uint32_t seed = 0; seed < banks; seed += jobs) {
        std::vector<std::future<FuzzOutcome>> running;
        for (uint32_t s = seed; s < std::min(banks, seed + jobs); ++s)
            running.push_back(std::async(std::launch::async, renderMutated, root, mutated(original, s), s));
        for (size_t i = 0; i < running.size(); ++i) {
            const FuzzOutcome outcome = running[i].get();
            const uint32_t s = seed + uint32_t(i);
            ASSERT_FALSE(outcome.signalled) << "seed " << s << "\n" << outcome.log;
            ASSERT_FALSE(outcome.sanitizer) << "seed " << s << "\n" << outcome.log;
            EXPECT_FALSE(outcome.refusedWithoutMessage) << "seed " << s << "\n" << outcome.log;
            refused += outcome.refused ? 1 : 0;
            presetsRefused += outcome.presetRefused ? 1 : 0;
        }
    }
    std::printf("%u mutated banks rendered: %u programs refused, %u of them as a damaged preset\n", banks, refused,
                presetsRefused);
}

} // namespace DamagedPresets_test
