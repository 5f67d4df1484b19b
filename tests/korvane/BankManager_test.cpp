// The bank list: places and empty places, the selection through commands,
// moving, appending, removing and deleting banks, names and keys.
#include "PresetRig.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/pm/GUI/DragDropBank_PM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace BankManager_test {

using namespace preset_test;
namespace fs = std::filesystem;

namespace {

// The list as names, "-" for an empty place.
std::vector<std::string> places(BankManager& m)
{
    std::vector<std::string> out;
    // Walks the list's own elements, because an empty place is an element whose bank is null and
    // still counts as a position.
    for (const BankListElement* e = m.getBankList(); e != nullptr; e = e->m_pNext)
        out.push_back(e->m_pBank != nullptr ? e->m_pBank->getName() : "-");
    return out;
}

Bank* named(PresetRig& rig, const std::string& name)
{
    // The bank is appended before it is named, so the undo step on top afterwards need not be the
    // insertion when a test relies on step names; such tests reset the undo first.
    Bank* bank = rig.manager().appendBank();
    bank->setName(name);
    return bank;
}

QZ::GP::FileName fileAt(const fs::path& path)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path.string());
    return name;
}

} // namespace

TEST(BankList, PlacesAndEmptyPlaces)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    named(rig, "A");
    // The cast picks the overload that takes a bank pointer. A null bank adds an empty place,
    // which counts in getNumBanks but gives null from getBank, just as a number outside the list
    // does.
    m.appendBank(static_cast<Bank*>(nullptr));
    named(rig, "C");
    EXPECT_EQ(places(m), (std::vector<std::string>{"A", "-", "C"}));
    EXPECT_EQ(m.getNumBanks(), 3);
    EXPECT_EQ(m.getBank(1), nullptr);
    EXPECT_EQ(m.getBank(-1), nullptr);
    EXPECT_EQ(m.getBank(m.getNumBanks()), nullptr);
    EXPECT_EQ(m.getSelectedBank(), nullptr);
    EXPECT_EQ(rig.undoName(), "Insert Bank");
}

TEST(BankList, SelectionGoesThroughUndoableCommands)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    Bank* a = named(rig, "A");
    named(rig, "B");
    m.appendBank(static_cast<Bank*>(nullptr));
    // Drops the steps made while building the list, so the names and undo steps below belong to
    // the selections alone.
    rig.undo().reset();
    ASSERT_TRUE(m.selectBank(1, false));
    EXPECT_EQ(rig.undoName(), "bank select");
    EXPECT_EQ(m.getSelectedBankNumber(), 1);
    ASSERT_TRUE(m.selectBank(5, false)); // beyond the list: recorded, changes nothing
    EXPECT_EQ(m.getSelectedBankNumber(), 1);
    ASSERT_TRUE(m.selectBank(-1, false));
    EXPECT_EQ(m.getSelectedBankNumber(), -1);
    // Three selections were recorded: 1, 5 and -1. The first undo takes back -1 and returns to 1;
    // the second takes back the selection of 5, which had changed nothing, so 1 stays.
    ASSERT_TRUE(rig.undoStep());
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(m.getSelectedBankNumber(), 1);
    ASSERT_TRUE(m.selectBank(a, true)); // with load: its selected preset goes to the product
    EXPECT_EQ(m.getSelectedBankNumber(), 0);
    a->getPresetCollection()[0] = rig.preset("P", "loaded sound");
    // Bank 0 is already selected when its preset is put in, so the selection first goes to the
    // empty place 2. Coming back with load then hands the new preset to the product.
    ASSERT_TRUE(m.selectBank(2, false));
    ASSERT_TRUE(m.selectBank(0, true));
    EXPECT_EQ(rig.synth().m_aSound, "loaded sound");
    EXPECT_FALSE(m.selectBank(std::string(), false));
}

TEST(BankList, SetBankOrderKeepsBankNumbers)
{
    struct tCase {
        std::vector<std::string> m_aBefore;
        int m_iFrom;
        int m_iTo;
        std::vector<std::string> m_aAfter;
    };
    // A moved bank leaves an empty place behind so that the banks after it keep their numbers.
    // Moving 1 to 4 inserts it before "4", which shifts "4" and "5" by one; if place 4 is empty,
    // the bank fills it and nothing shifts. Moving the last bank leaves no empty place at the end,
    // and a target beyond the list, such as 9 of 3, appends.
    const std::vector<tCase> cases = {
        {{"0", "1", "2", "3", "4", "5"}, 1, 4, {"0", "-", "2", "3", "1", "4", "5"}},
        {{"0", "1", "2", "3", "", "5"}, 1, 4, {"0", "-", "2", "3", "1", "5"}},
        {{"0", "1", "2"}, 2, 0, {"2", "0", "1"}},
        {{"0", "1", "2"}, 0, 9, {"-", "1", "2", "0"}},
    };
    for (const tCase& c : cases) {
        PresetRig rig;
        BankManager& m = rig.manager();
        for (const std::string& name : c.m_aBefore) {
            if (name.empty())
                m.appendBank(static_cast<Bank*>(nullptr));
            else
                named(rig, name);
        }
        rig.undo().reset();
        m.setBankOrder(m.getBank(c.m_iFrom), c.m_iTo);
        EXPECT_EQ(places(m), c.m_aAfter);
        EXPECT_EQ(rig.undoName(), "change bank order");
        ASSERT_TRUE(rig.undoStep());
        std::vector<std::string> before = c.m_aBefore;
        // The cases mark an empty place with an empty name, while places() shows it as "-", so the
        // two are matched before comparing. A single undo must restore the whole order.
        for (std::string& name : before)
            if (name.empty())
                name = "-";
        EXPECT_EQ(places(m), before);
    }
}

TEST(BankList, AppendRemoveAndRepairTheSelection)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    const fs::path folder = fs::temp_directory_path() / "bank-list";
    fs::create_directories(folder);
    Bank* a = named(rig, "A");
    a->setFileName(fileAt(folder / "A.bnk"));
    auto* twin = new TestBank("Korvane2");
    twin->setFileName(fileAt(folder / "A.bnk"));
    // The pointer comes back even though the bank was not added, so the return value does not tell
    // whether it was; here the count does. Ownership stays with the caller, hence the delete
    // below.
    EXPECT_EQ(m.appendBank(twin), twin); // same file: not added, the caller keeps it
    EXPECT_EQ(m.getNumBanks(), 1);
    delete twin;
    // A bank already in the list comes back as itself, without a copy. AppendingACopyOfABank shows
    // the other case, a bank from outside the list.
    Bank* copy = m.appendBank(*a);
    EXPECT_EQ(copy, a);

    m.appendBank(static_cast<Bank*>(nullptr));
    Bank* c = named(rig, "C");
    m.selectBank(0, false);
    // Unlike a move, removing takes the place out as well, so "C" goes from 2 to 1. The empty
    // place now at 0 is passed over when the new selection is chosen, and one undo brings back
    // both list and selection.
    m.removeBank(a); // the selected bank goes: the first place with a bank is selected
    EXPECT_EQ(places(m), (std::vector<std::string>{"-", "C"}));
    EXPECT_EQ(m.getSelectedBank(), c);
    EXPECT_EQ(rig.undoName(), "Remove Bank");
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(places(m), (std::vector<std::string>{"A", "-", "C"}));
    EXPECT_EQ(m.getSelectedBankNumber(), 0);

    m.selectBank(1, false); // the empty place
    m.deleteElement(m.getElementAt(1));
    EXPECT_EQ(m.getSelectedBank(), a);
}

TEST(BankList, DeleteBankDeletesOnlyFilesInTheBankFolder)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    const fs::path folder = fs::temp_directory_path() / "bank-folder";
    const fs::path elsewhere = fs::temp_directory_path() / "bank-elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    // The "x" is only a file name to complete the path; the directory part, the folder itself, is
    // what becomes the bank directory.
    m.setBankDirectory(QZ::GP::FileName(fileAt(folder / "x"), QZ::GP::FileName::eDirectory));
    Bank* inside = named(rig, "In");
    // Both banks are saved first so that real files exist; otherwise the checks for what
    // deleteBank leaves or removes would prove nothing.
    ASSERT_TRUE(inside->save(fileAt(folder / "In.bnk"), false));
    Bank* outside = named(rig, "Out");
    ASSERT_TRUE(outside->save(fileAt(elsewhere / "Out.bnk"), false));

    m.deleteBank(outside);
    EXPECT_TRUE(fs::exists(elsewhere / "Out.bnk"));
    m.deleteBank(inside);
    EXPECT_FALSE(fs::exists(folder / "In.bnk"));
    EXPECT_EQ(m.getNumBanks(), 0);
    // Each deleteBank is a step of its own, so one undo brings back only "In", the bank deleted
    // last, and "Out" stays gone.
    ASSERT_TRUE(rig.undoStep()); // the list comes back, the file does not
    EXPECT_EQ(places(m), (std::vector<std::string>{"In"}));
    EXPECT_FALSE(fs::exists(folder / "In.bnk"));
}

TEST(BankList, CategoriesKeysAndTheBankDrag)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    m.addCategoryItem(0, "Blues");
    // Category 3 is not accepted and the call has no effect. Reading past the items of a category,
    // or at -1, gives "none" instead of failing.
    m.addCategoryItem(3, "ignored");
    EXPECT_EQ(m.getNumItemsInCategory(0), 1);
    EXPECT_EQ(m.getCategoryItem(0, 0), "Blues");
    EXPECT_EQ(m.getCategoryItem(0, 1), "none");
    EXPECT_EQ(m.getCategoryItem(2, -1), "none");
    EXPECT_EQ(m.getRegistryKeyPresetManagerDirectory(), "Korvane2PresetManagerDirectory");
    EXPECT_EQ(m.getRegistryKeyAskBeforeInsert(), "Korvane2ASK_IF_INSERT");
    EXPECT_EQ(m.getRegistryKeyAskForCreateNewBanks(), "Korvane2AskForCreateNewBanks");
    EXPECT_EQ(m.getRegistryKeyAskBeforeOverwrite(), "Korvane2AskIfPresetOverwrite");
    EXPECT_EQ(m.getRegistryKeyAskIfPresetChanged(), "Korvane2AskIfPresetChanged");
    EXPECT_TRUE(m.hasEditBufferChanged()); // the Synth's default: always offer to store

    // A dragged bank is only pointed at: the record and the list part
    // without touching it.
    Bank* bank = named(rig, "Dragged");
    {
        QZ::PM::GUI::DragDropBank drag;
        drag.setBank(bank);
        EXPECT_EQ(drag.getBank(), bank);
    }
    EXPECT_EQ(m.getBank(0), bank);
}

TEST(BankList, AppendingACopyOfABank)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    TestBank outside("Korvane2");
    rig.manager().setupBank(&outside);
    outside.getPresetCollection()[3] = rig.preset("Three");
    outside.setName("Guest");
    outside.setMetaString(2, "two");
    outside.selectedSlot() = 3;
    outside.addCollectionState(PresetCollection::kLocked);
    // The source is a local object outside the list, so the manager must make its own bank. Slots,
    // name, selected slot, lock and meta string all have to come across, and the presets are
    // duplicated rather than shared.
    Bank* copy = m.appendBank(outside);
    ASSERT_NE(copy, &outside);
    EXPECT_EQ(m.findBank(copy), 0);
    EXPECT_EQ(copy->getName(), "Guest");
    EXPECT_EQ(copy->getNumPresets(), 128);
    ASSERT_NE(copy->getPreset(3), nullptr);
    EXPECT_NE(copy->getPreset(3), outside.getPreset(3)); // its own copy
    EXPECT_EQ(copy->getPresetName(3, true), "Three ");
    EXPECT_EQ(copy->getSelectedPresetNumber(), 3);
    EXPECT_TRUE(copy->isLocked());
    EXPECT_EQ(copy->getMetaString(2), "two");
}

}  // namespace BankManager_test
