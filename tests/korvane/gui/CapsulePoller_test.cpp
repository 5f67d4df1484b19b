// The link of a control to its parameter: subscriber bits, the dirty test,
// rebinding, modulation drops, and the undo records with their merge rule.
#include "ControlsRig.h"

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/gui/Controls/TwoParameterUndoRecord_GUI.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "uia/src/Events/EventData_UIA.h"

namespace CapsulePoller_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;

namespace {

// The smallest concrete poller: it supplies the control that the base class asks for and counts
// onCapsuleSet calls, so a test can tell how often a binding took place.
struct Poller : CapsulePoller {
    QZ::XGL::Control* getControlPtr() override { return &control; }
    void onCapsuleSet() override { ++capsuleSets; }
    QZ::XGL::Control control;
    int capsuleSets = 0;
};

struct Binding : ::testing::Test {
    AmpRig rig;
};

} // namespace

TEST_F(Binding, PollersTakeTheLowestFreeBitAndRebindingGivesTheOldOneBack)
{
    Poller a, b, c;
    a.setParameter(rig.bass());
    b.setParameter(rig.bass());
    // Each mask is a single bit, handed out from the lowest up: a gets bit 0 (mask 1) and b gets
    // bit 1 (mask 2).
    EXPECT_EQ(a.getSubscriptionMask(), 1u);
    EXPECT_EQ(b.getSubscriptionMask(), 2u);
    a.resetParameter();
    c.setParameter(rig.bass());
    // c takes the bit that a gave back, not the next unused one, which would have been mask 4.
    EXPECT_EQ(c.getSubscriptionMask(), 1u);
    // Binding again unbinds first: no bit leaks per rebind.
    for (int i = 0; i < 40; ++i)
        b.setParameter(rig.bass());
    // b's own bit is freed before the search for a new one, and c still holds bit 0, so each of
    // the 40 rebinds lands on bit 1 again.
    EXPECT_EQ(b.getSubscriptionMask(), 2u);
    EXPECT_EQ(rig.bass()->getSubscriberMask(), 3u);
    // One first binding plus 40 rebinds. The unbinding inside a rebind adds nothing to the count.
    EXPECT_EQ(b.capsuleSets, 41);
    b.setParameter(rig.treble());
    // Moving b to another parameter clears its bit on the old one: 3 loses b's 2 and c's 1 stays.
    EXPECT_EQ(rig.bass()->getSubscriberMask(), 1u);
}

TEST_F(Binding, EveryPollerSeesEachChangeOncePerTick)
{
    Poller a, b;
    a.setParameter(rig.bass());
    b.setParameter(rig.bass());
    // Binding marks the parameter changed for everybody.
    EXPECT_TRUE(a.isDirty());
    EXPECT_TRUE(b.isDirty());
    // A look uses up the change: isDirty clears the caller's own bit, so a second look with no new
    // change in between reports nothing.
    EXPECT_FALSE(a.isDirty());
    rig.bass()->setValue(7.0f);
    EXPECT_TRUE(a.isDirty());
    EXPECT_FALSE(a.isDirty());
    // a's test left b's bit alone.
    EXPECT_TRUE(b.isDirty());
    EXPECT_FALSE(b.isDirty());
    EXPECT_FLOAT_EQ(a.getParameterValue(), 7.0f);
}

// A value the engine wrote (into the audio data itself, as a host value or
// the engine's own logic does) shows on the poller's next look, however
// long the parameter had rested before: how often the looks come is the
// form manager's business (it rests, ticking less often, while nothing
// changes).
TEST_F(Binding, AValueTheEngineWroteShowsOnTheNextLookAfterAnyRest)
{
    Poller p;
    p.setParameter(rig.bass());
    EXPECT_TRUE(p.isDirty());
    // Writes the level straight into the audio data, under the blocker that is held to the end of
    // the lambda. No setValue call announces the change, so the poller has to find it by itself
    // when it looks.
    const auto engineWrites = [this](float level) {
        QZ::VANE::AUDIO::RackBlocker blocker;
        static_cast<ParamAudioData*>(rig.amp->getAudioData(blocker))->m_fLevel = level;
    };
    for (const int rest : {0, 1, 30, 200}) {
        for (int i = 0; i < rest; ++i)
            EXPECT_FALSE(p.isDirty());
        // The four rests give the levels 2, 3, 4 and 6 (30 % 7 is 2, 200 % 7 is 4). Each differs
        // from the one before, since writing the same level again would be no change to detect.
        const float level = 2.0f + float(rest % 7);
        engineWrites(level);
        EXPECT_TRUE(p.isDirty()) << "after " << rest << " quiet looks";
        EXPECT_FLOAT_EQ(rig.value(rig.bass()), level);
        EXPECT_FALSE(p.isDirty());
    }
    rig.bass()->setValue(7.0f);
    EXPECT_TRUE(p.isDirty()) << "a value set here shows at once";
}

TEST_F(Binding, WithEverySubscriberBitTakenThePollerGetsMaskZeroAndNeverReports)
{
    std::vector<std::unique_ptr<Poller>> pollers;
    // The last of these 32 pollers ends up without a bit, so no more than 31 are to be had on one
    // parameter.
    for (int i = 0; i < 32; ++i) {
        pollers.push_back(std::make_unique<Poller>());
        pollers.back()->setParameter(rig.bass());
    }
    Poller& last = *pollers.back();
    EXPECT_EQ(last.getSubscriptionMask(), 0u);
    rig.bass()->setValue(3.0f);
    // Running out of bits raises no error when binding. Mask 0 simply overlaps no change bit, so
    // this poller stays silent while the first one still sees the same change.
    EXPECT_FALSE(last.isDirty());
    EXPECT_TRUE(pollers.front()->isDirty());
}

TEST_F(Binding, AnUnboundPollerIsInert)
{
    Poller p;
    // Counted beforehand, so that the last check can show that recordEdit on an unbound poller
    // leaves no step in the undo buffer.
    const int32_t steps = rig.undo().getNumUndos();
    EXPECT_FALSE(p.isDirty());
    EXPECT_EQ(p.getParameterValue(), 0.0f);
    EXPECT_EQ(p.getDatabasePtr(), nullptr);
    p.touch();
    p.unTouch();
    EXPECT_FALSE(p.recordEdit<float>(1.0f));
    EXPECT_EQ(rig.undo().getNumUndos(), steps);
}

TEST_F(Binding, ARecordIsNamedAfterComponentAndParameterAndSwapsOnTraversal)
{
    rig.bass()->setValue(2.0f);
    ParameterUndoRecord<float> record(rig.bass(), 6.0f, CapsulePoller::makeRecordName(rig.bass()));
    EXPECT_EQ(record.getName(), "Zeruz Amp Bass");
    EXPECT_EQ(record.getSequenceID(), 17268);
    EXPECT_TRUE(record.isPartOfSequence());
    EXPECT_EQ(record.getUsedMemory(), 28);
    // Traversing swaps the two values: the parameter takes the record's 6 and the record keeps the
    // 2 it replaced. That is why the same call serves for undo as well, which puts the 2 back.
    record.traverseCommand(true, QZ::PM::UndoCommand::eDo);
    EXPECT_FLOAT_EQ(rig.value(rig.bass()), 6.0f);
    EXPECT_FLOAT_EQ(record.getRecordValue(), 2.0f);
    record.traverseCommand(false, QZ::PM::UndoCommand::eUndo);
    EXPECT_FLOAT_EQ(rig.value(rig.bass()), 2.0f);

    TwoParameterUndoRecord<float> pair(rig.bass(), 1.0f, rig.treble(), 9.0f, "Zeruz Amp Curve");
    // Not the 17268 of the single-parameter records: the two kinds form separate families and do
    // not merge with each other, even under the same name.
    EXPECT_EQ(pair.getSequenceID(), 17999);
    EXPECT_EQ(pair.getUsedMemory(), 28);
    pair.traverseCommand(true, QZ::PM::UndoCommand::eDo);
    EXPECT_FLOAT_EQ(rig.value(rig.bass()), 1.0f);
    EXPECT_FLOAT_EQ(rig.value(rig.treble()), 9.0f);
}

TEST_F(Binding, RecordsMergeOnlyWithTheSameNameParameterAndFamily)
{
    // The value plays no part in merging (1 against 2 still merges), nor does the value's type, as
    // the bool row shows. The name has to match in full: "Zeruz Amp Bas" is only a prefix and is
    // refused.
    const ParameterUndoRecord<float> first(rig.bass(), 1.0f, "Zeruz Amp Bass");
    const struct {
        const char* what;
        std::unique_ptr<QZ::PM::UndoCommand> other;
        bool merges;
    } cases[] = {
        {"same knob", std::make_unique<ParameterUndoRecord<float>>(rig.bass(), 2.0f, "Zeruz Amp Bass"), true},
        {"same parameter, bool record", std::make_unique<ParameterUndoRecord<bool>>(rig.bass(), true, "Zeruz Amp Bass"), true},
        {"other parameter", std::make_unique<ParameterUndoRecord<float>>(rig.treble(), 2.0f, "Zeruz Amp Bass"), false},
        {"other name", std::make_unique<ParameterUndoRecord<float>>(rig.bass(), 2.0f, "Zeruz Amp Bas"), false},
        {"two-parameter family",
         std::make_unique<TwoParameterUndoRecord<float>>(rig.bass(), 1.0f, rig.bass(), 1.0f, "Zeruz Amp Bass"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first.isPartOfSameSequence(c.other.get()), c.merges) << c.what;
}

TEST_F(Binding, ModulationDropsAreTakenOnlyByModulatableParameters)
{
    DragDropConnectionSwitch::staticInit();
    const uint32_t format = DragDropConnectionSwitch::getModulationConnectionDNDHandle();
    ASSERT_NE(format, 0u);
    QZ::VANE::COMP::Modulator lfo;
    // Both events below carry a plain pointer to this payload, so it has to outlive every pass of
    // the loop.
    DragDropConnectionSwitch::ConnectionData payload(&lfo);
    // A drop needs both 0x100 and 0x040 set and 0x080 clear: 0x140 is just the first two, 0x1C0 is
    // all three. The last row keeps the good flags and changes only the format, so the format
    // alone must be enough to refuse.
    const struct {
        uint32_t flags;
        uint32_t format;
        bool accepted;
    } cases[] = {
        {0x140, format, true},
        {0x1C0, format, false}, // excluded from modulation
        {0x040, format, false}, // not modulatable
        {0x100, format, false}, // not automatable
        {0x140, format + 1, false},
    };
    for (const auto& c : cases) {
        // Replaces just the three bits under test (0x100, 0x080 and 0x040 make 0x1C0) and leaves
        // the parameter's other flags as they were.
        rig.treble()->setFlags((rig.treble()->getFlags() & ~0x1C0u) | c.flags);
        Poller p;
        p.setParameter(rig.treble());
        QZ::UIA::DragDropRequestEventData over;
        over.format = c.format;
        over.data = &payload;
        over.target = &p.control; // left over from an earlier receiver
        EXPECT_EQ(p.onEvent(QZ::UIA::eEvtDragOver, &over), c.accepted) << std::hex << c.flags;
        // Refusing a drag includes clearing the target to null. Leaving it alone would keep a
        // receiver that does not want the drop.
        EXPECT_EQ(over.target, c.accepted ? &p.control : nullptr) << std::hex << c.flags;
        QZ::UIA::DragDropReceiveEventData drop;
        drop.format = c.format;
        drop.data = &payload;
        EXPECT_EQ(p.onEvent(QZ::UIA::eEvtDrop, &drop), c.accepted) << std::hex << c.flags;
        float amount = 0;
        auto& modulation = *rig.db.getRealTimeControlDB()->getModulationDB();
        EXPECT_EQ(modulation.findConnection(&lfo, rig.treble(), amount), c.accepted) << std::hex << c.flags;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(amount, 0.5f);
            // Without this the connection would live on into the refused cases, where
            // findConnection has to come back empty.
            modulation.removeModulationConnections(&lfo);
        }
    }
}

TEST_F(Binding, MIDILearnMakesTheBoundParameterTheLearner)
{
    Poller p;
    auto& remote = rig.db.getRealTimeControlDB()->getRemoteControlDB();
    p.startMIDILearn();
    // With nothing bound, asking to learn leaves the learner unset.
    EXPECT_EQ(remote.getRemoteControlLearner(), nullptr);
    p.setParameter(rig.treble());
    p.startMIDILearn();
    EXPECT_EQ(remote.getRemoteControlLearner(), rig.treble());
    // The learner is held by the database, not by the poller, so it is cleared here before the
    // poller goes.
    remote.setRemoteControlLearner(nullptr);
}

}  // namespace CapsulePoller_test
