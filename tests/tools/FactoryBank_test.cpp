// korvane-factory-bank gives every preset of the bank the date of
// SOURCE_DATE_EPOCH, else a fixed date, never the build's clock: two builds
// of one description are the same bytes. A date that is no number of
// seconds fails the build and writes no bank.
#include "support/TestSupport.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace FactoryBank_test {

namespace fs = std::filesystem;
namespace MGR = QZ::PM::MGR;

namespace {

// What a bank file needs of the product to be read.
class ReadingSynth : public MGR::Synth {
public:
    ReadingSynth() : Synth("Korvane2") {}
    void setPresetChunk(QZ::GP::Stream&, MGR::Preset*) override {}
    void getPresetChunk(QZ::GP::Stream&, MGR::Preset*) override {}
    bool isCompatible(const std::string&, int) override { return true; }
    std::string getApplicationName() const override { return "Korvane"; }
    int getVersionNumber() const override { return 0; }
};

// Runs the generator on the shipped description with SOURCE_DATE_EPOCH set
// to epoch (unset when null); its exit status.
int buildBank(const char* epoch, const fs::path& out)
{
    std::string command = "ASAN_OPTIONS=detect_leaks=0 ";
    command += epoch != nullptr ? std::string("SOURCE_DATE_EPOCH='") + epoch + "' " : "env -u SOURCE_DATE_EPOCH ";
    command += std::string("'") + KORVANE_FACTORY_BANK_TOOL + "' '" + KORVANE_FACTORY_BANK_DESCRIPTION + "' '" +
               out.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The dates of the bank's presets, slot by slot (empty when it cannot be
// read).
std::vector<uint32_t> presetDates(const fs::path& file)
{
    ReadingSynth synth;
    MGR::BankManager manager(synth.getPrefix());
    manager.setSynth(&synth);
    std::vector<uint32_t> dates;
    {
        MGR::Bank bank(synth.getPrefix());
        bank.setBankManager(&manager);
        QZ::GP::FileName name;
        name.setFullFromSystemPath(file.string());
        if (bank.load(name))
            for (int slot = 0; slot < MGR::Bank::kNumSlots; ++slot)
                if (const MGR::Preset* preset = bank.getPreset(slot))
                    dates.push_back(preset->getLastChange());
        bank.setBankManager(nullptr);
    }
    manager.resetSynth();
    manager.deInit();
    return dates;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Unset or empty: 2025-01-01 00:00 UTC, as docs/preset-manager.md says.
constexpr uint32_t kFixedDate = 1735689600u;

TEST(FactoryBank, TwoBuildsWithoutASourceDateAreTheSameBytesDatedAFixedDay)
{
    const fs::path folder = korvane_test::freshFolder("factory-bank-twice");
    ASSERT_EQ(buildBank(nullptr, folder / "a.bnk"), 0);
    ASSERT_EQ(buildBank(nullptr, folder / "b.bnk"), 0);
    const std::string first = bytesOf(folder / "a.bnk");
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == bytesOf(folder / "b.bnk"));
    EXPECT_EQ(presetDates(folder / "a.bnk"), std::vector<uint32_t>(4, kFixedDate));
}

TEST(FactoryBank, EveryPresetCarriesTheSourceDate)
{
    const fs::path folder = korvane_test::freshFolder("factory-bank-dates");
    struct Case {
        const char* epoch;
        uint32_t date;
    };
    for (const Case& c : {Case{"4294967295", 4294967295u}, Case{"", kFixedDate}}) {
        const fs::path out = folder / "Factory.bnk";
        ASSERT_EQ(buildBank(c.epoch, out), 0) << '"' << c.epoch << '"';
        EXPECT_EQ(presetDates(out), std::vector<uint32_t>(4, c.date)) << '"' << c.epoch << '"';
    }
}

TEST(FactoryBank, ADateThatIsNoNumberOfSecondsFailsTheBuildAndWritesNothing)
{
    const fs::path folder = korvane_test::freshFolder("factory-bank-bad-date");
    for (const char* epoch : {"12x", "-5", "4294967296"}) {
        const fs::path out = folder / "Factory.bnk";
        EXPECT_NE(buildBank(epoch, out), 0) << epoch;
        EXPECT_FALSE(fs::exists(out)) << epoch;
    }
}

} // namespace FactoryBank_test
