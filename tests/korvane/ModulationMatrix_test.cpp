/*
 * Exercises a modulation matrix that connects modulators to parameters with a signed amount.
 * Setting, removing and clearing connections goes through the database's undo steps, while
 * fireModulations turns amounts and modulator values into one offset per parameter. The fixture
 * announces the matrix to a rack database and registers two modulators before a test makes
 * connections. The later tests pin the saved form: a section version, then a block with a count, a
 * record version and nested records. They write sections by hand to cover the record versions and
 * to check where the stream stands after a load.
 */
#include "ProductRack.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ModulationDatabase_DB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ModulationMatrix_test {

using namespace korvane_test;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;
using QZ::VANE::DB::ChunkBlockRead;
using QZ::VANE::DB::ChunkBlockWrite;
using QZ::VANE::DB::ModulationDatabase;

namespace {

// Two gain stages in a rack; each owns a modulator; the matrix works on the
// first stage's parameters.
class ModulationMatrixTest : public ::testing::Test {
protected:
    // The matrix is announced before anything is edited, since the tests look for its edits in
    // this database's undo list.
    ModulationMatrixTest()
    {
        m_aDatabase.announceDatabase(&m_aMatrix);
        m_pFirst = m_aDatabase.addGainStage();
        m_pSecond = m_aDatabase.addGainStage();
        // Both modulators get the same name and ID on purpose: only the owner tells them apart, so
        // a load that ignored the owner would connect the wrong one.
        setUpModulator(m_aSourceA, m_pFirst, "LFO", "L1");
        setUpModulator(m_aSourceB, m_pSecond, "LFO", "L1");
    }
    // Owner, name and ID are set before the matrix learns of the modulator.
    void setUpModulator(Modulator& modulator, Component* owner, const char* name, const char* id)
    {
        modulator.setOwnerComponent(owner);
        modulator.setName(name);
        modulator.setID(id);
        m_aMatrix.addModulator(&modulator);
    }
    ParameterBase* gain() const { return m_pFirst->unit()->m_pGain; }
    ParameterBase* invert() const { return m_pFirst->unit()->m_pInvert; }
    // Starts at -9, which no test uses as an amount. A missing connection is expected to read 0,
    // so this also shows that findConnection writes its result when it finds nothing.
    float amountOf(Modulator& modulator, ParameterBase* target)
    {
        float amount = -9.0f;
        m_aMatrix.findConnection(&modulator, target, amount);
        return amount;
    }
    std::vector<uint8_t> saved()
    {
        MemoryStream stream;
        stream.init(IStorage::eReadWrite, 0, 256);
        m_aMatrix.save(stream);
        // Only the bytes up to the write position belong to the section; the buffer itself may be
        // larger.
        return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
    }
    // Takes the bytes by value, so the stream works on a writable copy that lives until the load
    // is done.
    void load(std::vector<uint8_t> bytes)
    {
        MemoryStream stream;
        stream.init(IStorage::eRead, bytes.data(), bytes.size());
        m_aMatrix.load(stream);
    }

    // Members are destroyed in reverse order, so the matrix goes before the database it was
    // announced to.
    FixedRackDatabase m_aDatabase;
    ModulationDatabase m_aMatrix;
    GainStageComponent* m_pFirst = nullptr;
    GainStageComponent* m_pSecond = nullptr;
    Modulator m_aSourceA;
    Modulator m_aSourceB;
};

} // namespace

TEST_F(ModulationMatrixTest, OffsetIsTheSumOfAmountTimesValueAndSuspendedOwnersGiveNothing)
{
    m_aMatrix.setModulationConnection(&m_aSourceA, gain(), 0.5f);
    m_aMatrix.setModulationConnection(&m_aSourceB, gain(), -0.25f);
    m_aSourceA.setValue(1.0f);
    m_aSourceB.setValue(0.4f);
    m_aMatrix.fireModulations();
    // 1.0 * 0.5 + 0.4 * -0.25 = 0.5 - 0.1 = 0.4.
    EXPECT_FLOAT_EQ(gain()->getModulationOffset(), 0.4f);

    // Cleared so that the full mask seen below can only come from the suspension.
    gain()->setChangeMask(0);
    m_pSecond->suspend();
    // Zeroes the whole offset, the share of the first modulator included. The next fireModulations
    // builds the sum anew without the suspended owner, hence 0.5.
    m_aMatrix.onModulatorSuspended(&m_aSourceB);
    EXPECT_EQ(gain()->getModulationOffset(), 0.0f) << "at once";
    EXPECT_EQ(gain()->getChangeMask(), 0xFFFFFFFFu);
    m_aMatrix.fireModulations();
    EXPECT_FLOAT_EQ(gain()->getModulationOffset(), 0.5f) << "next control period";
    // Suspending an owner silences its connection but does not remove it.
    EXPECT_EQ(m_aMatrix.getNumConnections(), 2);
}

TEST_F(ModulationMatrixTest, UnchangedSumLeavesTheParameterAlone)
{
    m_aMatrix.setModulationConnection(&m_aSourceA, gain(), 0.5f);
    m_aSourceA.setValue(0.5f);
    m_aMatrix.fireModulations();
    // Cleared after the first pass has set the offset to 0.25. The second pass gets the same sum
    // and must not mark the parameter as changed.
    gain()->setChangeMask(0);
    m_aMatrix.fireModulations();
    EXPECT_EQ(gain()->getChangeMask(), 0u);
}

// The cases run in order on one connection, so each starts from what the last one left; reordering
// them changes the expected values.
TEST_F(ModulationMatrixTest, SmallAndNonFiniteAmounts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        float amount;
        bool connected;
        float stored;
    };
    // The limit for a connection lies between 0.000005 and 0.00002, judged by magnitude, as -0.7
    // shows. Smaller amounts remove it, while NaN and infinity are ignored and leave -0.7
    // standing.
    const tCase cases[] = {{0.3f, true, 0.3f},         {0.00002f, true, 0.00002f}, {0.000005f, false, 0.0f},
                           {-0.7f, true, -0.7f},       {nan, true, -0.7f},        {INFINITY, true, -0.7f},
                           {0.0f, false, 0.0f}};
    for (const tCase& c : cases) {
        m_aMatrix.setModulationConnection(&m_aSourceA, gain(), c.amount);
        EXPECT_EQ(m_aMatrix.doesConnectionExist(&m_aSourceA, gain()), c.connected) << c.amount;
        EXPECT_EQ(amountOf(m_aSourceA, gain()), c.stored) << c.amount;
    }
}

TEST_F(ModulationMatrixTest, DragUndoesInOneStepAndRemovalUndoesBack)
{
    // Four edits of the same pair, as a drag produces them, must merge: one undo removes the
    // connection altogether, and one redo brings back the last amount, 0.6, not the first.
    for (float amount : {0.1f, 0.2f, 0.4f, 0.6f})
        m_aMatrix.setModulationConnection(&m_aSourceA, gain(), amount);
    EXPECT_EQ(m_aDatabase.undoName(), "Set Modulation Connection");
    ASSERT_TRUE(m_aDatabase.undoStep());
    EXPECT_FALSE(m_aMatrix.doesConnectionExist(&m_aSourceA, gain()));
    ASSERT_TRUE(m_aDatabase.redoStep());
    EXPECT_EQ(amountOf(m_aSourceA, gain()), 0.6f);

    // An amount of 0 is a removal with its own name and does not merge into the drag, so undo
    // returns to 0.6 and not to the state before the drag.
    m_aMatrix.setModulationConnection(&m_aSourceA, gain(), 0.0f);
    EXPECT_EQ(m_aDatabase.undoName(), "Remove Modulation Connection");
    ASSERT_TRUE(m_aDatabase.undoStep());
    EXPECT_EQ(amountOf(m_aSourceA, gain()), 0.6f);
}

TEST_F(ModulationMatrixTest, RemovingATargetIsOneNamedStepAndZeroesItsOffset)
{
    m_aMatrix.setModulationConnection(&m_aSourceA, gain(), 0.5f);
    m_aMatrix.setModulationConnection(&m_aSourceB, gain(), 0.25f);
    m_aMatrix.setModulationConnection(&m_aSourceB, invert(), 0.25f);
    m_aSourceA.setValue(1.0f);
    m_aMatrix.fireModulations();
    m_aMatrix.removeConnectionsToTarget(gain());
    // Two of the three connections point at the gain; the one to the invert parameter stays.
    EXPECT_EQ(m_aMatrix.getNumConnections(), 1);
    EXPECT_EQ(gain()->getModulationOffset(), 0.0f);
    EXPECT_EQ(m_aDatabase.undoName(), "Remove Connections to Modulation Target");
    ASSERT_TRUE(m_aDatabase.undoStep());
    // One undo brings back both removed connections, 1 + 2 = 3.
    EXPECT_EQ(m_aMatrix.getNumConnections(), 3);

    // Removal by source takes both connections of the second modulator and leaves only the first
    // one's link to the gain.
    m_aMatrix.removeModulationConnections(&m_aSourceB);
    EXPECT_EQ(m_aMatrix.getNumConnections(), 1);
    EXPECT_EQ(m_aDatabase.undoName(), "remove connection");
}

TEST_F(ModulationMatrixTest, ClearEmptiesAndUndoRestoresEveryAmount)
{
    m_aMatrix.setModulationConnection(&m_aSourceA, gain(), 0.5f);
    m_aMatrix.setModulationConnection(&m_aSourceB, invert(), -0.25f);
    m_aSourceA.setValue(1.0f);
    m_aMatrix.fireModulations();
    m_aMatrix.clear();
    EXPECT_EQ(m_aMatrix.getNumConnections(), 0);
    // No later pass would visit a target without connections, so the offset of 0.5 has to be taken
    // back by the clear itself.
    EXPECT_EQ(gain()->getModulationOffset(), 0.0f) << "a target that leaves keeps no offset";
    ASSERT_TRUE(m_aDatabase.undoStep());
    EXPECT_EQ(amountOf(m_aSourceA, gain()), 0.5f);
    EXPECT_EQ(amountOf(m_aSourceB, invert()), -0.25f);
}

TEST_F(ModulationMatrixTest, EmptyMatrixSection)
{
    const std::vector<uint8_t> bytes = saved();
    MemoryStream stream;
    std::vector<uint8_t> copy = bytes;
    stream.init(IStorage::eRead, copy.data(), copy.size());
    // Section version, written straight to the stream in front of the block.
    EXPECT_EQ(stream.readS32(), 1);
    ChunkBlockRead block(&stream);
    int32_t count = -1;
    EXPECT_TRUE(block >> count);
    EXPECT_EQ(count, 0);
    // Written even when no record follows, and read from the stream directly because the block
    // does not count it.
    EXPECT_EQ(stream.readS32(), 4);
    EXPECT_FALSE(block >> count) << "the record version is not an item";
    block.endBlockRead();
    // Closing the block lands exactly on the end of the saved bytes, so nothing trails an empty
    // section.
    EXPECT_EQ(stream.getPos(), static_cast<int64_t>(bytes.size()));
}

TEST_F(ModulationMatrixTest, SavedConnectionsLoadBackByOccurrenceAndID)
{
    m_aMatrix.setModulationConnection(&m_aSourceB, gain(), 0.75f);
    m_aMatrix.setModulationConnection(&m_aSourceA, invert(), -0.5f);
    const std::vector<uint8_t> bytes = saved();
    m_aMatrix.clear();
    load(bytes);
    EXPECT_EQ(m_aMatrix.getNumConnections(), 2);
    // The modulators share their ID, so the amounts return to the right ones only if the owner's
    // occurrence was stored and used.
    EXPECT_EQ(amountOf(m_aSourceB, gain()), 0.75f);
    EXPECT_EQ(amountOf(m_aSourceA, invert()), -0.5f);
}

namespace {

// One section with one record of the given version and fields.
std::vector<uint8_t> sectionWith(int32_t sectionVersion, int32_t recordVersion, int32_t ownerPlace,
                                 const std::string& modulatorKey, int32_t targetPlace,
                                 const std::string& parameterKey, float amount)
{
    MemoryStream stream;
    stream.init(IStorage::eReadWrite, 0, 256);
    stream.writeS32(sectionVersion);
    {
        ChunkBlockWrite block(&stream, 1);
        block << int32_t{1};
        // Goes past the block's item count, in the place where the matrix reads it.
        stream.writeS32(recordVersion);
        ChunkBlockWrite record(&stream, 1);
        record << ownerPlace << uint32_t{77000} << modulatorKey << targetPlace << uint32_t{77000} << parameterKey;
        // From version 2 on, a record holds one more float in front of the amount; without it the
        // amount would be read from the wrong place.
        if (recordVersion >= 2)
            record << 0.0f;
        record << amount;
        // The inner block has to be closed before the outer one, whose extent includes it.
        record.endBlockWrite();
        block.endBlockWrite();
    }
    // A marker behind the section: reading it back proves that the load consumed the section to
    // its end and no further.
    stream.writeS32(0x5AFE);
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

} // namespace

TEST_F(ModulationMatrixTest, EveryRecordVersionReads)
{
    // Versions 1 and 2 address components by rack position, so these places are asked from the
    // rack. Later versions count occurrences of the type from 1, which makes the second stage 2.
    const int32_t firstPlace = m_aDatabase.rack().getPositionInRack(m_pFirst, false);
    const int32_t secondPlace = m_aDatabase.rack().getPositionInRack(m_pSecond, false);
    struct tCase {
        const char* what;
        int32_t version;
        int32_t ownerPlace;
        const char* modulatorKey;
        int32_t targetPlace;
        const char* parameterKey;
        bool connects;
    };
    // Keys change meaning as well: "LFO" and "Gain" are names, read up to version 3, while "L1"
    // and "Gn" are IDs, read from version 4 on.
    const tCase cases[] = {
        {"version 1: positions and names", 1, secondPlace, "LFO", firstPlace, "Gain", true},
        {"version 1: a position above the type finds the next below", 1, 0, "LFO", 0, "Gain", true},
        {"version 2: positions and names", 2, secondPlace, "LFO", firstPlace, "Gain", true},
        {"version 3: occurrences and names", 3, 2, "LFO", 1, "Gain", true},
        {"version 4: occurrences and IDs", 4, 2, "L1", 1, "Gn", true},
        {"version 5 reads as 4", 5, 2, "L1", 1, "Gn", true},
        {"version 4: an occurrence past the last", 4, 3, "L1", 1, "Gn", false},
        {"version 4: an unknown modulator", 4, 2, "L9", 1, "Gn", false},
        {"version 4 does not match names", 4, 2, "LFO", 1, "Gain", false},
        {"version 0 reads nothing", 0, 2, "L1", 1, "Gn", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the connection of the previous case, which could otherwise pass for a loaded
        // one.
        m_aMatrix.clear();
        std::vector<uint8_t> bytes = sectionWith(1, c.version, c.ownerPlace, c.modulatorKey, c.targetPlace,
                                                 c.parameterKey, 0.25f);
        MemoryStream stream;
        stream.init(IStorage::eRead, bytes.data(), bytes.size());
        m_aMatrix.load(stream);
        EXPECT_EQ(stream.readS32(), 0x5AFE) << "the stream ends up behind the section";
        // Position 0 is the fixed head: the nearest gain stage below it is the first.
        const bool secondOwns = c.ownerPlace != 0;
        Modulator& owner = secondOwns ? m_aSourceB : m_aSourceA;
        EXPECT_EQ(m_aMatrix.doesConnectionExist(&owner, gain()), c.connects);
    }
}

TEST_F(ModulationMatrixTest, UnknownSectionVersionIsSkippedByItsBlock)
{
    // The record itself is a valid version 4 one, so only the section version 2 can be the reason
    // that nothing is connected.
    std::vector<uint8_t> bytes = sectionWith(2, 4, 2, "L1", 1, "Gn", 0.25f);
    MemoryStream stream;
    stream.init(IStorage::eRead, bytes.data(), bytes.size());
    m_aMatrix.load(stream);
    EXPECT_EQ(m_aMatrix.getNumConnections(), 0);
    EXPECT_EQ(stream.readS32(), 0x5AFE);
}

}  // namespace ModulationMatrix_test
