// The component registry: registration order, categories numbered by first
// use, category info, names, creation, and the two ways of deleting.
#include "EngineFixture.h"

#include "src/components/Framework/ComponentDescriptorBase_COMP.h"
#include "src/database/ComponentsDatabaseKV_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ComponentsDatabase_test {

using namespace korvane_test;
using namespace QZ::VANE;
using COMP::ComponentDescriptor;
using COMP::ComponentDescriptorBase;

namespace {

// Notes the order in which components of this type are freed.
struct TrackedComponent : COMP::Component {
    // The list is static, so entries from one test are still there in the next. Every test that
    // reads it has to clear it first.
    static inline std::vector<int> s_aFreed;
    TrackedComponent() = default;
    explicit TrackedComponent(int tag) : m_iTag(tag) {}
    ~TrackedComponent() override { s_aFreed.push_back(m_iTag); }
    unsigned long getComponentsTableID() const override { return 13000; }
    // The caller gets a newly allocated audio part. Merely creating the component does not call
    // this, as the creation test expects hasAudio() to be false.
    COMP::ComponentAudio* createAudio() override { return new GainStageAU(); }
    int m_iTag = 0;
};

// Builds one table row on the heap for the TestDatabase constructor. The class T and the number id
// are chosen independently, so one class can stand under several numbers, as GainStageComponent
// does below with 11000 and 29000.
template <class T>
ComponentDescriptor* row(const char* name, uint32_t id, const char* category, const char* file = "x.cid")
{
    // The four form numbers differ so that a lookup by index shows which one was taken:
    // getIconForm(2) has to answer 12, the third.
    return new ComponentDescriptorBase<T>(name, id, 10u, 11u, 12u, 13u, category, file);
}

TEST(ComponentRegistry, RegistrationOrderNumbersCategoriesByFirstUse)
{
    // "Mod" comes first and gets number 0, "Amps" gets 1, the second "Mod" row reuses 0, and
    // "Hidden" gets 2. Four rows therefore give three categories.
    TestDatabase db({row<TrackedComponent>("Tremolo", 13000, "Mod"), row<GainStageComponent>("Cabinet Head", 11000, "Amps"),
                     row<GainStageComponent>("Ensemble", 29000, "Mod"),
                     row<HostInComponent>("Audio In", 2000, "Hidden", nullptr)});
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    EXPECT_EQ(registry.getNumAvailableComponents(), 4);
    ASSERT_EQ(registry.getOrderedComponentList().size(), 4u);
    // The ids are deliberately not ascending. A list sorted by id would start with 2000 and end
    // with 29000, while registration order gives 13000 and 2000.
    EXPECT_EQ(registry.getOrderedComponentList().front()->getTableID(), 13000u);
    EXPECT_EQ(registry.getOrderedComponentList().back()->getTableID(), 2000u);
    const DB::ComponentsDatabase::CategoriesMap expected{{0, "Mod"}, {1, "Amps"}, {2, "Hidden"}};
    EXPECT_EQ(registry.getCategoriesList(), expected);
    std::string amps = "Amps";
    // "Amp" is a prefix of "Amps", so a lookup that accepts partial matches would fail here.
    std::string amp = "Amp";
    EXPECT_TRUE(registry.isCategoryRegistered(amps));
    EXPECT_FALSE(registry.isCategoryRegistered(amp));
    // Names, "not registered" for unknown numbers.
    EXPECT_STREQ(registry.getComponentName(29000), "Ensemble");
    EXPECT_STREQ(registry.getComponentName(5000), "not registered");
    EXPECT_EQ(registry.getDescriptor(5000), nullptr);
    // A row without an info file hands its null pointer back unchanged, so users of getInfoFile()
    // have to expect null.
    EXPECT_EQ(registry.getDescriptor(2000)->getInfoFile(), nullptr);
    EXPECT_EQ(registry.getDescriptor(11000)->getIconForm(2), 12u);
}

TEST(ComponentRegistry, ASecondDescriptorOfATypeReplacesTheFirst)
{
    // Both rows carry 13000, and it is this number that makes them collide, not the shared class:
    // the test above keeps two GainStageComponent rows because their numbers differ. The
    // replacement must leave no second entry in the ordered list.
    TestDatabase db({row<GainStageComponent>("Old", 13000, "Mod"), row<GainStageComponent>("New", 13000, "Mod")});
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    EXPECT_EQ(registry.getNumAvailableComponents(), 1);
    ASSERT_EQ(registry.getOrderedComponentList().size(), 1u);
    EXPECT_STREQ(registry.getComponentName(13000), "New");
}

TEST(ComponentRegistry, CategoryInfoOfEveryCategory)
{
    TestDatabase db;
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    struct tCase {
        const char* category;
        int form;
        const char* file;
    };
    // Neither value can be computed from the category text: "Vol" belongs to Volumes.cid and
    // "Distortion" to Distortions.cid. A new category needs its own entry in both lookups.
    for (const tCase& c : {tCase{"Amps", 419, "Amps.cid"}, tCase{"Distortion", 420, "Distortions.cid"},
                           tCase{"EQ", 421, "EQ.cid"}, tCase{"Modifiers", 422, "Modifiers.cid"},
                           tCase{"Mod", 423, "Modulators.cid"}, tCase{"Reverb & Delay", 424, "Reverbs.cid"},
                           tCase{"Tools", 425, "Tools.cid"}, tCase{"Vol", 426, "Volumes.cid"},
                           tCase{"Hidden", 0, "Hidden.cid"}}) {
        EXPECT_EQ(registry.getCategoryInfoFormID(c.category), c.form) << c.category;
        EXPECT_STREQ(registry.getCategoryInfoCID(c.category), c.file) << c.category;
    }
    // An unknown category answers -1 and not 0, because 0 is the valid answer for "Hidden".
    EXPECT_EQ(registry.getCategoryInfoFormID("Amp"), -1);
    EXPECT_EQ(registry.getCategoryInfoCID("Amp"), nullptr);
}

TEST(ComponentRegistry, TheProductTableHoldsUniqueTypeNumbersInItsRange)
{
    // A plain Database filled by init() is used here instead of rows passed by the test, so this
    // test covers the real table and fails when a new entry breaks the numbering rules.
    DB::Database db;
    db.init();
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    std::set<unsigned long> seen;
    for (const ComponentDescriptor* descriptor : registry.getOrderedComponentList()) {
        const unsigned long id = descriptor->getTableID();
        // insert() returns false in second when the number is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(seen.insert(id).second) << id;
        // Numbers are whole thousands from 2000 to 76000, which leaves room for 75 types at most.
        EXPECT_EQ(id % 1000, 0u) << id;
        EXPECT_GE(id, 2000u);
        EXPECT_LE(id, 76000u);
        EXPECT_STRNE(descriptor->getName(), "");
    }
    EXPECT_EQ(registry.getCategoryInfoFormID("Vol"), 426);
}

TEST(ComponentRegistry, CreationAnnouncesTheDatabase)
{
    TestDatabase db({row<TrackedComponent>("Tremolo", 13000, "Mod")});
    COMP::Component* created = db.getComponentsDatabase()->createComponent(13000);
    ASSERT_NE(created, nullptr);
    // createComponent itself has to set the database pointer, as nothing else touches the
    // component in between.
    EXPECT_EQ(created->getDatabasePtr(), &db);
    EXPECT_FALSE(created->hasAudio()); // parts come with the rack's configuration
    EXPECT_EQ(db.getComponentsDatabase()->createComponent(5000), nullptr);
    EXPECT_EQ(db.getComponentsDatabase()->createComponent(-2000), nullptr);
    // The caller owns what createComponent returns. This delete also adds a tag to s_aFreed, one
    // reason why later tests clear the list.
    delete created;
}

TEST(ComponentRegistry, DeferredDeletionsWaitForTheSafePointAndKeepTheirOrder)
{
    TestDatabase db;
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    TrackedComponent::s_aFreed.clear();
    for (int tag = 1; tag <= 3; ++tag) {
        COMP::Component* component = new TrackedComponent(tag);
        // The first flag selects the undoable way and is off here, so the component goes straight
        // to the waiting queue.
        registry.deleteComponent(component, false, false);
    }
    COMP::Component* none = nullptr;
    registry.deleteComponent(none, false, false); // ignored
    EXPECT_TRUE(TrackedComponent::s_aFreed.empty());
    registry.onSafeDeletionTime();
    EXPECT_EQ(TrackedComponent::s_aFreed, (std::vector<int>{1, 2, 3}));
    // A second safe point finds the queue empty. Were the entries still there, the same components
    // would be freed twice.
    registry.onSafeDeletionTime();
    EXPECT_EQ(TrackedComponent::s_aFreed.size(), 3u);
}

TEST(ComponentRegistry, AFullRingLosesNoWaitingComponent)
{
    TestDatabase db;
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    TrackedComponent::s_aFreed.clear();
    // One hundred more than the ring can hold, with no safe point in between, so the overflow path
    // is certain to run.
    const int count = static_cast<int>(DB::ComponentsDatabase::kDeletionRingSize) + 100;
    for (int tag = 0; tag < count; ++tag) {
        COMP::Component* component = new TrackedComponent(tag);
        registry.deleteComponent(component, false, false);
    }
    registry.onSafeDeletionTime();
    // Freeing order is not part of the promise once the ring has overflowed, so a sorted copy is
    // compared.
    std::vector<int> freed = TrackedComponent::s_aFreed;
    std::sort(freed.begin(), freed.end());
    ASSERT_EQ(freed.size(), static_cast<size_t>(count));
    // With the size already equal to count, finding each tag at its own index proves that none was
    // lost and none freed twice.
    for (int tag = 0; tag < count; ++tag)
        ASSERT_EQ(freed[static_cast<size_t>(tag)], tag);
}

class UndoableDeletion : public ::testing::Test {
protected:
    // Runs before each test of this fixture, so the tests can compare the whole list.
    void SetUp() override { TrackedComponent::s_aFreed.clear(); }

    // Component c leaves through an undoable deletion.
    void deleteUndoably(COMP::Component* component, bool log)
    {
        // The flag log decides whether the deletion becomes a step in the undo history. Without
        // it, nothing can restore the component.
        m_db.getComponentsDatabase()->deleteComponent(component, true, log);
    }
    void withUndoLock(void (QZ::PM::UndoBuffer::*step)())
    {
        QZ::PM::UndoBuffer* buffer = m_db.getUndoBuffer();
        buffer->lockCriticalSection();
        (buffer->*step)();
        buffer->unlockCriticalSection();
    }
    int numUndos()
    {
        // The count is read under the buffer's lock and returned as a copy, so the caller can
        // compare it after the lock is released.
        QZ::PM::UndoBuffer* buffer = m_db.getUndoBuffer();
        buffer->lockCriticalSection();
        const int count = buffer->getNumUndos();
        buffer->unlockCriticalSection();
        return count;
    }

    // Each test gets its own database, so its undo history starts without steps from other tests.
    TestDatabase m_db;
};

TEST_F(UndoableDeletion, AComponentNeverRestoredIsFreedAfterItsStepLeavesTheHistory)
{
    COMP::Component* component = new TrackedComponent(7);
    deleteUndoably(component, true);
    EXPECT_EQ(numUndos(), 1);
    EXPECT_EQ(m_db.control().m_aRemovedComponents, std::vector<Component*>{component});
    // This safe point comes while the step is still in the history, so it must pass the component
    // over.
    m_db.getComponentsDatabase()->onSafeDeletionTime();
    EXPECT_TRUE(TrackedComponent::s_aFreed.empty()); // the history can still bring it back
    // The order matters: reset() discards the step, the wait lets the buffer's worker finish, and
    // only the safe point after that can free the component.
    m_db.getUndoBuffer()->reset();
    m_db.getUndoBuffer()->waitForWorker();
    m_db.getComponentsDatabase()->onSafeDeletionTime();
    EXPECT_EQ(TrackedComponent::s_aFreed, std::vector<int>{7});
}

TEST_F(UndoableDeletion, AComponentRestoredByUndoIsNotFreed)
{
    auto* component = new TrackedComponent(8);
    deleteUndoably(component, true);
    QZ::PM::UndoBuffer* buffer = m_db.getUndoBuffer();
    buffer->lockCriticalSection();
    EXPECT_TRUE(buffer->undoCommand());
    buffer->unlockCriticalSection();
    buffer->reset(); // the undone step is discarded
    buffer->waitForWorker();
    m_db.getComponentsDatabase()->onSafeDeletionTime();
    // The sequence is the same as in the test above, yet nothing may be freed. Discarding a step
    // has to distinguish a deletion still in force from one that was undone, or a component in use
    // would be destroyed.
    EXPECT_TRUE(TrackedComponent::s_aFreed.empty());
    delete component; // back in use: its owner frees it
    EXPECT_EQ(TrackedComponent::s_aFreed, std::vector<int>{8});
}

TEST_F(UndoableDeletion, WithoutLoggingTheHistoryIsUnchangedAndTheComponentQueuedAtOnce)
{
    deleteUndoably(new TrackedComponent(9), false);
    EXPECT_EQ(numUndos(), 0);
    EXPECT_TRUE(m_db.getUndoBuffer()->getEnabled()); // recording restored
    // One safe point is enough here: no history step holds the component, so neither reset() nor a
    // wait is needed.
    m_db.getComponentsDatabase()->onSafeDeletionTime();
    EXPECT_EQ(TrackedComponent::s_aFreed, std::vector<int>{9});
}

} // namespace

}  // namespace ComponentsDatabase_test
