/*
 * Checks a process-wide registry of file types and groups through its static calls. A fixture
 * makes sure the registry is initialised before each test, and the tests then compare its tables
 * and lookups with fixed expectations. Entries are added between beginRegister and endRegister,
 * and unregister takes them out again, newest registration first. The registry outlives a single
 * test, so a test that adds types also removes them, and the one that shuts the registry down
 * starts it again.
 */
#include "gp/src/Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

namespace FileTypeManager_test {

using namespace QZ::GP;
using FTM = FileTypeManager;

namespace {

class FileTypeManagerTest : public ::testing::Test {
protected:
    // There is no matching tear-down: init also returns true on a registry that is already
    // running, so tests sharing a process share its contents.
    void SetUp() override { ASSERT_TRUE(FTM::init()); }
};

// Keeps the order of the handles, so comparing the result checks the order of a lookup as well as
// its members.
std::vector<std::string> typeNames(const std::vector<FileTypeHandle>& types)
{
    std::vector<std::string> out;
    for (FileTypeHandle t : types)
        out.push_back(FTM::getTypeDescrFor(t).getDescription());
    return out;
}

} // namespace

TEST_F(FileTypeManagerTest, StandardTypesAreRegisteredExactlyAsListed)
{
    struct Row {
        const char* description;
        const char* plural;
        std::vector<std::string> extensions;
        std::vector<FileTypeMacMagic> codes;
    };
    // The row index is the enum value, so the rows must stay in enum order. Codes are four ASCII
    // characters with the first in the highest byte: 'W' 'A' 'V' 'E' is 0x57415645, as the last
    // check of this test confirms.
    const Row rows[FTM::eNumStdFileTypes] = {
        {"Unknown", "All Files", {"*"}, {0x3F3F3F3F}},
        {"Directory", "Directories", {"*"}, {0x3F3F3F3F}},
        {"Volume", "Volumes", {"*"}, {0x3F3F3F3F}},
        {"WAV File", "WAV Files", {"wav"}, {0x57415645, 0x57415620, 0x2E574156}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}, {0x41494646}},
        {"SD2 File", "SD2 Files", {"sd2"}, {0x53643266}},
        {"MIDI File", "MIDI Files", {"mid"}, {0x4D696469}},
        {"Executable File", "Executable Files", {"app"}, {0x4150504C}},
        {"Dynamic Link Library", "Dynamic Link Libraries", {"bundle"}, {0x424E444C}},
        {"GIF File", "GIF Files", {"gif"}, {0x47494620}},
        {"Bitmap File", "Bitmap Files", {"bmp"}, {0x424D5066}},
        {"Picture File", "Picture Files", {"pic"}, {0x50494354}},
    };
    // A lower bound is enough here, because registered types may follow the standard ones.
    ASSERT_GE(FTM::getNumTypes(), int(FTM::eNumStdFileTypes));
    for (int i = 0; i < FTM::eNumStdFileTypes; ++i) {
        SCOPED_TRACE(i);
        FileTypeHandle t = FTM::getStdType(FTM::eStdFileType(i));
        // Stops the test before a null handle is used for the description lookups.
        ASSERT_FALSE(t.isNull());
        const FileTypeDescr& d = FTM::getTypeDescrFor(t);
        EXPECT_EQ(d.getDescription(), rows[i].description);
        EXPECT_EQ(d.getPluralDescription(), rows[i].plural);
        EXPECT_EQ(d.getExtensions(), rows[i].extensions);
        EXPECT_EQ(d.getMacMagics(), rows[i].codes);
        // Each type's own group holds just that type.
        const FileTypeGroupDescr& own = FTM::getGroupDescrFor(FileTypeGroupHandle(t));
        EXPECT_EQ(own.getDescription(), rows[i].description);
        EXPECT_EQ(own.getTypes(), std::vector<FileTypeHandle>{t});
    }
    EXPECT_EQ(makeMacMagic("WAVE"), 0x57415645u);
}

TEST_F(FileTypeManagerTest, StandardGroupsAreRegisteredExactlyAsListed)
{
    // The lambda has the same name as the namespace, but a name before :: is never looked up as a
    // variable, so std::vector still works below.
    auto std = [](FTM::eStdFileType i) { return FTM::getStdType(i); };
    struct Row {
        const char* description;
        const char* plural;
        std::vector<FileTypeHandle> types;
    };
    // The sample and bitmap groups are expected to be empty, even though a type described as
    // "Bitmap File" is registered.
    const Row rows[FTM::eNumStdGroupTypes] = {
        {"Unknown", "All Files", {std(FTM::eUnknown)}},
        {"Audio File", "Audio Files", {std(FTM::eWAV), std(FTM::eAIFF), std(FTM::eSD2)}},
        {"Sample File", "Sample Files", {}},
        {"Bitmap File", "Bitmap Files", {}},
        {"Midi Sequence", "Midi Sequences", {std(FTM::eMIDI)}},
    };
    for (int i = 0; i < FTM::eNumStdGroupTypes; ++i) {
        SCOPED_TRACE(i);
        const FileTypeGroupDescr& g = FTM::getGroupDescrFor(FTM::getStdGroup(FTM::eStdGroupType(i)));
        EXPECT_EQ(g.getDescription(), rows[i].description);
        EXPECT_EQ(g.getPluralDescription(), rows[i].plural);
        EXPECT_EQ(g.getTypes(), rows[i].types);
    }
    // A null group handle stands for standard group 0: only the Unknown type.
    EXPECT_EQ(FTM::getGroupDescrFor(FileTypeGroupHandle()).getTypes(),
              std::vector<FileTypeHandle>{std(FTM::eUnknown)});
    std::vector<std::string> exts;
    FTM::getGroupDescrFor(FTM::getStdGroup(FTM::eGroupAudioFile)).getAllExtensions(exts);
    // Extensions come in the order of the group's types and, within a type, in its own order, so
    // AIFF adds two neighbours.
    EXPECT_EQ(exts, (std::vector<std::string>{"wav", "aif", "aiff", "sd2"}));
    std::vector<FileTypeMacMagic> codes;
    FTM::getGroupDescrFor(FTM::getStdGroup(FTM::eGroupAudioFile)).getAllMacMagics(codes);
    // Three codes from WAV plus one each from AIFF and SD2.
    EXPECT_EQ(codes.size(), 5u);
    EXPECT_TRUE(FTM::isTypeInGroup(std(FTM::eAIFF), FTM::getStdGroup(FTM::eGroupAudioFile)));
    EXPECT_FALSE(FTM::isTypeInGroup(std(FTM::eMIDI), FTM::getStdGroup(FTM::eGroupAudioFile)));
}

TEST_F(FileTypeManagerTest, LookUpByExtension)
{
    const FileTypeHandle wav = FTM::getStdType(FTM::eWAV);
    const FileTypeHandle aiff = FTM::getStdType(FTM::eAIFF);
    const FileTypeHandle unknown = FTM::getStdType(FTM::eUnknown);
    // The two lookups differ just for "*", which three types claim: the unique lookup answers null
    // for ambiguous, the other returns the first claimant. An extension nobody claims gives the
    // Unknown type from both, so null and Unknown mean different things to a caller.
    const struct {
        const char* ext;
        FileTypeHandle unique;
        FileTypeHandle any;
    } cases[] = {
        {"WAV", wav, wav}, {"wav", wav, wav}, {"aif", aiff, aiff}, {"AiFf", aiff, aiff},
        {"*", FileTypeHandle(), unknown}, {"xyz", unknown, unknown}, {"", unknown, unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(FTM::getUniqueTypeForExtension(c.ext), c.unique);
        EXPECT_EQ(FTM::getAnyTypeForExtension(c.ext), c.any);
    }
    // The vector starts with an entry to prove that the call replaces the contents instead of
    // appending to them.
    std::vector<FileTypeHandle> out{wav};
    FTM::getTypesForExtension("*", out);
    EXPECT_EQ(typeNames(out), (std::vector<std::string>{"Unknown", "Directory", "Volume"}));
    FTM::getTypesForExtension("nothing", out);
    // The list lookup has no fallback: without a match it is empty and does not hold the Unknown
    // type.
    EXPECT_TRUE(out.empty());
    // The default is the first extension in the type's list, and a null handle is answered like
    // the Unknown type.
    EXPECT_STREQ(FTM::getDefaultExtension(aiff), "aif");
    EXPECT_STREQ(FTM::getDefaultExtension(FileTypeHandle()), "*");
}

TEST_F(FileTypeManagerTest, LookUpByCode)
{
    const FileTypeHandle unknown = FTM::getStdType(FTM::eUnknown);
    // Three types claim this code, yet the unique lookup returns Unknown and not null. This
    // differs from "*" among the extensions.
    EXPECT_EQ(FTM::getUniqueTypeForMacMagic(makeMacMagic("????")), unknown);
    EXPECT_EQ(FTM::getAnyTypeForMacMagic(makeMacMagic("????")), unknown);
    EXPECT_EQ(FTM::getUniqueTypeForMacMagic(makeMacMagic("WAV ")), FTM::getStdType(FTM::eWAV));
    EXPECT_EQ(FTM::getUniqueTypeForMacMagic(makeMacMagic(".WAV")), FTM::getStdType(FTM::eWAV));
    EXPECT_EQ(FTM::getUniqueTypeForMacMagic(makeMacMagic("zzzz")), unknown);
    EXPECT_EQ(FTM::getDefaultMacMagic(FTM::getStdType(FTM::eWAV)), makeMacMagic("WAVE"));
    std::vector<FileTypeHandle> out;
    FTM::getTypesForMacMagic(makeMacMagic("????"), out);
    EXPECT_EQ(out.size(), 3u);

    // A code that two types claim is ambiguous.
    auto reg = FTM::beginRegister();
    // Shares just its code with AIFF; the extension is new, so the ambiguity below can come from
    // the code alone.
    FileTypeHandle mine = FTM::registerType("Mine", "Mine", "mne", makeMacMagic("AIFF"));
    FTM::endRegister(reg);
    ASSERT_FALSE(mine.isNull());
    EXPECT_TRUE(FTM::getUniqueTypeForMacMagic(makeMacMagic("AIFF")).isNull());
    // With two claimants the type registered earlier wins.
    EXPECT_EQ(FTM::getAnyTypeForMacMagic(makeMacMagic("AIFF")), FTM::getStdType(FTM::eAIFF));
    // Removing the second claimant makes the code unique again and leaves the registry as the
    // other tests expect it.
    FTM::unregister(reg);
    EXPECT_EQ(FTM::getUniqueTypeForMacMagic(makeMacMagic("AIFF")), FTM::getStdType(FTM::eAIFF));
}

TEST_F(FileTypeManagerTest, RegistrationsAreTransactions)
{
    // The counts before any change are the reference for every later check, so the test does not
    // depend on how many entries exist.
    const int types = FTM::getNumTypes();
    const int groups = FTM::getNumGroups();

    // Outside a registration nothing can be added.
    EXPECT_FALSE(FTM::isRegistration());
    EXPECT_TRUE(FTM::registerType("X", "Xs", "x", 1).isNull());
    EXPECT_TRUE(FTM::registerGroup("G", "Gs").isNull());

    auto first = FTM::beginRegister();
    ASSERT_TRUE(first.isValid());
    // The handle records the counts at the moment of opening, which is where its own entries will
    // start.
    EXPECT_EQ(first.m_nTypePos, types);
    EXPECT_EQ(first.m_nGroupPos, groups);
    EXPECT_TRUE(FTM::isRegistration());
    // Only one registration at a time.
    auto refused = FTM::beginRegister();
    // A refused handle carries -1 in all its fields.
    EXPECT_EQ(refused.m_nNumber, -1);
    EXPECT_EQ(refused.m_nTypePos, -1);
    EXPECT_EQ(refused.m_nGroupPos, -1);

    FileTypeGroupHandle presets = FTM::registerGroup("Preset", "Presets");
    // The group has to be registered first, since its handle is passed in here to make the type a
    // member.
    FileTypeHandle bank = FTM::registerType("Bank", "Banks", "bnk", makeMacMagic("QZbk"), presets);
    ASSERT_FALSE(bank.isNull());
    FTM::registerExtensionForType("bank", bank);
    EXPECT_EQ(FTM::getNumTypes(), types + 1);
    EXPECT_EQ(FTM::getNumGroups(), groups + 2); // the new group and the type's own
    EXPECT_EQ(FTM::getGroupDescrFor(presets).getTypes(), std::vector<FileTypeHandle>{bank});
    // Found through the extension added afterwards, and regardless of case.
    EXPECT_EQ(FTM::getUniqueTypeForExtension("BANK"), bank);

    // A handle that is not the open one does not close it; removing while open is refused.
    FTM::endRegister(refused);
    EXPECT_TRUE(FTM::isRegistration());
    // Even the handle of the open registration removes nothing before endRegister.
    FTM::unregister(first);
    EXPECT_EQ(FTM::getNumTypes(), types + 1);
    FTM::endRegister(first);
    EXPECT_FALSE(FTM::isRegistration());

    auto second = FTM::beginRegister();
    FileTypeHandle scheme = FTM::registerType("Scheme", "Schemes", "shm", makeMacMagic("QZsh"));
    FTM::endRegister(second);
    ASSERT_FALSE(scheme.isNull());

    // Only the newest registration can be removed.
    FTM::unregister(first);
    EXPECT_EQ(FTM::getNumTypes(), types + 2);
    FTM::unregister(second);
    // Removal cuts both tables back to the counts stored in the handle.
    EXPECT_EQ(FTM::getNumTypes(), second.m_nTypePos);
    EXPECT_EQ(FTM::getNumGroups(), second.m_nGroupPos);
    FTM::unregister(first);
    EXPECT_EQ(FTM::getNumTypes(), types);
    EXPECT_EQ(FTM::getNumGroups(), groups);
    EXPECT_EQ(FTM::getUniqueTypeForExtension("bnk"), FTM::getStdType(FTM::eUnknown));
}

TEST_F(FileTypeManagerTest, DeInitReturnsToUninitialised)
{
    FTM::deInit();
    EXPECT_EQ(FTM::getNumTypes(), 0);
    EXPECT_TRUE(FTM::getStdType(FTM::eWAV).isNull());
    // Without initialisation there is no Unknown type to fall back on, so the answer is null.
    EXPECT_TRUE(FTM::getUniqueTypeForMacMagic(makeMacMagic("WAVE")).isNull());
    // The result is deliberately not checked: what counts is that no type can be added in this
    // state and that init still succeeds after the handle is closed and removed.
    auto reg = FTM::beginRegister();
    EXPECT_TRUE(FTM::registerType("X", "Xs", "x", 1).isNull());
    FTM::endRegister(reg);
    FTM::unregister(reg);
    // Restores the registry that the following tests share.
    ASSERT_TRUE(FTM::init());
    EXPECT_TRUE(FTM::init());
    EXPECT_EQ(FTM::getNumTypes(), int(FTM::eNumStdFileTypes));
    // With the 12 types and 5 groups listed above this is 12 + 5 - 1 = 16. Standard group 0 has
    // the same texts and member as the Unknown type's own group, and the two count once.
    EXPECT_EQ(FTM::getNumGroups(), int(FTM::eNumStdFileTypes) + int(FTM::eNumStdGroupTypes) - 1);
}

TEST_F(FileTypeManagerTest, RemovedTypesLeaveTheOlderGroupsTheyJoined)
{
    const FileTypeGroupHandle audio = FTM::getStdGroup(FTM::eGroupAudioFile);
    // A copy, not a reference, because the group's own list changes during the test.
    const std::vector<FileTypeHandle> standard = FTM::getGroupDescrFor(audio).getTypes();

    auto reg = FTM::beginRegister();
    FileTypeHandle loop = FTM::registerType("Loop", "Loops", "ls", makeMacMagic("QZls"), audio);
    FTM::endRegister(reg);
    ASSERT_FALSE(loop.isNull());
    EXPECT_TRUE(FTM::isTypeInGroup(loop, audio));

    FTM::unregister(reg);
    // The audio group is older than the registration, so cutting the tables back would not touch
    // it. Its member list has to drop the removed type as well, or it would keep a handle to
    // nothing.
    EXPECT_EQ(FTM::getGroupDescrFor(audio).getTypes(), standard);
    std::vector<std::string> exts;
    FTM::getGroupDescrFor(audio).getAllExtensions(exts);
    EXPECT_EQ(exts, (std::vector<std::string>{"wav", "aif", "aiff", "sd2"}));
}

TEST_F(FileTypeManagerTest, StandardIndicesOutOfRangeAreProgrammingErrors)
{
    // Each statement runs in a child process that must exit with code 1 and print the text, so
    // this process keeps running. The two values lie just past the end and just before the start.
    EXPECT_EXIT(FTM::getStdType(FTM::eNumStdFileTypes), ::testing::ExitedWithCode(1), "no such standard type");
    EXPECT_EXIT(FTM::getStdGroup(FTM::eStdGroupType(-1)), ::testing::ExitedWithCode(1), "no such standard group");
}

}  // namespace FileTypeManager_test
