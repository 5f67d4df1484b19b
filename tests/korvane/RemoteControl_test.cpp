// Learned controller assignments: how each kind of control drives each kind
// of parameter, learning, the fixed and preset assignments, undo, names and
// the stored section with every connection version.
#include "RemoteControlRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace korvane_test::RemoteControl_test {
namespace {

using QZ::VANE::AUDIO::Event;

// ---- propagation

struct tStep {
    // For the two switch kinds the runner does not read m_fValue, so the table writes 0: a press
    // sends 1.0 and a release 0.0 regardless.
    enum eKind { eSwitchPress, eSwitchRelease, eController, eSetParameter } m_eKind;
    float m_fValue;    // controller value (0..127 as 0..1) or the parameter value to set
    float m_fExpected; // the parameter afterwards
};

// The steps run in order against one rig, so each expectation builds on the state left by the
// earlier ones. m_aSteps must not be empty, because its first step picks the control that is
// assigned.
struct tPropagationCase {
    const char* m_pName;
    uint32_t m_uFlags;
    float m_fMin;
    float m_fMax;
    float m_fStart;
    std::vector<tStep> m_aSteps;
};

TEST(RemoteControlPropagation, EachControlKindDrivesEachParameterKind)
{
    using S = tStep;
    // A toggle parameter changes sides on a press and ignores the release; with the momentary flag
    // it takes the maximum on a press and the minimum on the release.
    const uint32_t toggle = ParameterBase::kSwitch;
    const uint32_t momentary = ParameterBase::kSwitch | ParameterBase::kMomentary;
    // A press sends a continuous parameter to the end farther from its value: from 0.3 the
    // distances are 0.3 and 0.7, so it lands on 1; from 0.5 both are equal and it goes to 1. In
    // the momentary case the last release follows no new press, so the 0.5 set in between stays.
    // In the holding case the second press comes without a release and leaves 1 instead of going
    // back to 0.
    const std::vector<tPropagationCase> cases = {
        {"controller sweeps the range", 0, 0.2f, 0.8f, 0.5f,
         {{S::eController, 1.0f, 0.8f}, {S::eController, 0.0f, 0.2f}}},
        {"controller on an inverted range", 0, 0.8f, 0.2f, 0.5f,
         {{S::eController, 1.0f, 0.2f}, {S::eController, 0.0f, 0.8f}}},
        {"switch toggles on presses only", toggle, 0.0f, 1.0f, 0.0f,
         {{S::eSwitchPress, 0, 1.0f}, {S::eSwitchRelease, 0, 1.0f}, {S::eSwitchPress, 0, 0.0f}}},
        {"switch toggles an inverted range", toggle, 1.0f, 0.0f, 1.0f,
         {{S::eSwitchPress, 0, 0.0f}, {S::eSwitchRelease, 0, 0.0f}, {S::eSwitchPress, 0, 1.0f}}},
        {"momentary follows the switch", momentary, 0.1f, 0.9f, 0.1f,
         {{S::eSwitchPress, 0, 0.9f},
          {S::eSwitchRelease, 0, 0.1f},
          {S::eSetParameter, 0.5f, 0.5f},
          {S::eSwitchRelease, 0, 0.5f}}},
        {"switch drives a continuous parameter to the farther end", 0, 0.0f, 1.0f, 0.3f,
         {{S::eSwitchPress, 0, 1.0f},
          {S::eSwitchRelease, 0, 1.0f},
          {S::eSwitchPress, 0, 0.0f},
          {S::eSwitchRelease, 0, 0.0f},
          {S::eSetParameter, 0.5f, 0.5f},
          {S::eSwitchPress, 0, 1.0f}}},
        {"holding a switch does not repeat", 0, 0.0f, 1.0f, 0.0f,
         {{S::eSwitchPress, 0, 1.0f}, {S::eSwitchPress, 0, 1.0f}}},
    };
    for (const tPropagationCase& c : cases) {
        SCOPED_TRACE(c.m_pName);
        RemoteRig rig;
        Parameter<float>& p = rig.gain();
        p.setFlags(p.getFlags() | c.m_uFlags);
        p.setRemoteMin(c.m_fMin);
        p.setRemoteMax(c.m_fMax);
        p.setNormedValue(c.m_fStart);
        const bool byController = c.m_aSteps.front().m_eKind == tStep::eController;
        rig.remote().setRemoteControl(&p, rig.pedalFor(byController ? kCC7 : kSwitch1));
        for (const tStep& step : c.m_aSteps) {
            switch (step.m_eKind) {
            case tStep::eSwitchPress:
                rig.remote().doEvent(footSwitch(0, 1.0f));
                break;
            case tStep::eSwitchRelease:
                rig.remote().doEvent(footSwitch(0, 0.0f));
                break;
            case tStep::eController:
                // The cast cuts off the fraction: 1.0 gives 127, but 0.5 would give 63, so an
                // expectation for an inner value has to allow for that.
                rig.remote().doEvent(controlChange(7, static_cast<uint8_t>(step.m_fValue * 127.0f)));
                break;
            case tStep::eSetParameter:
                p.setNormedValue(step.m_fValue);
                break;
            }
            EXPECT_NEAR(p.getNormedValue(), step.m_fExpected, 1e-6f);
        }
    }
}

TEST(RemoteControlPropagation, NoteOnTogglesASwitchAndNoteOffOnlyRecordsTheRelease)
{
    RemoteRig rig;
    Parameter<bool>& invert = rig.invert();
    rig.remote().setRemoteControl(&invert, rig.pedalFor(RealFingerprint{0x003C0001u})); // note 60, channel 1
    // The third message is a note-on with velocity 0, which MIDI treats as a note-off, so it must
    // not toggle. The first note-on switches on, both releases leave it on, and the note-on with
    // velocity 90 switches off.
    const std::vector<std::pair<QZ::VANE::AUDIO::ABMidiEvent, float>> steps = {
        {midiEvent(0x90, 60, 100), 1.0f}, {midiEvent(0x80, 60, 0), 1.0f},
        {midiEvent(0x90, 60, 0), 1.0f},   {midiEvent(0x90, 60, 90), 0.0f}};
    for (const auto& [event, expected] : steps) {
        rig.remote().doEvent(event);
        EXPECT_EQ(invert.getNormedValue(), expected);
    }
}

TEST(RemoteControlPropagation, UnassignedControlsDriveTheirPedalModulators)
{
    RemoteRig rig;
    // The order of these two calls matters: pedals are numbered as they are added, so the
    // controller gets the second one and its modulator's name ends in Co 2.
    const AbstractFingerprint switchPedal = rig.pedalFor(kSwitch1);
    const AbstractFingerprint ccPedal = rig.pedalFor(kCC7);
    Modulator* switchModulator = rig.layer().getPedalModulator(switchPedal);
    Modulator* ccModulator = rig.layer().getPedalModulator(ccPedal);
    ASSERT_NE(switchModulator, nullptr);
    ASSERT_NE(ccModulator, nullptr);
    // With no parameter assigned, the switch toggles its pedal's modulator, and the release leaves
    // it alone. The last two steps are presses with no release between them and both toggle,
    // unlike the repeated press on an assigned continuous parameter, which changes nothing.
    const std::vector<std::pair<float, float>> presses = {{1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& [value, expected] : presses) {
        rig.remote().doEvent(footSwitch(0, value));
        EXPECT_EQ(switchModulator->getValue(), expected);
    }
    rig.remote().doEvent(controlChange(7, 127));
    EXPECT_FLOAT_EQ(ccModulator->getValue(), 1.0f);
    EXPECT_EQ(ccModulator->getName(), "MIDI CC: # 7 (Co 2)");
    EXPECT_EQ(ccModulator->getOwnerComponent(), rig.database().rack().getAudioIn());
}

TEST(RemoteControlPropagation, UnsupportedEventsChangeNothing)
{
    RemoteRig rig;
    // The pedal is tied to controller 32 itself, so a missing assignment cannot be the reason that
    // the gain stays at 0.25.
    rig.remote().setRemoteControl(&rig.gain(), rig.pedalFor(RealFingerprint{0x00200201u})); // controller 32
    rig.gain().setNormedValue(0.25f);
    rig.remote().doEvent(controlChange(32, 127)); // bank select
    rig.remote().doEvent(midiEvent(0xC0, 5, 0));  // program change
    EXPECT_FLOAT_EQ(rig.gain().getNormedValue(), 0.25f);
}

// ---- learning and assignments

TEST(RemoteControlAssignments, LearningAnUnknownControllerMakesAPedalAndAppliesItsValue)
{
    RemoteRig rig;
    // Arms learning for the gain. The event that follows clears the learner within doEvent, while
    // the pedal, the assignment and the value are checked after takeUpLearns has run.
    rig.remote().setRemoteControlLearner(&rig.gain());
    rig.remote().doEvent(controlChange(7, 127));
    EXPECT_EQ(rig.remote().getRemoteControlLearner(), nullptr);
    rig.remote().takeUpLearns(); // the main thread's share
    EXPECT_EQ(rig.layer().getAssignment(kCC7), kController1);
    EXPECT_EQ(rig.remote().getRemoteControlForTarget(&rig.gain()), kController1);
    EXPECT_FLOAT_EQ(rig.gain().getNormedValue(), 1.0f);
    EXPECT_EQ(rig.remote().getRemoteControlName(&rig.gain()), "Controller 1 (MIDI CC: # 7)");
    EXPECT_EQ(rig.database().undoName(), "Set Remote Control");
}

TEST(RemoteControlAssignments, NamesUndoAndOneEntryPerParameter)
{
    RemoteRig rig;
    ParameterBase* gain = &rig.gain();
    EXPECT_EQ(rig.remote().getRemoteControlName(gain), "no event remote");
    const AbstractFingerprint first = rig.layer().addPedal();
    const AbstractFingerprint second = rig.layer().addPedal();
    rig.remote().setRemoteControl(gain, first);
    // A parameter holds one assignment at most, so this call replaces the first: the list is
    // {second, gain} and not two entries.
    rig.remote().setRemoteControl(gain, second);
    EXPECT_EQ(rig.remote().getPresetAssignments(), (DB::RemoteControlDatabase::tAssignments{{second, gain}}));
    EXPECT_EQ(rig.remote().getRemoteControlName(gain), "Controller 2");

    rig.remote().removeRemoteControl(gain);
    EXPECT_EQ(rig.database().undoName(), "Remove Remote Control");
    EXPECT_FALSE(rig.remote().hasRemoteControl(gain));
    ASSERT_TRUE(rig.database().undoStep());
    EXPECT_EQ(rig.remote().getParameterForSource(second), gain);
    EXPECT_EQ(rig.remote().findEventListener(second), gain);
}

TEST(RemoteControlAssignments, AControlOfAFixedComponentIsNotGivenToAPresetParameter)
{
    RemoteRig rig;
    const AbstractFingerprint pedal = rig.pedalFor(kCC7);
    const AbstractFingerprint other = rig.layer().addPedal();
    rig.remote().setRemoteControl(&rig.tunerGain(), pedal);
    rig.remote().setRemoteControl(&rig.gain(), other);
    // The pedal already belongs to the tuner's gain, so this request is refused. The gain stage
    // still loses its earlier assignment to the other pedal, which is why the preset list is
    // expected to be empty.
    rig.remote().setRemoteControl(&rig.gain(), pedal);
    EXPECT_EQ(rig.remote().getFixedAssignments().size(), 1u);
    EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    EXPECT_EQ(rig.remote().getParameterForSource(kCC7), &rig.tunerGain());
    rig.remote().doEvent(controlChange(7, 127));
    EXPECT_FLOAT_EQ(rig.tunerGain().getNormedValue(), 1.0f);
}

TEST(RemoteControlAssignments, RemovingTheTargetDropsItsAssignment)
{
    RemoteRig rig;
    rig.remote().setRemoteControl(&rig.gain(), kCC7); // a real control: an implicit pedal
    EXPECT_EQ(rig.layer().getNumPedals(), 1);
    rig.remote().removeConnectionsToTarget(&rig.gain());
    EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    rig.gain().setNormedValue(0.3f);
    rig.remote().doEvent(controlChange(7, 127));
    EXPECT_FLOAT_EQ(rig.gain().getNormedValue(), 0.3f);
}

// ---- the stored section

std::vector<uint8_t> bytesOf(QZ::GP::MemoryStream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    // The position serves as the length, so the function has to be called right after writing,
    // with the position at the end of the data.
    const int64_t size = storage->getPos();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    storage->seek(0, QZ::GP::IStorage::eFromBegin);
    storage->read(bytes.data(), bytes.size());
    storage->seek(0, QZ::GP::IStorage::eFromBegin);
    return bytes;
}

struct tMemory : QZ::GP::MemoryStream {
    tMemory() { init(QZ::GP::IStorage::eReadWrite, 256, 256); }
};

// Copies the bytes instead of casting the pointer, so at need not be aligned. The caller keeps at
// + 4 within the size of bytes.
int32_t wordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

TEST(RemoteControlSection, SavedAssignmentsComeBackAndFixedOnesLandInThePreset)
{
    RemoteRig rig;
    rig.remote().setRemoteControl(&rig.gain(), rig.pedalFor(kCC7));
    rig.remote().setRemoteControl(&rig.invert(), rig.pedalFor(kSwitch1));
    tMemory stream;
    rig.remote().save(stream);
    const std::vector<uint8_t> bytes = bytesOf(stream);
    EXPECT_EQ(wordAt(bytes, 0), 3);
    // The section's version takes 4 bytes, so the block starts at 4. Its header is 20 bytes long
    // with the item count at 12; the number of connections follows at 24 and the first connection
    // at 28.
    EXPECT_EQ(wordAt(bytes, 4 + 12), 1);       // the block's item count: the count only
    EXPECT_EQ(wordAt(bytes, 4 + 20), 2);       // the count
    EXPECT_EQ(wordAt(bytes, 4 + 24), 5);       // the first connection's version

    // Both are removed first, so what is found after the load can come from the stream alone.
    rig.remote().removeRemoteControl(&rig.gain());
    rig.remote().removeRemoteControl(&rig.invert());
    rig.remote().load(stream);
    EXPECT_EQ(rig.remote().getParameterForSource(kController1), &rig.gain());
    EXPECT_EQ(rig.remote().getParameterForSource(kController2), &rig.invert());
    EXPECT_FALSE(rig.remote().isLoading());

    // A stored assignment of a fixed component's parameter is a preset one.
    tMemory fixedState;
    {
        RemoteRig source;
        source.remote().setRemoteControl(&source.tunerGain(), kController1);
        DB::RemoteControlDatabase::tAssignments fixed = source.remote().getFixedAssignments();
        fixedState.writeS32(3);
        DB::ChunkBlockWrite block(&fixedState, 1);
        block << int32_t{1};
        source.remote().saveEventListenerConnection(fixedState, fixed.cbegin());
        block.endBlockWrite();
    }
    fixedState.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    rig.remote().load(fixedState);
    // The source rig is gone by now. The stored component is looked up in this rig, so the entry
    // points to its own tuner gain, and the load has replaced the two earlier assignments.
    EXPECT_EQ(rig.remote().getPresetAssignments(),
              (DB::RemoteControlDatabase::tAssignments{{kController1, &rig.tunerGain()}}));
    EXPECT_TRUE(rig.remote().getFixedAssignments().empty());
}

// A section with one connection of the given version, built the way that
// version stored it, naming the gain stage's "Gain".
void writeOldConnection(QZ::GP::Stream& stream, int32_t version, uint32_t fingerprint, int32_t number)
{
    stream.writeS32(3);
    DB::ChunkBlockWrite list(&stream, 1);
    list << int32_t{1};
    stream.writeS32(version);
    DB::ChunkBlockWrite record(&stream, 1);
    // Versions 2 and 3 write the fingerprint straight to the stream, past the record's operators,
    // while 1 and 4 pass it through the record as a signed or unsigned word. Version 5 writes four
    // bytes, lowest first: 0x00010117 becomes 17 01 01 00 on machines of either byte order.
    if (version == 1) {
        record << static_cast<int32_t>(fingerprint);
    } else if (version <= 3) {
        stream.writeRaw(&fingerprint, 4);
    } else if (version == 4) {
        record << fingerprint;
    } else {
        for (int shift = 0; shift < 32; shift += 8)
            record << static_cast<uint8_t>(fingerprint >> shift);
    }
    // Versions 1 and 2 give a position in the rack here; version 5 gives the occurrence among
    // components with the same table ID, counted from 1.
    record << number;
    // Up to version 3 the parameter goes by its display name, after that by its ID.
    record << std::string(version <= 3 ? "Gain" : "Gn");
    record << uint32_t{GainStageComponent::kTableID};
    record.endBlockWrite();
    list.endBlockWrite();
}

TEST(RemoteControlSection, EveryConnectionVersionFindsItsParameter)
{
    RemoteRig rig;
    const int32_t position = rig.database().rack().getPositionInRack(rig.gain().getComponent(), false);
    struct tCase {
        int32_t m_iVersion;
        uint32_t m_uFingerprint;
        int32_t m_iNumber;
    };
    // All rows must lead to the same pair. The swapped row stores 0x17010100 for 0x00010117, and
    // load has to recognise it and turn it back.
    const std::vector<tCase> cases = {
        {1, kController2.getValue(), position},
        {2, kController2.getValue(), 0}, // position 0: found walking towards the end
        {3, kController2.getValue(), 1},
        {4, kController2.getValue(), 1},
        {4, __builtin_bswap32(kController2.getValue()), 1}, // the other byte order
        {5, kController2.getValue(), 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.m_iVersion);
        tMemory stream;
        writeOldConnection(stream, c.m_iVersion, c.m_uFingerprint, c.m_iNumber);
        stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        rig.remote().load(stream);
        EXPECT_EQ(rig.remote().getPresetAssignments(),
                  (DB::RemoteControlDatabase::tAssignments{{kController2, &rig.gain()}}));
    }
}

TEST(RemoteControlSection, ConnectionsWithoutTheirComponentOrToASelectorAreDropped)
{
    RemoteRig rig;
    // Each row is dropped for one reason: the first names a usable pedal but an absent component,
    // the second an existing component but a control that cannot be assigned.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {
        {kController1.getValue(), 2},  // no second gain stage
        {0x00000517u, 1},             // "Preset 1" is a selector
    };
    for (const auto& [fingerprint, occurrence] : cases) {
        tMemory stream;
        writeOldConnection(stream, 5, fingerprint, occurrence);
        stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        rig.remote().load(stream);
        EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    }
}

TEST(RemoteControlSection, ACountPastTheBlockIsRejectedAndLoadingEnds)
{
    RemoteRig rig;
    tMemory stream;
    stream.writeS32(3);
    {
        DB::ChunkBlockWrite block(&stream, 1);
        block << int32_t{1000}; // no connection follows
        block.endBlockWrite();
    }
    const int64_t end = stream.getStorage()->getPos();
    stream.writeS32(0x5A5A5A5A); // what follows the section
    stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    EXPECT_THROW(rig.remote().load(stream), DB::ChunkBlockError);
    // Reading may stop anywhere inside the block but must not run on into the word behind it.
    EXPECT_LE(stream.getStorage()->getPos(), end);
    // Loading has to end even though load left by an exception. The fixed assignment below
    // confirms it, since during a load a fixed component's parameter lands in the preset list
    // instead.
    EXPECT_FALSE(rig.remote().isLoading());
    rig.remote().setRemoteControl(&rig.tunerGain(), kController1);
    EXPECT_EQ(rig.remote().getFixedAssignments().size(), 1u);
}

TEST(RemoteControlSection, AnUnknownVersionIsSkippedByItsBlock)
{
    RemoteRig rig;
    // Gives the load something to clear: the unknown section yields no assignments, and this one
    // must not outlive it.
    rig.remote().setRemoteControl(&rig.gain(), kController1);
    tMemory stream;
    stream.writeS32(9);
    {
        // A layout of a later version: a count and a record unknown here.
        DB::ChunkBlockWrite block(&stream, 1);
        block << int32_t{1} << int32_t{77} << std::string("later");
        block.endBlockWrite();
    }
    stream.writeS32(0x5A5A5A5A); // what follows the section
    stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    rig.remote().load(stream);
    EXPECT_TRUE(rig.remote().getPresetAssignments().empty());
    EXPECT_FALSE(rig.remote().isLoading());
    // Getting the marker back shows that load left the stream exactly at the end of the block,
    // although it knows nothing of the layout inside.
    EXPECT_EQ(stream.readS32(), 0x5A5A5A5A);
}

} // namespace
} // namespace korvane_test
