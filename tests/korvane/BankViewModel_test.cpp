// The bank view's commands on the model: clipboard, delete, rename,
// clean-up, save selection as bank, new preset, load source bank.
#include "WorkingPresetRig.h"

#include "src/pm/GUI/BankListModel_PM.h"
#include "src/pm/GUI/BankViewModel_PM.h"
#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"

#include <gtest/gtest.h>

#include <thread>

namespace BankViewModel_test {

using namespace preset_test;
using QZ::PM::GUI::BankViewModel;

namespace {

// Returns "-" when there is nothing to undo, so a test can compare against a step's name directly
// and a missing step shows up as a plain mismatch.
std::string undoName(QZ::PM::UndoBuffer& undo)
{
    return undo.canUndo() ? undo.getCurrentUndoName() : std::string("-");
}

} // namespace

TEST(BankView, CopyDescendingThenPasteInReplaceModeAtTheSelection)
{
    WorkingRig rig;
    Bank* bank = rig.bank("A", {"p0", "p1", "p2", "p3"});
    BankViewModel view;
    view.setBankManager(&rig.manager());
    view.setCollection(bank);
    bank->selectedSlot() = 1;
    // The selected cell 1 is not in the set of marks, yet it counts for the commands: with the
    // mark on 3 the copy takes two presets.
    view.markCell(3, true);
    view.markCell(7, true); // empty: never marked
    EXPECT_EQ(view.getMarks(), (std::set<int>{3}));
    view.copyToClipboard();
    ASSERT_EQ(PresetClipboard::getNumPresets(), 2);
    // Cells are copied from the highest down, so p3 is entry 0 and p1 entry 1. Reading an entry
    // this way leaves it in the clipboard, since the paste below still delivers both.
    int index = 1;
    // The last one added: the lowest cell.
    EXPECT_EQ(PresetClipboard::popPreset(index)->getName(), std::string("p1") + PresetCollection::kNameMark);
    // The paste starts at the selected empty slot 5. It closes the gap the presets had in their
    // source cells 1 and 3 and restores their ascending order: p1 goes to 5 and p3 to 6.
    bank->selectedSlot() = 5;
    view.clearMarks();
    ASSERT_TRUE(view.insertFromClipboard());
    EXPECT_EQ(PresetRig::slots(*bank, 7), (std::vector<std::string>{"p0", "p1", "p2", "p3", "-", "p1", "p3"}));
    EXPECT_EQ(undoName(rig.undo()), "insert clipboard");
    // The clipboard is static and outlives the rig, so it is emptied here to keep its presets out
    // of the next test.
    PresetClipboard::clearClipboard();
}

TEST(BankView, CutDeleteCleanUpAndRenameAreSingleNamedSteps)
{
    WorkingRig rig;
    Bank* bank = rig.bank("A", {"p0", "p1", "p2", "p3"});
    BankViewModel view;
    view.setBankManager(&rig.manager());
    view.setCollection(bank);
    // Selection 0 and mark 2 form the set to cut. Both slots are emptied where they are, and p1
    // and p3 do not move up.
    bank->selectedSlot() = 0;
    view.markCell(2, true);
    view.cutToClipboard();
    EXPECT_EQ(undoName(rig.undo()), "cut");
    EXPECT_EQ(PresetRig::slots(*bank, 4), (std::vector<std::string>{"-", "p1", "-", "p3"}));
    EXPECT_EQ(PresetClipboard::getNumPresets(), 2);
    // The selection now stands on p3 alone, so the delete empties slot 3 and leaves p1 as the
    // bank's last preset.
    bank->selectedSlot() = 3;
    ASSERT_TRUE(view.deleteCells());
    EXPECT_EQ(undoName(rig.undo()), "delete presets");
    EXPECT_EQ(PresetRig::slots(*bank, 4), (std::vector<std::string>{"-", "p1", "-", "-"}));
    // Cleaning up closes the gaps: p1 moves from slot 1 to slot 0, which is why the rename below
    // addresses slot 0.
    view.cleanUp();
    EXPECT_EQ(PresetRig::slots(*bank, 2), (std::vector<std::string>{"p1", "-"}));
    ASSERT_TRUE(view.renamePreset(0, "Solo"));
    EXPECT_EQ(undoName(rig.undo()), "change preset name");
    // The stored name carries the mark behind the text the user typed, so a comparison with the
    // plain "Solo" would fail.
    EXPECT_EQ(bank->getPreset(0)->getName(), std::string("Solo") + PresetCollection::kNameMark);
    // Read-only makes the editing commands answer false instead of acting. The flag is set last
    // because the steps above need a writable view.
    view.setReadOnly(true);
    EXPECT_FALSE(view.deleteCells());
    EXPECT_FALSE(view.renamePreset(0, "x"));
    PresetClipboard::clearClipboard();
}

TEST(BankView, SaveSelectionAsBankAndNewPreset)
{
    WorkingRig rig;
    Bank* bank = rig.bank("A", {"p0", "p1", "p2"});
    rig.manager().selectBank(0, false);
    BankViewModel view;
    view.setBankManager(&rig.manager());
    view.setCollection(bank);
    // Slot 0 is selected and slot 2 marked, with p1 between them left out, so the new bank shows
    // whether the chosen presets are packed together.
    bank->selectedSlot() = 0;
    view.markCell(2, true);
    // The two presets land in slots 0 and 1 of the new bank. They are copies: the source still
    // lists p0 and p2 in the last check.
    Bank* saved = view.saveSelectionAsBanks();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(undoName(rig.undo()), "save selection as bank(s)");
    EXPECT_EQ(PresetRig::slots(*saved, 3), (std::vector<std::string>{"p0", "p2", "-"}));
    // The selected slot 0 is occupied, and the new preset overwrites nothing: it goes to slot 3,
    // the first empty one.
    ASSERT_TRUE(view.newPreset());
    EXPECT_EQ(undoName(rig.undo()), "new preset");
    EXPECT_EQ(PresetRig::slots(*bank, 4), (std::vector<std::string>{"p0", "p1", "p2", "new preset"}));
}

TEST(BankView, LoadSourceBankSelectsWithoutLoading)
{
    WorkingRig rig;
    rig.bank("A", {"x"});
    // The hit sits in bank 1, slot 1, behind an empty slot. Both expected numbers therefore differ
    // from 0 and cannot pass by being a default.
    Bank* b = rig.bank("B", {"", "lead"});
    SearchQuery query;
    query.setName("lead");
    rig.manager().performSearch(query, nullptr);
    // The search is still running after performSearch returns, so the result is handed to the view
    // only once the manager reports the end.
    while (rig.manager().getIsSearchInProcess())
        std::this_thread::yield();
    BankViewModel view;
    view.setBankManager(&rig.manager());
    view.setCollection(rig.manager().getSearchResult());
    // The counter is read just before the call, so loads made while setting up do not matter and
    // only a load by loadSourceBank would change it.
    const int loads = rig.synth().m_iLoadCount.load();
    ASSERT_TRUE(view.loadSourceBank(0));
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 1);
    EXPECT_EQ(b->getSelectedPresetNumber(), 1);
    EXPECT_EQ(rig.synth().m_iLoadCount.load(), loads);
    // The search has a single hit, so row 5 does not exist and the call answers false.
    EXPECT_FALSE(view.loadSourceBank(5));
}

TEST(BankList, PresetDropAppendsCopiesAndTheSourceEmptiesUnlessCopying)
{
    WorkingRig rig;
    Bank* a = rig.bank("A", {"p0", "p1", "p2"});
    Bank* b = rig.bank("B", {"b0"});
    QZ::PM::GUI::BankListModel list;
    list.setBankManager(&rig.manager());
    // Both passes work on the same banks. The first moves p1 out of slot 1, the second copies p0
    // from slot 0, so B ends as b0, p1, p0 and only slot 1 of A is empty.
    for (const bool copy : {false, true}) {
        QZ::PM::GUI::DragDropPreset payload;
        payload.setSource(a);
        payload.addPreset(a->getPreset(copy ? 0 : 1));
        ASSERT_TRUE(list.dropPresets(payload, 1));
        EXPECT_EQ(undoName(rig.undo()), "append presets");
        // The drop itself only appends. Emptying the source slots is left to the end of the drag,
        // which skips it when copying and clears the payload in both cases.
        QZ::PM::GUI::BankListModel::dragFinished(payload, copy);
        EXPECT_TRUE(payload.isEmpty());
    }
    EXPECT_EQ(PresetRig::slots(*b, 4), (std::vector<std::string>{"b0", "p1", "p0", "-"}));
    EXPECT_EQ(PresetRig::slots(*a, 3), (std::vector<std::string>{"p0", "-", "p2"}));
    QZ::PM::GUI::DragDropPreset nowhere;
    EXPECT_FALSE(list.dropPresets(nowhere, 7));
}

// Presets moved onto a full bank of the list: the question about new banks
// waits for the user and nothing moves before the answer. Yes moves the
// preset into a new overflow bank, emptying its place; no leaves the
// preset where it was.
TEST(BankList, AMoveOntoAFullBankWaitsForTheNewBanksAnswer)
{
    for (const bool yes : {true, false}) {
        WorkingRig rig;
        Bank* a = rig.bank("A", {"p0", "p1"});
        // Each slot of the bank is filled, so an append finds no room and has to ask about a new
        // bank.
        Bank* full = rig.bank("Full", std::vector<std::string>(Bank::kNumSlots, "f"));
        ScriptedView view;
        // Keeps the question open until answer() is called, so the drop returns while the move is
        // still undecided.
        view.m_bLater = true;
        rig.manager().setView(&view);
        QZ::PM::GUI::BankListModel list;
        list.setBankManager(&rig.manager());
        {
            // The payload lives only in this block and is gone when the answer arrives, so the
            // waiting move must not rely on it.
            QZ::PM::GUI::DragDropPreset payload;
            payload.setSource(a);
            payload.addPreset(a->getPreset(1));
            ASSERT_TRUE(list.dropPresets(payload, 1));
            ASSERT_EQ(view.m_aAsked, (std::vector<std::string>{"Korvane2AskForCreateNewBanks"}));
            EXPECT_FALSE(payload.isTaken()) << "the drag's end must not empty the source";
            QZ::PM::GUI::BankListModel::dragFinished(payload, false);
        }
        EXPECT_EQ(PresetRig::slots(*a, 2), (std::vector<std::string>{"p0", "p1"})) << "nothing before the answer";
        EXPECT_EQ(rig.manager().getNumBanks(), 2);
        EXPECT_FALSE(rig.undo().canUndo());
        // Here 0 stands for no. It must leave two banks and both presets of A in place.
        view.answer(yes ? PresetManagerView::kAnswerYes : 0);
        if (yes) {
            ASSERT_EQ(rig.manager().getNumBanks(), 3);
            EXPECT_EQ(PresetRig::slots(*rig.manager().getBank(2), 1), (std::vector<std::string>{"p1"}));
            EXPECT_EQ(PresetRig::slots(*a, 2), (std::vector<std::string>{"p0", "-"})) << "a move";
            EXPECT_EQ(undoName(rig.undo()), "append presets");
        } else {
            EXPECT_EQ(rig.manager().getNumBanks(), 2);
            EXPECT_EQ(PresetRig::slots(*a, 2), (std::vector<std::string>{"p0", "p1"}));
        }
        EXPECT_EQ(PresetRig::slots(*full, 1), (std::vector<std::string>{"f"}));
        // The view is declared after the rig and so is destroyed first. Without this the manager
        // would keep a dangling pointer while the rig is torn down.
        rig.manager().setView(nullptr);
    }
}

// Presets dragged from another instance's browser land as copies: the drop
// takes them as they are while it runs.
TEST(BankList, PresetsFromAnotherInstanceAreAppended)
{
    // Two rigs mean two managers: the source bank is not listed by the manager that receives the
    // drop.
    WorkingRig rig, other;
    Bank* target = rig.bank("T", {"t0"});
    Bank* source = other.bank("S", {"s0"});
    QZ::PM::GUI::BankListModel list;
    list.setBankManager(&rig.manager());
    QZ::PM::GUI::DragDropPreset payload;
    payload.setSource(source);
    payload.addPreset(source->getPreset(0));
    ASSERT_TRUE(list.dropPresets(payload, 0));
    EXPECT_EQ(PresetRig::slots(*target, 2), (std::vector<std::string>{"t0", "s0"}));
}

TEST(BankList, BankDropsChangeTheOrder)
{
    WorkingRig rig;
    rig.bank("A");
    rig.bank("B");
    Bank* c = rig.bank("C");
    QZ::PM::GUI::BankListModel list;
    list.setBankManager(&rig.manager());
    // C moves from index 2 to 0, and the bank selection follows it to its new place.
    list.dropBank(c, 0, Bank::eDropInsert);
    EXPECT_EQ(undoName(rig.undo()), "change bank order");
    EXPECT_EQ(rig.manager().findBank(c), 0);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
    list.dropBank(c, 1, Bank::eDropReplace); // onto a bank: only selects
    EXPECT_EQ(rig.manager().findBank(c), 0);
}

}  // namespace BankViewModel_test
