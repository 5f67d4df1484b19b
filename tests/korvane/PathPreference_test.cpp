// The checks every path preference goes through: the kinds of place a
// value may name, and folders made only below the plug-in's own per-user
// folders (never through a link that leads elsewhere).
#include "src/database/PathPreference_DB.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace PathPreference_test {

using QZ::VANE::DB::PathPreference;
namespace fs = std::filesystem;

// Each path is put to both checks, since a place fit for a folder is not fit for a file: an
// existing folder passes the first and fails the second, and an existing file does the opposite.
TEST(PathPreference, PlacesOfTheRightKind)
{
    const fs::path root = korvane_test::freshFolder("path-preference-kinds");
    fs::create_directories(root / "folder");
    std::ofstream(root / "file.bnk") << "x";
    fs::create_symlink(root / "file.bnk", root / "link.bnk");
    struct Case {
        fs::path path;
        bool folder;
        bool file;
    };
    // "missing" is no usable folder but a good file target, because the name is free and its
    // parent exists. One level further down the parent itself is absent, so both checks fail. The
    // root folder and a relative path fail both as well.
    const Case cases[] = {
        {root / "folder", true, false},
        {root / "file.bnk", false, true},
        {root / "link.bnk", false, false},          // a link is never written through
        {root / "folder" / "new.bnk", false, true}, // a new name in a usable folder
        {root / "missing" / "new.bnk", false, false},
        {root / "missing", false, true},
        {"/", false, false},
        {"relative/path", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string reason;
        EXPECT_EQ(PathPreference::isUsableFolder(c.path.string(), &reason), c.folder) << reason;
        EXPECT_EQ(PathPreference::isUsableFileTarget(c.path.string(), &reason), c.file) << reason;
    }
}

TEST(PathPreference, FoldersAreMadeOnlyBelowTheOwnFolders)
{
    const fs::path root = korvane_test::freshFolder("path-preference-make");
    const fs::path data = root / "data";
    const fs::path config = root / "config";
    const fs::path tmp = root / "tmp";
    // The three variables move the per-user folders below the fresh root, so nothing is made in
    // the real ones of whoever runs the tests.
    korvane_test::ScopedEnv dataEnv("XDG_DATA_HOME", data.string());
    korvane_test::ScopedEnv configEnv("XDG_CONFIG_HOME", config.string());
    korvane_test::ScopedEnv tmpEnv("TMPDIR", tmp.string());
    // Made beforehand because the link "away" has to sit inside it. The config and temp folders
    // are not made here, so their cases ask for a whole chain of missing folders.
    fs::create_directories(data / "Quazar");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", data / "Quazar" / "away");
    const std::string privateTemp = "korvane-" + std::to_string(::getuid());
    struct Case {
        fs::path path;
        bool made;
    };
    // A place is judged by the folder it ends up in. The last path begins below the own folder,
    // but ".." takes it back to data/Other, which is refused like the direct form above.
    const Case cases[] = {
        {data / "Quazar" / "Korvane" / "Banks", true},
        {config / "com.quazar.Korvane2" / "Schemes", true},
        {tmp / privateTemp / "work", true},
        {config / "com.other" / "x", false},
        {data / "Other" / "x", false},
        {root / "elsewhere" / "x", false},
        {data / "Quazar" / "away" / "x", false}, // leads out of the own folder
        {data / "Quazar" / ".." / "Other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(PathPreference::makeOwnFolders(c.path.string()), c.made);
        // Looks at the disk as well as the answer: a refusal that had already made the folder
        // would fail here.
        EXPECT_EQ(fs::is_directory(c.path), c.made);
    }
    // Covers both the direct path and the one through the link, which would have put its "x" in
    // here.
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST(PathPreference, ARefusalIsToldOncePerPreferenceAndValue)
{
    ::testing::internal::CaptureStderr();
    // What has been told is remembered between calls, so this pair of preference and value must
    // not have been reported earlier in the same process.
    EXPECT_TRUE(PathPreference::reportRefused("TempDir", "Root:nope:", "folder", "it does not exist", "/tmp/k"));
    EXPECT_FALSE(PathPreference::reportRefused("TempDir", "Root:nope:", "folder", "it does not exist", "/tmp/k"));
    EXPECT_TRUE(PathPreference::reportRefused("TempDir", "Root:other:", "folder", "it does not exist", "/tmp/k"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Exactly two lines for three calls: the repeated one returned false and wrote nothing. The
    // text names the place used instead, so the reader learns where the files went.
    EXPECT_EQ(log, "Korvane: the preference \"TempDir\" (\"Root:nope:\") names no usable folder: it does not exist; "
                   "/tmp/k is used instead.\n"
                   "Korvane: the preference \"TempDir\" (\"Root:other:\") names no usable folder: it does not "
                   "exist; /tmp/k is used instead.\n");
}

} // namespace PathPreference_test
