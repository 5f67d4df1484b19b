/*
 * Checks how parameters of the rack's components are numbered as host automation slots, and how
 * values and gestures travel between those slots and the host. Most tests use one rig: set-up
 * numbers the slots by component type, and a refresh then connects slots to the parameters of
 * components in the rack, so a test adds its stages first and refreshes afterwards. Host values
 * enter through an event or a direct call, while touches and changes leave through a recording
 * host whose call list is compared as text. The tests of the product's own type list build their
 * databases themselves.
 */
#include "AudioClassHost.h"
#include "HostAutomationRig.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/HostAutomationDBKV_DB.h"
#include "src/database/HostAutomationDB_DB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace HostAutomation_test {

using namespace korvane_test;
using QZ::VANE::DB::ComponentsTable;
using QZ::VANE::DB::HostAutomationDB;

namespace {

// Inheriting from the rig lets the tests use its database and automation as their own members.
// Each test gets a new fixture, so slots and stages do not carry over.
class HostAutomationTest : public ::testing::Test, protected HostAutomationRig {
protected:
    void send(uint32_t slot, float value) { sendHostValue(m_aAutomation, slot, value); }
    std::string nameOf(uint32_t slot, int32_t length = 100)
    {
        // The text starts out filled so that a call which leaves it alone shows up: a length of 0
        // has to produce an empty name, not "previous".
        std::string name = "previous";
        m_aAutomation.getParameterName(slot, length, name);
        return name;
    }
};

// A host that records what the instance tells it about automation.
class RecordingHost : public TestHost {
public:
    RecordingHost() : TestHost(2, 2) {}
    void touchAutomationParameter(uint32_t slot, QZ::AB::eThread thread) override
    {
        // The entry holds the slot and then the thread, so "touch 5 1" is slot 5 on thread 1.
        // Changes are recorded with their value in place of the thread.
        calls.push_back("touch " + std::to_string(slot) + " " + std::to_string(thread));
    }
    void changeAutomationParameter(uint32_t slot, float value, QZ::AB::eThread) override
    {
        calls.push_back("change " + std::to_string(slot) + " " + std::to_string(value));
    }
    void releaseAutomationParameter(uint32_t slot, QZ::AB::eThread thread) override
    {
        calls.push_back("release " + std::to_string(slot) + " " + std::to_string(thread));
    }
    std::vector<std::string> calls;
};

// The audio class with that host; its event handling passes automation
// events to host automation as the hub does.
class HostedAudioClass : public FakeAudioClass {
public:
    // The automation is held by reference and must outlive this object. In the tests it belongs to
    // the fixture, while the audio class is a local.
    HostedAudioClass(CallLog& log, HostAutomationDB& automation) : FakeAudioClass(log), m_rAutomation(automation) {}
    QZ::AB::InterfaceBase* getHostInterface() const override { return &m_aHost; }
    void processEvent(const QZ::VANE::AUDIO::Event& event) override
    {
        // The cast is unchecked, so this class may be given automation events only.
        m_rAutomation.doEvent(static_cast<const QZ::VANE::AUDIO::ABAutomationEvent&>(event));
    }
    HostAutomationDB& m_rAutomation;
    // Mutable because getHostInterface is const but hands out a pointer through which the host can
    // be changed.
    mutable RecordingHost m_aHost;
};

} // namespace

// All types are first numbered with their original parameters, and only then come the later ones.
// Wah takes slots 0 and 1 plus the reserved 2, the compressor 3 and 4, the gain stage 5 and 6. The
// three "Invert" parameters, which carry a later version stamp, follow as 7, 8 and 9. A new
// parameter thus goes to the end and leaves the older slot numbers as they were.
TEST_F(HostAutomationTest, SlotsAreNumberedOverTheTypesOldestParametersFirst)
{
    // Every component also has the automatable "On/Off".
    const char* expected[] = {
        "Wah Gain",        "Wah On/Off",        "<reserved> <reserved>",  "Tube Compressor Gain",
        "Tube Compressor On/Off", "Gain Stage Gain", "Gain Stage On/Off", "Wah Invert",
        "Tube Compressor Invert", "Gain Stage Invert", "<unused>",
    };
    for (uint32_t slot = 0; slot < std::size(expected); ++slot)
        EXPECT_EQ(nameOf(slot), expected[slot]) << slot;
    EXPECT_EQ(nameOf(549), "<unused>");
    // Even the largest 32-bit slot number must give a name, so a lookup has to check the range
    // before it uses the number.
    EXPECT_EQ(nameOf(0xFFFFFFFFu), "<unused>");
    EXPECT_EQ(nameOf(600, 5), "<unus");
    // A reserved slot has a record with a value conversion, although no parameter stands behind
    // it. Slot 10, which is unused, has no record at all.
    ASSERT_NE(m_aAutomation.getAutomatableParameter(2), nullptr);
    EXPECT_EQ(m_aAutomation.getAutomatableParameter(2)->m_pValueToText, QZ::VANE::COMP::CONV::zero_to_ten);
    EXPECT_EQ(m_aAutomation.getAutomatableParameter(10), nullptr);
}

TEST_F(HostAutomationTest, NamesShortenStepByStep)
{
    // The full name has 20 characters and is kept down to that length. At 19 it becomes three
    // letters of the component, a dot and the parameter, 8 characters in all. Length 7 merely cuts
    // that form. From 6 down the form is one letter, a dot and two letters, which is then cut in
    // turn. Zero and negative lengths give an empty name.
    const std::pair<int32_t, const char*> cases[] = {
        {100, "Tube Compressor Gain"}, {20, "Tube Compressor Gain"}, {19, "Tub.Gain"}, {8, "Tub.Gain"},
        {7, "Tub.Gai"},                {6, "T.Ga"},                  {4, "T.Ga"},     {3, "T.G"},
        {2, "T."},                     {0, ""},                      {-5, ""},
    };
    for (const auto& [length, name] : cases)
        EXPECT_EQ(nameOf(3, length), name) << length;
}

TEST_F(HostAutomationTest, OnlyTheFirstComponentOfATypeIsConnected)
{
    GainStageAU* first = addStage(77000);
    GainStageAU* second = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    // Slots 5 and 9 are the gain stage's "Gain" and "Invert" in the numbering above. The result -1
    // means that the parameter has no slot.
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(first->m_pGain), 5);
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(first->m_pInvert), 9);
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(second->m_pGain), -1);

    // The new stage goes in before the first one. After the refresh it owns slot 5 and the former
    // owner has none, so position in the rack decides and not age.
    GainStageAU* top = addStage(77000, first->getComponent());
    m_aAutomation.refreshHostAutomationConnections();
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(top->m_pGain), 5);
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(first->m_pGain), -1);

    // Taking the parameter off its slot does not pass the slot on to the next stage. Until another
    // refresh it reads as 0 and "unused".
    m_aAutomation.removeConnectionsToTarget(top->m_pGain);
    EXPECT_EQ(m_aAutomation.getAutomationIDForParameter(top->m_pGain), -1);
    EXPECT_EQ(m_aAutomation.getParameterValue(5), 0.0f);
    std::string text;
    m_aAutomation.getParameterDisplay(5, 0, text);
    EXPECT_EQ(text, "unused");
}

TEST_F(HostAutomationTest, HostValuesApplySilentlyAndClamped)
{
    GainStageAU* stage = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    // The counter is compared at the end. A host value that was reported back would raise it.
    const int reportsBefore = m_aDatabase.control().m_aAutomation.m_iReports.load();
    // 0.25 passes unchanged, while 1.5 and -3 are brought to the ends of the range 0 to 1. The
    // slot has to read back the limited value, not the one sent.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-3.0f, 0.0f}};
    for (const auto& [sent, applied] : cases) {
        send(5, sent);
        EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), applied) << sent;
        EXPECT_FLOAT_EQ(m_aAutomation.getParameterValue(5), applied);
    }
    EXPECT_EQ(m_aDatabase.control().m_aAutomation.m_iReports.load(), reportsBefore) << "never echoed to the host";
    // The silent flag must not remain on the parameter, or later edits by the user would be silent
    // too.
    EXPECT_FALSE(stage->m_pGain->hasFlag(ParameterBase::kSilent));

    send(0, 0.9f); // unconnected
    // Gain still stands at 0 from the -3 case, and it must be 0 after the NaN as well.
    m_aAutomation.setParameterValue(5, std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), 0.0f);
}

// From the clear at the start of a compile to the end of its refresh a host
// value waits, and the next block gives it to the slot's parameter then;
// one whose slot stays unconnected is dropped, never applied later.
TEST_F(HostAutomationTest, HostValuesDuringARebuildWaitForIt)
{
    GainStageAU* stage = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    const int reportsBefore = m_aDatabase.control().m_aAutomation.m_iReports.load();
    const float gainBefore = stage->m_pGain->getNormedValue();

    // From here until the refresh, slot 5 has no parameter to write to, so the values sent below
    // have to be kept.
    m_aAutomation.clearHostAutomationConnections();
    send(5, 0.31f);
    send(9, 1.0f);
    send(0, 0.9f); // the wah's gain: no wah in the rack
    // Applying in the middle of the rebuild must neither write the values nor lose them, because
    // the same values are expected after the refresh.
    m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), gainBefore) << "not while the rebuild runs";

    m_aAutomation.refreshHostAutomationConnections();
    m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), 0.31f);
    EXPECT_FLOAT_EQ(stage->m_pInvert->getNormedValue(), 1.0f);
    EXPECT_EQ(m_aDatabase.control().m_aAutomation.m_iReports.load(), reportsBefore) << "never echoed to the host";

    // A wah arrives only after the waiting values were handed out. The 0.9 sent to slot 0 earlier
    // must be gone by then, or it would jump onto the new component.
    GainStageAU* wah = addStage(WahStandIn::kTableID);
    const float wahBefore = wah->m_pGain->getNormedValue();
    m_aAutomation.refreshHostAutomationConnections();
    m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(wah->m_pGain->getNormedValue(), wahBefore);
}

TEST_F(HostAutomationTest, ANewerHostValueReplacesOneThatWaits)
{
    GainStageAU* stage = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    m_aAutomation.clearHostAutomationConnections();
    send(5, 0.31f);
    // One value is kept per slot and the later one wins: 0.43 is applied and 0.31 is lost.
    send(5, 0.43f);
    m_aAutomation.refreshHostAutomationConnections();
    m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), 0.43f);

    m_aAutomation.clearHostAutomationConnections();
    send(5, 0.31f);
    m_aAutomation.refreshHostAutomationConnections();
    // The slot is connected again, so this value goes straight to the parameter while 0.31 still
    // waits. The direct write has to cancel the waiting one, otherwise the next call would set
    // gain back to 0.31.
    send(5, 0.62f); // applied at once: the older value must not follow it
    m_aAutomation.applyWaitingHostValues();
    EXPECT_FLOAT_EQ(stage->m_pGain->getNormedValue(), 0.62f);
}

TEST_F(HostAutomationTest, ValueTextsAreCutAndUnusedSlotsSaySo)
{
    addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    struct tCase {
        uint32_t slot;
        int32_t length;
        const char* text;
    };
    // Slot 5 shows 0.5 on a scale of zero to ten as "5.00", and length 2 cuts that to "5.". Slot 2
    // is reserved, and 549 and 550 have no parameter. These say "unused", which is cut by the same
    // rule to "unu" at length 3.
    const tCase cases[] = {{5, 100, "5.00"}, {5, 2, "5."}, {5, 0, ""}, {2, 100, "unused"}, {549, 3, "unu"},
                           {550, 100, "unused"}};
    for (const tCase& c : cases) {
        std::string text = "previous";
        m_aAutomation.getParamStringFromVal(c.slot, 0.5f, text, c.length);
        EXPECT_EQ(text, c.text) << c.slot << " " << c.length;
    }
    std::string step;
    m_aAutomation.getParameterStepName(5, 1.0f, step);
    EXPECT_EQ(step, "10.00");
}

TEST_F(HostAutomationTest, ParameterInfoKeepsTheRequestedNameLength)
{
    QZ::AB::ParameterInfo info;
    // The field is input as well as part of the result: the caller sets the limit, and filling in
    // the rest must not reset it. Slot 3 at length 7 gives the same cut name as in the name test.
    info.maxNameLength = 7;
    m_aAutomation.getParameterInfo(3, info);
    EXPECT_EQ(info.maxNameLength, 7);
    EXPECT_EQ(info.name, "Tub.Gai");

    // For a slot without a parameter nothing is written, so the caller's structure keeps what it
    // held.
    QZ::AB::ParameterInfo untouched;
    untouched.name = "keep";
    m_aAutomation.getParameterInfo(549, untouched);
    EXPECT_EQ(untouched.name, "keep");
}

TEST(HostAutomationKV, TheProductListsSixtyTypesOnce)
{
    const auto types = QZ::VANE::DB::HostAutomationDBKV::getAutomatableTypes();
    ASSERT_EQ(types.size(), 60u);
    EXPECT_EQ(types.front(), 21000u);
    EXPECT_EQ(types[1], 22000u);
    EXPECT_EQ(types.back(), 71000u);
    // A set drops duplicates, so equal sizes prove that no type is listed twice. A repeated type
    // would be numbered twice and shift the slots behind it.
    std::set<uint32_t> unique(types.begin(), types.end());
    EXPECT_EQ(unique.size(), types.size());
    // These types must stay out of the list. Adding one in the middle would move the slots of the
    // types after it.
    for (uint32_t without : {6000u, 63000u, 7000u, 8000u, 50000u, 51000u, 55000u, 74000u, 75000u, 76000u})
        EXPECT_EQ(unique.count(without), 0u) << without;
}

// The product's numbering formed for the one instance alone, as before the
// process shared its tables: what a shared table must hold.
class OwnSlotsKV : public QZ::VANE::DB::HostAutomationDBKV {
protected:
    // Returning this instance's own freshly formed slots goes round the shared table, which gives
    // the test an independent result to compare with.
    std::shared_ptr<const QZ::VANE::DB::HostAutomationDBSlots> slotsToNumber() override { return formSlots(); }
};

// Every slot as "component / parameter", "-" for none.
std::vector<std::string> slotNames(HostAutomationDB& automation)
{
    std::vector<std::string> names;
    // Empty slots are listed too, so an index in the result is a slot number and comparing two
    // lists also compares positions.
    for (uint32_t slot = 0; slot < HostAutomationDB::kNumSlots; ++slot) {
        const HostAutomationDB::AutomatableParameter* record = automation.getAutomatableParameter(slot);
        names.push_back(record != nullptr ? record->m_sComponentName + " / " + record->m_sParameterName : "-");
    }
    return names;
}

// The product's slot records serve every instance of a process whose
// samples would be the same: an instance whose registry holds other types
// (a wah and a tube compressor of a test's own beside the rack's, or the
// rack's alone) numbers the slots of its own types, whichever of the two
// was set up first.
TEST(HostAutomationKV, InstancesWhoseRegistriesHoldOtherTypesNumberTheSlotsOfTheirOwn)
{
    // Both orders are tried because the instance set up first could leave its table behind for the
    // second. An error of that kind would show in one order only.
    for (const bool wahFirst : {true, false}) {
        FixedRackDatabase withWah{typesWithAutomation()};
        FixedRackDatabase withoutWah;
        QZ::VANE::DB::HostAutomationDBKV wah;
        QZ::VANE::DB::HostAutomationDBKV rackOnly;
        OwnSlotsKV wahAlone;
        OwnSlotsKV rackOnlyAlone;
        // Each automation is announced to its rack before its set-up, the same order that the
        // rig's constructor uses.
        withWah.announceDatabase(&wah);
        withoutWah.announceDatabase(&rackOnly);
        for (QZ::VANE::DB::HostAutomationDBKV* automation :
             wahFirst ? std::vector{&wah, &rackOnly} : std::vector{&rackOnly, &wah})
            automation->setupHostAutomatableParameters();
        withWah.announceDatabase(&wahAlone);
        wahAlone.setupHostAutomatableParameters();
        withoutWah.announceDatabase(&rackOnlyAlone);
        rackOnlyAlone.setupHostAutomatableParameters();
        const std::vector<std::string> wahSlots = slotNames(wah);
        // Without this check the comparisons below could pass on lists that hold nothing but "-".
        ASSERT_EQ(wahSlots.front(), "Wah / Gain") << wahFirst;
        EXPECT_EQ(wahSlots, slotNames(wahAlone)) << wahFirst;
        EXPECT_EQ(slotNames(rackOnly), slotNames(rackOnlyAlone)) << wahFirst;
        // The two registries have to lead to different lists. If they matched, the test could not
        // tell a wrongly shared table from a right one.
        EXPECT_NE(slotNames(rackOnly), wahSlots) << wahFirst;
    }
}

TEST_F(HostAutomationTest, TouchChangeAndReleaseReachTheHost)
{
    CallLog log;
    HostedAudioClass audioClass(log, m_aAutomation);
    // The audio class and the database have to know each other before the gestures start, since
    // the host is reached through the audio class.
    audioClass.m_pDatabase = &m_aDatabase;
    m_aDatabase.setIInstrument(&audioClass);
    QZ::GP::HThread::_getHCurrentThread(m_aDatabase.getUIThread());
    GainStageAU* connected = addStage(77000);
    GainStageAU* second = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    std::vector<std::string>& calls = audioClass.m_aHost.calls;

    // With the engine off, the touch and the release still reach the host and only the change
    // between them is held back.
    audioClass.m_bEngine = false;
    m_aAutomation.onTouch(connected->m_pGain);
    m_aAutomation.sendHostAutomationEvent(connected->m_pGain);
    m_aAutomation.onUnTouch(connected->m_pGain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "release 5 1"})) << "changes wait for the engine";

    calls.clear();
    audioClass.m_bEngine = true;
    connected->m_pGain->setNormedValue(0.25f);
    m_aAutomation.onTouch(connected->m_pGain);
    m_aAutomation.sendHostAutomationEvent(connected->m_pGain);
    m_aAutomation.onUnTouch(connected->m_pGain);
    // The second stage is of a type whose slot belongs to the first, so its whole gesture must add
    // nothing to the list.
    m_aAutomation.onTouch(second->m_pGain);
    m_aAutomation.sendHostAutomationEvent(second->m_pGain);
    m_aAutomation.onUnTouch(second->m_pGain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "change 5 " + std::to_string(0.25f), "release 5 1"}))
        << "no slot, no host call";

    calls.clear();
    // The mark is cleared first, so that finding it set afterwards can only come from the host
    // value.
    m_aDatabase.getSoundDatabase()->setEditBufferModified(false);
    m_aAutomation.setParameterValue(5, 0.75f, 0, 0);
    EXPECT_FLOAT_EQ(connected->m_pGain->getNormedValue(), 0.75f);
    EXPECT_TRUE(calls.empty()) << "a host value is not echoed";
    EXPECT_TRUE(m_aDatabase.getSoundDatabase()->isEditBufferModified());
    m_aDatabase.getSoundDatabase()->setEditBufferModified(false);
    m_aAutomation.setParameterValue(0, 0.75f, 0, 0);
    EXPECT_TRUE(m_aDatabase.getSoundDatabase()->isEditBufferModified()) << "unconnected slots mark it too";
    // The audio class is a local that ends with this test while the database lives on in the
    // fixture, so the database is pointed back to its own audio class first.
    m_aDatabase.setIInstrument(&m_aDatabase.audioClass());
}

// The host hears one grab per slot and one release per grab, also when the
// editor touches twice or releases what it never grabbed; a grab whose
// parameter leaves the slot, or that is still open when the editor closes,
// is released by its slot; and the program's own rebuilds report nothing.
TEST_F(HostAutomationTest, EveryReleaseMatchesOneGrab)
{
    CallLog log;
    HostedAudioClass audioClass(log, m_aAutomation);
    audioClass.m_pDatabase = &m_aDatabase;
    audioClass.m_bEngine = true;
    m_aDatabase.setIInstrument(&audioClass);
    QZ::GP::HThread::_getHCurrentThread(m_aDatabase.getUIThread());
    GainStageAU* stage = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    std::vector<std::string>& calls = audioClass.m_aHost.calls;
    QZ::VANE::COMP::ParameterBase* gain = stage->m_pGain;

    // A release without a grab comes first, then two grabs and two releases. Out of these five
    // calls the host may hear just one touch and one release.
    m_aAutomation.onUnTouch(gain);
    m_aAutomation.onTouch(gain);
    m_aAutomation.onTouch(gain);
    m_aAutomation.onUnTouch(gain);
    m_aAutomation.onUnTouch(gain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "release 5 1"}));

    calls.clear();
    m_aAutomation.onTouch(gain);
    // The release goes out here. The editor's own release that follows finds no open grab and must
    // stay unheard.
    m_aAutomation.releaseAllTouches();
    m_aAutomation.onUnTouch(gain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "release 5 1"})) << "the editor closed mid-gesture";

    calls.clear();
    m_aAutomation.onTouch(gain);
    // The slot has to be released while it is still known. Once the parameter is disconnected, its
    // later release can no longer be traced to slot 5.
    m_aAutomation.removeConnectionsToTarget(gain);
    m_aAutomation.onUnTouch(gain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "release 5 1"})) << "the parameter left its slot";

    calls.clear();
    // Gain lost its slot in the step before, so it has to be connected again. Otherwise the
    // silence checked below would prove nothing.
    m_aAutomation.refreshHostAutomationConnections();
    {
        // Reports are held back for as long as this object lives. The braces end it before the
        // next touch, which must be heard again.
        const HostAutomationDB::Quiet quiet(&m_aAutomation);
        gain->setNormedValue(0.25f);
        m_aAutomation.sendHostAutomationEvent(gain);
    }
    EXPECT_TRUE(calls.empty()) << "a rebuild reports nothing";
    m_aAutomation.onTouch(gain);
    m_aAutomation.sendHostAutomationEvent(gain);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 5 1", "change 5 " + std::to_string(0.25f)}));
    m_aAutomation.onUnTouch(gain);
    m_aDatabase.setIInstrument(&m_aDatabase.audioClass());
}

// The host hears a change only inside a grab of its parameter: a change
// nobody grabbed (a preset, a program change, the plug-in itself) is not
// reported; an edit the user makes at once is a gesture of its own (grab,
// change, release), and inside a gesture the user holds it adds nothing.
TEST_F(HostAutomationTest, ChangesReachTheHostOnlyInsideAGrab)
{
    CallLog log;
    HostedAudioClass audioClass(log, m_aAutomation);
    audioClass.m_pDatabase = &m_aDatabase;
    audioClass.m_bEngine = true;
    m_aDatabase.setIInstrument(&audioClass);
    QZ::GP::HThread::_getHCurrentThread(m_aDatabase.getUIThread());
    GainStageAU* stage = addStage(77000);
    m_aAutomation.refreshHostAutomationConnections();
    std::vector<std::string>& calls = audioClass.m_aHost.calls;
    QZ::VANE::COMP::ParameterBase* gain = stage->m_pGain;
    const std::string change = "change 5 " + std::to_string(0.25f);
    // The value is set once before the loop, so each case reports the same 0.25 and only the
    // gesture around it differs.
    gain->setNormedValue(0.25f);

    // The last three cases expect the same three calls. What differs is who opens the grab: the
    // edit itself, or the user who already holds the parameter.
    const struct {
        const char* what;
        bool held; // the user holds the parameter (a drag) around the edit
        bool atOnce; // an edit made at once (openEditGrab around it)
        std::vector<std::string> heard;
    } cases[] = {
        {"a change nobody grabbed", false, false, {}},
        {"an edit made at once", false, true, {"touch 5 1", change, "release 5 1"}},
        {"an edit inside a drag", true, true, {"touch 5 1", change, "release 5 1"}},
        {"a change inside a drag", true, false, {"touch 5 1", change, "release 5 1"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        if (c.held)
            m_aAutomation.onTouch(gain);
        // As a UserEdit does around the write.
        const bool opened = c.atOnce && m_aAutomation.openEditGrab(gain);
        m_aAutomation.sendHostAutomationEvent(gain);
        // The close is paired with an open that returned true. When the open declines, the grab
        // belongs to the user and is left for onUnTouch to end.
        if (opened)
            m_aAutomation.closeEditGrab(gain);
        if (c.held)
            m_aAutomation.onUnTouch(gain);
        EXPECT_EQ(calls, c.heard) << c.what;
    }
    m_aDatabase.setIInstrument(&m_aDatabase.audioClass());
}

TEST_F(HostAutomationTest, FixedComponentsDoNotModifyThePreset)
{
    GainStageAU* stage = addStage(77000);
    // The tape deck is not added by the test; the rack already contains it, which is what makes it
    // a fixed component here.
    Component* tapeDeck = m_aDatabase.rack().findOccurrence(static_cast<ComponentsTable>(TapeDeck2StandIn::kTableID), 1);
    ASSERT_NE(tapeDeck, nullptr);
    auto* fixed = static_cast<GainStageAU*>(tapeDeck->getAudio());
    struct tCase {
        const char* what;
        ParameterBase* parameter;
        bool modifies;
    };
    const tCase cases[] = {
        {"a user component's saved parameter", stage->m_pGain, true},
        {"a fixed component's saved parameter", fixed->m_pGain, false},
    };
    for (const tCase& c : cases) {
        // The mark is cleared for each case. The first case sets it, and a leftover would make the
        // fixed component seem to modify the preset.
        m_aDatabase.getSoundDatabase()->setEditBufferModified(false);
        m_aAutomation.sendHostAutomationEvent(c.parameter);
        EXPECT_EQ(m_aDatabase.getSoundDatabase()->isEditBufferModified(), c.modifies) << c.what;
    }
}

}  // namespace HostAutomation_test
