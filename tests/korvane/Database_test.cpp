// The database core: creation order of the parts, the engine settings, the
// sample-rate change with its state round trip, the install folder.
#include "EngineFixture.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Database_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

using Calls = std::vector<std::string>;

// A gain stage that notes every sample rate its unit is given.
struct RateAU : GainStageAU {
    // Only records and does not pass the call on to GainStageAU. The list keeps the order, which
    // lets a test see a rate being tried and taken back.
    void setSampleRate(float sampleRate, int controlPeriod) override
    {
        m_aRates.push_back(sampleRate);
        m_iControlPeriod = controlPeriod;
    }
    std::vector<float> m_aRates;
    int m_iControlPeriod = 0;
};

struct RateComponent : GainStageComponent {
    // Creating a RateAU here is what makes the cast in rateUnit valid.
    ComponentAudio* createAudio() override { return new RateAU(); }
    RateAU* rateUnit() const { return static_cast<RateAU*>(getAudio()); }
};

TEST(DatabaseCore, BeforeInitThereAreNoPartsAndNoRate)
{
    TestDatabase db({}, false);
    EXPECT_FALSE(db.isInitialized());
    EXPECT_EQ(db.getControlPeriod(), 0);
    // The value reported until init replaces it with 44100.
    EXPECT_EQ(db.getSampleRate(), 68539.0f);
    EXPECT_EQ(db.getUndoBuffer(), nullptr);
    EXPECT_EQ(db.getAudioRack(), nullptr);
    db.deInit(); // never initialised: nothing happens
    EXPECT_TRUE(db.log().take().empty());
}

TEST(DatabaseCore, InitCreatesThePartsInOrderAndAnnouncesItself)
{
    TestDatabase db({}, false);
    ASSERT_TRUE(db.init());
    // The whole sequence is compared, so a part created too early, too late or twice fails. Going
    // from the initial rate to 44100 counts as a change, which brings the save, clear and load
    // near the end.
    EXPECT_EQ(db.log().take(),
              (Calls{"create stompdesk", "create ui", "create sound", "create control", "control init",
                     "create registry", "ui announced",
                     // the rack model adds the fixed components and compiles
                     "clear automation", "refresh automation", "control announced",
                     // the host interface's rate: the state goes round once
                     "control save", "clear modulation", "control load", "stompdesk init", "stompdesk receiver"}));
    EXPECT_TRUE(db.isInitialized());
    EXPECT_EQ(db.getDatabasePtr(), &db);
    EXPECT_EQ(db.getControlPeriod(), 128);
    EXPECT_EQ(db.getSampleRate(), 44100.0f);
    EXPECT_EQ(db.stompdesk().m_pReceiver, &db.audioClass());
    QZ::PM::UndoBuffer* buffer = db.getUndoBuffer();
    EXPECT_TRUE(buffer->getEnabled());
    EXPECT_TRUE(buffer->getThrowExceptions());
    EXPECT_EQ(buffer->getMaxNumUndos(), 20);
    EXPECT_EQ(buffer->getMaxMemoryConsumption(), 2097152);
    EXPECT_EQ(db.rack().getDatabasePtr(), &db);
    EXPECT_EQ(db.audioRack().getDatabasePtr(), &db);
}

TEST(DatabaseCore, DeInitMutesStopsAudioAndTakesThePartsDown)
{
    TestDatabase db;
    // Audio has to be running, or the later check that it is disabled would prove nothing.
    db.startAudio();
    db.deInit();
    EXPECT_EQ(db.log().take(), (Calls{"mute", "control deInit", "stompdesk deInit"}));
    EXPECT_FALSE(db.isInitialized());
    EXPECT_FALSE(db.getSoundDatabase()->getAudioEnabled());
    EXPECT_FALSE(db.rack().areFixComponentsPresent());
    EXPECT_EQ(db.getStompdesk2Interface(), nullptr);
    // The log shows a mute with no unmute after it, so the count is put back by hand before the
    // database is destroyed.
    db.audioClass().m_iMuteCount = 0;
}

TEST(DatabaseCore, ComponentsReachTheDatabaseAndItsParts)
{
    TestDatabase db;
    // The link is how components see the database. Each getter has to hand out the very object the
    // database holds, so addresses are compared.
    COMP::DatabaseLink* link = COMP::DatabaseLink::of(&db);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getSampleRate(), 44100.0f);
    EXPECT_EQ(link->getControlPeriod(), 128);
    EXPECT_EQ(link->getHostAutomation(), &db.control().m_aAutomation);
    EXPECT_EQ(link->getModulation(), &db.control().m_aModulation);
    EXPECT_EQ(link->getRealTimeControl(), &db.control());
    EXPECT_EQ(link->getUIDatabase(), &db.ui());
    EXPECT_EQ(link->getSoundDatabase(), db.getSoundDatabase());
    EXPECT_EQ(link->getComponentsDatabase(), db.getComponentsDatabase());
    EXPECT_EQ(link->getTimeInfoManager(), &db.getTimeInfoManager());
    EXPECT_EQ(db.getCPUUsage(), 12.5f);
    EXPECT_TRUE(db.isAudioEngineInitialized());
    // The answer follows the audio class at each call and is not remembered from the first one.
    db.audioClass().m_bEngine = false;
    EXPECT_FALSE(db.isAudioEngineInitialized());
}

class SampleRateChange : public ::testing::Test {
protected:
    // Inserting the components already gives them a rate and writes to the log, so both are
    // emptied at the end. What a test then finds comes from its own rate change.
    void SetUp() override
    {
        insertIntoRack(m_db, m_running);
        insertIntoRack(m_db, m_suspended);
        m_suspended->suspend();
        m_running->unit()->m_pGain->setValue(1.25f);
        m_running->rateUnit()->m_aRates.clear();
        m_db.control().m_iState = 42;
        m_db.log().take();
    }

    TestDatabase m_db;
    RateComponent* m_running = new RateComponent();
    RateComponent* m_suspended = new RateComponent();
};

TEST_F(SampleRateChange, KeepsTheStateAndRebuildsEveryComponentAtTheNewRate)
{
    ASSERT_TRUE(m_db.setSampleRate(48000.0f));
    EXPECT_EQ(m_db.getSampleRate(), 48000.0f);
    // The state is saved before the change and loaded after it, with the modulation cleared in
    // between.
    EXPECT_EQ(m_db.log().take(), (Calls{"control save", "clear modulation", "control load"}));
    EXPECT_EQ(m_db.control().m_iState, 42);
    // One entry means the unit was given the new rate exactly once.
    EXPECT_EQ(m_running->rateUnit()->m_aRates, std::vector<float>{48000.0f});
    EXPECT_EQ(m_running->rateUnit()->m_iControlPeriod, 128);
    EXPECT_EQ(m_db.stompdesk().m_fSampleRate, 48000.0f);
    // Running stays running without a fade, suspended stays suspended.
    EXPECT_FALSE(m_running->isSuspended());
    EXPECT_TRUE(m_running->getAudioDataPointer()->isOn());
    // A counter of zero with the data switched on shows that the component was put back directly
    // and not faded in.
    EXPECT_EQ(m_running->getAudioDataPointer()->getFadeCounter(), 0u);
    EXPECT_TRUE(m_suspended->isSuspended());
    float gain = 0.0f;
    m_running->unit()->m_pGain->getValue(gain);
    EXPECT_EQ(gain, 1.25f);
    // The gain is checked in the parameter and again in the audio data, because restoring the
    // first does not prove that the second was refreshed.
    EXPECT_FLOAT_EQ(static_cast<GainStageAudioData*>(m_running->getAudioDataPointer())->gain(), 1.25f);
}

TEST_F(SampleRateChange, TheSameRateChangesNothing)
{
    // Asking for the current rate is a success, not a refusal, although nothing is saved, loaded
    // or passed on.
    EXPECT_TRUE(m_db.setSampleRate(44100.0f));
    EXPECT_TRUE(m_db.log().take().empty());
    EXPECT_TRUE(m_running->rateUnit()->m_aRates.empty());
}

TEST_F(SampleRateChange, RatesThatAreNotPositiveFiniteNumbersAreRefused)
{
    // NaN needs its own case because it compares false with everything, so a test for "zero or
    // less" lets it through. The empty log shows that a refusal comes before any state is touched.
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(m_db.setSampleRate(rate)) << rate;
        EXPECT_EQ(m_db.getSampleRate(), 44100.0f);
    }
    EXPECT_TRUE(m_db.log().take().empty());
    EXPECT_TRUE(m_running->rateUnit()->m_aRates.empty());
}

TEST_F(SampleRateChange, AFailureInsideKeepsTheOldRateAndLeavesNothingHeld)
{
    // Loading comes after the units have been given the new rate, so the failure hits halfway. The
    // units must then be set back, which is why the list reads 96000, 44100.
    m_db.control().m_bThrowOnLoad = true;
    EXPECT_FALSE(m_db.setSampleRate(96000.0f));
    EXPECT_EQ(m_db.getSampleRate(), 44100.0f);
    EXPECT_EQ(m_running->rateUnit()->m_aRates, (std::vector<float>{96000.0f, 44100.0f}));
    EXPECT_FALSE(m_running->isSuspended());
    EXPECT_EQ(m_db.audioClass().m_iMuteCount.load(), 0);
    // The worker has to finish first, so that the lock count is not read while it is still busy.
    m_db.getUndoBuffer()->waitForWorker();
    EXPECT_EQ(m_db.getUndoBuffer()->checkIfLocked(), 0);
    m_db.control().m_bThrowOnLoad = false;
    EXPECT_TRUE(m_db.setSampleRate(96000.0f)); // usable afterwards
}

TEST(DatabaseCore, ADifferentControlPeriodRecompilesTheRack)
{
    TestDatabase db;
    // 128 is already the period after init, so this call must do nothing.
    db.setControlPeriod(128);
    EXPECT_TRUE(db.log().take().empty());
    db.setControlPeriod(64);
    EXPECT_EQ(db.getControlPeriod(), 64);
    const Calls calls = db.log().take();
    // "clear automation" is one of the calls a compilation makes, as the init sequence shows. Only
    // its presence is checked, so other calls may surround it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "clear automation"), calls.end());
}

TEST(DatabaseCore, LoadingIsOneStepThatClearsTheEditBufferFlag)
{
    TestDatabase db;
    db.ui().m_bFormManager = true;
    // Set beforehand so that the load has a flag to clear.
    db.getSoundDatabase()->setEditBufferModified(true);
    QZ::GP::MemoryStream state;
    state.init(QZ::GP::IStorage::eReadWrite, 128, 128);
    db.control().m_iState = 5;
    db.save(state);
    // Overwritten after saving, so the 5 can come back only from the stream.
    db.control().m_iState = 0;
    // Saving leaves the position behind the written data; without going back, the load would read
    // from there.
    state.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    // Taken after the flag was set above, so that only the notice caused by the load is counted.
    const int notices = db.ui().m_iEditBufferNotices;
    db.load(state);
    EXPECT_EQ(db.control().m_iState, 5);
    EXPECT_EQ(db.ui().m_iOverlayHides, 1);
    EXPECT_FALSE(db.getSoundDatabase()->isEditBufferModified());
    EXPECT_EQ(db.ui().m_iEditBufferNotices, notices + 1);
    EXPECT_EQ(db.log().take(), (Calls{"control save", "clear modulation", "control load"}));
}

class InstallFolder : public ::testing::Test {
protected:
    // Values left by an earlier test or run would answer the question under test, so both places
    // are emptied first.
    void SetUp() override
    {
        using QZ::GP::Registry;
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-installdir"));
        Registry::remove("InstallDir", Registry::eSetApplication);
        Registry::remove("InstallDir", Registry::eSetShared);
    }
    // The values are removed while the registry is still open; deInit comes last.
    void TearDown() override
    {
        using QZ::GP::Registry;
        Registry::remove("InstallDir", Registry::eSetApplication);
        Registry::remove("InstallDir", Registry::eSetShared);
        Registry::deInit();
    }
    TestDatabase m_db;
};

TEST_F(InstallFolder, ThePreferenceEndsWithTheFolderSeparator)
{
    using QZ::GP::Registry;
    // Both spellings must give one separator at the end: it is added to the first and not doubled
    // on the second.
    for (const char* stored : {"Root:opt:korvane", "Root:opt:korvane:"}) {
        Registry::set("InstallDir", std::string(stored), Registry::eSetShared);
        std::string dir;
        ASSERT_TRUE(m_db.getInstallDir(dir)) << stored;
        EXPECT_EQ(dir, "Root:opt:korvane:");
    }
    EXPECT_TRUE(m_db.ui().m_aFolderQuestions.empty());
}

TEST_F(InstallFolder, WithoutPreferenceOnlyAnOpenWindowAsks)
{
    std::string dir = "unchanged";
    // With no preference and no window the call fails, leaves the output string as it was and asks
    // nobody.
    EXPECT_FALSE(m_db.getInstallDir(dir));
    EXPECT_EQ(dir, "unchanged");
    EXPECT_TRUE(m_db.ui().m_aFolderQuestions.empty());

    m_db.ui().m_bWindowOpen = true;
    EXPECT_FALSE(m_db.getInstallDir(dir)); // the user cancels
    EXPECT_EQ(dir, "unchanged");
    ASSERT_EQ(m_db.ui().m_aFolderQuestions.size(), 1u);
    EXPECT_EQ(m_db.ui().m_aFolderQuestions[0], "select install dir ...");

    m_db.ui().m_sChosenFolder = "Root:home:me:korvane";
    ASSERT_TRUE(m_db.getInstallDir(dir));
    EXPECT_EQ(dir, "Root:home:me:korvane:");
    std::string stored;
    QZ::GP::Registry::get("InstallDir", "", stored, QZ::GP::Registry::eGetShared);
    // The folder is stored as chosen, without the separator; that is added only to the string
    // handed back. The shared value is read, as that is where the choice belongs.
    EXPECT_EQ(stored, "Root:home:me:korvane");
}

} // namespace

}  // namespace Database_test
