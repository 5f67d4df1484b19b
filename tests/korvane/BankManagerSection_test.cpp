// The preset manager's section of the plug-in state, byte for byte and
// across its versions, and the compare switch.
#include "WorkingPresetRig.h"

#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <random>

namespace BankManagerSection_test {

using namespace preset_test;

namespace {

std::vector<uint8_t> bytesOf(const QZ::GP::MemoryStream& stream)
{
    // Takes only the bytes up to the stream's position, so call this right after writing, while
    // the position still marks the end of what was written. The buffer itself may be larger than
    // that.
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

QZ::GP::MemoryStream& writable(QZ::GP::MemoryStream& stream)
{
    // The same stream is handed back so that preparing it can sit inside the getChunk or save call
    // that fills it.
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 256);
    return stream;
}

// A stream that reads bytes (copied, so the caller's vector may go).
struct Reader {
    explicit Reader(std::vector<uint8_t> bytes) : data(std::move(bytes))
    {
        stream.init(QZ::GP::IStorage::eRead, data.data(), data.size());
    }
    // Declared before stream and so destroyed after it: the bytes the stream was given to read
    // stay alive as long as the stream does.
    std::vector<uint8_t> data;
    QZ::GP::MemoryStream stream;
};

void putS32(std::vector<uint8_t>& out, int32_t v)
{
    // Low byte first, so 4 becomes 04 00 00 00. Going through uint32_t keeps the shift on unsigned
    // values, and -1 comes out as four FF bytes.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The test product's sound as it stores it.
void putSound(std::vector<uint8_t>& out, const std::string& sound)
{
    // A length word and then the characters without a terminator: "clean amp" takes 4 + 9 = 13
    // bytes. The length must match the text exactly, or every field after the sound is read from
    // the wrong place.
    putS32(out, static_cast<int32_t>(sound.size()));
    putText(out, sound);
}

} // namespace

TEST(PresetSection, NoSelectionWritesZerosAndPatchesTheEnd)
{
    WorkingRig rig;
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));
    std::vector<uint8_t> expected;
    putS32(expected, 4);
    // With no bank selected, both the bank and the slot are written as 0, not as -1. A slot of -1
    // appears only under a selected bank, as the next test shows.
    putS32(expected, 0);
    putS32(expected, 0);
    putSound(expected, "clean amp");
    expected.push_back(0);                                   // no form
    // The end is a position counted from the start of the stream, not a length. Three words (12),
    // the sound (13) and the form flag (1) make 26 bytes, and the field's own 4 bring the end to
    // 30.
    putS32(expected, static_cast<int32_t>(expected.size() + 4)); // end: right after itself
    EXPECT_EQ(bytesOf(out), expected);
}

TEST(PresetSection, SelectedBankWithoutSlotAndFormState)
{
    WorkingRig rig;
    FormView view;
    rig.manager().setView(&view);
    rig.bank("A");
    Bank* b = rig.bank("B", {"x"});
    rig.manager().selectBank(1, false);
    // Written straight through the reference, which leaves the bank selected but without a slot.
    // The section must then hold bank 1 and slot -1.
    b->selectedSlot() = -1;
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));
    std::vector<uint8_t> expected;
    putS32(expected, 4);
    putS32(expected, 1);
    putS32(expected, -1);
    putSound(expected, "clean amp");
    expected.push_back(1);
    // The form's bytes come after the end field but are counted in it: 26 bytes so far, 4 for the
    // field and 4 for "form" give 34.
    putS32(expected, static_cast<int32_t>(expected.size() + 4 + 4));
    putText(expected, "form");
    EXPECT_EQ(bytesOf(out), expected);
}

TEST(PresetSection, SaveAndLoadRestoreBankSlotAndEditBuffer)
{
    WorkingRig rig;
    rig.bank("A", {"a0"});
    Bank* b = rig.bank("B", {"b0", "b1", "b2"});
    rig.manager().selectBank(1, false);
    b->selectPreset(2, true);
    // The edit differs from what slot 2 stores, so the last sound check passes only if the sound
    // comes from the section and not from loading the preset again.
    rig.synth().edit("b2 edited");
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));

    // Moves both the bank and the sound away from the saved state, so that a setChunk that did
    // nothing would fail the checks below.
    rig.manager().selectBank(0, false);
    rig.synth().edit("something else");
    Reader in(bytesOf(out));
    rig.manager().setChunk(in.stream);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 1);
    EXPECT_EQ(b->getSelectedPresetNumber(), 2);
    EXPECT_EQ(rig.synth().m_aSound, "b2 edited");
    EXPECT_EQ(in.stream.getPos(), static_cast<int64_t>(in.data.size()));
}

TEST(PresetSection, NoSlotSelectedIsRestoredAsNone)
{
    WorkingRig rig;
    Bank* a = rig.bank("A", {"a0", "a1"});
    rig.manager().selectBank(0, false);
    a->selectedSlot() = -1;
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));

    // Slot 1 is selected before the read, so -1 can only come from the section.
    a->selectPreset(1, true);
    Reader in(bytesOf(out));
    rig.manager().setChunk(in.stream);
    EXPECT_EQ(a->getSelectedPresetNumber(), -1);
    // Writing the restored state again must give the same bytes, which also covers the sound:
    // selecting slot 1 had replaced it in between.
    QZ::GP::MemoryStream again;
    rig.manager().getChunk(writable(again));
    EXPECT_EQ(bytesOf(again), bytesOf(out));
}

// A trial read (a state checked before it is taken) passes the sound on to
// the product and reads to the section's end, but selects nothing, records
// no step, keeps compare's reference and leaves the form alone.
TEST(PresetSection, ATrialReadPassesTheSoundOnAndKeepsTheManagersOwnState)
{
    WorkingRig rig;
    rig.bank("A", {"a0"});
    Bank* b = rig.bank("B", {"b0", "b1"});
    FormView view;
    rig.manager().setView(&view);
    rig.manager().selectBank(1, false);
    b->selectPreset(1, true);
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));

    rig.manager().selectBank(0, false);
    rig.manager().getSelectedBank()->selectPreset(0, true);
    rig.synth().edit("a0 edited");
    // Counted after the selections and the edit above, so that only steps added by the read itself
    // would change the number.
    const int32_t steps = rig.undo().getNumUndos();
    Reader in(bytesOf(out));
    {
        // The trial lasts as long as this object, so setChunk has to run inside the block. The
        // block closes before the checks, which therefore look at the manager after the trial has
        // ended.
        const BankManager::TrialRead trial(&rig.manager());
        rig.manager().setChunk(in.stream);
    }
    EXPECT_EQ(rig.synth().m_aSound, "b1");
    EXPECT_TRUE(in.stream.isOk());
    EXPECT_EQ(in.stream.getPos(), static_cast<int64_t>(in.data.size()));
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
    EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 0);
    EXPECT_EQ(rig.undo().getNumUndos(), steps);
    EXPECT_TRUE(view.m_aReadState.empty());
    // Compare still goes back to the preset loaded before, not to the sound
    // the trial passed on.
    rig.synth().edit("a0 edited again");
    rig.manager().doCompare();
    EXPECT_EQ(rig.synth().m_aSound, "a0");
    rig.manager().setView(nullptr);
}

TEST(PresetSection, FormStateOfAnotherLengthNeverMisalignsWhatFollows)
{
    WorkingRig rig;
    FormView view;
    rig.manager().setView(&view);
    view.m_aFormState = "a longer form state";
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));
    // A marker word behind the section. It reads back correctly only if setChunk leaves the stream
    // exactly at the section's end.
    out.writeU32(0xABCD1234u); // what follows the section
    // The form takes "a l" out of 19 bytes. The other 16 have to be skipped by means of the stored
    // end position; otherwise the next word read would be the characters "onge" instead of the
    // marker.
    view.m_iReadLength = 3;    // a form that reads less than was written
    Reader in(bytesOf(out));
    rig.manager().setChunk(in.stream);
    EXPECT_EQ(view.m_aReadState, "a l");
    EXPECT_EQ(in.stream.readU32(), 0xABCD1234u);

    // Written without a form, read with one: the form reads nothing.
    view.m_bForm = false;
    QZ::GP::MemoryStream plain;
    rig.manager().getChunk(writable(plain));
    plain.writeU32(0x11223344u);
    // The form is back, but the section's flag still says that none was written. The flag in the
    // data decides, not the view present now, so "kept" must survive.
    view.m_bForm = true;
    view.m_aReadState = "kept";
    Reader again(bytesOf(plain));
    rig.manager().setChunk(again.stream);
    EXPECT_EQ(view.m_aReadState, "kept");
    EXPECT_EQ(again.stream.readU32(), 0x11223344u);
}

TEST(PresetSection, OlderVersionsRead)
{
    WorkingRig rig;
    FormView view;
    rig.manager().setView(&view);
    rig.bank("A", {"a0"});
    rig.bank("B", {"b0", "b1"});

    std::vector<uint8_t> v2;
    // Version 2 is the version, the bank, the slot and the sound. It has neither a form flag nor
    // an end position, so the read must stop after the sound even though a view is set.
    putS32(v2, 2);
    putS32(v2, 1);
    putS32(v2, 1);
    putSound(v2, "v2 sound");
    Reader r2(v2);
    rig.manager().setChunk(r2.stream);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 1);
    EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 1);
    EXPECT_EQ(rig.synth().m_aSound, "v2 sound");

    std::vector<uint8_t> v3;
    // Version 3 puts the view mode between the slot and the sound. It names bank 0 while the
    // version 2 read left bank 1 selected, so the selection really has to change.
    putS32(v3, 3);
    putS32(v3, 0);
    putS32(v3, 0);
    putS32(v3, 7); // view mode
    putSound(v3, "v3 sound");
    Reader r3(v3);
    rig.manager().setChunk(r3.stream);
    EXPECT_EQ(view.m_uViewMode, 7u);
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
    EXPECT_EQ(rig.synth().m_aSound, "v3 sound");
}

TEST(PresetSection, VersionOneSkipsItsEmbeddedBankWithoutListingIt)
{
    WorkingRig rig;
    rig.bank("A", {"a0", "a1"});
    rig.manager().selectBank(0, false);
    // An embedded bank of 128 slots, as a bank file holds it.
    Bank embedded;
    embedded.setBankManager(&rig.manager());
    embedded.fillWithInits();
    embedded.getPresetCollection()[3] = rig.preset("e3", "embedded");
    QZ::GP::MemoryStream bankBytes;
    // Saved while the manager is still set; the bank is detached only afterwards. It is never
    // appended, so the manager's list keeps its single bank.
    embedded.save(writable(bankBytes), false);
    embedded.setBankManager(nullptr);

    std::vector<uint8_t> v1;
    putS32(v1, 1);
    const std::vector<uint8_t> bank = bytesOf(bankBytes);
    v1.insert(v1.end(), bank.begin(), bank.end());
    // Version 1 has no bank number: after the embedded bank comes only a slot, which applies to
    // the bank already selected, here slot 1 of "A".
    putS32(v1, 1);
    putSound(v1, "v1 sound");
    Reader in(v1);
    rig.manager().setChunk(in.stream);
    EXPECT_EQ(rig.manager().getNumBanks(), 1);
    EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 1);
    EXPECT_EQ(rig.synth().m_aSound, "v1 sound");
}

TEST(PresetSection, OtherVersionsReadOnlyTheirVersionAndOldStatesKeepTheirBlocks)
{
    WorkingRig rig;
    rig.bank("A", {"a0"});
    // 0 and 5 lie just outside the versions 1 to 4 that are read. The second word must stay
    // unread, so the position ends at 4 and the sound is untouched.
    for (int32_t version : {0, 5, -1}) {
        std::vector<uint8_t> bytes;
        putS32(bytes, version);
        putS32(bytes, 0);
        Reader in(bytes);
        rig.manager().setChunk(in.stream);
        EXPECT_EQ(in.stream.getPos(), 4) << version;
        EXPECT_EQ(rig.synth().m_aSound, "clean amp");
    }
    // A state written before the section: the next word is a block's magic.
    for (uint32_t magic : {QZ::VANE::DB::ChunkBlock::kMagic, QZ::VANE::DB::ChunkBlock::kMagicLegacy}) {
        std::vector<uint8_t> bytes;
        putS32(bytes, static_cast<int32_t>(magic));
        Reader in(bytes);
        rig.manager().setChunk(in.stream);
        // The word is given back, so whoever reads the blocks next finds the magic where it
        // starts.
        EXPECT_EQ(in.stream.getPos(), 0);
    }
}

TEST(PresetSection, AnEndPositionOutsideTheStreamIsAnError)
{
    WorkingRig rig;
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));
    std::vector<uint8_t> bytes = bytesOf(out);
    // Without a form the end field is the last four bytes of the section, so it can be overwritten
    // by position. With a form, its bytes would follow the field.
    const size_t endField = bytes.size() - 4;
    // For this section of 30 bytes the values are 0, 26 (the start of the end field itself) and 31
    // (one past the stream). The correct value, 30, equals the stream's size and is accepted.
    for (uint32_t bad : {0u, static_cast<uint32_t>(endField), static_cast<uint32_t>(bytes.size() + 1)}) {
        std::vector<uint8_t> damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[endField + static_cast<size_t>(i)] = static_cast<uint8_t>(bad >> (8 * i));
        Reader in(damaged);
        rig.manager().setChunk(in.stream);
        EXPECT_FALSE(in.stream.isOk()) << bad;
    }
}

TEST(PresetSection, FuzzedSectionsNeverCrashAndLaterSectionsRead)
{
    WorkingRig rig;
    FormView view;
    rig.manager().setView(&view);
    rig.bank("A", {"a0", "a1"});
    rig.manager().selectBank(0, false);
    QZ::GP::MemoryStream out;
    rig.manager().getChunk(writable(out));
    const std::vector<uint8_t> good = bytesOf(out);
    // Cuts the section at every length from 0 to one byte short, so the data runs out inside each
    // field in turn. Nothing is expected of these reads except that they return.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Reader in(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        rig.manager().setChunk(in.stream);
    }
    // A fixed seed gives the same damaged sections on every run, so a failing round can be
    // repeated.
    std::mt19937 random(43);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 0; flips < 3; ++flips)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        Reader in(bytes);
        rig.manager().setChunk(in.stream);
    }
    // The same rig reads the undamaged section last, which shows that none of the damaged reads
    // left the manager unable to read a good one.
    Reader in(good);
    rig.manager().setChunk(in.stream);
    EXPECT_TRUE(in.stream.isOk());
    EXPECT_EQ(in.stream.getPos(), static_cast<int64_t>(good.size()));
}

TEST(Compare, SwitchesBetweenTheLoadedPresetAndTheEdit)
{
    WorkingRig rig;
    Bank* a = rig.bank("A", {"stored"});
    rig.manager().selectBank(0, false);
    a->selectPreset(0, true);
    ASSERT_EQ(rig.synth().m_aSound, "stored");
    rig.synth().edit("edited");
    rig.manager().doCompare();
    EXPECT_EQ(rig.synth().m_aSound, "stored");
    // Each call swaps the two sounds: the first set "edited" aside when it brought "stored" back,
    // so the second can return it. The third shows that the switch keeps alternating.
    rig.manager().doCompare();
    EXPECT_EQ(rig.synth().m_aSound, "edited");
    rig.manager().doCompare();
    EXPECT_EQ(rig.synth().m_aSound, "stored");
}

TEST(Compare, WithNothingLoadedTheCurrentStateBecomesTheReference)
{
    WorkingRig rig;
    const int loads = rig.synth().m_iLoads;
    rig.manager().doCompare();
    // The first call only takes "clean amp" as the reference, and the load count proves that the
    // product was given nothing. The second call then has that sound to go back to.
    EXPECT_EQ(rig.synth().m_iLoads, loads); // nothing loaded
    rig.synth().edit("edited later");
    rig.manager().doCompare();
    EXPECT_EQ(rig.synth().m_aSound, "clean amp");
}

}  // namespace BankManagerSection_test
