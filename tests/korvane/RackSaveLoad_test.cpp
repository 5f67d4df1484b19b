// The rack section of the state: the in-place load when the same types stand
// in the same order, the rebuild otherwise, and loads of damaged sections.
#include "ProductRack.h"

#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace RackSaveLoad_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

class RackSaveLoad : public ::testing::Test {
protected:
    DB::Rack& rack() { return m_db.rack(); }
    std::vector<uint8_t> saveRack()
    {
        return saveToBytes([&](QZ::GP::Stream& s) { rack().save(s); });
    }
    void loadRack(const std::vector<uint8_t>& bytes)
    {
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) { rack().load(s); });
    }
    std::vector<Component*> userComponents() { return korvane_test::userComponents(rack()); }

    FixedRackDatabase m_db;
};

// A section written by hand: count records, each with the given ID and,
// for IDs the registry knows, the state of such a component. The record at
// index damaged gets a header whose end lies before its start.
std::vector<uint8_t> sectionWithRecords(const std::vector<uint32_t>& ids, size_t damaged = SIZE_MAX)
{
    FixedRackDatabase source;
    return saveToBytes([&](QZ::GP::Stream& s) {
        DB::ChunkBlockWrite section(&s, 1);
        source.rack().getZOVuruzi(true)->save(s);
        section << static_cast<int32_t>(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            const uint32_t id = ids[i];
            if (i == damaged) {
                for (uint32_t word : {DB::ChunkBlock::kMagic, 2u, 1u, 1u, 0u})
                    s.writeU32(word);
                continue;
            }
            DB::ChunkBlockWrite record(&s, 1);
            record << id;
            if (Component* c = source.getComponentsDatabase()->createComponent(static_cast<int>(id))) {
                configureForRack(source, c);
                c->save(s);
                source.getComponentsDatabase()->deleteComponent(c, false, false);
            }
            record.endBlockWrite();
        }
        section.endBlockWrite();
    });
}

TEST_F(RackSaveLoad, TheSameTypesInTheSameOrderReloadInPlace)
{
    std::vector<Component*> stages{m_db.addGainStage(), m_db.addGainStage()};
    setGain(stages[0], 0.25f);
    setGain(stages[1], 0.75f);
    const std::vector<uint8_t> saved = saveRack();
    setGain(stages[0], 0.5f);
    setGain(stages[1], 0.5f);
    m_db.compiles();

    loadRack(saved);
    EXPECT_EQ(userComponents(), stages); // the same objects
    EXPECT_FLOAT_EQ(gainOf(stages[0]), 0.25f);
    EXPECT_FLOAT_EQ(gainOf(stages[1]), 0.75f);
    EXPECT_EQ(m_db.compiles(), 0);
    EXPECT_EQ(m_db.undoName(), "load");
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_FLOAT_EQ(gainOf(stages[0]), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(stages[1]), 0.5f);
    EXPECT_EQ(saveRack().size(), saved.size());
}

TEST_F(RackSaveLoad, OtherTypesRebuildBeforeTapeDeck2WithOneCompile)
{
    Component* old = m_db.addGainStage();
    const std::vector<uint8_t> empty = [] {
        FixedRackDatabase other;
        return saveToBytes([&](QZ::GP::Stream& s) { other.rack().save(s); });
    }();
    m_db.addGainStage();
    m_db.addGainStage();
    m_db.compiles();
    loadRack(empty); // n = 0: the three user components go
    EXPECT_TRUE(userComponents().empty());
    EXPECT_EQ(m_db.compiles(), 1);
    EXPECT_EQ(m_db.chain(), kDefaultChain);

    // A split saved as three records comes back as three components in the
    // same order, without further sub-components.
    const std::vector<uint8_t> split = sectionWithRecords({7000, 8000, 77000, 9000});
    loadRack(split);
    const std::vector<Component*> loaded = userComponents();
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[0]->getComponentsTableID(), 7000u);
    EXPECT_EQ(loaded[1]->getComponentsTableID(), 8000u);
    EXPECT_EQ(loaded[2]->getComponentsTableID(), 77000u);
    EXPECT_EQ(loaded[3]->getComponentsTableID(), 9000u);
    EXPECT_EQ(rack().getNextComponent(loaded[3], false), rack().getSecondPlayer());
    EXPECT_EQ(m_db.compiles(), 1);
    EXPECT_TRUE(rack().isComponentInRack(old) == false);
}

TEST_F(RackSaveLoad, FixedUnknownAndEmptyRecordsAreSkipped)
{
    // The tuner's ID, an unknown type, ID 0: none of them creates anything.
    loadRack(sectionWithRecords({77000, 4000, 12345000, 0, 77000}));
    const std::vector<Component*> loaded = userComponents();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(rack().findOccurrence(DB::eTuner, 2), nullptr);
    EXPECT_EQ(m_db.chain().size(), kDefaultChain.size() + 2);
}

TEST_F(RackSaveLoad, ADamagedRecordEndsTheLoadWithWhatLoadedAndIsReported)
{
    const std::vector<uint8_t> bytes = sectionWithRecords({77000, 77000, 77000, 77000, 77000}, 2);
    m_db.compiles();
    EXPECT_THROW(loadRack(bytes), DB::ChunkBlockError) << "the state holding it is refused";
    EXPECT_EQ(userComponents().size(), 2u);
    EXPECT_EQ(m_db.compiles(), 1);
    EXPECT_EQ(rack().getRecompilationSuppression(), 0);
    EXPECT_FALSE(rack().isLoadingOrPasting());
    EXPECT_EQ(m_db.undoName(), "load");
}

TEST_F(RackSaveLoad, NothingMovesWhileTheFixedComponentsAreMissing)
{
    rack().setFixComponentsPresent(false);
    EXPECT_TRUE(saveRack().empty());
    loadRack({1, 2, 3});
    rack().setFixComponentsPresent(true);
}

} // namespace

}  // namespace RackSaveLoad_test
