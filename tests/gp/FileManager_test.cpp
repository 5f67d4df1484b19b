/*
 * Runs FileManager against a real folder on disk: creating, renaming, moving, copying, linking and
 * deleting files, reading attributes and bundle versions, and finding the user's standard folders.
 * The tests arrange files through std::filesystem at POSIX paths, call FileManager with
 * ':'-separated names from `name` and `typed`, and then look at the disk again. Several tests are
 * one long sequence in which a step starts from the files the previous step left, so steps can't
 * be reordered freely. Stored type codes are compared where the file system can give them back.
 */
#include "gp/src/Files/FileManager_GP.h"

#include "platform/files/BundlePosix.h"
#include "platform/files/FileSystemPosix.h"
#include "FileFixture.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileManager_test {

using namespace QZ::GP;
using FTM = FileTypeManager;
using FM = FileManager;
namespace fs = std::filesystem;

namespace {

class FileManagerTest : public korvane_test::FileFixture {
protected:
    FileManagerTest() : FileFixture("filemanager") {}

    // The name of a path below the test folder, ':'-separated.
    FileName name(const std::string& relative = "") const
    {
        // An empty path gets a trailing ':' so that the test folder is named as a directory. Other
        // paths are passed as they are; FileName itself turns the name of an existing folder into
        // a directory name.
        return FileName(relative.empty() ? hfs() + ":" : hfs(relative));
    }

    // createFile refuses a name without a type, and the name of a file that does not exist yet has
    // none, so the type is set by hand.
    FileName typed(const std::string& relative, FTM::eStdFileType type = FTM::eWAV) const
    {
        FileName n = name(relative);
        n.setType(FTM::getStdType(type));
        return n;
    }

    static bool hasUserAttributes(const fs::path& file)
    {
        // The probe is a real write: the file must exist, and on success it keeps these two codes
        // until the caller sets others.
        return FileSystemPosix::setTypeCreator(file.string(), 0x3F3F3F3F, 0x3F3F3F3F);
    }
};

} // namespace

TEST_F(FileManagerTest, ExistenceOfFilesAndFolders)
{
    put("a/take.wav", "x");
    fs::create_directories(m_root / "Tool.app" / "Contents");
    put("Tool.app/Contents/PkgInfo", "APPL????");

    EXPECT_TRUE(FM::existsFile(name("a:take.wav")));
    EXPECT_FALSE(FM::existsFile(name("a:other.wav")));
    EXPECT_FALSE(FM::existsFile(name("a"))); // a folder named as a folder
    // On disk this package is a folder, yet it counts as a file, unlike the plain folder `a`
    // above.
    EXPECT_TRUE(FM::existsFile(name("Tool.app")));
    EXPECT_FALSE(FM::existsFile(FileName()));
    EXPECT_FALSE(FM::existsFile(FileName("HD:a:take.wav")));

    EXPECT_TRUE(FM::existsDir(name("a")));
    EXPECT_TRUE(FM::existsDir(name("a:missing.wav"))); // the folder of a file name
    EXPECT_FALSE(FM::existsDir(name("b:missing.wav")));
    EXPECT_FALSE(FM::existsDir(FileName()));
}

TEST_F(FileManagerTest, CreateFile)
{
    // A name without a type creates nothing.
    EXPECT_FALSE(FM::createFile(name("plain.raw")));
    EXPECT_FALSE(fs::exists(m_root / "plain.raw"));
    // A folder name is no file name.
    EXPECT_FALSE(FM::createFile(name()));

    EXPECT_TRUE(FM::createFile(typed("new.wav")));
    EXPECT_TRUE(fs::is_regular_file(m_root / "new.wav"));
    EXPECT_EQ(fs::file_size(m_root / "new.wav"), 0u);
    uint32_t type = 0, creator = 0;
    // Not each file system keeps the codes, so a failed read here is no test failure.
    if (FileSystemPosix::getTypeCreator((m_root / "new.wav").string(), type, creator)) {
        EXPECT_EQ(type, makeMacMagic("WAVE"));
    }

    // For a file that already exists the call succeeds and leaves the contents alone, so true does
    // not mean that the file is new.
    put("kept.wav", "contents");
    EXPECT_TRUE(FM::createFile(typed("kept.wav")));
    EXPECT_EQ(contents("kept.wav"), "contents");

    // Failures are reported: a missing folder, an over-long name.
    EXPECT_FALSE(FM::createFile(typed("nowhere:x.wav")));
    // 252 letters plus ".wav" make 256 bytes, one more than a name may have; 251 plus 4 make 255
    // and just fit.
    EXPECT_FALSE(FM::createFile(typed(std::string(252, 'n') + ".wav")));
    EXPECT_TRUE(FM::createFile(typed(std::string(251, 'n') + ".wav")));
}

TEST_F(FileManagerTest, DeleteFileAndRemoveDir)
{
    put("a/take.wav", "x");
    EXPECT_FALSE(FM::removeDir(name("a"))); // still holds a file
    EXPECT_FALSE(FM::removeDir(name("a:take.wav"))); // only folders
    EXPECT_TRUE(fs::exists(m_root / "a" / "take.wav"));
    // Once its last file is gone the folder can be removed. Deleting the same file a second time
    // is reported as a failure.
    EXPECT_TRUE(FM::deleteFile(name("a:take.wav")));
    EXPECT_FALSE(FM::deleteFile(name("a:take.wav")));
    EXPECT_TRUE(FM::removeDir(name("a")));
    EXPECT_FALSE(fs::exists(m_root / "a"));
}

TEST_F(FileManagerTest, RenameStaysInTheFolderAndNeverReplaces)
{
    put("a/take.wav", "take");
    // Makes folder `b`, so that a rename which wrongly followed the target's folder would have a
    // place to land.
    put("b/x", "");
    // Only the name part of the target is used: the file becomes a/mix.wav although the target
    // names folder `b`.
    EXPECT_TRUE(FM::renameFileTo(name("a:take.wav"), name("b:mix.wav")));
    EXPECT_TRUE(fs::exists(m_root / "a" / "mix.wav"));
    EXPECT_FALSE(fs::exists(m_root / "b" / "mix.wav"));

    put("a/other.wav", "other");
    EXPECT_FALSE(FM::renameFileTo(name("a:other.wav"), name("a:mix.wav")));
    EXPECT_EQ(contents("a/mix.wav"), "take");
    EXPECT_EQ(contents("a/other.wav"), "other");

    // A file does not collide with itself, so renaming to the same name succeeds.
    EXPECT_TRUE(FM::renameFileTo(name("a:mix.wav"), name("a:mix.wav")));
    // Over-long names are refused, not cut.
    EXPECT_FALSE(FM::renameFileTo(name("a:mix.wav"), name("a:" + std::string(256, 'l'))));
    EXPECT_TRUE(fs::exists(m_root / "a" / "mix.wav"));
    EXPECT_FALSE(FM::renameFileTo(name("a:gone.wav"), name("a:x.wav")));
    // Directory names are refused here; folders are renamed through renameDirTo.
    EXPECT_FALSE(FM::renameFileTo(name("a"), name("z")));
}

TEST_F(FileManagerTest, MoveWithinAndAcrossFolders)
{
    put("a/take.wav", "take");
    fs::create_directories(m_root / "b");
    // Within a folder: a rename.
    EXPECT_TRUE(FM::moveFileTo(name("a:take.wav"), name("a:renamed.wav")));
    EXPECT_EQ(contents("a/renamed.wav"), "take");
    // Across folders, then renamed.
    EXPECT_TRUE(FM::moveFileTo(name("a:renamed.wav"), name("b:final.wav")));
    EXPECT_EQ(contents("b/final.wav"), "take");
    EXPECT_FALSE(fs::exists(m_root / "a" / "renamed.wav"));
    // Into a folder that already holds that name: refused, nothing lost.
    put("a/final.wav", "other");
    EXPECT_FALSE(FM::moveFileTo(name("b:final.wav"), name("a:final.wav")));
    EXPECT_EQ(contents("a/final.wav"), "other");
    EXPECT_EQ(contents("b/final.wav"), "take");
    // Into a missing folder.
    EXPECT_FALSE(FM::moveFileTo(name("b:final.wav"), name("c:final.wav")));
    // Moving a file onto itself succeeds and must leave it in place, since the next steps still
    // need it.
    EXPECT_TRUE(FM::moveFileTo(name("b:final.wav"), name("b:final.wav")));
    // Into a folder given as a directory name: the file keeps its name.
    fs::create_directories(m_root / "c");
    EXPECT_TRUE(FM::moveFileTo(name("b:final.wav"), name("c")));
    EXPECT_EQ(contents("c/final.wav"), "take");
    // Brings the file back to `b`, where the last step expects its source.
    EXPECT_TRUE(FM::moveFileTo(name("c:final.wav"), name("b:final.wav")));
    // To a volume that is not there: the copy fails and the source stays.
    EXPECT_FALSE(FM::moveFileTo(name("b:final.wav"), FileName("HD:final.wav")));
    EXPECT_EQ(contents("b/final.wav"), "take");
}

TEST_F(FileManagerTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    // On Linux this is a memory-backed file system, so it normally has another device number than
    // the test folder.
    const fs::path other = "/dev/shm";
    struct stat a, b;
    // A plain rename cannot cross devices. On one and the same device the move would pass without
    // the copy ever being needed, so the test is skipped instead.
    if (::stat(m_root.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev ||
        ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    // The process id keeps runs at the same time apart. This folder lies outside the fixture's
    // own, so the test clears it before and after use.
    const fs::path folder = other / ("korvane-move-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    put("take.wav", std::string(100000, 'k'));
    const FileName target(FileName::POSIX2HFSPath((folder / "moved.wav").string()));
    EXPECT_TRUE(FM::moveFileTo(name("take.wav"), target));
    EXPECT_FALSE(fs::exists(m_root / "take.wav"));
    EXPECT_EQ(fs::file_size(folder / "moved.wav"), 100000u);
    fs::remove_all(folder);
}

TEST_F(FileManagerTest, CopyReplacesTheTargetWithTheSourcesType)
{
    // 70000 bytes are more than 65536, so a copy through a 64 KiB buffer would need more than one
    // round.
    put("take.wav", std::string(70000, 'w'));
    put("copy", "old");
    EXPECT_TRUE(FM::copyFileTo(name("take.wav"), name("copy"), false));
    EXPECT_EQ(contents("copy"), std::string(70000, 'w'));
    uint32_t type = 0, creator = 0;
    if (FileSystemPosix::getTypeCreator((m_root / "copy").string(), type, creator)) {
        EXPECT_EQ(type, makeMacMagic("WAVE"));
        // The name `copy` has no extension, so the WAV type can only come from the code stored
        // with the file.
        EXPECT_EQ(FileName(name("copy")).getType(), FTM::getStdType(FTM::eWAV));
    }
    // Failures: a missing source, a missing target folder, an empty source is fine.
    EXPECT_FALSE(FM::copyFileTo(name("gone.wav"), name("copy"), true));
    // The missing source must be noticed before the existing target is touched.
    EXPECT_EQ(contents("copy"), std::string(70000, 'w'));
    EXPECT_FALSE(FM::copyFileTo(name("take.wav"), name("nowhere:copy"), true));
    put("empty.wav", "");
    EXPECT_TRUE(FM::copyFileTo(name("empty.wav"), name("empty copy.wav"), true));
    EXPECT_EQ(fs::file_size(m_root / "empty copy.wav"), 0u);
}

TEST_F(FileManagerTest, ACopyThatCannotBeWrittenReportsFailureAndKeepsTheTarget)
{
    put("big.wav", std::string(300000, 'b'));
    put("target.wav", "previous");
    // The file-size limit makes writes beyond 64 KiB fail (as a full disk would).
    struct rlimit saved;
    // The old limit is saved first because it holds for the whole process, including the tests
    // that run later.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. While it is ignored, a write beyond the limit fails
    // with an error that the copy can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and judged later, after the limit and the signal handler are back, so
    // that a failing check does not leave them changed.
    const bool copied = FM::copyFileTo(name("big.wav"), name("target.wav"), true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(contents("target.wav"), "previous");
    // Just big.wav and target.wav may remain: a partly written helper file would make the count 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 2);
}

TEST_F(FileManagerTest, LinksAreSymbolicLinksNamedAlias)
{
    put("Songs/take.wav", "take");
    fs::create_directories(m_root / "Links");
    // With a folder as the link's place, the alias takes the target's name plus " Alias".
    EXPECT_TRUE(FM::createLinkTo(name("Songs:take.wav"), name("Links")));
    const fs::path alias = m_root / "Links" / "take.wav Alias";
    ASSERT_TRUE(fs::is_symlink(alias));
    // The link holds the target's canonical absolute path, so it does not depend on the folder the
    // alias sits in.
    EXPECT_EQ(fs::read_symlink(alias), fs::canonical(m_root / "Songs" / "take.wav"));
    FileName aliasName = name("Links:take.wav Alias");
    EXPECT_TRUE(aliasName.isFile());
    EXPECT_EQ(aliasName.getSystemPath(true), fs::canonical(m_root / "Songs" / "take.wav").string());

    // A file name as link: the alias sits beside it with its name.
    EXPECT_TRUE(FM::createLinkTo(name("Songs:take.wav"), name("Links:favourite")));
    EXPECT_TRUE(fs::is_symlink(m_root / "Links" / "favourite Alias"));
    // An existing alias is replaced, an ordinary file is not.
    EXPECT_TRUE(FM::createLinkTo(name("Songs:take.wav"), name("Links:favourite")));
    // The link name "kept" leads to "kept Alias", which is exactly this ordinary file.
    put("Links/kept Alias", "data");
    EXPECT_FALSE(FM::createLinkTo(name("Songs:take.wav"), name("Links:kept")));
    EXPECT_EQ(contents("Links/kept Alias"), "data");

    // A folder as target with a file or folder link is refused; a missing target too.
    EXPECT_FALSE(FM::createLinkTo(name("Songs"), name("Links")));
    // No alias is made for a file that is not there, so this call cannot leave a dangling link.
    EXPECT_FALSE(FM::createLinkTo(name("Songs:gone.wav"), name("Links")));
}

TEST_F(FileManagerTest, AttributesAndAccess)
{
    put("data.wav", std::string(3000, 'd'));
    put(".hidden", "h");
    FileAttributes attributes;
    ASSERT_TRUE(FM::getFileAttributes(name("data.wav"), attributes));
    struct stat st;
    ASSERT_EQ(::stat((m_root / "data.wav").c_str(), &st), 0);
    // The size comes from the space allocated, not the length. st_blocks counts units of 512
    // bytes, and the added 512 rounds to the nearest KB: 8 blocks are 4096 bytes, and (4096 + 512)
    // / 1024 gives 4, although the file holds 3000 bytes.
    EXPECT_EQ(attributes.m_nSizeKB, uint32_t((uint64_t(st.st_blocks) * 512 + 512) / 1024));
    EXPECT_FALSE(attributes.m_modificationTime.is_special());
    EXPECT_EQ(attributes.m_modificationTime, boost::posix_time::from_time_t(st.st_mtim.tv_sec) +
                                                 boost::posix_time::microseconds(st.st_mtim.tv_nsec / 1000));
    // Compared as a whole, so a freshly written file must carry no flag but that of its owner.
    EXPECT_EQ(attributes.m_nFlags, uint32_t(FileAttributes::eOwnedByUser));

    ASSERT_TRUE(FM::getFileAttributes(name(".hidden"), attributes));
    // The leading dot makes the file invisible, as is usual on POSIX systems.
    EXPECT_TRUE(attributes.m_nFlags & FileAttributes::eInvisible);

    EXPECT_TRUE(FM::setFileAccess(name("data.wav"), FM::eReadOnly));
    ASSERT_TRUE(FM::getFileAttributes(name("data.wav"), attributes));
    EXPECT_TRUE(attributes.m_nFlags & FileAttributes::eReadOnly);
    // Read-only also takes away the rights of the group and of others; just the owner's read right
    // is left.
    EXPECT_EQ(fs::status(m_root / "data.wav").permissions() & fs::perms::all, fs::perms::owner_read);
    EXPECT_TRUE(FM::setFileAccess(name("data.wav"), FM::eReadOnly)); // already so
    EXPECT_TRUE(FM::setFileAccess(name("data.wav"), FM::eWritable));
    ASSERT_TRUE(FM::getFileAttributes(name("data.wav"), attributes));
    EXPECT_FALSE(attributes.m_nFlags & FileAttributes::eReadOnly);

    FileAttributes untouched;
    // A marker value: a failed query must leave the caller's attributes as they were.
    untouched.m_nSizeKB = 77;
    EXPECT_FALSE(FM::getFileAttributes(name("gone.wav"), untouched));
    EXPECT_EQ(untouched.m_nSizeKB, 77u);
    EXPECT_FALSE(FM::setFileAccess(name("gone.wav"), FM::eReadOnly));
}

TEST_F(FileManagerTest, BundleVersions)
{
    // Four components are packed into one byte each, the first one highest: "2.1.0" gives
    // 0x02010000. A component keeps its low 8 bits, so 300 (0x12C) becomes 0x2C. Letters around
    // the digits are passed over, missing components count as 0 and a fifth is ignored. A version
    // that comes out as 0 is reported like a missing one.
    const struct {
        const char* version;
        unsigned int expected;
        bool result;
    } cases[] = {
        {"1.2", 0x01020000, true},       {"2.1.0", 0x02010000, true}, {"5.0.2.300", 0x0500022C, true},
        {"v3.4b", 0x03040000, true},     {"1.", 0x01000000, true},    {"1.2.3.4.5", 0x01020304, true},
        {"none", 0, false},              {"0.0", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The bundle is built anew for each case, so nothing of the previous version is left.
        fs::remove_all(m_root / "Plug.bundle");
        fs::create_directories(m_root / "Plug.bundle" / "Contents");
        std::ofstream(m_root / "Plug.bundle" / "Contents" / "Info.plist")
            << "<?xml version=\"1.0\"?>\n<plist><dict>\n  <key>CFBundleVersion</key>\n  <string>" << c.version
            << "</string>\n</dict></plist>\n";
        // Starts at a value that no case expects, which shows that the failing cases set the
        // version to 0 too.
        unsigned int version = 0xFFFF;
        EXPECT_EQ(FM::getFileVersion(name("Plug.bundle"), version), c.result);
        EXPECT_EQ(version, c.expected);
    }
    unsigned int version = 0xFFFF;
    EXPECT_FALSE(FM::getFileVersion(name("Nothing.bundle"), version));
    EXPECT_EQ(version, 0u);
    // The cast picks the overload for a bundle pointer, which must answer false for null.
    EXPECT_FALSE(FM::getFileVersion(static_cast<const BundlePosix*>(nullptr), version));
}

TEST_F(FileManagerTest, Folders)
{
    EXPECT_TRUE(FM::createDir(name("a:")));
    EXPECT_TRUE(fs::is_directory(m_root / "a"));
    EXPECT_TRUE(FM::createDir(name("a:")));       // already there
    EXPECT_TRUE(FM::createDir(name("a:b:")));     // one level
    EXPECT_FALSE(FM::createDir(name("x:y:")));    // parent missing
    EXPECT_FALSE(fs::exists(m_root / "x"));
    EXPECT_FALSE(FM::createDir(name(std::string(256, 'd') + ":")));

    EXPECT_TRUE(FM::renameDirTo(name("a:b:"), name("a:c:")));
    EXPECT_TRUE(fs::is_directory(m_root / "a" / "c"));
    fs::create_directories(m_root / "a" / "d");
    // POSIX rename would replace an empty folder such as `d`; renameDirTo must refuse because the
    // target exists.
    EXPECT_FALSE(FM::renameDirTo(name("a:c:"), name("a:d:")));
    EXPECT_TRUE(fs::is_directory(m_root / "a" / "c"));

    // getCurDir answers false and also empties the name it is given, so callers can't count on the
    // old value.
    FileName cur("Root:");
    EXPECT_FALSE(FM::getCurDir(cur));
    EXPECT_TRUE(cur.isEmpty());
    EXPECT_FALSE(FM::setCurDir(name()));
    EXPECT_FALSE(FM::getTmpFileName(cur));
}

TEST_F(FileManagerTest, StandardFoldersFollowXDG)
{
    // HOME must be set, since a path cannot be built from a null pointer.
    const fs::path home = std::getenv("HOME");
    // Results are directory names, so the expected texts need the ':' at the end.
    auto hfsDir = [](const fs::path& p) { return FileName::POSIX2HFSPath(p.string()) + ":"; };

    FileName out;
    ASSERT_TRUE(FM::getUserHomeDir(out));
    EXPECT_EQ(out.getFull(), hfsDir(home));
    EXPECT_TRUE(out.isDirectory());

    ::unsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the base is ~/.local/share. The flag puts "Quazar" ahead of the given
    // folder; with false the folder follows the base directly, and "A:B" adds two levels.
    ASSERT_TRUE(FM::getUserApplicationDataDir(out, true, "Presets"));
    EXPECT_EQ(out.getFull(), hfsDir(home / ".local/share") + "Quazar:Presets:");
    // The call only works out a name; it creates no folder.
    EXPECT_FALSE(fs::exists(home / ".local/share/Quazar"));
    ASSERT_TRUE(FM::getUserApplicationDataDir(out, false, "A:B"));
    EXPECT_EQ(out.getFull(), hfsDir(home / ".local/share") + "A:B:");

    // user-dirs.dirs names the music folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    // The value is quoted and starts with $HOME, which has to be expanded. The documents folder
    // has no entry here and so falls back to its default.
    std::ofstream(fs::path(config) / "user-dirs.dirs") << "# user dirs\nXDG_MUSIC_DIR=\"$HOME/Sounds\"\n";
    ASSERT_TRUE(FM::getUserMusicDir(out));
    EXPECT_EQ(out.getFull(), hfsDir(home / "Sounds"));
    ASSERT_TRUE(FM::getUserDocumentsDir(out, nullptr));
    EXPECT_EQ(out.getFull(), hfsDir(home / "Documents"));
    // Removed again so that later lookups don't find this music folder.
    fs::remove(fs::path(config) / "user-dirs.dirs");

    FileName unchanged("Root:");
    EXPECT_FALSE(FM::getUserFavoritesDir(unchanged));
    EXPECT_EQ(unchanged.getFull(), "Root:");

    ASSERT_TRUE(FM::getTmpDir(out));
    EXPECT_EQ(out.getFull(), hfsDir(std::getenv("TMPDIR")));
    ASSERT_TRUE(FM::getProgramFilesDir(out, true, "Korvane"));
    EXPECT_EQ(out.getFull(), "Root:opt:Quazar:Korvane:");
}

TEST_F(FileManagerTest, DetermineType)
{
    put("take.wav", "x");
    FileName wav = name("take.wav");
    // The constructor has already set a type from the extension, so it is cleared to give
    // determineType something to do.
    wav.setType(FileTypeHandle());
    EXPECT_TRUE(FTM::determineType(wav));
    EXPECT_EQ(wav.getType(), FTM::getStdType(FTM::eWAV));
    // The answer tells whether the type changed, not whether it is known.
    EXPECT_FALSE(FTM::determineType(wav)); // unchanged

    FileName folder = name();
    EXPECT_FALSE(FTM::determineType(folder));
    FileName missing = name("gone.wav");
    EXPECT_FALSE(FTM::determineType(missing));

    put("sound", "x");
    FileName sound = name("sound");
    EXPECT_FALSE(FTM::determineType(sound)); // neither extension nor code
    if (hasUserAttributes(m_root / "sound")) {
        // This has to follow the probe, which wrote codes of its own to the same file.
        ASSERT_TRUE(FileSystemPosix::setTypeCreator((m_root / "sound").string(), makeMacMagic("AIFF"), 0));
        FileName coded = name("sound");
        coded.setType(FileTypeHandle());
        EXPECT_TRUE(FTM::determineType(coded));
        EXPECT_EQ(coded.getType(), FTM::getStdType(FTM::eAIFF));
    }
}

}  // namespace FileManager_test
