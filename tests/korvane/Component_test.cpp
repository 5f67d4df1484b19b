// The component model: initial state, view modes and UI IDs, suspend and
// resume, panels, the drop rule, and the component chunk byte for byte.
#include "ParameterFixture.h"

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

namespace Component_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// Counts the calls a component makes on its panel. The overrides do nothing else, so effects seen
// in a test come from the component.
class CountingPanel : public ComponentUI {
public:
    void onSuspend() override { ++m_iSuspends; }
    void onResume() override { ++m_iResumes; }
    void onPresetLoad() override { ++m_iPresetLoads; }
    void disconnect() override { ++m_iDisconnects; }
    // False means that no name is shown and leaves text untouched, so the caller can tell this
    // from a real name.
    bool getPresetNameTextEditValue(std::string& text) const override
    {
        if (m_sName.empty())
            return false;
        text = m_sName;
        return true;
    }
    int m_iSuspends = 0;
    int m_iResumes = 0;
    int m_iPresetLoads = 0;
    int m_iDisconnects = 0;
    std::string m_sName;
};

// Hands out its member panels by address, so asking for the same size twice gives the same object.
// The distinct IDs 11 to 13 show which size was chosen.
class PanelComponent : public ParamComponent {
public:
    ComponentUI* createSmallUI() override { return &m_aSmall; }
    ComponentUI* createMidUI() override { return &m_aMid; }
    ComponentUI* createBigUI() override { return &m_aBig; }
    uint32_t getSmallUIID() const override { return 11; }
    uint32_t getMidUIID() const override { return 12; }
    uint32_t getBigUIID() const override { return 13; }
    // Panels live in the component here; the rack view owns them for real.
    CountingPanel m_aSmall;
    CountingPanel m_aMid;
    CountingPanel m_aBig;
};

class FixedComponent : public ParamComponent {
public:
    bool isFix() const override { return true; }
};

TEST(ComponentState, FreshComponent)
{
    ParamComponent c;
    EXPECT_EQ(c.getViewMode(), Component::eMid);
    EXPECT_TRUE(c.isSuspended());
    EXPECT_FALSE(c.isPluggedIn());
    EXPECT_TRUE(c.isPluggedOut());
    EXPECT_TRUE(c.isComponentVisible());
    // All bits set stands for "no ID yet"; the last selected preset below uses the same mark
    // because 0 is a valid preset number.
    EXPECT_EQ(c.getID(), 0xFFFFFFFFu);
    // No database has been set here, so this text comes from the component itself and not from
    // FakeDatabase, which answers with the same words.
    EXPECT_EQ(c.getComponentName(), "not registered");
    EXPECT_FALSE(c.isInitialized());
    EXPECT_FALSE(c.hasAudio());
    EXPECT_EQ(c.getLastSelectedPresetNumber(), 0xFFFFFFFFu);
    EXPECT_TRUE(c.canBeSuspended());
    FixedComponent f;
    EXPECT_FALSE(f.canBeSuspended());
    EXPECT_FALSE(f.canBeDragged());
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 88000 is the components table ID of ParamComponent; the preset lists in the tests below
        // are keyed by it too.
        m_db.m_aNames[88000] = "Params";
        m_component = new PanelComponent();
        configure(m_component);
    }
    // TearDown runs before the fixture's members are destroyed, so the component goes while its
    // database still exists.
    void TearDown() override { delete m_component; }

    // Includes the defaults and resume, so tests start with a running component. There is no rack
    // here, and values are checked in the unit's internal copy.
    void configure(Component* c) { configureComponent(c, m_db, true); }

    FakeDatabase m_db;
    PanelComponent* m_component = nullptr;
};

TEST_F(ComponentTest, ViewModesAndUIIDs)
{
    m_component->setID(300);
    // initViewMode sets the mode silently: it disables no panel and marks nothing, which is why
    // exactly one disabled ID is expected after the next call.
    m_component->initViewMode(Component::eBig);
    // The UI ID is the component's ID plus the view mode: 300 + 2 for big, 301 for mid and 300 for
    // small.
    EXPECT_EQ(m_component->getComponentUIID(), 302u);
    // The panel being left is the one disabled, so the recorded ID is 302 from the old mode and
    // not 300 from the new one.
    m_component->setViewMode(Component::eSmall);
    ASSERT_EQ(m_db.m_aDisabledUIIDs.size(), 1u);
    EXPECT_EQ(m_db.m_aDisabledUIIDs[0], 302u);
    EXPECT_TRUE(m_db.m_bEditBufferModified);
    EXPECT_EQ(m_db.m_iEditBufferNotices, 1);
    m_component->setViewMode(Component::eMid); // flag already set: no second notice
    EXPECT_EQ(m_db.m_iEditBufferNotices, 1);
    m_db.m_bEditBufferModified = false;
    m_component->setViewMode(Component::eMid); // same mode: still disables, no mark
    EXPECT_EQ(m_db.m_aDisabledUIIDs.back(), 301u);
    EXPECT_FALSE(m_db.m_bEditBufferModified);
    m_component->storeViewMode();
    m_component->setViewMode(Component::eBig);
    m_component->restoreViewMode();
    EXPECT_EQ(m_component->getViewMode(), Component::eMid);

    FixedComponent fixed;
    configure(&fixed);
    // The change to big above has set the flag again, so it is cleared to show that a fixed
    // component's mode change leaves it alone.
    m_db.m_bEditBufferModified = false;
    fixed.setViewMode(Component::eBig);
    EXPECT_FALSE(m_db.m_bEditBufferModified);
}

TEST_F(ComponentTest, PanelsAreMadeOnDemandAndOddViewModesUseTheMidPanel)
{
    EXPECT_FALSE(m_component->hasCurrentUI());
    // The ID follows from the view mode alone, so it is known before the panel exists.
    EXPECT_EQ(m_component->getCurrentUIID(), 12u);
    // The first request creates the panel and connects it to the component and its database, as
    // the next two checks show.
    EXPECT_EQ(m_component->getCurrentUI(), &m_component->m_aMid);
    EXPECT_EQ(m_component->m_aMid.getComponent(), m_component);
    EXPECT_EQ(m_component->m_aMid.getDatabasePtr(), m_db.handle());
    // 5 is outside the three modes. No panel counts as current and the ID is 0, although the mid
    // panel was made above.
    m_component->initViewMode(static_cast<Component::eViewMode>(5));
    EXPECT_FALSE(m_component->hasCurrentUI());
    EXPECT_EQ(m_component->getCurrentUIID(), 0u);
    // Makes the component forget the mid panel, so going back to the mid mode finds none until
    // getCurrentUI is called again.
    m_component->resetComponentUI(&m_component->m_aMid);
    m_component->initViewMode(Component::eMid);
    EXPECT_FALSE(m_component->hasCurrentUI());
}

TEST_F(ComponentTest, SuspendAndResumeOnlyActOnAChange)
{
    // Panels are made on demand; without this request there would be no panel to notify and the
    // counts would stay 0.
    m_component->getCurrentUI();
    CountingPanel& panel = m_component->m_aMid;
    m_component->resume(); // running already
    EXPECT_EQ(panel.m_iResumes, 0);
    m_component->suspend();
    EXPECT_EQ(panel.m_iSuspends, 1);
    EXPECT_TRUE(m_component->isSuspended());
    // Starts at the opposite of the expected value, so a getValue that wrote nothing would fail
    // the check.
    bool on = true;
    m_component->getAudio()->findParameterByName("On/Off")->getValue(on);
    EXPECT_FALSE(on);
    m_component->suspend();
    EXPECT_EQ(panel.m_iSuspends, 1);
    m_component->resume();
    EXPECT_EQ(panel.m_iResumes, 1);
    EXPECT_FALSE(m_component->isSuspended());
}

TEST_F(ComponentTest, ParameterChangesReachUnitAndPanel)
{
    m_component->getCurrentUI();
    struct Recorder : CountingPanel {
        void onParameterChanged(ParameterBase* p) override { m_pLast = p; }
        ParameterBase* m_pLast = nullptr;
    };
    Recorder recorder;
    // The view mode is still mid, so the recorder takes over as the current panel and receives the
    // change.
    m_component->setMidUI(&recorder);
    m_component->unit()->m_pLevel->setValue(0.3f);
    EXPECT_EQ(recorder.m_pLast, m_component->unit()->m_pLevel);
    EXPECT_EQ(m_component->unit()->m_aChanged.back(), m_component->unit()->m_pLevel);
    // The recorder is destroyed at the end of this test, before TearDown deletes the component, so
    // the component must let go of it first.
    m_component->resetComponentUI(&recorder);
}

TEST_F(ComponentTest, DropRule)
{
    // The rule needs just the links between neighbours, so these components are never configured.
    // The chain is a, b, c.
    PanelComponent a, b, c;
    a.setNextItem(&b);
    b.setPrevItem(&a);
    b.setNextItem(&c);
    c.setPrevItem(&b);
    EXPECT_FALSE(a.canBeDroppedBefore(nullptr));
    EXPECT_FALSE(a.canBeDroppedBefore(&a));
    EXPECT_FALSE(a.canBeDroppedBefore(&b)); // before its own successor
    // This is a real move: the order would become b, a, c.
    EXPECT_TRUE(a.canBeDroppedBefore(&c));
    EXPECT_TRUE(c.canBeDroppedBefore(&a));
    struct Sub : PanelComponent {
        const Component* getMasterForImplictComponent() const override { return m_pMaster; }
        const Component* m_pMaster = nullptr;
    };
    // b is a's implicit sub-component: c sits inside a's group.
    Sub sub;
    // sub now belongs to a and takes b's place in the chain. c directly follows that group, so
    // dropping a before c would leave the order a, sub, c as it is.
    sub.m_pMaster = &a;
    a.setNextItem(&sub);
    sub.setPrevItem(&a);
    sub.setNextItem(&c);
    c.setPrevItem(&sub);
    EXPECT_FALSE(a.canBeDroppedBefore(&c));
}

TEST_F(ComponentTest, ComponentChunkIsByteExact)
{
    m_component->initViewMode(Component::eBig);
    m_component->getCurrentUI();
    m_component->m_aBig.m_sName = "Warm"; // what the current panel shows is saved
    m_component->setComponentVisible(false);
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_component->save(s); });
    // Saving also stores the name shown by the panel in the component, not just in the chunk.
    EXPECT_EQ(m_component->getComponentTemplateNameFromPreset(), "Warm");

    Bytes expected;
    size_t block = expected.begin();
    // View mode big, stored view mode mid from the fresh state, and 0 because the component is not
    // suspended.
    expected.u32(2).u32(1).u8(0);
    // Writes as many filler bytes as expected already holds, so the unit's chunk starts at the
    // same stream position as in the real save. The loop below skips the filler and appends the
    // rest.
    std::vector<uint8_t> audio = saveToBytes([&](QZ::GP::Stream& s) {
        for (size_t i = 0; i < expected.bytes().size(); ++i)
            s.writeU8(0);
        m_component->getAudio()->save(s);
    });
    for (size_t i = expected.bytes().size(); i < audio.size(); ++i)
        expected.u8(audio[i]);
    expected.str("Warm").u8(0);
    // The count is two higher than the 3 of the older layout tested below, for the name and the
    // visibility added at its end.
    expected.end(block, 5);
    EXPECT_EQ(chunk, expected.bytes());
}

TEST_F(ComponentTest, ChunkRoundTripRestoresStateAndNotifiesThePanel)
{
    // Stored small and current big differ from each other and from the fresh mid mode, so a
    // swapped or skipped field would show.
    m_component->initViewMode(Component::eSmall);
    m_component->storeViewMode();
    m_component->initViewMode(Component::eBig);
    m_component->setComponentTemplateNameFromPreset("Bright");
    m_component->unit()->m_pMode->setValue(2);
    m_component->suspend();
    // "Dark" comes first so that "Bright" has number 1: the loaded component must find the number
    // by name, and a plain 0 would not pass.
    m_db.m_aPresets[88000].push_back({"Dark", {}});
    m_db.m_aPresets[88000].push_back({"Bright", {}});
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_component->save(s); });

    PanelComponent other;
    configure(&other);
    other.getCurrentUI();
    loadFromBytes(chunk, [&](QZ::GP::Stream& s) { other.load(s); });
    EXPECT_EQ(other.getViewMode(), Component::eBig);
    EXPECT_EQ(other.getStoredViewMode(), Component::eSmall);
    EXPECT_TRUE(other.isSuspended());
    EXPECT_EQ(other.unit()->internalCopy().m_iMode, 2);
    EXPECT_EQ(other.getComponentTemplateNameFromPreset(), "Bright");
    EXPECT_EQ(other.getLastSelectedPresetNumber(), 1u);
    EXPECT_EQ(other.m_aMid.m_iPresetLoads, 0); // the big panel is current now
}

TEST_F(ComponentTest, OlderChunkWithoutNameAndVisibilityKeepsTheirDefaults)
{
    Bytes older;
    size_t block = older.begin();
    older.u32(0).u32(0).u8(1);
    size_t audio = older.begin();
    older.s32(0);
    older.end(audio, 1);
    older.end(block, 3);
    // These three values differ from a fresh component's. The load empties the missing name but
    // leaves the preset number and the visibility as they are.
    m_component->setComponentTemplateNameFromPreset("Old");
    m_component->setLastSelectedPresetNumber(4);
    m_component->setComponentVisible(false);
    loadFromBytes(older.bytes(), [this](QZ::GP::Stream& s) { m_component->load(s); });
    EXPECT_EQ(m_component->getComponentTemplateNameFromPreset(), "");
    EXPECT_EQ(m_component->getLastSelectedPresetNumber(), 4u);
    EXPECT_FALSE(m_component->isComponentVisible());
    EXPECT_EQ(m_component->getViewMode(), Component::eSmall);
    EXPECT_TRUE(m_component->isSuspended());
}

TEST_F(ComponentTest, ChunkThatEndsBeforeItsCountedItemsLoadsTheDefaults)
{
    // The header promises five items, but the block ends after the view
    // modes; another chunk follows it in the stream.
    Bytes shorter;
    size_t block = shorter.begin();
    shorter.u32(0).u32(2);
    shorter.end(block, 5);
    // A reader that trusted the count would take this 1 for the suspended flag and switch the
    // component off.
    shorter.u8(1).u32(0xABCD1234u);
    m_component->setComponentTemplateNameFromPreset("Old");
    m_component->setComponentVisible(false);
    ASSERT_FALSE(m_component->isSuspended());
    loadFromBytes(shorter.bytes(), [this](QZ::GP::Stream& s) {
        m_component->load(s);
        EXPECT_EQ(s.readU8(), 1u); // the stream stands right behind the block
        EXPECT_EQ(s.readU32(), 0xABCD1234u);
    });
    // The flag was missing from the block, so the component goes on running as before the load.
    EXPECT_FALSE(m_component->isSuspended());
    EXPECT_EQ(m_component->getViewMode(), Component::eSmall);
    EXPECT_EQ(m_component->getStoredViewMode(), Component::eBig);
    EXPECT_EQ(m_component->getComponentTemplateNameFromPreset(), "");
    EXPECT_FALSE(m_component->isComponentVisible());
}

TEST_F(ComponentTest, LocalPresetNeverSwitchesOrResizes)
{
    // A preset saved while running, in the big size.
    m_component->initViewMode(Component::eBig);
    m_component->unit()->m_pLevel->setValue(0.7f);
    const std::vector<uint8_t> preset = saveToBytes([this](QZ::GP::Stream& s) { m_component->saveLocalPreset(s); });
    m_component->initViewMode(Component::eSmall);
    m_component->suspend();
    // Overwrites the level after saving, so finding 0.7 again proves that the preset was loaded
    // while the switch and size stayed put.
    m_component->unit()->m_pLevel->setValue(0.1f);
    loadFromBytes(preset, [this](QZ::GP::Stream& s) { m_component->loadLocalPreset(s); });
    EXPECT_TRUE(m_component->isSuspended());
    bool on = true;
    m_component->getAudio()->findParameterByName("On/Off")->getValue(on);
    EXPECT_FALSE(on);
    EXPECT_EQ(m_component->getViewMode(), Component::eSmall);
    EXPECT_EQ(m_component->unit()->internalCopy().m_fLevel, 0.7f);
    EXPECT_FALSE(m_component->isLoadingLocalPreset());
}

TEST_F(ComponentTest, CorruptChunkThrowsAndClearsTheLocalPresetFlag)
{
    std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_component->save(s); });
    // Cutting the chunk in half leaves a block that announces more than the stream holds.
    chunk.resize(chunk.size() / 2);
    EXPECT_THROW(loadFromBytes(chunk, [this](QZ::GP::Stream& s) { m_component->loadLocalPreset(s); }),
                 QZ::VANE::DB::ChunkBlockError);
    // The flag must be cleared on the way out of an exception too, or the component would still
    // count as loading a local preset.
    EXPECT_FALSE(m_component->isLoadingLocalPreset());
    const std::vector<uint8_t> junk = {1, 2, 3};
    EXPECT_THROW(loadFromBytes(junk, [this](QZ::GP::Stream& s) { m_component->load(s); }),
                 QZ::VANE::DB::ChunkBlockError);
}

TEST_F(ComponentTest, DestructionReleasesPanelsAndTheUnit)
{
    auto* c = new PanelComponent();
    configure(c);
    // Declared outside the component so that it outlives the delete and can be examined
    // afterwards.
    CountingPanel outside; // panels are owned by the view, never by the component
    c->setSmallUI(&outside);
    delete c;
    EXPECT_EQ(outside.m_iDisconnects, 1);
    // CountingPanel's disconnect merely counts, so the pointer must have been cleared by other
    // code during the release.
    EXPECT_EQ(outside.getComponent(), nullptr);
}

} // namespace

}  // namespace Component_test
