/*
 * Checks how FileName splits a ':'-separated name into volume, directory, name body and extension,
 * chooses its mode and type, maps it to POSIX paths and back, and stores it in a byte record. Many
 * results depend on the disk at the moment a name is set: an existing folder becomes a directory
 * name and an existing file can gain a type, while a missing one is judged by its text. That is
 * why tests create their files first and build the names afterwards. Records are put together with
 * RecordBytes and read through readRecord.
 */
#include "gp/src/Files/FileName_GP.h"

#include "FileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "gp/src/Common/MemoryStream_GP.h"
#include "platform/files/FileSystemPosix.h"

namespace FileName_test {

using namespace QZ::GP;
using FTM = FileTypeManager;
namespace fs = std::filesystem;

namespace {

class FileNameTest : public korvane_test::FileFixture {
protected:
    FileNameTest() : FileFixture("filename") {}
};

FileTypeHandle stdType(FTM::eStdFileType t)
{
    return FTM::getStdType(t);
}

} // namespace

TEST_F(FileNameTest, EmptyNames)
{
    FileName empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getFull(), "");
    EXPECT_TRUE(empty.getType().isNull());
    FileName fromText("");
    EXPECT_EQ(fromText.getMode(), FileName::eEmpty);
    EXPECT_EQ(fromText.getDir(), "");

    // Emptying a typed name keeps its type.
    FileName typed(hfs("a.wav"));
    typed.setType(stdType(FTM::eWAV));
    typed.setFull("");
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(typed.getType(), stdType(FTM::eWAV));
    EXPECT_EQ(typed.getVolume(), "");
    EXPECT_TRUE(empty == FileName());
}

TEST_F(FileNameTest, TheRootVolumeAndItsRootDirectory)
{
    FileName volume("Root");
    EXPECT_EQ(volume.getMode(), FileName::eVolume);
    EXPECT_EQ(volume.getVolume(), "Root");
    EXPECT_EQ(volume.getDir(), ":");
    EXPECT_TRUE(volume.getType().isNull()); // a volume match leaves the type alone
    EXPECT_EQ(volume.getSystemPath(false), "/");

    // The trailing ':' separates the root directory from the volume itself: mode and type differ,
    // although both lead to "/".
    FileName root("Root:");
    EXPECT_EQ(root.getMode(), FileName::eDirectory);
    EXPECT_EQ(root.getVolume(), "Root");
    EXPECT_EQ(root.getDir(), ":");
    EXPECT_EQ(root.getType(), stdType(FTM::eDirectory));
    EXPECT_EQ(root.getSystemPath(false), "/");
    // The way back from "/" gives the volume form without ':', so "Root:" does not survive a round
    // trip through its system path.
    EXPECT_EQ(FileName::POSIX2HFSPath("/"), "Root");
}

TEST_F(FileNameTest, ExistingFolderIsNormalisedToADirectoryName)
{
    fs::create_directories(m_root / "Presets");
    FileName name(hfs("Presets"));
    EXPECT_EQ(name.getMode(), FileName::eDirectory);
    // The ':' was not in the text passed in; it is added because the folder exists on disk.
    EXPECT_EQ(name.getFull(), hfs("Presets") + ":");
    EXPECT_EQ(name.getVolume(), "Root");
    // The directory part starts and ends with ':', so volume and directory join without a
    // separator.
    EXPECT_EQ(name.getVolume() + name.getDir(), name.getFull());
    EXPECT_EQ(name.getDir().back(), ':');
    EXPECT_EQ(name.getNameBody(), "");
    EXPECT_EQ(name.getType(), stdType(FTM::eDirectory));
    EXPECT_EQ(name.getSystemPath(false), (m_root / "Presets").string());
}

TEST_F(FileNameTest, MissingFileInAnExistingFolder)
{
    FileName name(hfs("new.take.wav"));
    EXPECT_EQ(name.getMode(), FileName::eFile);
    EXPECT_EQ(name.getVolume(), "Root");
    // substr(4) cuts off "Root" and leaves the directory part with its leading ':'.
    EXPECT_EQ(name.getDir(), hfs().substr(4) + ":");
    // Just the last dot starts the extension, so the first one stays in the body.
    EXPECT_EQ(name.getNameBody(), "new.take");
    EXPECT_EQ(name.getNameExt(), ".wav");
    EXPECT_TRUE(name.getType().isNull()); // a missing file keeps the type it had
    EXPECT_EQ(name.getVolume() + name.getDir() + name.getNameBody() + name.getNameExt(), name.getFull());

    // The ':' at the end is enough for a directory name, even though no such folder exists.
    FileName folder(hfs("not:yet") + ":");
    EXPECT_EQ(folder.getMode(), FileName::eDirectory);
    EXPECT_EQ(folder.getType(), stdType(FTM::eDirectory));
    EXPECT_EQ(folder.getFull(), hfs("not:yet") + ":");
}

TEST_F(FileNameTest, ExistingFileGetsTheTypeOfItsExtension)
{
    // The extension is in capitals to show that letter case does not matter for the type.
    put("take.WAV");
    FileName name(hfs("take.WAV"));
    EXPECT_EQ(name.getMode(), FileName::eFile);
    EXPECT_EQ(name.getType(), stdType(FTM::eWAV));

    put("notes.xyz");
    // An existing file with an extension that is not known gets the type eUnknown, whereas a
    // missing file keeps a null type.
    EXPECT_EQ(FileName(hfs("notes.xyz")).getType(), stdType(FTM::eUnknown));

    // Without extension a type it already carried stands.
    put("plain");
    FileName plain;
    // The type has to be in place before setFull, since that call looks at the file and settles
    // the type.
    plain.setType(stdType(FTM::eMIDI));
    plain.setFull(hfs("plain"));
    EXPECT_EQ(plain.getType(), stdType(FTM::eMIDI));
}

TEST_F(FileNameTest, TypeCodeFromTheExtendedAttribute)
{
    put("sound");
    // The file has no extension, so the stored code must decide the type. Where the code cannot be
    // stored there is nothing to test.
    if (!FileSystemPosix::setTypeCreator((m_root / "sound").string(), makeMacMagic("AIFF"), makeMacMagic("QZvn")))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(FileName(hfs("sound")).getType(), stdType(FTM::eAIFF));
}

TEST_F(FileNameTest, StrictParseReportsImpossibleNames)
{
    FileName name;
    // An extension without a body is reported as impossible, but the parts are still split and can
    // be read afterwards.
    EXPECT_FALSE(name.trySetFull(hfs("Folder:.wav")));
    EXPECT_EQ(name.getNameBody(), "");
    EXPECT_EQ(name.getNameExt(), ".wav");
    EXPECT_TRUE(name.trySetFull(hfs("Folder:a.wav")));
    // A directory name with an extension.
    fs::create_directories(m_root / "odd.dir");
    // The dot in a folder's name is no fault: the whole text belongs to the directory part.
    EXPECT_TRUE(name.trySetFull(hfs("odd.dir")));
    EXPECT_TRUE(name.trySetFull(hfs("gone.dir:")));
}

TEST_F(FileNameTest, UnknownVolumesAreSplitTextually)
{
    FileName file("HD:Users:me:new.take.wav");
    EXPECT_EQ(file.getMode(), FileName::eFile);
    EXPECT_EQ(file.getVolume(), "HD");
    EXPECT_EQ(file.getDir(), ":Users:me:");
    EXPECT_EQ(file.getNameBody(), "new.take");
    // A volume that is not the root volume has no place on this system, which shows as an empty
    // path.
    EXPECT_EQ(file.getSystemPath(false), "");

    // The doubled ':' is kept as an empty component, not folded into one.
    FileName dir("HD:a::b:");
    EXPECT_EQ(dir.getMode(), FileName::eDirectory);
    EXPECT_EQ(dir.getDir(), ":a::b:");

    // A single component is a file name whose volume and name are the same.
    FileName single("take.wav");
    EXPECT_EQ(single.getVolume(), "take.wav");
    EXPECT_EQ(single.getDir(), ":");
    EXPECT_EQ(single.getName(), "take.wav");

    // No current directory: a leading ':' just means an empty volume.
    FileName relative(":a:b.wav");
    EXPECT_EQ(relative.getVolume(), "");
    EXPECT_EQ(relative.getDir(), ":a:");

    // Names with no place compare as text.
    EXPECT_TRUE(FileName("HD:x") == FileName("HD:x"));
    EXPECT_FALSE(FileName("HD:x") == FileName("Other:y"));
}

TEST_F(FileNameTest, DirPartWalksForwardsAndBackwards)
{
    FileName dir("HD:a::b:");
    std::string out;
    std::vector<std::pair<std::string, int>> forwards;
    // Positions are those of the ':' characters in ":a::b:", which stand at 0, 2, 3 and 5.
    // Starting from 0 the call gives "a" and answers 2, the ':' that ends it; from 2 it gives the
    // empty part and 3, from 3 "b" and 5. From 5 nothing follows and the answer is -1.
    for (int pos = 0; (pos = dir.getDirPart(pos, out, false)) >= 0;)
        forwards.emplace_back(out, pos);
    EXPECT_EQ(forwards, (std::vector<std::pair<std::string, int>>{{"a", 2}, {"", 3}, {"b", 5}}));

    std::vector<std::pair<std::string, int>> backwards;
    // Going backwards, -1 means to start at the end. The ':' before the part is returned, so 0 is
    // still a valid answer and the loop has to test for >= 0.
    for (int pos = -1; (pos = dir.getDirPart(pos, out, true)) >= 0;)
        backwards.emplace_back(out, pos);
    EXPECT_EQ(backwards, (std::vector<std::pair<std::string, int>>{{"b", 3}, {"", 2}, {"a", 0}}));

    out = "untouched";
    EXPECT_EQ(FileName().getDirPart(0, out, false), -1);
    EXPECT_EQ(out, "untouched");
    // Also -1, but unlike the empty name above a volume name puts its volume into `out`. Callers
    // therefore have to look at the answer before using the text.
    EXPECT_EQ(FileName("Root").getDirPart(0, out, false), -1);
    EXPECT_EQ(out, "Root");
    EXPECT_EQ(FileName("Root:").getDirPart(0, out, false), -1);
}

TEST_F(FileNameTest, ParentsClimbToTheVolume)
{
    fs::create_directories(m_root / "a");
    FileName file(hfs("a:take.wav"));
    FileName parent;
    ASSERT_TRUE(file.getParent(parent));
    EXPECT_EQ(parent.getFull(), hfs("a") + ":");
    EXPECT_TRUE(parent.isDirectory());

    // Climbing from a first-level folder takes two steps: first to the root directory "Root:",
    // then to the volume "Root". The volume has no parent, so a loop over getParent ends there.
    FileName first("Root:tmp:");
    ASSERT_TRUE(first.getParent(parent));
    EXPECT_EQ(parent.getFull(), "Root:");
    EXPECT_TRUE(parent.isDirectory());

    FileName root("Root:");
    ASSERT_TRUE(root.getParent(parent));
    EXPECT_TRUE(parent.isVolume());
    EXPECT_EQ(parent.getFull(), "Root");
    EXPECT_EQ(parent.getType(), stdType(FTM::eVolume));

    FileName volume("Root");
    EXPECT_FALSE(volume.getParent(parent));
    EXPECT_EQ(parent.getFull(), "Root");
    EXPECT_FALSE(FileName().getParent(parent));
    // For an empty name the call fails and empties the output as well.
    EXPECT_TRUE(parent.isEmpty());
}

TEST_F(FileNameTest, DerivedNames)
{
    fs::create_directories(m_root / "a");
    FileName file(hfs("a:take.wav"));
    file.setType(stdType(FTM::eWAV));

    // The mode given to the constructor says how much of the name is kept: the folder, the volume,
    // the whole name or nothing.
    FileName folder(file, FileName::eDirectory);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.getFull(), hfs("a") + ":");
    FileName volume(file, FileName::eVolume);
    EXPECT_TRUE(volume.isVolume());
    EXPECT_EQ(volume.getFull(), "Root");
    // A volume derived this way has an empty directory part, whereas FileName("Root") has ":". The
    // Setters test relies on this difference.
    EXPECT_EQ(volume.getDir(), "");
    EXPECT_EQ(volume.getType(), stdType(FTM::eVolume));
    FileName copy(file, FileName::eFile);
    EXPECT_EQ(copy.getFull(), file.getFull());
    EXPECT_EQ(copy.getType(), stdType(FTM::eWAV));
    EXPECT_TRUE(FileName(file, FileName::eEmpty).isEmpty());

    FileName assigned;
    assigned = file;
    EXPECT_EQ(assigned.getFull(), file.getFull());
    EXPECT_EQ(assigned.getType(), file.getType());
    EXPECT_TRUE(assigned == file);
}

TEST_F(FileNameTest, Setters)
{
    fs::create_directories(m_root / "a");
    fs::create_directories(m_root / "b");
    FileName name(hfs("a:take.wav"));

    name.setNameBody("mix");
    EXPECT_EQ(name.getFull(), hfs("a:mix.wav"));
    // An extension may be given with or without its dot; the dot is added when it is lacking and
    // not doubled when it is there.
    name.setNameExt("aif", false);
    EXPECT_EQ(name.getFull(), hfs("a:mix.aif"));
    name.setNameExt(".wav", true);
    EXPECT_EQ(name.getName(), "mix.wav");
    // Appending keeps the old extension, which becomes part of the body: "mix.wav" plus ".bak".
    name.appendNameExt("bak", false);
    EXPECT_EQ(name.getName(), "mix.wav.bak");
    EXPECT_EQ(name.getNameExt(), ".bak");
    name.setName("song.mid");
    EXPECT_EQ(name.getFull(), hfs("a:song.mid"));
    // setDir wants the part after the volume, so "Root" is cut off. The closing ':' may be left
    // out.
    name.setDir(hfs("b").substr(4));
    EXPECT_EQ(name.getFull(), hfs("b:song.mid"));
    // setPath replaces volume and directory together and keeps the file name.
    name.setPath(hfs("a"));
    EXPECT_EQ(name.getFull(), hfs("a:song.mid"));
    EXPECT_TRUE(name.isFile());

    // setName on a folder name puts the file into that folder and drops the type.
    FileName folder(hfs("a"));
    folder.setName("x.wav");
    EXPECT_TRUE(folder.isFile());
    EXPECT_TRUE(folder.getType().isNull());
    EXPECT_EQ(folder.getFull(), hfs("a:x.wav"));

    // setPath on an empty name gives a directory name.
    FileName dir;
    dir.setPath(hfs("b"));
    EXPECT_TRUE(dir.isDirectory());
    EXPECT_EQ(dir.getFull(), hfs("b") + ":");

    FileName vol;
    EXPECT_TRUE(vol.setVolume("Root"));
    EXPECT_TRUE(vol.isVolume());

    // A file put on a volume name without directory part (derived, or read
    // from a record) lands in the volume's root directory.
    FileName onVolume(name, FileName::eVolume);
    // The case below makes sense only if the directory part is really empty at the start.
    ASSERT_EQ(onVolume.getDir(), "");
    onVolume.setName("x.wav");
    EXPECT_EQ(onVolume.getFull(), "Root:x.wav");
    EXPECT_EQ(onVolume.getDir(), ":");
    EXPECT_TRUE(onVolume.isFile());
    // Derived afresh, because setName has already filled in the directory part of `onVolume`.
    FileName bodyOnVolume(name, FileName::eVolume);
    bodyOnVolume.setNameBody("y");
    EXPECT_EQ(bodyOnVolume.getFull(), "Root:y");
}

TEST_F(FileNameTest, ExtensionFromType)
{
    FileName name(hfs("take"));
    name.setType(stdType(FTM::eAIFF));
    // Answers true here, where the name had no extension and got one. The second call finds an
    // extension and, without the flag to replace it, changes nothing.
    EXPECT_TRUE(name.setExtFromType(false));
    EXPECT_EQ(name.getName(), "take.aif");
    EXPECT_FALSE(name.setExtFromType(false));
    EXPECT_EQ(name.getName(), "take.aif");
    name.setType(stdType(FTM::eWAV));
    // With the flag set ".aif" is replaced, yet the answer is false, so false does not mean that
    // the name is unchanged.
    EXPECT_FALSE(name.setExtFromType(true));
    EXPECT_EQ(name.getName(), "take.wav");
    FileName untyped(hfs("raw"));
    untyped.setExtFromType(false);
    // Without a type there is no extension to choose, and ".*" is put in its place.
    EXPECT_EQ(untyped.getName(), "raw.*");
    EXPECT_TRUE(name.setType(stdType(FTM::eMIDI)));
    // setType answers whether the type changed, so setting the same one again gives false.
    EXPECT_FALSE(name.setType(stdType(FTM::eMIDI)));
}

TEST_F(FileNameTest, PathMappingRoundTrips)
{
    // Among these are characters that Mac Roman lacks, bytes that are not valid UTF-8, and the
    // separator itself; they must come back byte for byte. The literal "esc\x1b" is split because
    // the hex escape would otherwise swallow the 41 after it.
    const char* names[] = {
        "plain.wav", "Über Amp.bnk", "a:b.wav", "日本.wav", "bad\xff\xfe", "esc\x1b" "41", "100%.txt", "a b",
    };
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const std::string posix = (m_root / n).string();
        const std::string h = FileName::POSIX2HFSPath(posix);
        FileName name(h);
        EXPECT_EQ(name.getSystemPath(false), posix);
        // Also checks the other direction, so neither form drifts when a name is converted
        // repeatedly.
        EXPECT_EQ(FileName::POSIX2HFSPath(name.getSystemPath(false)), h);
    }
    // Mac Roman inside, UTF-8 outside; ':' in a POSIX name is '/' inside.
    EXPECT_EQ(FileName::POSIX2HFSPath("/home/\xC3\x9C" "ber/a:b"), "Root:home:\x86" "ber:a/b");
    // The letter Ü is C3 9C in UTF-8 and the single byte 0x86 in Mac Roman. A '/' inside stands
    // for a ':' outside, so the two separators never get mixed up.
    EXPECT_EQ(FileName("Root:home:\x86" "ber:a/b").getSystemPath(false), "/home/\xC3\x9C" "ber/a:b");
    // Relative paths start at the current directory; "." and ".." resolve textually.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // Neither x nor y has to exist, because "y/.." is cancelled in the text without a look at the
    // disk.
    EXPECT_EQ(FileName::POSIX2HFSPath("x/./y/../z"), FileName::POSIX2HFSPath(std::string(cwd) + "/x/z"));
    EXPECT_EQ(FileName::POSIX2HFSPath("//a//b/"), "Root:a:b");
}

TEST_F(FileNameTest, OverLongNamesAreRefusedNotCut)
{
    // One byte above the 255 that a single POSIX name may have. A refused name has an empty system
    // path, so no shorter, wrong file can be opened by mistake.
    const std::string longName(256, 'n');
    FileName name(hfs() + ":" + longName);
    EXPECT_EQ(name.getSystemPath(false), "");
    FileName fits(hfs() + ":" + std::string(255, 'n'));
    EXPECT_EQ(fits.getSystemPath(false), (m_root / std::string(255, 'n')).string());
    // Mac Roman bytes above 0x7F take two bytes in UTF-8.
    FileName wide(hfs() + ":" + std::string(128, '\x86'));
    // 128 characters at two bytes each are 256 bytes, so the limit is applied to the converted
    // name, not to its 128 characters inside.
    EXPECT_EQ(wide.getSystemPath(false), "");
    std::string deep = hfs();
    // Each part has 200 bytes and is allowed by itself; at 4200 and more the whole path passes
    // Linux's limit of 4096.
    while (deep.size() < 4200)
        deep += ":" + std::string(200, 'd');
    EXPECT_EQ(FileName(deep).getSystemPath(false), "");
}

TEST_F(FileNameTest, SymbolicLinksAreAliases)
{
    put("take.wav");
    fs::create_symlink(m_root / "take.wav", m_root / "take alias");
    FileName alias(hfs("take alias"));
    EXPECT_TRUE(alias.isFile());
    EXPECT_EQ(alias.getName(), "take alias");
    // With false the path names the link itself, with true the file it leads to.
    EXPECT_EQ(alias.getSystemPath(false), (m_root / "take alias").string());
    EXPECT_EQ(alias.getSystemPath(true), fs::canonical(m_root / "take.wav").string());
    // The two names differ as text but lead to the same file, and that is what counts when both
    // have a place on disk.
    EXPECT_TRUE(alias == FileName(hfs("take.wav")));

    FileName resolved;
    // The last argument decides whether the link is followed before the name is set, so the result
    // carries the target's name and type.
    ASSERT_TRUE(resolved.setFullFromSystemObject((m_root / "take alias").string(), nullptr, true));
    EXPECT_EQ(resolved.getName(), "take.wav");
    EXPECT_EQ(resolved.getType(), stdType(FTM::eWAV));
    ASSERT_TRUE(resolved.setFullFromSystemObject((m_root / "take alias").string(), nullptr, false));
    EXPECT_EQ(resolved.getName(), "take alias");

    // A dangling alias is named as the file it is.
    fs::create_symlink(m_root / "gone.wav", m_root / "dangling.wav");
    // The link cannot be followed to an existing file, so the call falls back to the link's own
    // name and still succeeds.
    ASSERT_TRUE(resolved.setFullFromSystemObject((m_root / "dangling.wav").string(), nullptr, true));
    EXPECT_EQ(resolved.getName(), "dangling.wav");
    EXPECT_TRUE(resolved.isFile());

    // A link to a folder behaves as the folder.
    fs::create_directories(m_root / "real");
    fs::create_directory_symlink(m_root / "real", m_root / "linked");
    FileName linked(hfs("linked"));
    EXPECT_TRUE(linked.isDirectory());
    // The name stays that of the link; it is not replaced by "real".
    EXPECT_EQ(linked.getFull(), hfs("linked") + ":");
}

TEST_F(FileNameTest, PipesAreNotNamedAsFiles)
{
    // A FIFO exists on disk but is neither a regular file nor a folder, so the name takes neither
    // mode.
    ASSERT_EQ(::mkfifo((m_root / "pipe").c_str(), 0600), 0);
    FileName pipe(hfs("pipe"));
    EXPECT_FALSE(pipe.isFile());
    EXPECT_FALSE(pipe.isDirectory());
    EXPECT_FALSE(pipe.setFullFromSystemObject((m_root / "pipe").string(), nullptr, false));
    // The failed call leaves the name empty, so an earlier value cannot pass for the result.
    EXPECT_TRUE(pipe.isEmpty());
}

TEST_F(FileNameTest, PackagesAreFiles)
{
    fs::create_directories(m_root / "Tool.app" / "Contents");
    std::ofstream(m_root / "Tool.app" / "Contents" / "PkgInfo") << "APPL????";
    FileName app(hfs("Tool.app"));
    EXPECT_TRUE(app.isFile());
    EXPECT_EQ(app.getType(), stdType(FTM::eExecutable));

    fs::create_directories(m_root / "Korvane.bundle");
    // Here PkgInfo lies directly in the package, while Tool.app has it in Contents; both folders
    // are named as files.
    std::ofstream(m_root / "Korvane.bundle" / "PkgInfo") << "BNDLQZvn";
    FileName bundle(hfs("Korvane.bundle"));
    EXPECT_TRUE(bundle.isFile());
    EXPECT_EQ(bundle.getType(), stdType(FTM::eDynamicLibrary));
}

TEST_F(FileNameTest, FromSystemPaths)
{
    FileName name;
    // setFullFromSystemPath accepts a path where nothing exists yet, as for a file about to be
    // saved. setFullFromSystemObject below needs an existing object and otherwise empties the
    // name.
    name.setFullFromSystemPath((m_root / "later.wav").string());
    EXPECT_TRUE(name.isFile());
    EXPECT_EQ(name.getFull(), hfs("later.wav"));
    put("now.aif");
    name.setFullFromSystemPath((m_root / "now.aif").string());
    EXPECT_EQ(name.getType(), stdType(FTM::eAIFF));
    EXPECT_FALSE(name.setFullFromSystemObject((m_root / "missing").string(), nullptr, false));
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(FileNameTest, CompareFileTextIgnoresCase)
{
    // The third letters decide: 'c' comes before 'd' whatever their case. Where one text is the
    // start of the other, the longer one orders last.
    EXPECT_LT(FileName::compFileStr("abc", "ABD"), 0);
    EXPECT_EQ(FileName::compFileStr(std::string("abc"), "ABC"), 0);
    EXPECT_GT(FileName::compFileStr("abcd", std::string("ABC")), 0);
    // Bytes from 0x80 on are negative and order before ASCII.
    EXPECT_LT(FileName::compFileStr(std::string("\x86"), std::string("a")), 0);
}

namespace {

// Bytes of a record built by hand, little-endian as the stream writes them.
struct RecordBytes {
    std::vector<uint8_t> bytes;
    // The builders return the object itself, so a chain of calls reads in the order of the
    // record's fields.
    RecordBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    RecordBytes& s8(int8_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // A string is its 32-bit length followed by the plain bytes, with no terminating zero: "take"
    // needs eight bytes.
    RecordBytes& str(const std::string& s)
    {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// `r` is taken by value, so its bytes stay alive and writable for the stream until the read has
// returned.
bool readRecord(RecordBytes r, FileName& out)
{
    QZ::GP::MemoryStream stream;
    EXPECT_TRUE(stream.init(QZ::GP::IStorage::eRead, r.bytes.data(), r.bytes.size()));
    return out.read(stream);
}

} // namespace

TEST_F(FileNameTest, RecordIsVersionTwoWithTheModesStrings)
{
    fs::create_directories(m_root / "a");
    const FileName file(hfs("a:take.wav"));
    QZ::GP::MemoryStream stream;
    ASSERT_TRUE(stream.init(QZ::GP::IStorage::eReadWrite, 0, 128));
    file.write(stream);
    RecordBytes expected;
    // After the version come the path style and the mode as one byte each, then the strings. Mode
    // 1 is a file name and the one here with four strings: volume, directory, body and extension.
    expected.u32(2).s8(2).s8(1).str("Root").str(file.getDir()).str("take").str(".wav");
    ASSERT_EQ(stream.getPos(), int64_t(expected.bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos()), expected.bytes);

    FileName back;
    EXPECT_TRUE(readRecord(expected, back));
    EXPECT_TRUE(back == file);
    EXPECT_EQ(back.getFull(), file.getFull());
    EXPECT_TRUE(back.isFile());

    // The mode settles how many strings follow: none for an empty name (0), volume and directory
    // for a directory (2), the volume alone for a volume (3).
    const struct {
        FileName name;
        RecordBytes bytes;
    } others[] = {
        {FileName(), RecordBytes().u32(2).s8(2).s8(0)},
        {FileName(hfs("a")), RecordBytes().u32(2).s8(2).s8(2).str("Root").str(FileName(hfs("a")).getDir())},
        {FileName("Root"), RecordBytes().u32(2).s8(2).s8(3).str("Root")},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.name.getFull());
        QZ::GP::MemoryStream s;
        ASSERT_TRUE(s.init(QZ::GP::IStorage::eReadWrite, 0, 128));
        o.name.write(s);
        EXPECT_EQ(std::vector<uint8_t>(s.getBuffer(), s.getBuffer() + s.getPos()), o.bytes.bytes);
        // Starts as a valid name, so that the empty record has something to clear.
        FileName r("Root:");
        EXPECT_TRUE(readRecord(o.bytes, r));
        EXPECT_EQ(r.getFull(), o.name.getFull());
        EXPECT_EQ(r.getMode(), o.name.getMode());
    }
}

TEST_F(FileNameTest, RecordsOfOtherPathStyles)
{
    FileName name;
    // Version 1 with platform 3 is read as ':'-separated.
    EXPECT_TRUE(readRecord(RecordBytes().u32(1).s8(3).s8(2).str("HD").str(":a/b:"), name));
    // The '/' stays an ordinary character of the folder name. The same strings under version 2
    // give two folders instead.
    EXPECT_EQ(name.getDir(), ":a/b:");
    // Version 2 with platform 3: '/' separates.
    EXPECT_TRUE(readRecord(RecordBytes().u32(2).s8(3).s8(2).str("HD").str(":a/b:"), name));
    EXPECT_EQ(name.getDir(), ":a:b:");
    // Platform 1: backslashes, and the volume of another system.
    EXPECT_TRUE(readRecord(RecordBytes().u32(2).s8(1).s8(1).str("C").str("\\Sounds\\Amps\\").str("lead").str(".wav"), name));
    // The stored "C" is replaced by a fixed volume name, since a drive of another system has no
    // counterpart here.
    EXPECT_EQ(name.getVolume(), "aPCVolume");
    EXPECT_EQ(name.getDir(), ":Sounds:Amps:");
    EXPECT_EQ(name.getName(), "lead.wav");
    // A directory record with an empty directory string is a volume name.
    EXPECT_TRUE(readRecord(RecordBytes().u32(2).s8(2).s8(2).str("Root").str(""), name));
    EXPECT_TRUE(name.isVolume());
    EXPECT_EQ(name.getFull(), "Root");
    // An unknown mode reads no strings and gives a volume name with an empty volume.
    EXPECT_TRUE(readRecord(RecordBytes().u32(2).s8(2).s8(9), name));
    EXPECT_TRUE(name.isVolume());
    EXPECT_EQ(name.getVolume(), "");
}

TEST_F(FileNameTest, TruncatedRecordsNameNothing)
{
    RecordBytes whole;
    whole.u32(2).s8(2).s8(1).str("Root").str(":tmp:").str("take").str(".wav");
    // The version, style and mode take 6 bytes and the volume string 8 more. The cuts therefore
    // leave nothing, part of the version, the header without strings, half of "Root", and a record
    // that lacks just its last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(6), size_t(12), whole.bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        RecordBytes part;
        part.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + long(cut));
        // Starts as a valid name to show that a failed read empties it, unlike the date records,
        // which leave the value when cut short.
        FileName name("Root:");
        EXPECT_FALSE(readRecord(part, name));
        EXPECT_TRUE(name.isEmpty());
    }
    // A length that points far past the data is refused without allocating.
    FileName name;
    EXPECT_FALSE(readRecord(RecordBytes().u32(2).s8(2).s8(3).u32(0x7FFFFFF0), name));
    EXPECT_TRUE(name.isEmpty());
}

}  // namespace FileName_test
