// The real-time control hub of a real Database: event routing, removal of a
// leaving component's connections, and its section inside the state.
#include "RemoteControlRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RealTimeControlDB_DB.h"

#include <gtest/gtest.h>

namespace korvane_test::RealTimeControlHub_test {
namespace {

// The product's rack with the product's real-time control.
class HubDatabase : public TestDatabase {
public:
    // init() runs in this body, when the object is already a HubDatabase, so virtual calls made
    // from it reach the createRealTimeControlDB override below. Called from a base constructor,
    // they would not.
    HubDatabase() : TestDatabase(productTypes(), false) { init(); }
    DB::RealTimeControlDB& hub() { return *getRealTimeControlDB(); }
    DB::RemoteControlDatabase& remote() { return hub().getRemoteControlDB(); }
    GainStageComponent* addGainStage()
    {
        auto* stage = static_cast<GainStageComponent*>(getComponentsDatabase()->createComponent(77000));
        rack().insertComponent(stage, nullptr, true, false, true);
        return stage;
    }
    static Parameter<float>& gainOf(GainStageComponent* stage)
    {
        return *static_cast<GainStageAU*>(stage->getAudio())->m_pGain;
    }

protected:
    // The qualified call bypasses virtual dispatch and TestDatabase, so the hub under test is the
    // one Database itself makes.
    DB::RealTimeControlDB* createRealTimeControlDB() override { return DB::Database::createRealTimeControlDB(); }
};

struct tHubStream : QZ::GP::MemoryStream {
    tHubStream() { init(QZ::GP::IStorage::eReadWrite, 256, 256); }
    void rewind() { getStorage()->seek(0, QZ::GP::IStorage::eFromBegin); }
};

TEST(RealTimeControlHub, AutomationGoesToHostAutomationAndControlsToRemoteControl)
{
    HubDatabase database;
    Parameter<float>& gain = HubDatabase::gainOf(database.addGainStage());
    // Slot 0's fingerprint learned as a controller: the hub must not hand
    // automation to remote control.
    database.remote().setRemoteControl(&gain, RealFingerprint{0x00000004u});
    // Set after the mapping and away from the automation's 1.0: if the hub passed the event to
    // remote control, the gain would leave 0.25.
    gain.setNormedValue(0.25f);
    AUDIO::ABAutomationEvent automation;
    automation.setIndex(0);
    automation.setValue(1.0f);
    database.hub().doEvent(automation);
    EXPECT_FLOAT_EQ(gain.getNormedValue(), 0.25f);

    // The same gain is now mapped to a switch, and the event does move it, from 0.25 to 1.0. This
    // shows that the unchanged value above came from routing and not from a dead target.
    database.remote().setRemoteControl(&gain, kSwitch1);
    database.hub().doEvent(footSwitch(0, 1.0f));
    EXPECT_FLOAT_EQ(gain.getNormedValue(), 1.0f);
    database.hub().doEvent(midiEvent(0xC0, 3, 0)); // program change: not a controller
    EXPECT_FLOAT_EQ(gain.getNormedValue(), 1.0f);
}

TEST(RealTimeControlHub, ALeavingComponentTakesItsConnectionsAlong)
{
    HubDatabase database;
    GainStageComponent* stage = database.addGainStage();
    Parameter<float>& gain = HubDatabase::gainOf(stage);
    database.remote().setRemoteControl(&gain, kCC7);
    const AbstractFingerprint pedal = database.remote().getRemoteControlForTarget(&gain);
    Modulator* pedalModulator = database.remote().getAELayer().getPedalModulator(pedal);
    DB::ModulationDatabase& matrix = *database.hub().getModulationDB();
    matrix.setModulationConnection(pedalModulator, &gain, 0.5f);
    ASSERT_TRUE(matrix.doesConnectionExist(pedalModulator, &gain));

    // Calls the hub directly and leaves the stage in the rack, so the gain reference can still be
    // used in the checks that follow.
    database.hub().onRemoveComponent(stage);
    EXPECT_FALSE(matrix.doesConnectionExist(pedalModulator, &gain));
    EXPECT_FALSE(database.remote().hasRemoteControl(&gain));
    EXPECT_TRUE(matrix.doesModulatorExist(pedalModulator)); // the pedal's own modulator stays
}

TEST(RealTimeControlHub, ItsSectionTravelsInTheStateAndUnknownVersionsAreSkipped)
{
    HubDatabase database;
    database.addGainStage();
    GainStageComponent* stage = static_cast<GainStageComponent*>(userComponents(database.rack()).front());
    database.remote().setRemoteControl(&HubDatabase::gainOf(stage), kCC7);

    tHubStream section;
    database.hub().save(section);
    section.rewind();
    // The section opens with the version number 1, followed by the chunk block's magic.
    EXPECT_EQ(section.readS32(), 1);
    EXPECT_EQ(static_cast<uint32_t>(section.readS32()), DB::ChunkBlock::kMagic);

    tHubStream state;
    database.save(state);
    // The mapping is dropped after saving, so finding it again after the load proves that it came
    // from the state.
    database.remote().removeRemoteControl(&HubDatabase::gainOf(stage));
    state.rewind();
    database.load(state);
    // Fetched again from the rack because the pointer from before the load is not relied on
    // afterwards.
    stage = static_cast<GainStageComponent*>(userComponents(database.rack()).front());
    EXPECT_EQ(database.remote().getParameterForSource(kCC7), &HubDatabase::gainOf(stage));

    tHubStream unknown;
    // Version 7 differs from the 1 that save writes. Its block holds two integers and is closed
    // before the marker goes in, so the marker sits directly behind the block.
    unknown.writeS32(7);
    {
        DB::ChunkBlockWrite block(&unknown, 9);
        block << int32_t{123} << int32_t{456};
        block.endBlockWrite();
    }
    unknown.writeS32(0x5A5A5A5A);
    unknown.rewind();
    database.hub().load(unknown);
    // Reading the marker next shows that load stopped exactly at the block's end, neither short of
    // it nor beyond. The mapping restored earlier must also survive the skipped section.
    EXPECT_EQ(unknown.readS32(), 0x5A5A5A5A);
    EXPECT_EQ(database.remote().getParameterForSource(kCC7), &HubDatabase::gainOf(stage));
}

} // namespace
} // namespace korvane_test
