// The preset manager's fourteen undo commands: what each frees when the
// history drops it after do and after undo.
#include "PresetRig.h"

#include "src/pm/Manager/BankCommands_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Manager/PresetCommands_PM.h"

#include <gtest/gtest.h>

#include <functional>

namespace PresetCommands_test {

using namespace preset_test;

namespace {

// The two counts are CountedPreset instances freed when the history is dropped, with the command
// in its done or its undone state. Banks and list elements are not counted themselves.
struct tCommandCase {
    const char* m_pName;
    // Makes the command against a bank holding A in slot 0 (slot 1 empty).
    std::function<QZ::PM::UndoCommand*(PresetRig&, Bank&)> m_fMake;
    int m_iFreedAfterDo;
    int m_iFreedAfterUndo;
};

// The new preset has no owner until a command or a slot takes it.
Preset* fresh(PresetRig& rig)
{
    return rig.synth().createPreset();
}

} // namespace

TEST(PresetCommands, WhatEachFreesWhenDropped)
{
    // A command frees the presets that it holds and the bank does not. After do these are the ones
    // it took out, after undo the ones it had put in. AssignPointer shows both: it frees A after
    // do and the fresh preset after undo. EmptyPreset only takes out (1, 0), InsertPreset only
    // puts in (0, 1), and RemovePreset on the empty slot 1 has nothing to free.
    const std::vector<tCommandCase> cases = {
        {"SelectBankCommand", [](PresetRig& r, Bank&) { return new SelectBankCommand(&r.manager(), 0); }, 0, 0},
        {"InsertBank",
         [](PresetRig& r, Bank&) {
             // The bank gets one preset so that freeing the bank shows up in the preset count.
             Bank* b = r.manager().createBank();
             b->getPresetCollection().push_back(fresh(r));
             return new InsertBank(&r.manager(), new BankListElement(b), true, true);
         },
         0, 1},
        {"RemoveBank",
         [](PresetRig& r, Bank& bank) { return new RemoveBank(&r.manager(), r.manager().findElement(&bank), true); },
         1, 0},
        {"BankSnapshot", [](PresetRig& r, Bank& bank) { return new BankSnapshot(&r.manager(), &bank); }, 0, 0},
        {"LockBank", [](PresetRig&, Bank& bank) { return new LockBank(&bank); }, 0, 0},
        {"UnLockBank", [](PresetRig&, Bank& bank) { return new UnLockBank(&bank); }, 0, 0},
        {"SetModified", [](PresetRig&, Bank& bank) { return new SetModified(&bank, true); }, 0, 0},
        {"SelectPreset", [](PresetRig&, Bank& bank) { return new SelectPreset(&bank, 1); }, 0, 0},
        {"InsertPreset", [](PresetRig& r, Bank& bank) { return new InsertPreset(&bank, 0, fresh(r)); }, 0, 1},
        {"RemovePreset", [](PresetRig&, Bank& bank) { return new RemovePreset(&bank, 1); }, 0, 0},
        {"PresetSnapshot",
         [](PresetRig&, Bank& bank) {
             // The snapshot holds one copy from before and one from after the change. Both belong
             // to the command whether it is done or undone, hence 2 and 2.
             auto* snapshot = new PresetSnapshot(&bank, bank.getPreset(0));
             snapshot->setAfter(bank.getPreset(0));
             return snapshot;
         },
         2, 2},
        {"AssignPointer", [](PresetRig& r, Bank& bank) { return new AssignPointer(&bank, 0, fresh(r)); }, 1, 1},
        {"EmptyPreset", [](PresetRig&, Bank& bank) { return new EmptyPreset(&bank, 0); }, 1, 0},
        {"DeletePreset", [](PresetRig& r, Bank&) { return new DeletePreset(fresh(r)); }, 1, 1},
    };
    for (bool undone : {false, true}) {
        for (const tCommandCase& c : cases) {
            PresetRig rig;
            Bank* bank = rig.bank({"A"});
            const int before = CountedPreset::s_iLive;
            QZ::PM::UndoCommand* command = c.m_fMake(rig, *bank);
            // Presets created while making the command, fresh or copied, must be part of the total
            // from which the freed ones are worked out. For InsertPreset after undo, before is 1,
            // made is 1 and one stays alive, so one was freed.
            const int made = CountedPreset::s_iLive - before;
            rig.add(*bank, command);
            if (undone) {
                ASSERT_TRUE(rig.undoStep()) << c.m_pName;
            }
            rig.undo().reset();
            const int freed = before + made - CountedPreset::s_iLive;
            EXPECT_EQ(freed, undone ? c.m_iFreedAfterUndo : c.m_iFreedAfterDo)
                << c.m_pName << (undone ? " dropped after undo" : " dropped after do");
        }
    }
}

TEST(PresetCommands, UndoAndRedoOfTheSlotCommands)
{
    PresetRig rig;
    Bank* bank = rig.bank({"A", "", "B"});
    Preset* a = bank->getPreset(0);
    Preset* c = rig.preset("C");
    rig.add(*bank, new AssignPointer(bank, 1, c));
    EXPECT_EQ(bank->getPreset(1), c);
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(bank->getPreset(1), nullptr);
    ASSERT_TRUE(rig.redoStep());
    // Redo brings back the very same object, so an undone command has to keep its preset alive
    // until it is dropped.
    EXPECT_EQ(bank->getPreset(1), c);

    rig.add(*bank, new InsertPreset(bank, 0, rig.preset("D")));
    EXPECT_EQ(PresetRig::slots(*bank, 5), (std::vector<std::string>{"D", "A", "C", "B", "-"}));
    // Inserting grows the bank instead of pushing the last slot out: 128 slots become 129, and
    // undo removes the extra one again.
    EXPECT_EQ(bank->getNumPresets(), 129);
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(PresetRig::slots(*bank, 4), (std::vector<std::string>{"A", "C", "B", "-"}));
    EXPECT_EQ(bank->getNumPresets(), 128);
    EXPECT_EQ(bank->getPreset(0), a);
}

TEST(PresetCommands, SelectPresetClampsAndExchanges)
{
    PresetRig rig;
    Bank* bank = rig.bank();
    struct tCase {
        int m_iStart;
        int m_iSlot;
        int m_iAfterDo;
        int m_iAfterUndo;
    };
    // The slot is clamped to 0..127, so 500 selects 127. The clamp also applies on the way back:
    // with a start of -1, undo lands on 0 and not on -1.
    for (const tCase& c : std::vector<tCase>{{5, -1, 0, 5}, {5, 500, 127, 5}, {-1, 3, 3, 0}}) {
        bank->selectedSlot() = c.m_iStart;
        rig.add(*bank, new SelectPreset(bank, c.m_iSlot));
        EXPECT_EQ(bank->getSelectedPresetNumber(), c.m_iAfterDo) << c.m_iSlot;
        ASSERT_TRUE(rig.undoStep());
        EXPECT_EQ(bank->getSelectedPresetNumber(), c.m_iAfterUndo) << c.m_iSlot;
    }
    PresetCollection none;
    none.addUndoCommand(new SelectPreset(&none, 4)); // no undo buffer: takes effect only
    // There is no slot to clamp to, so asking for slot 4 ends at -1.
    EXPECT_EQ(none.getSelectedPresetNumber(), -1);
}

TEST(PresetCommands, BankListCommandsLinkAndUnlink)
{
    PresetRig rig;
    BankManager& m = rig.manager();
    // Linking needs no bank behind the element, so a null one is enough to test the list.
    auto* only = new BankListElement(nullptr);
    rig.add(m, new InsertBank(&m, only, false, true)); // front of an empty list
    EXPECT_EQ(m.getBankList(), only);
    // A sole element is both first and last, so linking and unlinking must update both ends of the
    // list.
    EXPECT_EQ(m.getLastElement(), only);
    rig.add(m, new RemoveBank(&m, only, true));
    EXPECT_EQ(m.getBankList(), nullptr);
    EXPECT_EQ(m.getLastElement(), nullptr);
    ASSERT_TRUE(rig.undoStep());
    // Undo links the same element again, so RemoveBank must keep it alive as long as the step can
    // be undone.
    EXPECT_EQ(m.getBankList(), only);
    EXPECT_EQ(m.getNumBanks(), 1);

    // Valid places run from 0 to the number of banks less one, and -1 means no selection. With one
    // bank, 1 is refused and the selection stays at -1.
    rig.add(m, new SelectBankCommand(&m, 1)); // the number of places: nothing
    EXPECT_EQ(m.getSelectedBankNumber(), -1);
    rig.add(m, new SelectBankCommand(&m, 0));
    EXPECT_EQ(m.getSelectedBankNumber(), 0);
    rig.add(m, new SelectBankCommand(&m, -1));
    EXPECT_EQ(m.getSelectedBankNumber(), -1);
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(m.getSelectedBankNumber(), 0);
}

TEST(PresetCommands, SetModifiedFalseStaysClearedOnUndo)
{
    PresetRig rig;
    Bank* bank = rig.bank();
    rig.add(*bank, new SetModified(bank, false));
    ASSERT_TRUE(rig.undoStep());
    // Undo does not set the mark again, unlike the selection commands, which go back to the
    // earlier value.
    EXPECT_FALSE(bank->wasCollectionModified());
    // The rig answers "-" when the history has nothing to undo, so this shows that the step was
    // taken back.
    EXPECT_EQ(rig.undoName(), "-");
    ASSERT_TRUE(rig.redoStep());
    EXPECT_EQ(rig.undoName(), "Set Bank Modified");
}

TEST(PresetClipboard, IsOneWalkFromTheEndThatRemovesNothing)
{
    // The clipboard is static state shared by the whole test process, so the test first brings it
    // to a known empty state.
    PresetClipboard::clearClipboard();
    int index = -1;
    EXPECT_EQ(PresetClipboard::getNumPresets(), 0);
    EXPECT_EQ(PresetClipboard::popPreset(index), nullptr);
    const int before = CountedPreset::s_iLive;
    // The clipboard takes ownership of these three: clearing it deletes them, as the live count at
    // the end shows.
    Preset* a = new CountedPreset();
    Preset* b = new CountedPreset();
    Preset* c = new CountedPreset();
    for (Preset* p : {a, b, c})
        PresetClipboard::addPreset(p);
    index = 3;
    // With three presets, 3 is one past the last: the answer is null and the index is left alone.
    EXPECT_EQ(PresetClipboard::popPreset(index), nullptr);
    EXPECT_EQ(index, 3);
    index = PresetClipboard::getNumPresets() - 1;
    std::vector<Preset*> walk;
    // Each call returns the preset at index and lowers index by one: 2 gives c, 1 gives b, 0 gives
    // a, and at -1 the null ends the loop.
    while (Preset* p = PresetClipboard::popPreset(index))
        walk.push_back(p);
    EXPECT_EQ(walk, (std::vector<Preset*>{c, b, a}));
    EXPECT_EQ(PresetClipboard::getNumPresets(), 3);
    PresetClipboard::clearClipboard();
    EXPECT_EQ(PresetClipboard::getNumPresets(), 0);
    EXPECT_EQ(CountedPreset::s_iLive, before);
    // Clearing an already empty clipboard must be harmless.
    PresetClipboard::clearClipboard();
}

}  // namespace PresetCommands_test
