// The sound database: when audio may run, the hi-res mode with its
// preference, the time-stretch preference, the edit buffer's flag.
#include "EngineFixture.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/TimeStretchSwitch_COMP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SoundDatabase_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Drives a sound database through a test database whose audio class, log and user interface record
// what reaches them. Audio is allowed only while it is started, the engine is on, the host
// interface is not muted and the plug-in is active. This test drops those conditions one at a time
// and restores each before the next, so that a refusal has one cause. The preference tests further
// down go through the registry, which their fixture opens and empties around each of them.
TEST(SoundDatabase, AudioRunsOnlyWhenEveryConditionHolds)
{
    TestDatabase db;
    DB::SoundDatabase& sound = *db.getSoundDatabase();
    EXPECT_FALSE(sound.getAudioEnabled()); // not started
    sound.startAudio();
    EXPECT_TRUE(sound.getAudioEnabled());
    db.audioClass().m_bEngine = false;
    EXPECT_FALSE(sound.getAudioEnabled());
    db.audioClass().m_bEngine = true;
    db.audioClass().muteHostInterface(true);
    EXPECT_FALSE(sound.getAudioEnabled()); // a compile then swaps on its own thread
    db.audioClass().muteHostInterface(false);
    db.audioClass().m_bActive = false;
    EXPECT_FALSE(sound.getAudioEnabled());
    db.audioClass().m_bActive = true;
    EXPECT_TRUE(sound.getAudioEnabled());
    sound.stopAudio();
    EXPECT_FALSE(sound.getAudioEnabled());
}

TEST(SoundDatabase, DisablingNestsAndCountsBelowZero)
{
    TestDatabase db;
    DB::SoundDatabase& sound = *db.getSoundDatabase();
    sound.startAudio();
    // The count of disables goes 1, 2, then back to 1, which still blocks audio, and reaches 0
    // with the second true.
    sound.setAudioEnabled(false);
    sound.setAudioEnabled(false);
    sound.setAudioEnabled(true);
    EXPECT_FALSE(sound.getAudioEnabled());
    sound.setAudioEnabled(true);
    EXPECT_TRUE(sound.getAudioEnabled());
    sound.setAudioEnabled(true); // without a false before: the count is -1
    sound.setAudioEnabled(false);
    // The surplus true took the count to -1, so this single false only brings it to 0 and audio
    // stays on.
    EXPECT_TRUE(sound.getAudioEnabled());
}

// Starting is not enough: a sound database made on its own has no audio class to ask about the
// other conditions.
TEST(SoundDatabase, WithoutADatabaseAudioNeverRuns)
{
    DB::SoundDatabase sound;
    sound.startAudio();
    EXPECT_FALSE(sound.getAudioEnabled());
}

class SoundPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        using QZ::GP::Registry;
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-sound"));
        // Values left by an earlier run would decide the tests, since the first of them expects
        // hi-res to be off when nothing is stored.
        Registry::removeAll(Registry::eSetApplication);
        Registry::removeAll(Registry::eSetShared);
    }
    void TearDown() override
    {
        using QZ::GP::Registry;
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
    }
};

// The first instance is gone before the second is made, so only the stored preference can carry
// the mode across.
TEST_F(SoundPreferences, HiResIsRememberedForTheNextInstance)
{
    {
        TestDatabase db;
        EXPECT_FALSE(db.getSoundDatabase()->getHiResolutionMode()); // a fresh store
        // Empties the log, so that the next take shows just what the switch itself does.
        db.log().take();
        db.getSoundDatabase()->setHiResolutionMode(true);
        // The order matters: the control state is saved before modulation is cleared and loaded
        // after it, all while the host is muted.
        EXPECT_EQ(db.log().take(), (std::vector<std::string>{"mute", "control save", "clear modulation",
                                                             "control load", "unmute"}));
        EXPECT_EQ(db.getSampleRate(), 88200.0f); // the rack runs at twice the host's rate
        EXPECT_EQ(db.audioClass().m_iMuteCount.load(), 0);
    }
    unsigned int stored = 0;
    // The default is 0, so reading 1 proves that the value was really stored.
    QZ::GP::Registry::get("HiRes", 0u, stored, QZ::GP::Registry::eGetApplication);
    EXPECT_EQ(stored, 1u);
    TestDatabase next;
    EXPECT_TRUE(next.getSoundDatabase()->getHiResolutionMode());
    next.log().take();
    next.getSoundDatabase()->setHiResolutionMode(true); // the current value: the host is not muted
    EXPECT_TRUE(next.log().take().empty());
    next.getSoundDatabase()->setHiResolutionMode(false);
    EXPECT_EQ(next.getSampleRate(), 44100.0f);
}

// The first tape deck's audio data switches time stretching.
struct StretchData : HostInAudioData, COMP::TimeStretchSwitch {
    void setTimeStretchEnabled(bool enabled) override { m_iEnabled = enabled ? 1 : 0; }
    // Stays -1 until the switch is first called, which tells a missing call from a call with
    // false.
    int m_iEnabled = -1;
};
struct StretchAU : AudioComponentAU<StretchAU, StretchData> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
    StretchData& internalCopy() { return m_aInternalCopy; }
};
struct StretchDeck : Component {
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return 69000; }
    ComponentAudio* createAudio() override { return new StretchAU(); }
};

// setTimeStretchQuality takes no argument: it reads the preference, limits it to 0 or 1, passes
// that to the deck and returns it. A stored 5 gives 1, a stored -3 gives 0, and a missing value
// counts as 1.
TEST_F(SoundPreferences, TimeStretchQualityIsClampedAndSwitchesTheFirstDeck)
{
    TestDatabase db;
    auto* deck = new StretchDeck();
    configureForRack(db, deck);
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck1, deck);
    auto& data = static_cast<StretchAU*>(deck->getAudio())->internalCopy();
    struct tCase {
        // Text rather than a number, so that a null pointer can stand for a missing entry and "0"
        // for a stored zero.
        const char* stored; // null: not set
        int quality;
    };
    for (const tCase& c : {tCase{nullptr, 1}, tCase{"5", 1}, tCase{"-3", 0}, tCase{"0", 0}, tCase{"1", 1}}) {
        if (c.stored)
            QZ::GP::Registry::set("TimeStretchQuality", std::stoi(c.stored), QZ::GP::Registry::eSetApplication);
        else
            QZ::GP::Registry::remove("TimeStretchQuality", QZ::GP::Registry::eSetApplication);
        EXPECT_EQ(db.getSoundDatabase()->setTimeStretchQuality(), c.quality) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(data.m_iEnabled, c.quality);
    }
    // The slot is emptied first, so the rack holds no pointer to the deck when it is deleted.
    db.rack().setFixComponent(DB::Rack::eSlotTapeDeck1, nullptr);
    delete deck;
}

TEST(SoundDatabase, EditBufferFlagNotifiesTheUserInterfaceOnceWhenSet)
{
    TestDatabase db;
    DB::SoundDatabase& sound = *db.getSoundDatabase();
    // Starts from a cleared flag, so the first mark is a real change; the second finds the flag
    // set and must add no notice.
    sound.setEditBufferModified(false);
    const int notices = db.ui().m_iEditBufferNotices;
    sound.markEditBufferModified();
    sound.markEditBufferModified();
    EXPECT_TRUE(sound.isEditBufferModified());
    EXPECT_EQ(db.ui().m_iEditBufferNotices, notices + 1);
    EXPECT_EQ(sound.getInputLatencyInSamples(), 0);
    EXPECT_EQ(sound.getOutputLatencyInSamples(), 0);
}

} // namespace

}  // namespace SoundDatabase_test
