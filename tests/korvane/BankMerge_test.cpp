// Two editors, one bank file: a save notices that another writer changed the
// file since this bank read it, takes in the other writer's presets where
// this bank left them alone, and writes presets both changed only when the
// user says so; nothing is dropped without a word.
#include "PresetRig.h"

#include "src/pm/Manager/Bank_PM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace BankMerge_test {

using namespace preset_test;
using QZ::PM::MGR::Bank;
using QZ::PM::MGR::PresetCollection;
namespace fs = std::filesystem;

namespace {

QZ::GP::FileName fileAt(const fs::path& path)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path.string());
    return name;
}

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Edit = std::function<void(Bank&)>;

Edit rename(int slot, const char* name)
{
    return [slot, name](Bank& bank) { bank.setPresetName(slot, name, true); };
}

Edit empty(int slot)
{
    return [slot](Bank& bank) { bank.emptyPreset(slot); };
}

// The bank's four first slots as a fresh load of the file shows them.
std::vector<std::string> fileSlots(const fs::path& path)
{
    PresetRig reader;
    Bank* bank = reader.bank();
    EXPECT_TRUE(bank->load(fileAt(path)));
    return PresetRig::slots(*bank, 4);
}

} // namespace

TEST(BankMerge, ASaveTakesInWhatAnotherWriterSavedAndAsksWhereBothChanged)
{
    using Slots = std::vector<std::string>;
    enum class View { eNone, eYes, eNo };
    const struct {
        const char* what;
        Edit other;
        Edit mine;
        View view;
        Slots file;        // after my save
        bool saved;        // my bank no longer modified
        size_t questions;
    } cases[] = {
        {"different presets", rename(1, "b2"), rename(2, "c2"), View::eNone, {"A", "b2", "c2", "D"}, true, 0},
        {"the other emptied one", empty(0), rename(3, "d2"), View::eNone, {"-", "B", "C", "d2"}, true, 0},
        {"the same change", rename(1, "same"), rename(1, "same"), View::eNone, {"A", "same", "C", "D"}, true, 0},
        {"touched only", [](Bank&) {}, rename(2, "c2"), View::eNone, {"A", "B", "c2", "D"}, true, 0},
        {"both, nobody to ask", rename(1, "x"), rename(1, "y"), View::eNone, {"A", "x", "C", "D"}, false, 0},
        {"both, yes", rename(1, "x"), rename(1, "y"), View::eYes, {"A", "y", "C", "D"}, true, 1},
        {"both, no", rename(1, "x"), rename(1, "y"), View::eNo, {"A", "x", "C", "D"}, false, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = fs::temp_directory_path() / ("bank-merge-" + std::to_string(++n) + ".bnk");
        PresetRig mine;
        Bank* bank = mine.bank({"A", "B", "C", "D"});
        ASSERT_TRUE(bank->save(fileAt(path), false));
        {
            PresetRig other;
            Bank* theirs = other.bank();
            ASSERT_TRUE(theirs->load(fileAt(path)));
            c.other(*theirs);
            theirs->addCollectionState(PresetCollection::kModified);
            ASSERT_TRUE(theirs->save(fileAt(path), false));
        }
        ScriptedView view;
        if (c.view != View::eNone) {
            view.m_aAnswers.push_back(c.view == View::eYes);
            mine.manager().setView(&view);
        }
        c.mine(*bank);
        bank->addCollectionState(PresetCollection::kModified);
        bank->save(false);
        EXPECT_EQ(fileSlots(path), c.file);
        EXPECT_EQ(bank->wasCollectionModified(), !c.saved);
        EXPECT_EQ(view.m_aAsked.size(), c.questions);
        if (c.saved) {
            EXPECT_EQ(PresetRig::slots(*bank, 4), c.file) << "the bank shows what its file holds";
        }
        mine.manager().setView(nullptr);
        fs::remove(path);
    }
}

// After a merge the bank's record is the file as written: a later save by
// the same bank merges nothing more.
TEST(BankMerge, AMergedSaveIsTheBaseOfTheNext)
{
    const fs::path path = fs::temp_directory_path() / "bank-merge-twice.bnk";
    PresetRig mine;
    Bank* bank = mine.bank({"A", "B"});
    ASSERT_TRUE(bank->save(fileAt(path), false));
    {
        PresetRig other;
        Bank* theirs = other.bank();
        ASSERT_TRUE(theirs->load(fileAt(path)));
        rename(0, "a2")(*theirs);
        ASSERT_TRUE(theirs->save(fileAt(path), false));
    }
    rename(1, "b2")(*bank);
    ASSERT_TRUE(bank->save(fileAt(path), false));
    const std::string merged = contentOf(path);
    rename(1, "b3")(*bank);
    ASSERT_TRUE(bank->save(fileAt(path), false));
    EXPECT_EQ(PresetRig::slots(*bank, 2), (std::vector<std::string>{"a2", "b3"}));
    EXPECT_NE(contentOf(path), merged);
    fs::remove(path);
}

} // namespace BankMerge_test
