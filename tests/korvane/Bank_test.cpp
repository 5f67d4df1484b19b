// The bank and its file: the bytes written and read, the readers' refusals,
// saving beside the old file, the slot operations, overflow banks, drops and
// the save-as flow.
#include "ParameterFixture.h"
#include "PresetRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/pm/GUI/DragDropPreset_PM.h"

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

namespace Bank_test {

using namespace preset_test;
namespace fs = std::filesystem;

namespace {

using korvane_test::Bytes;

// A bank file head up to the slot count.
Bytes& head(Bytes& b, int32_t version, int32_t slots, const std::string& application = "Quazar Korvane")
{
    // The magic string exists from version 2 on. The 2 behind the application name is the
    // application's version, which the refusal test raises to 3. The same object is returned, so
    // callers can chain the slot bytes onto it.
    b.s32(version);
    if (version >= 2)
        b.str("Quazar Preset Bank");
    return b.str(application).s32(2).s32(slots);
}

std::vector<uint8_t> written(Bank& bank)
{
    // The buffer may be larger than what was written, so the stream position, not the buffer's
    // size, marks the end of the bank's bytes.
    QZ::GP::MemoryStream out;
    out.init(QZ::GP::IStorage::eReadWrite, 0, 1024);
    bank.save(out, false);
    return std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getPos());
}

bool readInto(Bank& bank, std::vector<uint8_t> bytes)
{
    // The bytes are taken by value: the stream gets a writable pointer to them, and they stay
    // alive until the load has returned.
    QZ::GP::MemoryStream in;
    in.init(QZ::GP::IStorage::eRead, static_cast<void*>(bytes.data()), bytes.size());
    return bank.load(in);
}

QZ::GP::FileName fileAt(const fs::path& path)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path.string());
    return name;
}

fs::path freshFolder(const char* name)
{
    // Whatever an earlier run left behind is deleted first, so tests can count files or expect
    // none. Each test needs its own name, or one would wipe another's folder.
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string contentOf(const fs::path& path)
{
    // Binary mode keeps the bytes unchanged, so two contents can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(BankFile, EmptyUnlockedBankIs185Bytes)
{
    PresetRig rig;
    Bank* bank = rig.manager().appendBank();
    EXPECT_EQ(bank->getNumPresets(), 128);
    EXPECT_EQ(bank->getName(), "<new bank>");
    EXPECT_TRUE(bank->getFileName().empty());
    // The 185 bytes add up as 4 for the version, 18 and 14 characters with 4 more bytes for each
    // string, 4 for the application version, 4 for the slot count, 128 for the empty slots, 1 for
    // the lock and 4 for the meta string count.
    Bytes expected;
    head(expected, 3, 128);
    for (int i = 0; i < 128; ++i)
        expected.u8(0);
    expected.u8(0).s32(0);
    EXPECT_EQ(written(*bank), expected.bytes());
    EXPECT_EQ(expected.bytes().size(), 185u);
}

TEST(BankFile, RoundTripKeepsSlotsLockAndMetaStringsInKeyOrder)
{
    PresetRig rig;
    Bank* bank = rig.bank({"A", "", "B"});
    // The last slot is used as well, so a reader or writer that stops one slot early would be
    // noticed.
    bank->getPresetCollection()[127] = rig.preset("Last", "bytes");
    // Key 7 is set before key 1, so the file's order can only come from the keys and not from the
    // order of the calls.
    bank->setMetaString(7, "seven");
    bank->setMetaString(1, "one");
    bank->lockBank();
    const std::vector<uint8_t> bytes = written(*bank);
    // Writing to a memory stream counts as a save too: it leaves the bank unmodified.
    EXPECT_FALSE(bank->wasCollectionModified());
    // The meta strings at the end: count 2, key 1 first.
    Bytes tail;
    // The leading 1 is the lock flag, the byte that stands between the slots and the meta strings.
    tail.u8(1).s32(2).s32(1).str("one").s32(7).str("seven");
    ASSERT_GE(bytes.size(), tail.bytes().size());
    EXPECT_TRUE(std::equal(tail.bytes().begin(), tail.bytes().end(), bytes.end() - static_cast<long>(tail.bytes().size())));

    Bank* copy = rig.bank();
    ASSERT_TRUE(readInto(*copy, bytes));
    EXPECT_EQ(PresetRig::slots(*copy, 3), (std::vector<std::string>{"A", "-", "B"}));
    EXPECT_EQ(copy->getPresetName(127, false), std::string("Last") + PresetCollection::kNameMark);
    EXPECT_TRUE(copy->isLocked());
    EXPECT_EQ(copy->getMetaString(7), "seven");
    EXPECT_EQ(copy->getSelectedPresetNumber(), 0);
    EXPECT_FALSE(copy->wasCollectionModified());
    EXPECT_EQ(rig.undoName(), "load bank"); // the bank is listed: its load is a step
    // Writing the copy again must give the same bytes, which also covers parts of the file not
    // checked one by one above.
    EXPECT_EQ(written(*copy), bytes);
}

TEST(BankFile, OlderAndNewerVersionsRead)
{
    struct tCase {
        int32_t m_iVersion;
        bool m_bMetaStringsKept;
    };
    // Files before version 3 have no meta string section, so the bank keeps the strings it had.
    // From version 3 on the section replaces them, even when it is empty. Version 9 is read like
    // version 3.
    for (const tCase& c : std::vector<tCase>{{1, true}, {2, true}, {3, false}, {9, false}}) {
        PresetRig rig;
        Bank* bank = rig.bank();
        bank->setMetaString(5, "existing");
        Bytes b;
        // Two empty slots and the lock byte. The bank takes over the file's slot count and shrinks
        // from 128 to 2.
        head(b, c.m_iVersion, 2).u8(0).u8(0).u8(0);
        if (c.m_iVersion >= 3)
            b.s32(0);
        EXPECT_TRUE(readInto(*bank, b.bytes())) << c.m_iVersion;
        EXPECT_EQ(bank->getNumPresets(), 2) << c.m_iVersion;
        EXPECT_EQ(bank->hasMetaString(5), c.m_bMetaStringsKept) << c.m_iVersion;
    }
}

TEST(BankFile, RefusalsLeaveTheBankAsItWas)
{
    struct tCase {
        const char* m_pWhat;
        Bytes m_aBytes;
    };
    Bytes version0;
    version0.s32(0);
    Bytes magic;
    // Written by hand because head() puts in the right magic string; here its last letter differs.
    // The rest is a complete file, so only the magic can be the cause of the refusal.
    magic.s32(3).str("Quazar Preset Bang").str("Quazar Korvane").s32(2).s32(0).u8(0).s32(0);
    Bytes foreign;
    head(foreign, 3, 0, "Quazar Other").u8(0).s32(0);
    Bytes newer;
    // A complete file again, with application version 3 where the accepted files have 2.
    newer.s32(3).str("Quazar Preset Bank").str("Quazar Korvane").s32(3).s32(0).u8(0).s32(0);
    Bytes negative;
    head(negative, 3, -1);
    Bytes tooMany;
    // An empty slot takes one byte, so 100000 slots cannot fit into the single byte that follows.
    head(tooMany, 3, 100000).u8(0);
    for (const tCase& c : std::vector<tCase>{{"version 0", version0},
                                            {"wrong magic", magic},
                                            {"other application", foreign},
                                            {"newer application version", newer},
                                            {"negative slot count", negative},
                                            {"more slots than bytes", tooMany}}) {
        // A fresh rig for each case keeps one refusal from hiding a change made by another, and
        // starts with an undo history that is empty.
        PresetRig rig;
        Bank* bank = rig.bank({"Keep"});
        EXPECT_FALSE(readInto(*bank, c.m_aBytes.bytes())) << c.m_pWhat;
        EXPECT_EQ(PresetRig::slots(*bank, 1)[0], "Keep") << c.m_pWhat;
        EXPECT_EQ(bank->getNumPresets(), 128) << c.m_pWhat;
        EXPECT_FALSE(rig.undo().canUndo()) << c.m_pWhat;
    }
}

TEST(BankFile, HundredSlotsThenFillWithInits)
{
    PresetRig rig;
    Bank* bank = rig.bank();
    Bytes b;
    // The slot count is taken from the file, so the bank has 100 slots after the load, and
    // fillWithInits brings it back to the full 128.
    head(b, 3, 100);
    for (int i = 0; i < 100; ++i)
        b.u8(0);
    b.u8(0).s32(0);
    ASSERT_TRUE(readInto(*bank, b.bytes()));
    EXPECT_EQ(bank->getNumPresets(), 100);
    bank->fillWithInits();
    EXPECT_EQ(bank->getNumPresets(), 128);
}

TEST(BankFile, CandidateBanksRecordNothing)
{
    PresetRig rig;
    Bank* listed = rig.bank({"A"});
    const std::vector<uint8_t> bytes = written(*listed);
    // Clears the steps made while building the listed bank, so canUndo() below speaks only of the
    // candidate.
    rig.undo().reset();
    // A created bank is set up with the manager but not listed. The same load on a listed bank
    // records "load bank".
    Bank* candidate = rig.manager().createBank();
    rig.manager().setupBank(candidate);
    ASSERT_TRUE(readInto(*candidate, bytes));
    EXPECT_FALSE(rig.undo().canUndo());
    // The test owns the unlisted bank. With no step recorded, nothing in the undo history can
    // refer to it after this.
    delete candidate;
    EXPECT_FALSE(rig.undoStep());
}

// Cut at every offset and flipped at random: a clear false, the bank kept.
TEST(BankFile, FuzzTruncationAndFlips)
{
    PresetRig rig;
    Bank* source = rig.bank({"A", "", "Bee"});
    source->setMetaString(3, "m");
    const std::vector<uint8_t> good = written(*source);
    Bank* bank = rig.bank({"Keep"});
    bank->setLogActionsIntoUndoBuffer(false);
    // The full length is left out, so each of these inputs lacks at least one byte and must be
    // refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        ASSERT_FALSE(readInto(*bank, bytes)) << cut;
        ASSERT_EQ(PresetRig::slots(*bank, 1)[0], "Keep") << cut;
    }
    // The fixed seed repeats the same 1500 rounds on each run, so a failing one can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        // A new unlisted bank for each round, so nothing read in one round reaches the next.
        Bank scratch(rig.manager().getStrInstancePrefix());
        scratch.setBankManager(&rig.manager());
        // A flip may hit a harmless place such as a letter of a name, so success is allowed. Then
        // only the bound is checked: a slot needs at least one byte, so there cannot be more slots
        // than bytes.
        if (readInto(scratch, bytes)) {
            EXPECT_LE(scratch.getNumPresets(), static_cast<int>(bytes.size()));
        }
    }
}

TEST(BankFile, SaveReplacesTheFileAndAFailedWriteKeepsTheOldOne)
{
    PresetRig rig;
    const fs::path folder = freshFolder("bank-save");
    const fs::path path = folder / "Rock.bnk";
    Bank* bank = rig.bank({"A"});
    // Saving also names the bank after the file without its extension, here "Rock".
    ASSERT_TRUE(bank->save(fileAt(path), false));
    EXPECT_EQ(bank->getName(), "Rock");
    EXPECT_EQ(fs::file_size(path), written(*bank).size());
    const std::string before = contentOf(path);

    bank->getPresetCollection()[5] = rig.preset("Longer name so the file grows");
    // The preset was put straight into the collection, so the modified flag is set by hand. It has
    // to survive the failed save below.
    bank->addCollectionState(PresetCollection::kModified);
    rlimit old{};
    // The soft limit of 64 bytes is below the size of even an empty bank, which takes 185, so the
    // write fails partway.
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when the limit is exceeded. Ignored, it lets the
    // write return an error that save() can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later: the limit holds for the whole process and must be
    // lifted before the test framework writes anything.
    const bool saved = bank->save(fileAt(path), false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(bank->wasCollectionModified());
    EXPECT_EQ(contentOf(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1); // no temporary left
}

TEST(BankFile, RefreshingAnUnreadableFileKeepsTheBank)
{
    PresetRig rig;
    const fs::path path = freshFolder("bank-refresh") / "Mine.bnk";
    Bank* bank = rig.bank({"Precious"});
    ASSERT_TRUE(bank->save(fileAt(path), false));
    // The stream is a temporary and closes at the end of the statement, so the garbage is in the
    // file before refresh() reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_FALSE(bank->refresh());
    EXPECT_EQ(PresetRig::slots(*bank, 1)[0], "Precious");
    ASSERT_TRUE(bank->save(fileAt(path), false)); // saving now writes the bank, not an empty one
    // A second bank reads the file back, so the check looks at what is on disk and not at what the
    // first bank holds in memory.
    Bank* again = rig.bank();
    ASSERT_TRUE(again->load(fileAt(path)));
    EXPECT_EQ(PresetRig::slots(*again, 1)[0], "Precious");
}

// ---- slot operations and overflow

TEST(BankSlots, SpaceAndProvideSpace)
{
    PresetRig rig;
    Bank* bank = rig.bank();
    // The range must end within 128 slots: 120 + 10 = 130 is too far, 120 + 8 = 128 just fits, and
    // 128 itself is already behind the last slot.
    EXPECT_FALSE(bank->isSpaceAvailable(120, 10));
    EXPECT_TRUE(bank->isSpaceAvailable(120, 8));
    EXPECT_FALSE(bank->isSpaceAvailable(128, 1));
    Bank* filled = rig.bank({"A", "B", "", "C", ""});
    // The presets move up only as far as the gaps require: A goes from 0 to 2, B from 1 to 3 and C
    // from 3 to 4. The gaps at 2 and 4 are used up, and slot 5 is not touched.
    EXPECT_TRUE(filled->provideSpace(0, 2));
    EXPECT_EQ(PresetRig::slots(*filled, 6), (std::vector<std::string>{"-", "-", "A", "B", "C", "-"}));
    EXPECT_EQ(rig.undoName(), "provide space");
    EXPECT_FALSE(filled->insertSpace(0, 1));
    // 200 slots are more than the bank has, so no shifting could make the space.
    EXPECT_FALSE(filled->provideSpace(0, 200));
}

TEST(BankSlots, InsertingIntoAFullTailCreatesANamedOverflowBank)
{
    PresetRig rig;
    Bank* rock = rig.bank();
    rock->setName("Rock");
    // Only slots 120 to 127 are filled. Slots 0 to 119 stay empty, but an insertion at 124 does
    // not look below its own place for room.
    for (int i = 120; i < 128; ++i)
        rock->getPresetCollection()[static_cast<size_t>(i)] = rig.preset("P" + std::to_string(i));
    ASSERT_TRUE(rock->insertPreset(rig.preset("New"), 124));
    ASSERT_EQ(rig.manager().getNumBanks(), 2);
    Bank* overflow = rig.manager().getBank(1);
    EXPECT_EQ(rock->getOverflowBank(), overflow);
    EXPECT_EQ(overflow->getName(), "Rock1");
    EXPECT_EQ(PresetRig::slots(*overflow, 1)[0], "New");

    // A second overflow keeps counting; "My Bank 3" next to "My Bank 4" gives 5.
    rig.manager().appendBank()->setName("My Bank 3");
    rig.manager().appendBank()->setName("My Bank 4");
    Bank* derived = rig.manager().appendBank();
    // Bank 2 is "My Bank 3". Counting up gives 4, which is taken, so the name becomes "My Bank 5".
    rig.manager().incrementName(derived, rig.manager().getBank(2));
    EXPECT_EQ(derived->getName(), "My Bank 5");
    Bank* digits = rig.manager().appendBank();
    // A name made of digits only is not counted up to 124: a 1 is added behind it, which gives
    // "1231".
    digits->setName("123");
    rig.manager().incrementName(derived, digits);
    EXPECT_EQ(derived->getName(), "1231");
}

TEST(BankSlots, AppendAsksBeforeMakingAnOverflowBank)
{
    PresetRig rig;
    ScriptedView view;
    rig.manager().setView(&view);
    Bank* bank = rig.bank();
    for (auto& slot : bank->getPresetCollection())
        slot = rig.preset("Full");
    rig.manager().selectBank(0, false);
    // With no scripted answer the question counts as refused. The preset then still belongs to the
    // caller, who has to delete it.
    Preset* refused = rig.preset("Refused");
    EXPECT_FALSE(bank->appendPreset(refused));
    delete refused;
    EXPECT_EQ(view.m_aAsked, (std::vector<std::string>{"Korvane2AskForCreateNewBanks"}));
    // After a yes the bank takes the preset, so there is no delete here. The selection moves along
    // to slot 0 of the new bank.
    view.m_aAnswers = {true};
    ASSERT_TRUE(bank->appendPreset(rig.preset("Taken")));
    ASSERT_EQ(rig.manager().getNumBanks(), 2);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 1);
    Bank* overflow = rig.manager().getBank(1);
    EXPECT_EQ(PresetRig::slots(*overflow, 1)[0], "Taken");
    EXPECT_EQ(overflow->getSelectedPresetNumber(), 0);
    rig.manager().setView(nullptr);
}

// ---- drops

TEST(BankDrops, ModesMovesCopiesAndQuestions)
{
    // As the cases use them, mode 2 inserts at the slot, mode 3 behind it and mode 1 drops onto
    // it. Mode 2 at slot 4 and mode 3 at slot 3 therefore give the same result.
    struct tCase {
        const char* m_pWhat;
        unsigned int m_uMode;
        int m_iSlot;
        bool m_bCopyModifier;
        bool m_bFromOtherBank;
        std::deque<bool> m_aAnswers;
        std::vector<std::string> m_aAfter; // slots 0..7
        size_t m_uQuestions;
    };
    // A move empties slots 0 and 1 and leaves C at 2. Dropping onto B takes its place: the copies
    // fill 1 and 2 and C moves to 3. Inserting at C keeps it and pushes it from 2 to 4. A question
    // comes up only where the slot is occupied.
    const std::vector<tCase> cases = {
        {"insert into empty slots moves", 2, 4, false, false, {}, {"-", "-", "C", "-", "A", "B", "-", "-"}, 0},
        {"insert after", 3, 3, false, false, {}, {"-", "-", "C", "-", "A", "B", "-", "-"}, 0},
        {"with Alt copies", 2, 4, true, false, {}, {"A", "B", "C", "-", "A", "B", "-", "-"}, 0},
        {"from another bank copies", 2, 4, false, true, {}, {"A", "B", "C", "-", "X", "Y", "-", "-"}, 0},
        {"onto B asks to insert; no", 1, 1, true, false, {false}, {"A", "B", "C", "-", "-", "-", "-", "-"}, 1},
        {"onto B asks to insert; yes", 1, 1, true, false, {true}, {"A", "A", "B", "C", "-", "-", "-", "-"}, 1},
        {"insert at C pushes it up", 2, 2, true, false, {true}, {"A", "B", "A", "B", "C", "-", "-", "-"}, 1},
    };
    for (const tCase& c : cases) {
        PresetRig rig;
        ScriptedView view;
        view.m_aAnswers = c.m_aAnswers;
        rig.manager().setView(&view);
        Bank* bank = rig.bank({"A", "B", "C"});
        Bank* other = rig.bank({"X", "Y"});
        // The flag is static and would carry over into other tests, so it is set back at the end
        // of the round. The checks between are EXPECTs, which do not leave the loop early.
        TestBank::s_bCopyModifier = c.m_bCopyModifier;
        QZ::PM::GUI::DragDropPreset data;
        Bank* from = c.m_bFromOtherBank ? other : bank;
        data.setSource(from);
        data.addPreset(from->getPreset(0));
        data.addPreset(from->getPreset(1));
        EXPECT_TRUE(bank->onDropPresets(&data, c.m_uMode, c.m_iSlot)) << c.m_pWhat;
        EXPECT_EQ(PresetRig::slots(*bank, 8), c.m_aAfter) << c.m_pWhat;
        EXPECT_EQ(view.m_aAsked.size(), c.m_uQuestions) << c.m_pWhat;
        // The other bank must be unchanged in each case, above all where it is the source: presets
        // from another bank are copied even without the modifier.
        EXPECT_EQ(PresetRig::slots(*other, 2), (std::vector<std::string>{"X", "Y"})) << c.m_pWhat;
        TestBank::s_bCopyModifier = false;
        rig.manager().setView(nullptr);
    }
}

TEST(BankDrops, TheEditBufferPayloadBecomesANamedPreset)
{
    PresetRig rig;
    Bank* bank = rig.bank({"Clean"});
    rig.manager().selectBank(0, false);
    // Empties the history, so the drop is its only step and a single undo must bring back the
    // empty slot.
    rig.undo().reset();
    rig.synth().m_aSound = "lead";
    QZ::PM::GUI::DragDropPreset data;
    // The payload holds no presets. The flag alone tells the drop to make one from the synth's
    // current sound.
    data.setEditBuffer(true);
    ASSERT_TRUE(bank->onDropPresets(&data, 1, 5));
    // The new preset's name comes from the bank's only preset, "Clean", with a number added. The
    // true asks for the name without the mark.
    EXPECT_EQ(bank->getPresetName(5, true), "Clean  1");
    EXPECT_EQ(bank->getSelectedPresetNumber(), 5);
    EXPECT_EQ(rig.synth().m_iSaved, 1);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(rig.undoName(), "drag n drop");
    ASSERT_TRUE(rig.undoStep());
    EXPECT_TRUE(bank->isPresetEmpty(5));
}

TEST(BankDrops, RecordsClearTheirTakenFlagOnEveryChange)
{
    PresetRig rig;
    Bank* bank = rig.bank({"A", "B"});
    QZ::PM::GUI::DragDropPreset data;
    data.setSource(bank);
    data.addPreset(bank->getPreset(0));
    // The flag is set between two additions, so the check shows that adding a preset clears it
    // again.
    data.setTaken(true);
    data.addPreset(bank->getPreset(1));
    EXPECT_FALSE(data.isTaken());
    // Reading A moves the position on to B. insertPresets goes on from there and does not rewind,
    // so a caller who wants all the records must rewind first.
    data.rewind();
    EXPECT_EQ(data.readNext(), bank->getPreset(0));
    Bank* target = rig.bank();
    target->insertPresets(data, 0); // from the read position on: B only
    EXPECT_EQ(PresetRig::slots(*target, 2), (std::vector<std::string>{"B", "-"}));
}

TEST(BankSaveAs, ScriptedChooser)
{
    PresetRig rig;
    ScriptedView view;
    rig.manager().setView(&view);
    const fs::path folder = freshFolder("bank-save-as");
    Bank* bank = rig.bank({"A"});

    // No file is scripted, so the chooser returns without one and the bank still has no file name.
    bank->save(false); // cancelled: nothing written
    EXPECT_TRUE(bank->getFileName().empty());

    view.m_aFiles = {fileAt(folder / "First.bnk")};
    bank->save(true); // the edit buffer goes into the selected slot first
    EXPECT_TRUE(fs::exists(folder / "First.bnk"));
    EXPECT_EQ(bank->getName(), "First");
    EXPECT_FALSE(bank->wasCollectionModified());

    // Saving a bank that has a file under another name makes a second bank.
    bool named = false;
    // The flag must stay false through all three dialogs below: none of them gives the asked bank
    // a file of its own.
    const auto nameHeard = [&named](Bank&) { named = true; };
    view.m_aFiles = {fileAt(folder / "Second.bnk")};
    bank->popupBankNameDialog(nameHeard);
    EXPECT_FALSE(named) << "the bank keeps its own file";
    EXPECT_EQ(bank->getName(), "First");
    ASSERT_EQ(rig.manager().getNumBanks(), 2);
    EXPECT_EQ(rig.manager().getBank(1)->getName(), "Second");
    // The chooser starts at the bank's present file.
    EXPECT_EQ(view.m_aInitial, bank->getFile());

    // The file of another listed bank: that bank takes this one's content
    // and writes it there; this bank keeps its file and nothing else is
    // saved (before, a bank without a file then failed to save, unseen).
    Bank* unnamed = rig.bank({"C", "D"});
    view.m_aFiles = {fileAt(folder / "Second.bnk")};
    unnamed->popupBankNameDialog(nameHeard);
    EXPECT_FALSE(named);
    EXPECT_TRUE(unnamed->getFileName().empty());
    Bank* second = rig.manager().getBank(1);
    EXPECT_EQ(PresetRig::slots(*second, 2), (std::vector<std::string>{"C", "D"}));
    EXPECT_FALSE(second->wasCollectionModified());
    // This bank is not listed, so the test owns it. Reading the file again shows that the new
    // content reached the disk and not only the listed bank.
    const std::unique_ptr<Bank> reread(rig.manager().createBank());
    rig.manager().setupBank(reread.get());
    ASSERT_TRUE(reread->load(fileAt(folder / "Second.bnk")));
    EXPECT_EQ(PresetRig::slots(*reread, 2), (std::vector<std::string>{"C", "D"}));

    // A folder as the answer is remembered and saves nothing.
    const QZ::GP::FileName chosenFolder(fileAt(folder / "x.bnk"), QZ::GP::FileName::eDirectory);
    view.m_aFiles = {chosenFolder};
    bank->popupBankNameDialog(nameHeard);
    EXPECT_FALSE(named);
    EXPECT_EQ(rig.manager().getLastSelectedPath(), chosenFolder.getFull());
    // First, Second and the unnamed bank: the folder answer has added none.
    EXPECT_EQ(rig.manager().getNumBanks(), 3);
    rig.manager().setView(nullptr);
}

TEST(BankSlots, OverflowBanksPointingAtEachOtherEndTheWalk)
{
    PresetRig rig;
    Bank* a = rig.bank();
    Bank* b = rig.bank();
    for (Bank* bank : {a, b})
        for (auto& slot : bank->getPresetCollection())
            slot = rig.preset("Full");
    // Both banks are full and each names the other as its overflow, so a search for room that
    // simply followed the links would go round without end.
    a->setOverflowBank(b);
    b->setOverflowBank(a);
    // Counted after both banks are filled, so any difference at the end comes from the two presets
    // offered below.
    const int before = CountedPreset::s_iLive;
    // insertPreset takes over the preset even when it fails: nobody deletes it here, and the live
    // count must still return to its old value.
    EXPECT_FALSE(a->insertPreset(rig.preset("Lost"), 3));
    // appendPreset leaves a refused preset with the caller, hence the delete. Mixing up the two
    // rules would leak a preset or free it twice.
    Preset* appended = rig.preset("Kept by the caller");
    EXPECT_FALSE(a->appendPreset(appended));
    delete appended;
    EXPECT_EQ(CountedPreset::s_iLive, before);
    EXPECT_EQ(rig.manager().getNumBanks(), 2);
}

}  // namespace Bank_test
