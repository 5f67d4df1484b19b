// The abstract event layer: its entries and their numbering, learning from
// the assignment editor, removal, pedal names, and the scheme file byte for
// byte with its damaged and interrupted forms.
#include "AudioClassHost.h"
#include "UserMessages.h"
#include "RemoteControlRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvane_test::AELayer_test {
namespace {

using List = DB::AELayer::tPotentialList;
using QZ::GP::Registry;

// Stands for "no hardware". A list entry keeps its place with this value, and the scheme file
// stores it as 0xFFFFFFFF.
const RealFingerprint kNone = DB::kNoRealFingerprint;
// The low byte 0x17 is common to these abstract entries and the byte above it tells the kind, here
// 3 to 8. The upper half numbers the entries of one kind: the example scheme has its two pedals as
// 0x00000117 and 0x00010117.
const AbstractFingerprint kPrevPreset{0x00000317u};
const AbstractFingerprint kNextPreset{0x00000417u};
const AbstractFingerprint kPreset1{0x00000517u};
const AbstractFingerprint kPrevBank{0x00000617u};
const AbstractFingerprint kNextBank{0x00000717u};
const AbstractFingerprint kBank1{0x00000817u};

TEST(AELayer, StartsWithTheFixedSelectorsAndNumbersNewEntries)
{
    RemoteRig rig;
    DB::AELayer& layer = rig.layer();
    EXPECT_EQ(layer.getPresetList(), (List{{kPrevPreset, kNone}, {kNextPreset, kNone}}));
    EXPECT_EQ(layer.getBankList(), (List{{kPrevBank, kNone}, {kNextBank, kNone}}));
    EXPECT_TRUE(layer.getPedalList().empty());

    // The adds are kept as lambdas so that each one runs inside the loop, just before its undo
    // name is read. Called while the table is built, they would all leave the name of the last
    // add. The order counts too: the bank select comes last because the undo step below takes it
    // back.
    const std::vector<std::pair<std::function<AbstractFingerprint()>, std::pair<AbstractFingerprint, const char*>>>
        adds = {
            {[&] { return layer.addPedal(); }, {kController1, "Add Controller"}},
            {[&] { return layer.addPedal(); }, {kController2, "Add Controller"}},
            {[&] { return layer.addPresetSelect(); }, {kPreset1, "Add Preset Select"}},
            {[&] { return layer.addBankSelect(); }, {kBank1, "Add Bank Select"}},
        };
    for (const auto& [add, expected] : adds) {
        EXPECT_EQ(add(), expected.first);
        EXPECT_EQ(rig.database().undoName(), expected.second);
    }
    EXPECT_TRUE(layer.isPedalType(kController2));
    EXPECT_TRUE(layer.isPresetSelectType(kPreset1));
    EXPECT_TRUE(layer.isBankSelectType(kBank1));
    // The index counts from 0, so 1 is the second pedal and 2 is already past the end, which
    // yields the "none" fingerprint rather than a failure.
    EXPECT_EQ(layer.getPedalAbstraction(1), kController2);
    EXPECT_EQ(layer.getPedalAbstraction(2), DB::kNoAbstractFingerprint);
    ASSERT_TRUE(rig.database().undoStep());
    EXPECT_TRUE(layer.getBankList().count(kBank1) == 0);
}

TEST(AELayer, LearningMovesAControlToTheNewTarget)
{
    RemoteRig rig;
    DB::AELayer& layer = rig.layer();
    const AbstractFingerprint first = layer.addPedal();
    const AbstractFingerprint second = layer.addPedal();
    layer.learnEvent(first);
    EXPECT_TRUE(layer.isLearning(first));
    // The event itself ends the learning state, but the assignment is checked only after
    // takeUpLearns. A test that leaves out that call would look for the assignment too early.
    rig.remote().doEvent(controlChange(7, 64));
    EXPECT_FALSE(layer.isLearning(first));
    rig.remote().takeUpLearns(); // the main thread's share
    EXPECT_EQ(layer.getAssignment(kCC7), first);
    EXPECT_EQ(rig.database().undoName(), "Event Learn");

    layer.learnEvent(second);
    // The same control is learned a second time. A control has one target, so the first pedal
    // falls back to kNone while its entry stays in the list.
    rig.remote().doEvent(controlChange(7, 64));
    rig.remote().takeUpLearns();
    EXPECT_EQ(layer.getAssignment(kCC7), second);
    EXPECT_EQ(layer.getPedalList(), (List{{first, kNone}, {second, kCC7}}));
    EXPECT_EQ(layer.getRealName(second), "MIDI CC: # 7");
}

TEST(AELayer, TheFirstEscapeKeyEndsLearningAndTheSecondIsLearned)
{
    RemoteRig rig;
    DB::AELayer& layer = rig.layer();
    const AbstractFingerprint pedal = layer.addPedal();
    layer.learnEvent(pedal);
    // This key works as a cancel: learning stops and the pedal stays without hardware. Learning
    // has to be started again before the next key can be assigned.
    rig.remote().doEvent(keyEvent(1, true));
    EXPECT_FALSE(layer.isLearning(pedal));
    EXPECT_EQ(layer.getAssignment(pedal), kNone);

    layer.learnEvent(pedal);
    rig.remote().doEvent(keyEvent(2, true));
    rig.remote().takeUpLearns();
    EXPECT_EQ(layer.getAssignment(pedal), RealFingerprint{0x00000214u});
    EXPECT_EQ(layer.getRealName(pedal), "Key ESC");
}

TEST(AELayer, OnlyTheLastEntryIsDeletedOthersLoseTheirHardware)
{
    RemoteRig rig;
    DB::AELayer& layer = rig.layer();
    const AbstractFingerprint first = rig.pedalFor(kCC7);
    const AbstractFingerprint second = layer.addPedal();
    Modulator* firstModulator = layer.getPedalModulator(first);
    Modulator* secondModulator = layer.getPedalModulator(second);
    // Counts occurrences instead of just searching, so a modulator registered twice would fail the
    // test as well as one that is missing.
    auto registered = [&](Modulator* m) {
        return std::count(rig.registeredModulators().begin(), rig.registeredModulators().end(), m);
    };
    EXPECT_EQ(registered(firstModulator), 1);
    EXPECT_EQ(registered(secondModulator), 1);

    // The first pedal has another one behind it, so it is only stripped of its hardware. Taking it
    // out would leave a gap in the numbering.
    layer.removeElement(first);
    EXPECT_EQ(layer.getPedalList(), (List{{first, kNone}, {second, kNone}}));
    EXPECT_EQ(layer.getAssignment(kCC7), DB::kNoAbstractFingerprint);
    // This selector is the last of its list, yet it is one of the fixed ones and must survive
    // removal.
    layer.removeElement(kNextPreset);
    EXPECT_EQ(layer.getPresetList().size(), 2u);
    // Now the entry is the last of its kind and really goes, and its modulator is taken off the
    // registered list with it.
    layer.removeElement(second);
    EXPECT_EQ(layer.getPedalList(), (List{{first, kNone}}));
    EXPECT_EQ(registered(secondModulator), 0);

    ASSERT_TRUE(rig.database().undoStep()); // the pedal comes back with its modulator
    EXPECT_EQ(layer.getNumPedals(), 2);
    // The pointer from before the removal is counted again, so the undo has to bring back the same
    // modulator object and not a new one.
    EXPECT_EQ(registered(secondModulator), 1);
}

TEST(AELayer, PedalNamesAreShortenedToTheirRoom)
{
    RemoteRig rig;
    DB::AELayer& layer = rig.layer();
    const AbstractFingerprint bend = rig.pedalFor(RealFingerprint{0x00000701u});
    const AbstractFingerprint cc = rig.pedalFor(kCC7);
    const AbstractFingerprint bare = layer.addPedal();
    struct tCase {
        AbstractFingerprint m_uPedal;
        int m_iMax;
        const char* m_pExpected;
    };
    // The full form is the hardware name with the controller name in brackets. With little room
    // "Controller" shrinks first, to "Co" for the CC pedal, and a longer hardware name is also
    // joined to the rest by "~". The pedal number survives in both cases. A pedal without hardware
    // shows just its own name.
    const std::vector<tCase> cases = {
        {bend, 18, "MIDI Pitch Ben~C 1)"},
        {cc, 18, "MIDI CC: # 7 (Co 2)"},
        {cc, 255, "MIDI CC: # 7 (Controller 2)"},
        {bare, 18, "Controller 3"},
    };
    for (const tCase& c : cases) {
        std::string name;
        layer.getPedalName(c.m_uPedal, name, c.m_iMax);
        EXPECT_EQ(name, c.m_pExpected);
    }
    std::string untouched = "keep";
    // 5 is not the fingerprint of a pedal, and for such a value the caller's string must be left
    // alone, not emptied.
    layer.getPedalName(5, untouched);
    EXPECT_EQ(untouched, "keep");
}

// An audio class whose preset manager records the program changes.
struct BankAudioClass : FakeAudioClass {
    explicit BankAudioClass(CallLog& log) : FakeAudioClass(log) {}
    // The method is const but hands out a pointer for writing, hence the cast. It is valid because
    // the test creates the audio class as a non-const object.
    QZ::PM::MGR::BankManager* getBankManager() const override { return const_cast<FakeBankManager*>(&m_aBanks); }
    FakeBankManager m_aBanks;
};

TEST(AELayer, SelectorsActOnEachPressThroughTheProgramChangeWorker)
{
    CallLog log;
    // Declared before the rig so that it is destroyed after it: the rig's database is given a
    // pointer to this object below.
    BankAudioClass audio(log);
    RemoteRig rig;
    // The two are linked in both directions, the audio class to the database here and the database
    // to the audio class in the next line.
    audio.m_pDatabase = &rig.database();
    rig.database().setIInstrument(&audio);
    FakeBankManager& banks = audio.m_aBanks;
    // Banks and presets count from 0 here. From bank 9 "next" has nowhere to go and "previous"
    // gives 8; from preset 4 "previous" gives 3.
    banks.m_iSelectedBank = 9; // the last of ten
    banks.m_aBank.m_iSelected = 4;
    DB::AELayer& layer = rig.layer();
    const AbstractFingerprint preset1 = layer.addPresetSelect();
    const AbstractFingerprint preset2 = layer.addPresetSelect();
    // Preset values count from 1, so 3 queues program 2. The second selector keeps its initial 0,
    // which means no preset and queues nothing.
    layer.setPresetValue(preset1, 3);
    const std::vector<std::pair<int, AbstractFingerprint>> switches = {
        {0, preset1}, {1, preset2}, {2, kNextBank}, {3, kPrevPreset}, {4, kPrevBank}};
    // Binds the switches directly, without the learn path. The fingerprint is taken from an event
    // with value 0 and must match later events with value 1, so it may not depend on the value.
    for (const auto& [number, selector] : switches)
        layer.addRealAbstraction(footSwitch(number, 0.0f).getFingerprint(), selector);
    struct tCase {
        int m_iSwitch;
        float m_fValue;
        // Each pair is bank and preset, with -1 for the part that does not change: {-1, 2} selects
        // only a preset, {8, -1} only a bank.
        std::vector<std::pair<int, int>> m_aQueued; // what this event adds
    };
    // The rows depend on their order, since a switch keeps its state from one row to the next.
    // Only the change from released to pressed acts: the second 1.0 on switch 0 queues nothing,
    // and the release makes the fourth row count again.
    const std::vector<tCase> cases = {
        {0, 1.0f, {{-1, 2}}}, {0, 1.0f, {}}, {0, 0.0f, {}}, {0, 1.0f, {{-1, 2}}}, // press, hold, release, press
        {1, 1.0f, {}},                                                          // preset value 0: none
        {2, 1.0f, {}},                                                          // no bank after the last
        {3, 1.0f, {{-1, 3}}},
        {4, 1.0f, {{8, -1}}},
    };
    for (const tCase& c : cases) {
        // Emptied before each event so that the comparison sees only what this event queued.
        banks.m_aQueued.clear();
        rig.remote().doEvent(footSwitch(c.m_iSwitch, c.m_fValue));
        EXPECT_EQ(banks.m_aQueued, c.m_aQueued) << "switch " << c.m_iSwitch;
    }
}

// ---- the scheme

// The bytes of a chunk block as the scheme stores it: header words, the
// count, then the raw pairs.
void appendWord(std::vector<uint8_t>& out, uint32_t word)
{
    // Writes the low byte first whatever the machine's own byte order, so 0xCB566362 becomes 62 63
    // 56 CB.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
}

void appendListBlock(std::vector<uint8_t>& out, const std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                     bool withCount = true)
{
    // Five header words take 20 bytes, the count 4 and each pair 8. Two pairs make 20 + 4 + 16 =
    // 40.
    const uint32_t size = 20 + (withCount ? 4 : 0) + 8 * static_cast<uint32_t>(pairs.size());
    // The fifth word is the position in the stream where the block ends, not its length: a 40 byte
    // block starting at 4 stores 44. The braced list is evaluated before the loop appends
    // anything, so out.size() is still the block's start. The fourth word counts the count alone;
    // the raw pairs are not included.
    for (uint32_t word : {0xCB566362u, 2u, 1u, withCount ? 1u : 0u, static_cast<uint32_t>(out.size()) + size})
        appendWord(out, word);
    if (withCount)
        appendWord(out, static_cast<uint32_t>(pairs.size()));
    for (const auto& [key, value] : pairs) {
        appendWord(out, key);
        appendWord(out, value);
    }
}

// The bytes for a CC 7 pedal, a bare pedal and one preset select with value 5. The block order is
// part of the format: pedals, a header without a count, preset selectors, bank selectors, preset
// values, and one more list that is empty here. The whole comes to 208 bytes.
std::vector<uint8_t> exampleScheme()
{
    std::vector<uint8_t> bytes;
    appendWord(bytes, 4);
    appendListBlock(bytes, {{0x00000117, 0x00070201}, {0x00010117, 0xFFFFFFFF}});
    appendListBlock(bytes, {}, false);
    appendListBlock(bytes, {{0x00000317, 0xFFFFFFFF}, {0x00000417, 0xFFFFFFFF}, {0x00000517, 0xFFFFFFFF}});
    appendListBlock(bytes, {{0x00000617, 0xFFFFFFFF}, {0x00000717, 0xFFFFFFFF}});
    appendListBlock(bytes, {{0x00000517, 5}});
    appendListBlock(bytes, {});
    return bytes;
}

struct tSchemeStream : QZ::GP::MemoryStream {
    tSchemeStream() { init(QZ::GP::IStorage::eReadWrite, 256, 256); }
    // Delegates first so that the storage is open before it is written, then goes back to the
    // start because load reads from the current position.
    explicit tSchemeStream(const std::vector<uint8_t>& bytes) : tSchemeStream()
    {
        writeRaw(bytes.data(), bytes.size());
        rewind();
    }
    void rewind() { getStorage()->seek(0, QZ::GP::IStorage::eFromBegin); }
    std::vector<uint8_t> bytes()
    {
        // The current position serves as the length, so this must be called right after writing.
        // After a rewind it would return nothing.
        std::vector<uint8_t> out(static_cast<size_t>(getStorage()->getPos()));
        rewind();
        readRaw(out.data(), out.size());
        return out;
    }
};

TEST(ControllerScheme, TheExampleSchemeIsWrittenByteForByteAndReadBack)
{
    std::vector<uint8_t> written;
    {
        RemoteRig rig;
        DB::AELayer& layer = rig.layer();
        // The order of the adds decides the fingerprints, and these must be the ones written out
        // in exampleScheme.
        rig.pedalFor(kCC7);
        layer.addPedal();
        layer.setPresetValue(layer.addPresetSelect(), 5);
        tSchemeStream stream;
        layer.save(stream);
        written = stream.bytes();
    }
    EXPECT_EQ(written, exampleScheme());

    RemoteRig rig;
    tSchemeStream stream(written);
    ASSERT_TRUE(rig.layer().load(stream));
    EXPECT_EQ(rig.layer().getPedalList(), (List{{kController1, kCC7}, {kController2, kNone}}));
    EXPECT_EQ(rig.layer().getPresetList(),
              (List{{kPrevPreset, kNone}, {kNextPreset, kNone}, {kPreset1, kNone}}));
    EXPECT_EQ(rig.layer().getPresetValue(kPreset1), 5);
    EXPECT_EQ(rig.layer().getAssignment(kCC7), kController1);
    // Modulators are not in the file, so load has to create them, also for the pedal without
    // hardware.
    EXPECT_NE(rig.layer().getPedalModulator(kController1), nullptr);
    EXPECT_NE(rig.layer().getPedalModulator(kController2), nullptr);
    EXPECT_EQ(rig.database().undoName(), "Load AEL");
}

TEST(ControllerScheme, AVersionTwoSchemeStoresCountedWords)
{
    std::vector<uint8_t> bytes;
    appendWord(bytes, 2);
    // The pedal block: count 1, then key and value as counted items.
    for (uint32_t word : {0xCB566362u, 2u, 1u, 3u, static_cast<uint32_t>(bytes.size()) + 32u, 1u, 0x117u, 0x70201u})
        appendWord(bytes, word);
    appendListBlock(bytes, {}, false);
    for (int i = 0; i < 4; ++i)
        appendListBlock(bytes, {});
    RemoteRig rig;
    tSchemeStream stream(bytes);
    ASSERT_TRUE(rig.layer().load(stream));
    EXPECT_EQ(rig.layer().getAssignment(kCC7), kController1);
}

TEST(ControllerScheme, BrokenInterruptedOrUnknownSchemesLeaveTheLayerAsItWas)
{
    std::vector<uint8_t> pairsPastTheBlock = exampleScheme();
    // Skips the version word and the 20 header bytes to reach the low byte of the count. The
    // block's end position still says 44, so 200 pairs cannot fit.
    pairsPastTheBlock[4 + 20] = 200; // the pedal count: 200 pairs in a block of two
    std::vector<uint8_t> interrupted = exampleScheme();
    // A version word of all ones marks a scheme whose writing was not completed.
    std::memset(interrupted.data(), 0xFF, 4);
    std::vector<uint8_t> unknown = exampleScheme();
    unknown[0] = 5;
    std::vector<uint8_t> truncated = exampleScheme();
    // The last block has 24 bytes, so cutting 30 also takes 6 from the preset values and leaves
    // their only pair incomplete.
    truncated.resize(truncated.size() - 30);
    for (const std::vector<uint8_t>* bytes : {&pairsPastTheBlock, &interrupted, &unknown, &truncated}) {
        RemoteRig rig;
        // The layer gets a pedal of its own first; otherwise "unchanged" could not be told from
        // "emptied".
        const AbstractFingerprint pedal = rig.pedalFor(kSwitch1);
        tSchemeStream stream(*bytes);
        EXPECT_FALSE(rig.layer().load(stream));
        EXPECT_EQ(rig.layer().getPedalList(), (List{{pedal, kSwitch1}}));
        EXPECT_EQ(rig.layer().getAssignment(kSwitch1), pedal);
        // Damage is told to the user; an unknown version is not.
        std::string message;
        // The loop goes over pointers so that a case can be recognised by its address.
        const bool damaged = bytes == &pairsPastTheBlock || bytes == &truncated;
        EXPECT_EQ(DB::UIDatabaseBase::getMessageToShow(message), damaged);
        if (damaged) {
            EXPECT_EQ(message, "Sorry, the Controller preferences could not be loaded.");
        }
    }
}

TEST(ControllerScheme, LoadingForgetsControlsTheSchemeDoesNotName)
{
    RemoteRig rig;
    // This pedal has the same fingerprint as the first one in the scheme. Loading must replace its
    // switch with CC 7 and not keep both controls.
    rig.pedalFor(kSwitch1);
    tSchemeStream stream(exampleScheme());
    ASSERT_TRUE(rig.layer().load(stream));
    EXPECT_EQ(rig.layer().getAssignment(kSwitch1), DB::kNoAbstractFingerprint);
    EXPECT_EQ(rig.layer().getAssignment(kCC7), kController1);
}

// The files: a scheme named by "AbstractEventMap" and the fixed remote
// connections next to the fixed components file.
class ControllerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-controller-files"));
        ASSERT_TRUE(QZ::GP::FileTypeManager::init());
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Scheme", "Schemes", "shm", QZ::GP::makeMacMagic("aShm"));
        QZ::GP::FileTypeManager::registerType("Fixed components file", "Fixed components file", "fcf",
                                              QZ::GP::makeMacMagic("aFcF"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
        m_sFolder = std::string(std::getenv("TMPDIR")) + "/controller-files";
        std::filesystem::create_directories(m_sFolder);
    }
    void TearDown() override
    {
        // The keys are removed while the registry is still open. One left behind would point a
        // later test at a file in the deleted folder.
        for (const char* key : {DB::AELayer::kSchemeKey, DB::Rack::kFixComponentsKey})
            Registry::remove(key, Registry::eSetApplication);
        Registry::deInit();
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        std::filesystem::remove_all(m_sFolder);
    }
    // Registry values and FileName take the HFS form, while fopen and std::filesystem use
    // m_sFolder in POSIX form.
    std::string path(const char* name) const { return QZ::GP::FileName::POSIX2HFSPath(m_sFolder + "/" + name); }
    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
    std::string m_sFolder;
};

// The scheme the user saved as "mine.shm" (the preferences' save stores
// the name) takes the controllers learned afterwards when the layer ends.
TEST_F(ControllerFiles, TheSchemeIsSavedAtTheEndAndReadAtTheStart)
{
    {
        RemoteRig saver;
        QZ::GP::FileName mine(path("mine.shm"));
        mine.setType(QZ::GP::FileTypeManager::getUniqueTypeForExtension("shm"));
        ASSERT_TRUE(saver.layer().saveSchemeFile(mine));
    }
    // Set between the two rigs: the saver has already ended, and the next layer finds the name
    // when it starts.
    Registry::set(DB::AELayer::kSchemeKey, path("mine.shm"), Registry::eSetApplication);
    {
        // The inner scope matters, because the layer writes the scheme when it ends and the second
        // rig must be built after that.
        RemoteRig first;
        first.pedalFor(kCC7);
    }
    RemoteRig second;
    EXPECT_EQ(second.layer().getAssignment(kCC7), kController1);
}

TEST_F(ControllerFiles, FixedAssignmentsSurviveARestartAndBadFilesDoNotStopIt)
{
    {
        // The fixed components file as an instance writes it.
        FixedRackDatabase maker;
        const std::vector<uint8_t> section =
            saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(maker.rack().saveFixComponents(s)); });
        std::FILE* out = std::fopen((m_sFolder + "/settings.fcf").c_str(), "wb");
        std::fwrite(section.data(), 1, section.size(), out);
        std::fclose(out);
    }
    Registry::set(DB::Rack::kFixComponentsKey, path("settings.fcf"), Registry::eSetApplication);
    // Only the folder comes from the registered path; the name of this file is fixed.
    const std::string file = m_sFolder + "/FixedRemoteConnections.fcf";
    {
        RemoteRig first;
        first.remote().setRemoteControl(&first.tunerGain(), kController1);
        first.remote().deInit();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        RemoteRig second;
        // The expected pointer belongs to the second rig, so the file has to identify the
        // parameter by something other than its address.
        EXPECT_EQ(second.remote().getFixedAssignments(),
                  (DB::RemoteControlDatabase::tAssignments{{kController1, &second.tunerGain()}}));
    }
    // In the second file the block starts at 4 and ends at 28, which is just the five header words
    // and the count. The 50 entries it announces therefore have no bytes inside the block.
    const std::vector<std::vector<uint8_t>> badFiles = {
        {3, 0, 0, 0},                                                          // an unknown version
        {2, 0, 0, 0, 0x62, 0x63, 0x56, 0xCB, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, // a count of 50 in an
         28, 0, 0, 0, 50, 0, 0, 0, 5, 0, 0, 0, 9, 9, 9, 9},                  // empty block
    };
    for (const std::vector<uint8_t>& bytes : badFiles) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        // Building the rig reads the file, so a bad one must neither throw here nor leave a partly
        // read assignment.
        RemoteRig rig;
        EXPECT_TRUE(rig.remote().getFixedAssignments().empty());
    }
}

} // namespace
} // namespace korvane_test
