// The preset collection: slot operations and their undo transactions,
// selection, and the names and edit-buffer operations.
#include "PresetRig.h"

#include "src/pm/Manager/PresetCommands_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace PresetCollection_test {

using namespace preset_test;

namespace {

// A bare collection of named slots ("" empty) attached to the rig.
std::unique_ptr<PresetCollection> collection(PresetRig& rig, const std::vector<std::string>& names)
{
    // The slots are pushed straight into the vector and not through undo commands, so a collection
    // starts with nothing to undo; the tests that count steps rely on this. An empty name becomes
    // a null pointer, which is how an empty slot is stored.
    auto c = std::make_unique<PresetCollection>();
    rig.manager().setupPresetCollection(c.get());
    for (const std::string& name : names)
        c->getPresetCollection().push_back(name.empty() ? nullptr : rig.preset(name));
    return c;
}

} // namespace

TEST(PresetCollection, NewCollectionAndSelection)
{
    PresetRig rig;
    auto empty = collection(rig, {});
    EXPECT_EQ(empty->getNumPresets(), 0);
    EXPECT_EQ(empty->getSelectedPresetNumber(), 0);
    EXPECT_EQ(empty->getSelectedPreset(), nullptr);
    // With no slots there is nothing to clamp to, so the selection moves from its initial 0 to -1.
    empty->selectPreset(-1, false);
    EXPECT_EQ(empty->getSelectedPresetNumber(), -1);

    auto c = collection(rig, {"A", "", "B", ""});
    // Once slots exist, -1 is clamped to the first one, and the choice is recorded as an undo
    // step.
    c->selectPreset(-1, false);
    EXPECT_EQ(c->getSelectedPresetNumber(), 0);
    EXPECT_EQ(rig.undoName(), "select preset");
    EXPECT_EQ(c->getPreset(-1), nullptr);
    EXPECT_EQ(c->getPreset(4), nullptr); // outside: refused, never read
    EXPECT_TRUE(c->isPresetEmpty(99));

    // Program changes walk the non-empty slots without wrapping.
    c->doProgramChangeNext();
    // Slot 1 is empty and is skipped, so the walk goes from 0 to 2. The next call finds only the
    // empty slot 3 ahead and leaves the selection where it is.
    EXPECT_EQ(c->getSelectedPresetNumber(), 2);
    c->doProgramChangeNext();
    EXPECT_EQ(c->getSelectedPresetNumber(), 2);
    c->doProgramChangePrev();
    EXPECT_EQ(c->getSelectedPresetNumber(), 0);
    // Writes the selection directly, without a command, to reach the state -1. From there a step
    // back finds nothing, while a step forward starts at slot 0.
    c->selectedSlot() = -1;
    c->doProgramChangePrev();
    EXPECT_EQ(c->getSelectedPresetNumber(), -1);
    c->doProgramChangeNext();
    EXPECT_EQ(c->getSelectedPresetNumber(), 0);
    // Three program changes moved the selection (0 to 2, 2 to 0, -1 to 0), and these account for
    // the three loads. The two that found no slot and the selectPreset calls with false add none.
    EXPECT_EQ(rig.synth().m_iLoads, 3);
}

TEST(PresetCollection, ProvideSpaceTable)
{
    struct tCase {
        std::vector<std::string> m_aSlots;
        int m_iFirst;
        int m_iCount;
        std::vector<std::string> m_aAfter;
    };
    // An existing gap is used only if it is long enough. Case one needs slots 1 and 2, both empty,
    // so nothing changes. Case two needs three slots but B stands in slot 3, so the full three are
    // inserted, not just the missing one, and 4 slots become 7. Past the end only the shortfall is
    // added: 4 slots from slot 2 on need a size of 6, so 3 slots grow to 6.
    const std::vector<tCase> cases = {
        {{"A", "", "", "B"}, 1, 2, {"A", "-", "-", "B"}},
        {{"A", "", "", "B"}, 1, 3, {"A", "-", "-", "-", "-", "-", "B"}},
        {{"A", "", "", "B"}, 3, 2, {"A", "-", "-", "-", "-", "B"}},
        {{"A", "B", ""}, 2, 4, {"A", "B", "-", "-", "-", "-"}},
    };
    for (const tCase& c : cases) {
        PresetRig rig;
        auto col = collection(rig, c.m_aSlots);
        EXPECT_TRUE(col->provideSpace(c.m_iFirst, c.m_iCount));
        EXPECT_EQ(PresetRig::slots(*col, col->getNumPresets()), c.m_aAfter);
        // Undo is checked only where the size changed; a single step must remove all the added
        // slots at once.
        if (c.m_aAfter.size() != c.m_aSlots.size()) {
            ASSERT_TRUE(rig.undoStep());
            EXPECT_EQ(col->getNumPresets(), static_cast<int>(c.m_aSlots.size()));
        }
    }
}

TEST(PresetCollection, TailDefragAndMoves)
{
    PresetRig rig;
    auto c = collection(rig, {"A", "", "B", "", ""});
    // Only the empty slots after the last preset go, while the gap in slot 1 stays. A collection
    // without a single preset keeps its slots, as the three blank ones below show.
    c->removeEmptyTail();
    EXPECT_EQ(PresetRig::slots(*c, c->getNumPresets()), (std::vector<std::string>{"A", "-", "B"}));
    EXPECT_EQ(rig.undoName(), "remove tail");
    auto blank = collection(rig, {"", "", ""});
    blank->removeEmptyTail();
    EXPECT_EQ(blank->getNumPresets(), 3);

    auto d = collection(rig, {"", "A", "", "B"});
    Preset* a = d->getPreset(1);
    d->defrag();
    EXPECT_EQ(PresetRig::slots(*d, 4), (std::vector<std::string>{"A", "B", "-", "-"}));
    EXPECT_NE(d->getPreset(0), a); // moved presets are new objects
    EXPECT_EQ(rig.undoName(), "clean-up bank");
    ASSERT_TRUE(rig.undoStep());
    // The original object is back in its slot, so the history has to keep it alive after the move
    // and cannot free it once the copy is made.
    EXPECT_EQ(d->getPreset(1), a);
    EXPECT_FALSE(d->movePreset(0, 4)); // outside the collection
}

// clear() works on a locked bank by unlocking it, emptying the filled slots and locking it again.
// The order matters, because emptyPreset refuses to act while the lock is on.
TEST(PresetCollection, LockedClearKeepsTheLockAroundItsSteps)
{
    PresetRig rig;
    auto c = collection(rig, {"A", "B"});
    ASSERT_TRUE(c->lockBank());
    EXPECT_FALSE(c->lockBank());
    EXPECT_FALSE(c->emptyPreset(0));
    EXPECT_FALSE(c->overwritePreset(1, nullptr));
    // Drops the step made by lockBank, so that the stack read below holds only what clear()
    // recorded.
    rig.undo().reset();
    c->clear();
    EXPECT_TRUE(c->isLocked());
    // The selection is reset without a step of its own: no "select preset" appears in the list
    // below.
    EXPECT_EQ(c->getSelectedPresetNumber(), -1);
    std::vector<std::string> names;
    for (const QZ::PM::UndoCommand* entry : rig.undo().getUndoStack())
        names.push_back(entry->getName());
    // The bank ends locked, so "Protect Bank" must be the last step made, and the stack reads from
    // newest to oldest. The steps are separate entries and not one transaction, so taking back the
    // clear needs four undos.
    EXPECT_EQ(names, (std::vector<std::string>{"Protect Bank", "empty preset", "empty preset", "Unprotect Bank"}));
}

TEST(PresetCollection, OverwriteIsOneStepWithOneModifiedMark)
{
    PresetRig rig;
    auto c = collection(rig, {"Old"});
    Preset* old = c->getPreset(0);
    ASSERT_TRUE(c->overwritePreset(0, rig.preset("New")));
    // Emptying the slot opens a transaction of its own, but it nests inside the outer one, so the
    // history grows by a single entry.
    ASSERT_EQ(rig.undo().getNumUndos(), 1);
    EXPECT_EQ(rig.undoName(), "overwrite preset");
    const auto* entry = dynamic_cast<const QZ::PM::UndoTransaction*>(rig.undo().getUndoTop());
    ASSERT_NE(entry, nullptr);
    // The nested "empty preset", the assignment, one modified mark last.
    ASSERT_EQ(entry->getNumSubCommands(), 3);
    EXPECT_NE(dynamic_cast<const QZ::PM::UndoTransaction*>(entry->getFirstSubCommand()), nullptr);
    EXPECT_NE(dynamic_cast<const SetModified*>(entry->getLastInsertedSubCommand()), nullptr);
    EXPECT_TRUE(c->wasCollectionModified());
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(c->getPreset(0), old);
    // Undo restores the content but not the modified mark: the collection still counts as changed.
    EXPECT_TRUE(c->wasCollectionModified());
    // The collection has one slot, so index 1 is already outside.
    EXPECT_FALSE(c->emptyPreset(1));
    // Slots outside the collection are refused, whatever the operation.
    const int steps = rig.undo().getNumUndos();
    EXPECT_FALSE(c->overwritePreset(7, nullptr));
    EXPECT_FALSE(c->overwritePreset(-1, nullptr));
    EXPECT_FALSE(c->insertSpace(9, 1));
    EXPECT_FALSE(c->removeSpace(0, 5));
    EXPECT_FALSE(c->provideSpace(-2, 1));
    // The copy of the edit buffer is made before the slot is refused, so even this failure has a
    // preset to dispose of and adds a step.
    EXPECT_FALSE(c->storeEditBuffer(3, false));
    EXPECT_EQ(c->getNumPresets(), 1);
    EXPECT_EQ(rig.undo().getNumUndos(), steps + 1); // the store's copy went to the history
}

// With logging off the commands still take effect but leave no entry. The defrag turns A, -, B
// into A, B, -, and emptying slot 0 then gives -, B, -.
TEST(PresetCollection, LoggingOffLeavesNothingToUndo)
{
    PresetRig rig;
    auto c = collection(rig, {"A", "", "B"});
    c->setLogActionsIntoUndoBuffer(false);
    c->defrag();
    c->emptyPreset(0);
    c->lockBank();
    EXPECT_EQ(PresetRig::slots(*c, 3), (std::vector<std::string>{"-", "B", "-"}));
    EXPECT_TRUE(c->isLocked());
    EXPECT_FALSE(rig.undo().canUndo());
}

// ---- names and the edit buffer

TEST(PresetNames, NumberedSuggestions)
{
    struct tCase {
        std::vector<std::string> m_aNames; // stored names, marks written as |
        std::string m_aReference;
        std::string m_aSuggested;
    };
    // The suggestion is the reference's base name with one more than the highest number stored
    // under that base. An unnumbered name counts as 0, so a lone Lead gives 1. A stored 5 gives 6
    // wherever it stands in the list, and the numbers below it are not filled in. A base that is
    // not stored comes back unchanged. Bases match without regard to case, but the reference's
    // spelling is kept. An empty reference stands for <new>.
    const std::vector<tCase> cases = {
        {{"Clean|", "Clean| 3"}, "Clean|", "Clean| 4"},
        {{"Lead|"}, "Lead|", "Lead| 1"},
        {{"Lead|"}, "Bass|", "Bass|"},
        {{"CLEAN| 2"}, "clean|", "clean| 3"},
        {{"Clean| 5", "Clean|"}, "Clean|", "Clean| 6"},
        {{"Clean|", "Clean| 5"}, "Clean|", "Clean| 6"},
        {{"Lead|"}, "", "<new>|"},
        {{"<new>|"}, "", "<new>| 1"},
    };
    auto marked = [](std::string s) {
        std::replace(s.begin(), s.end(), '|', PresetCollection::kNameMark);
        return s;
    };
    for (const tCase& c : cases) {
        PresetRig rig;
        auto col = collection(rig, {});
        for (const std::string& name : c.m_aNames) {
            // The rig adds a mark to the name it is given, so the name is set afterwards to hold
            // exactly what the table says.
            Preset* p = rig.preset("");
            p->setName(marked(name));
            col->getPresetCollection().push_back(p);
        }
        std::string out;
        col->suggestName(out, marked(c.m_aReference), true);
        EXPECT_EQ(out, marked(c.m_aSuggested)) << c.m_aSuggested;
    }
    PresetRig rig;
    auto col = collection(rig, {"x"});
    col->getPreset(0)->setName(marked("Clean| 4"));
    // For display the mark turns into a space; with the space already in front of the 4 this makes
    // two.
    EXPECT_EQ(col->getPresetName(0, true), "Clean  4");
    EXPECT_EQ(col->getPresetName(0, false), marked("Clean| 4"));
    col->getPreset(0)->setName(marked("|"));
    // A name that is nothing but the mark has no base to show and is returned as stored.
    EXPECT_EQ(col->getPresetName(0, true), marked("|"));
    std::string plain;
    col->suggestName(plain, "", false);
    EXPECT_EQ(plain, marked("<new>|"));
}

TEST(PresetNames, RenameIsOneStepAndSetPresetNameIsNone)
{
    PresetRig rig;
    auto c = collection(rig, {"Old"});
    c->selectedSlot() = 0;
    c->renameSelectedPreset("Solo");
    // Renaming appends the mark to the given text, which display turns into the trailing space.
    EXPECT_EQ(c->getPresetName(0, true), "Solo ");
    EXPECT_EQ(c->getSelectedPresetName(), "Solo ");
    EXPECT_EQ(rig.undoName(), "rename preset");
    EXPECT_TRUE(c->wasCollectionModified());
    ASSERT_TRUE(rig.undoStep());
    EXPECT_EQ(c->getPresetName(0, true), "Old ");

    rig.undo().reset();
    // Appends the mark as renaming does, but changes the name without a command, so there is
    // nothing to undo. The index outside the collection further down is ignored.
    c->setPresetName(0, "Host", true);
    EXPECT_EQ(c->getPresetName(0, false), std::string("Host") + PresetCollection::kNameMark);
    c->setPresetName(5, "nowhere", true);
    EXPECT_FALSE(rig.undo().canUndo());
    c->selectedSlot() = -1;
    EXPECT_EQ(c->getSelectedPresetName(), "<none>");
}

TEST(PresetNames, StoringTheEditBufferIsOneStepEach)
{
    PresetRig rig;
    Bank* bank = rig.bank({"Clean"});
    rig.manager().selectBank(0, false);
    rig.undo().reset();
    rig.synth().m_aSound = "crunch";

    ASSERT_TRUE(bank->storeEditBuffer(3, true));
    EXPECT_EQ(rig.undo().getNumUndos(), 1);
    EXPECT_EQ(rig.undoName(), "insert edit buffer");
    // The reference is the selected preset, "Clean" in slot 0. It has no number, so the store gets
    // 1.
    EXPECT_EQ(bank->getPresetName(3, true), "Clean  1");
    EXPECT_EQ(rig.synth().m_iSaved, 1);

    ASSERT_TRUE(bank->insertEditBuffer(0));
    EXPECT_EQ(rig.undo().getNumUndos(), 2);
    EXPECT_EQ(PresetRig::slots(*bank, 2)[1], "Clean"); // pushed up by one
    EXPECT_EQ(bank->getPresetName(0, true), "<new> "); // slot 0 was emptied: no reference name

    // The append starts looking at the selection, not at the front of the bank: slot 2 is empty as
    // well, yet the preset lands in slot 10.
    bank->selectedSlot() = 10;
    ASSERT_TRUE(bank->appendEditBuffer());
    EXPECT_EQ(rig.undo().getNumUndos(), 3);
    EXPECT_EQ(rig.undoName(), "append edit buffer");
    EXPECT_EQ(bank->getSelectedPresetNumber(), 10);
    EXPECT_FALSE(bank->isPresetEmpty(10));

    // The stored sound comes back when the preset is loaded.
    rig.synth().m_aSound = "other";
    // The edit buffer was changed just before, so "crunch" can only come from a stored chunk. The
    // selection is a step too, which is why the loop below runs four times for three stores.
    bank->selectPreset(3, true);
    EXPECT_EQ(rig.synth().m_aSound, "crunch");

    // Three undos take the three stores back.
    for (int i = 0; i < 4; ++i)
        rig.undoStep();
    EXPECT_EQ(PresetRig::slots(*bank, 4), (std::vector<std::string>{"Clean", "-", "-", "-"}));
}

TEST(PresetNames, ACopyThatFindsNoSlotGoesToTheHistory)
{
    PresetRig rig;
    Bank* bank = rig.bank({"A"});
    bank->lockBank();
    rig.undo().reset();
    const int before = CountedPreset::s_iLive;
    EXPECT_FALSE(bank->appendEditBuffer());
    EXPECT_FALSE(bank->storeEditBuffer(5, false));
    EXPECT_TRUE(bank->isPresetEmpty(5));
    EXPECT_GT(CountedPreset::s_iLive, before); // held by DeletePreset steps
    rig.undo().reset();
    // The count is read only after the worker has finished, so that presets it still has to free
    // are not counted as alive.
    rig.undo().waitForWorker();
    EXPECT_EQ(CountedPreset::s_iLive, before);
}

TEST(PresetCollection, EachChangeIsOneNamedStep)
{
    struct tCase {
        const char* m_pName;
        std::function<void(PresetCollection&)> m_fChange;
    };
    const std::vector<tCase> cases = {
        {"Protect Bank", [](PresetCollection& c) { c.lockBank(); }},
        {"select preset", [](PresetCollection& c) { c.selectPreset(2, false); }},
        {"empty preset", [](PresetCollection& c) { c.emptyPreset(0); }},
        {"overwrite preset", [](PresetCollection& c) { c.overwritePreset(1, nullptr); }},
        {"provide space", [](PresetCollection& c) { c.provideSpace(0, 9); }},
        {"remove tail", [](PresetCollection& c) { c.removeEmptyTail(); }},
        {"move preset", [](PresetCollection& c) { c.movePreset(0, 1); }},
        {"clean-up bank", [](PresetCollection& c) { c.defrag(); }},
        {"rename preset", [](PresetCollection& c) { c.renameSelectedPreset("R"); }},
    };
    for (const tCase& c : cases) {
        // A new rig for each case gives each change an empty history and slot 0 selected.
        PresetRig rig;
        auto col = collection(rig, {"A", "", "B", ""});
        c.m_fChange(*col);
        EXPECT_EQ(rig.undo().getNumUndos(), 1) << c.m_pName;
        EXPECT_EQ(rig.undoName(), c.m_pName);
    }
    // Every preset the model makes is the product's own class.
    PresetRig rig;
    auto col = collection(rig, {"A"});
    // The caller owns the returned copy, and likewise the preset from getEditBuffer below.
    std::unique_ptr<Preset> copy(col->copyPreset(col->getPreset(0)));
    EXPECT_NE(dynamic_cast<CountedPreset*>(copy.get()), nullptr);
    std::unique_ptr<Preset> edit(col->getEditBuffer());
    EXPECT_NE(dynamic_cast<CountedPreset*>(edit.get()), nullptr);
}

}  // namespace PresetCollection_test
