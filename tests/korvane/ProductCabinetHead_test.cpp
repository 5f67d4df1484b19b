// The cabinet head in the product's own rack: inserted as the component box
// inserts it, it arrives with its first cabinet directly below it, renders
// through that cabinet, and adds and removes cabinets through the rack
// model's undoable edits.
#include "ProductEngine.h"
#include "support/DSPStart.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/database/RackSelection_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ProductCabinetHead_test {

using namespace korvane_test;
using QZ::VANE::COMP::AC30;
using QZ::VANE::COMP::AmplifierComponent;
using QZ::VANE::COMP::Cabinet;
using QZ::VANE::COMP::CabinetHead;

namespace {

DB::Rack& rackOf(ProductDatabase& db) { return *db.getSoundDatabase()->getRack(); }

Component* create(ProductDatabase& db, unsigned long tableID)
{
    return db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
}

// As the component box appends a component: with its implicit
// sub-components, and for an amplifier the cabinet head it brings, loaded
// with the amplifier's head preset.
Component* appendFromComponentBox(ProductDatabase& db, unsigned long tableID)
{
    Component* component = create(db, tableID);
    rackOf(db).appendComponent(component, true, true);
    if (component->wantsAutoFollowingComponents()) {
        for (int i = 0; i < component->getNumAutoFollowingComponents(); ++i) {
            Component* follower = create(db, component->getAutoFollowingComponentID(i));
            rackOf(db).appendComponent(follower, true, true);
            component->initAutoFollowingComponent(i, follower);
        }
    }
    return component;
}

bool undoStep(ProductDatabase& db)
{
    QZ::PM::UndoBuffer& undo = *db.getUndoBuffer();
    undo.lockCriticalSection();
    const bool done = undo.undoCommand();
    undo.unlockCriticalSection();
    return done;
}

int countOf(ProductDatabase& db, unsigned long tableID)
{
    int n = 0;
    for (Component* c = rackOf(db).getComponentList(); c != nullptr; c = c->getNext())
        n += c->getComponentsTableID() == tableID ? 1 : 0;
    return n;
}

// The steady level (RMS of the second half) of a sine through the rack.
double levelAt(ProductDatabase& db, double hz)
{
    const int frames = 16384;
    std::vector<float> in(frames);
    for (int i = 0; i < frames; ++i)
        in[i] = 0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
    const StereoRun out = runRack(db, in, in);
    double sum = 0.0;
    for (int i = frames / 2; i < frames; ++i)
        sum += double(out.left[i]) * out.left[i];
    return std::sqrt(sum / (frames / 2));
}

// How much lower 8 kHz comes out than 400 Hz, in dB.
double highRollOff(ProductDatabase& db) { return 20.0 * std::log10(levelAt(db, 400.0) / levelAt(db, 8000.0)); }

} // namespace

TEST(ProductCabinetHead, AHeadArrivesWithItsFirstCabinetDirectlyBelowIt)
{
    ProductDatabase db;
    auto* head = static_cast<CabinetHead*>(appendFromComponentBox(db, CabinetHead::kTableID));
    ASSERT_TRUE(rackOf(db).isComponentInRack(head));
    ASSERT_EQ(head->getCabinets().size(), 1u);
    Cabinet* cabinet = head->getCabinets().front();
    EXPECT_EQ(head->getNext(), cabinet);
    EXPECT_EQ(cabinet->getSubCabID(), 0);
    EXPECT_EQ(head->getNumActiveSubCabs(), 1);
    EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "append Cabinet Head");

    // One undo step takes both out again.
    ASSERT_TRUE(undoStep(db));
    EXPECT_EQ(countOf(db, CabinetHead::kTableID), 0);
    EXPECT_EQ(countOf(db, Cabinet::kTableID), 0);
}

TEST(ProductCabinetHead, TheHeadRendersThroughItsCabinet)
{
    ProductDatabase plain;
    ProductDatabase withHead;
    appendFromComponentBox(withHead, CabinetHead::kTableID);
    // The plain rack is flat; a miked guitar cabinet falls steeply above its
    // speaker's range.
    EXPECT_LT(std::abs(highRollOff(plain)), 1.0);
    EXPECT_GT(highRollOff(withHead), 15.0);
}

TEST(ProductCabinetHead, AnAmplifierBringsItsHeadWithTheNamedCabinetBehindIt)
{
    startDSPOnce();
    ProductDatabase amp;
    ProductDatabase ampAndHead;
    auto* alone = create(amp, AC30::c_uTableID);
    rackOf(amp).appendComponent(alone, true, true);
    Component* first = appendFromComponentBox(ampAndHead, AC30::c_uTableID);
    ASSERT_NE(first->getNext(), nullptr);
    ASSERT_EQ(first->getNext()->getComponentsTableID(), CabinetHead::kTableID);
    auto* head = static_cast<CabinetHead*>(first->getNext());
    ASSERT_EQ(head->getCabinets().size(), 1u);
    EXPECT_EQ(head->getNext(), head->getCabinets().front());
    EXPECT_GT(highRollOff(ampAndHead) - highRollOff(amp), 10.0);
}

TEST(ProductCabinetHead, CabinetsAreAddedAndRemovedAsUndoableRackEdits)
{
    ProductDatabase db;
    auto* head = static_cast<CabinetHead*>(appendFromComponentBox(db, CabinetHead::kTableID));
    ASSERT_EQ(head->getCabinets().size(), 1u);
    Cabinet* first = head->getCabinets().front();

    first->addSubCabinet();
    ASSERT_EQ(head->getCabinets().size(), 2u);
    Cabinet* second = head->getCabinets()[1];
    EXPECT_EQ(first->getNext(), second);
    EXPECT_EQ(second->getSubCabID(), 1);
    EXPECT_EQ(rackOf(db).getRecompilationSuppression(), 0);

    rackOf(db).removeComponent(second, false);
    EXPECT_EQ(countOf(db, Cabinet::kTableID), 1);
    ASSERT_TRUE(undoStep(db));
    EXPECT_EQ(countOf(db, Cabinet::kTableID), 2);

    // The head takes all its cabinets along.
    rackOf(db).removeComponent(head, false);
    EXPECT_EQ(countOf(db, CabinetHead::kTableID), 0);
    EXPECT_EQ(countOf(db, Cabinet::kTableID), 0);
    EXPECT_EQ(rackOf(db).getRecompilationSuppression(), 0);
}

TEST(ProductCabinetHead, ACopiedHeadIsPastedWithItsCabinets)
{
    ProductDatabase db;
    auto* head = static_cast<CabinetHead*>(appendFromComponentBox(db, CabinetHead::kTableID));
    head->getCabinets().front()->addSubCabinet();
    DB::RackSelection& selection = db.getRackSelection();
    selection.onComponentSelection(head->getCabinets().back(), false, false);
    EXPECT_EQ(selection.getNumSelectedComponents(), 3);
    selection.onCopy();
    selection.onPaste();
    EXPECT_EQ(countOf(db, CabinetHead::kTableID), 2);
    EXPECT_EQ(countOf(db, Cabinet::kTableID), 4);
    for (Component* c = rackOf(db).getComponentList(); c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == CabinetHead::kTableID) {
            auto* pasted = static_cast<CabinetHead*>(c);
            EXPECT_EQ(pasted->getCabinets().size(), 2u);
            EXPECT_EQ(pasted->getNumActiveSubCabs(), 2);
        }
    }
}

}  // namespace ProductCabinetHead_test
