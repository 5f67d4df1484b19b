// The engine side of the UI database: the UI section of the state, the
// queue of messages for the user, the user-interface preferences, the
// deferred report of a changed preset name, and the meters' scale.
#include "AudioClassHost.h"
#include "UserMessages.h"

#include "gp/src/Common/Registry_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace UIDatabase_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// A UI database with a window whose view state is one S32.
struct WindowedUIDatabase : DB::UIDatabaseBase {
    bool hasFormManager() const override { return true; }
    void saveViewState(QZ::GP::Stream& stream) override { stream.writeS32(m_iViewState); }
    void loadViewState(QZ::GP::Stream& stream) override { m_iViewState = stream.readS32(); }
    int32_t m_iViewState = 0;
};

TEST(UIDatabase, TheSectionCarriesTheViewStateAndIsSkippedWithoutAWindow)
{
    WindowedUIDatabase writer;
    writer.m_iViewState = 1234;
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) {
        writer.save(s);
        s.writeS32(99); // the next section
    });

    WindowedUIDatabase reader;
    DB::UIDatabaseBase windowless;
    for (DB::UIDatabaseBase* ui : {static_cast<DB::UIDatabaseBase*>(&reader), &windowless}) {
        int32_t next = 0;
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) {
            ui->load(s);
            next = s.readS32();
        });
        EXPECT_EQ(next, 99);
    }
    EXPECT_EQ(reader.m_iViewState, 1234);

    // Without a window the section is an empty block that a window reads
    // without changing its state.
    const std::vector<uint8_t> empty = saveToBytes([&](QZ::GP::Stream& s) { windowless.save(s); });
    loadFromBytes(empty, [&](QZ::GP::Stream& s) { reader.load(s); });
    EXPECT_EQ(reader.m_iViewState, 1234);
}

TEST(UIDatabase, MessagesWaitInOrderForAWindow)
{
    std::string text;
    while (DB::UIDatabaseBase::getMessageToShow(text)) {
    }
    DB::UIDatabaseBase::showMessage("first");
    DB::UIDatabaseBase::showMessage(nullptr);
    DB::UIDatabaseBase::showMessage("second");
    ASSERT_TRUE(DB::UIDatabaseBase::getMessageToShow(text));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(DB::UIDatabaseBase::getMessageToShow(text));
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(DB::UIDatabaseBase::getMessageToShow(text));
}

TEST(UIDatabase, PreferencesDefaultToOnAndTheHintSwitchNegates)
{
    using QZ::GP::Registry;
    DB::UIDatabaseBase ui;
    EXPECT_TRUE(ui.getHintVisibility()); // no preference store
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-ui-preferences"));
    EXPECT_TRUE(ui.getHintVisibility());
    EXPECT_TRUE(ui.getModulationVisualization());
    ui.switchHintVisibility();
    EXPECT_FALSE(ui.getHintVisibility());
    ui.switchHintVisibility();
    EXPECT_TRUE(ui.getHintVisibility());
    Registry::set(DB::UIDatabaseBase::kModulationVisualizationKey, 0u, Registry::eSetApplication);
    EXPECT_FALSE(ui.getModulationVisualization());
    Registry::remove(DB::UIDatabaseBase::kModulationVisualizationKey, Registry::eSetApplication);
    Registry::remove(DB::UIDatabaseBase::kShowTooltipsKey, Registry::eSetApplication);
    Registry::deInit();
}

TEST(UIDatabase, AChangedPresetNameReachesTheHostAfterTheNextEvent)
{
    AudioClassHost host;
    DB::UIDatabaseBase& ui = *host.database().getUIDatabase();
    FakeBankManager& banks = host.audioClass().banks();
    banks.m_iSelectedBank = 0;
    banks.m_aBank.m_iSelected = 12;
    host.audioClass().updateGUI(); // the preset manager renamed a preset
    EXPECT_TRUE(host.interface().programNameChanges.empty());
    ui.postEventHandler(0);
    ui.postEventHandler(0);
    EXPECT_EQ(host.interface().programNameChanges, std::vector<int32_t>{12});
}

TEST(UIDatabase, TheMeterScaleIsTheRootOfTheAmplitude)
{
    const std::pair<float, float> cases[] = {{0.25f, 0.5f}, {1.0f, 1.0f}, {4.0f, 1.0f}, {0.0f, 0.0f},
                                             {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& [amplitude, meter] : cases)
        EXPECT_FLOAT_EQ(DB::UIDatabaseBase::convertAmpToMeter(amplitude), meter) << amplitude;
}

} // namespace

}  // namespace UIDatabase_test
