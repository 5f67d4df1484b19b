/*
 * Runs the process-wide TempFileManager against real folders under a fresh test root and checks
 * what is on disk afterwards. A test points the TempDir and InstallDir preferences or environment
 * variables somewhere, calls init, asks for names, and then compares the created files, the log of
 * their paths and the lock with what freeing, shutdown or the start-up sweep leaves. The manager
 * reads its preferences from the Registry, so the fixture brings the Registry up first and takes
 * it down last. Ownership goes by process, so some tests fork children or build the folder an
 * ended process would leave.
 */
#include "src/database/TempFileManager_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <chrono>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace TempFileManager_test {

using namespace QZ::VANE::DB;
using QZ::GP::FileName;
using QZ::GP::FileTypeHandle;
using QZ::GP::Registry;
namespace fs = std::filesystem;

namespace {

// Preferences and full names use colon-separated paths. The result has no colon at the end, so
// callers append one where a folder path is expected.
std::string hfs(const fs::path& p)
{
    return FileName::POSIX2HFSPath(p.string());
}

// Has the shape of time() so it can serve as the manager's time source. It ignores its argument
// and gives the same second on each call; timegm reads the fields as UTC, which agrees with the
// zone set in SetUp.
std::time_t fixedTime(std::time_t*)
{
    std::tm t{};
    // tm_year counts from 1900, so 2026 is stored as 126.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5; // June
    t.tm_mday = 30;
    t.tm_hour = 21;
    t.tm_min = 49;
    t.tm_sec = 8;
    return timegm(&t);
}

// A missing file gives an empty list, because the first getline already fails.
std::vector<std::string> lines(const fs::path& file)
{
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The temporary stream closes at the end of the statement, so the data is written before the next
// line runs. The parent folder must exist, since a failed open goes unnoticed here.
void touch(const fs::path& p)
{
    std::ofstream(p) << "data";
}

struct TempFileManagerTest : ::testing::Test {
    fs::path root;
    // The zone is fixed before any name is made, so the hour in timed names does not depend on the
    // machine. Both preferences are reset because each test sets its own.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        root = korvane_test::freshFolder("tempfiles");
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-tempfiles"));
        Registry::set("TempDir", std::string(), Registry::eSetApplication);
        Registry::set("InstallDir", std::string(), Registry::eSetApplication);
    }
    void TearDown() override
    {
        // Safe to reach after a test that already called deInit itself. The manager goes down
        // while the Registry is still up, and the time source is reset so that a fixed clock does
        // not leak into the next test.
        TempFileManager::deInit();
        TempFileManager::setTimeSource(nullptr);
        Registry::deInit();
    }
    // Initialises the manager over a folder below root; this process's
    // folder in it.
    fs::path initIn(const std::string& sub)
    {
        // The folder has to exist before init, because a TempDir that names a missing folder is
        // refused.
        fs::create_directories(root / sub);
        Registry::set("TempDir", hfs(root) + ":" + sub, Registry::eSetApplication);
        TempFileManager::init();
        // The process's folder comes with the first name; made here, empty.
        const fs::path own = root / sub / TempFileManager::processFolderName();
        // Asking for a name makes the process folder with its lock, and freeing the name deletes
        // the file again.
        TempFileManager::freeFile(TempFileManager::getTempFileNameFast("tmp", FileTypeHandle()));
        // Removes the log the probing name caused, so tests that compare log lines see only their
        // own names. The lock stays.
        fs::remove(own / "logfile.tmp");
        return own;
    }
};

} // namespace

// TempDir is used as the shared folder itself, while InstallDir leads to its Temp subfolder. The
// shared path ends in a colon even when the preference was written without one.
TEST_F(TempFileManagerTest, AnExistingFolderOfTempDirOrTempInTheInstallFolderServes)
{
    fs::create_directories(root / "Data" / "Scratch");
    Registry::set("TempDir", hfs(root) + ":Data:Scratch", Registry::eSetApplication);
    TempFileManager::init();
    EXPECT_TRUE(TempFileManager::isInitialized());
    EXPECT_EQ(TempFileManager::getSharedPath().getPath(), hfs(root) + ":Data:Scratch:");
    // Shut down first, so the second init starts from the changed preferences.
    TempFileManager::deInit();

    fs::create_directories(root / "Apps" / "Amp" / "Temp");
    Registry::set("TempDir", std::string(), Registry::eSetApplication);
    Registry::set("InstallDir", hfs(root) + ":Apps:Amp:", Registry::eSetApplication);
    TempFileManager::init();
    EXPECT_TRUE(TempFileManager::isInitialized());
    EXPECT_EQ(TempFileManager::getSharedPath().getPath(), hfs(root) + ":Apps:Amp:Temp:");
}

// A preference that names no usable folder is refused with a message, the
// private folder serves, and nothing is made where it points.
TEST_F(TempFileManagerTest, APreferenceNamingNoUsableFolderIsRefusedAndNothingIsMadeThere)
{
    const fs::path tmp = root / "systmp";
    fs::create_directories(tmp);
    // Sends the fallback folder into the test root instead of the machine's real temporary folder.
    korvane_test::ScopedEnv env("TMPDIR", tmp.string());
    std::ofstream(root / "a file") << "x";
    fs::create_directories(root / "install");
    // One preference to set, and a path whose existence would show that init had made something
    // there.
    struct Case {
        const char* key;
        std::string value;
        fs::path mustNotExist;
    };
    // The first case checks the upper of two missing levels, so even a half-made path would show.
    // A path below a plain file counts as not existing, so the second check is false without an
    // exception. The last case has an install folder but no Temp in it.
    const std::vector<Case> cases = {
        {"TempDir", hfs(root) + ":nowhere:deeper:", root / "nowhere"},
        {"TempDir", hfs(root / "a file"), root / "a file" / TempFileManager::processFolderName()},
        {"TempDir", "Root:", fs::path("/") / TempFileManager::processFolderName()},
        {"InstallDir", hfs(root / "install") + ":", root / "install" / "Temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // Values stay in the Registry between cases, so both are reset before the one under test
        // is set.
        Registry::set("TempDir", std::string(), Registry::eSetApplication);
        Registry::set("InstallDir", std::string(), Registry::eSetApplication);
        Registry::set(c.key, c.value, Registry::eSetApplication);
        ::testing::internal::CaptureStderr();
        TempFileManager::init();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("the preference \"") + c.key + "\""), std::string::npos) << log;
        EXPECT_TRUE(TempFileManager::isInitialized());
        // The private folder carries the user id: user 1000 gets korvane-1000.
        const fs::path own = tmp / ("korvane-" + std::to_string(::getuid()));
        EXPECT_EQ(TempFileManager::getSharedPath().getPath(), hfs(own) + ":");
        EXPECT_FALSE(fs::exists(c.mustNotExist));
        TempFileManager::deInit();
    }
}

TEST_F(TempFileManagerTest, WithoutPreferencesAPrivateFolderInTheSystemTemporaryFolderServes)
{
    const fs::path tmp = root / "systmp";
    fs::create_directories(tmp);
    korvane_test::ScopedEnv env("TMPDIR", tmp.string());
    TempFileManager::init(); // no TempDir, no InstallDir
    ASSERT_TRUE(TempFileManager::isInitialized());
    const fs::path folder = tmp / ("korvane-" + std::to_string(::getuid()));
    EXPECT_EQ(TempFileManager::getSharedPath().getPath(), hfs(folder) + ":");
    // The mask drops the file type and special bits, leaving the plain mode, which must be exactly
    // 0700.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // This process's folder comes with its first temporary name.
    const fs::path own = folder / TempFileManager::processFolderName();
    // Init alone makes the shared folder but not the process folder; the name request below does
    // that.
    EXPECT_FALSE(fs::exists(own));
    const FileName take = TempFileManager::getTempFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    EXPECT_TRUE(fs::exists(own / take.getName()));
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The folder's name follows from the user id, so something else may already hold it. Init then
// fails instead of using it, and name requests give an empty name.
TEST_F(TempFileManagerTest, APrivateFolderNameHeldByALinkOrAnOpenFolderIsRefused)
{
    const fs::path tmp = root / "shared";
    fs::create_directories(tmp);
    korvane_test::ScopedEnv env("TMPDIR", tmp.string());
    const fs::path folder = tmp / ("korvane-" + std::to_string(::getuid()));

    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", folder);
    TempFileManager::init();
    EXPECT_FALSE(TempFileManager::isInitialized());
    EXPECT_TRUE(TempFileManager::getTempFileNameFast("wav", FileTypeHandle()).isEmpty());
    // Nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));

    // Removes the link itself and not the folder it points to.
    fs::remove(folder);
    fs::create_directory(folder);
    // Set in a separate step because the umask limits the mode a new folder gets. The folder
    // belongs to this user, so only its open mode is left as a reason to refuse it.
    fs::permissions(folder, fs::perms::all);
    TempFileManager::init();
    EXPECT_FALSE(TempFileManager::isInitialized());
    EXPECT_FALSE(TempFileManager::hasLoggedFiles());
}

// The fixed clock puts all requests in the same second, so only the number can tell them apart.
// The first name has none and the next ones get 2 and 3.
TEST_F(TempFileManagerTest, TimedNamesTakeTheNextFreeNumber)
{
    const fs::path dir = initIn("t");
    TempFileManager::setTimeSource(&fixedTime);
    const FileName a = TempFileManager::getTempFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    // Two spaces: one ends the given prefix, the other is put between prefix and date.
    EXPECT_EQ(a.getName(), "TapeDeck 1  Jun 30 21-49-08.wav");
    EXPECT_TRUE(fs::exists(dir / a.getName())); // created, so nobody else gets it
    const FileName b = TempFileManager::getTempFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    EXPECT_EQ(b.getName(), "TapeDeck 1  Jun 30 21-49-08 - 2.wav");
    const FileName c = TempFileManager::getTempFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    EXPECT_EQ(c.getName(), "TapeDeck 1  Jun 30 21-49-08 - 3.wav");
    // The log holds one full path per line, in the order the names were given out.
    EXPECT_EQ(lines(dir / "logfile.tmp"), (std::vector<std::string>{a.getFull(), b.getFull(), c.getFull()}));
    EXPECT_TRUE(TempFileManager::hasLoggedFiles());
    // 29 days before 30 June is 1 June. A one-digit day is padded with a space, hence the two
    // spaces before the 1.
    EXPECT_EQ(TempFileManager::makeTimedBody("Loop", fixedTime(nullptr) - 29 * 86400), "Loop Jun  1 21-49-08");
}

TEST_F(TempFileManagerTest, FastNamesAreNewDigitFilesInTheFolder)
{
    const fs::path dir = initIn("f");
    // A set drops repeats, so 20 entries at the end prove that no name came twice.
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const FileName n = TempFileManager::getTempFileNameFast("raw", FileTypeHandle());
        ASSERT_TRUE(n.isFile());
        EXPECT_EQ(n.getNameExt(), ".raw");
        // No character outside the digits was found in the body.
        EXPECT_EQ(n.getNameBody().find_first_not_of("0123456789"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir / n.getName()));
        names.insert(n.getName());
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(lines(dir / "logfile.tmp").size(), 20u);
}

// freeFile deletes its file at once; deInit deletes what is still logged, then the log and the
// lock. A file that was not logged survives even inside the process folder.
TEST_F(TempFileManagerTest, CleanUpDeletesLoggedFilesThenTheLog)
{
    const fs::path dir = initIn("c");
    const FileName kept = TempFileManager::getTempFileNameFast("wav", FileTypeHandle());
    const FileName freed = TempFileManager::getTempFileName("Deck", "wav", FileTypeHandle());
    TempFileManager::freeFile(freed);
    EXPECT_FALSE(fs::exists(dir / freed.getName()));
    touch(dir / "unrelated.wav");
    TempFileManager::deInit();
    EXPECT_FALSE(fs::exists(dir / kept.getName()));
    EXPECT_FALSE(fs::exists(dir / "logfile.tmp"));
    EXPECT_TRUE(fs::exists(dir / "unrelated.wav"));
    EXPECT_FALSE(fs::exists(dir / "lock"));
    EXPECT_FALSE(TempFileManager::hasLoggedFiles());
    EXPECT_TRUE(TempFileManager::getTempFileNameFast("wav", FileTypeHandle()).isEmpty());
}

TEST_F(TempFileManagerTest, FilesAlreadyGoneLeaveOnlyTheLog)
{
    const fs::path dir = initIn("g");
    for (int i = 0; i < 2; ++i)
        fs::remove(dir / TempFileManager::getTempFileNameFast("wav", FileTypeHandle()).getName());
    EXPECT_TRUE(fs::exists(dir / "logfile.tmp"));
    // Logged files that no longer exist do not stop the clean-up, and the log still goes.
    TempFileManager::removeLoggedFiles();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1); // the lock
    TempFileManager::deInit();
    EXPECT_FALSE(fs::exists(dir)); // an empty process folder goes with the process
}

// The log is data in a writable folder: what it names outside the folder,
// behind links, or under names the manager never makes, survives.
TEST_F(TempFileManagerTest, CleanUpTouchesOnlyTheManagersOwnFiles)
{
    const fs::path dir = initIn("s");
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    touch(outside / "123.wav");                                 // generated-looking, outside
    touch(dir / "precious.wav");                                // inside, not a generated name
    touch(outside / "target.wav");
    // The link's own name has the generated digit form, so the name alone would not protect its
    // target.
    fs::create_symlink(outside / "target.wav", dir / "456.wav"); // link out of the folder
    // A path through this link begins with the process folder but leads to the file outside.
    fs::create_directory_symlink(outside, dir / "sub");          // folder link
    touch(dir / "789.wav");                                      // a real leftover of a crash

    const FileName leftover = hfs(dir / "789.wav");
    {
        // The inner scope closes the stream, so the whole log is on disk before the manager reads
        // it.
        std::ofstream log(dir / "logfile.tmp");
        // These entries come first, so the reading has to pass over them to reach the real
        // leftover.
        for (const fs::path& p : {outside / "123.wav", dir / "precious.wav", dir / "456.wav", dir / "sub" / "123.wav"})
            log << hfs(p) << "\n";
        // Stands before the overlong line and is therefore still read and deleted.
        log << leftover.getFull() << "\n";
        log << std::string(1100, 'x') << "\n"; // an overlong line ends the reading
        log << hfs(outside / "target.wav") << "\n";
    }
    // Works from the log on disk: 789.wav was not handed out by this run, yet it is removed
    // because the log names it.
    TempFileManager::removeLoggedFiles();
    EXPECT_TRUE(fs::exists(outside / "123.wav"));
    EXPECT_TRUE(fs::exists(dir / "precious.wav"));
    EXPECT_TRUE(fs::exists(outside / "target.wav"));
    EXPECT_FALSE(fs::exists(dir / "789.wav"));
    EXPECT_FALSE(fs::exists(dir / "logfile.tmp"));
}

// Another process loading and freeing the plug-in (a second host, a scan,
// korvane-render) while this one records: it works in its own folder and
// deletes nothing of this process's.
TEST_F(TempFileManagerTest, AnotherProcessFreeingThePlugInKeepsThisProcesssFiles)
{
    const fs::path dir = initIn("two");
    const FileName take = TempFileManager::getTempFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    ASSERT_TRUE(fs::exists(dir / take.getName()));
    // Both children start with a copy of this process's manager state. The first calls init again
    // and takes a name, the second goes straight to deInit.
    for (bool fresh : {true, false}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // fresh: a process of its own (as after exec) that records and
            // frees; otherwise a fork that frees the names it inherited.
            bool ownFolder = true;
            if (fresh) {
                TempFileManager::init();
                const FileName own = TempFileManager::getTempFileNameFast("raw", FileTypeHandle());
                // Looks in the folder named for the child, which shows that init after a fork does
                // not go on using the parent's folder.
                ownFolder = fs::exists(root / "two" / TempFileManager::processFolderName() / own.getName());
            }
            // The child reports through its exit code, as a failed expectation would not reach the
            // parent. _exit skips the fixture's TearDown and exit handlers, which belong to the
            // parent.
            TempFileManager::deInit();
            ::_exit(ownFolder ? 0 : 1);
        }
        int status = 0;
        // Waits for the child's end, so its clean-up is over before the folders are checked.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(fs::exists(dir / take.getName())) << "fresh " << fresh;
        EXPECT_TRUE(fs::exists(dir / "lock"));
        EXPECT_TRUE(fs::exists(dir / "logfile.tmp"));
    }
    // Nothing of either child is left beside this process's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "two"), fs::directory_iterator()), 1);
    // The parent still deletes its own take, so the children's shutdown did not disturb its
    // records.
    TempFileManager::deInit();
    EXPECT_FALSE(fs::exists(dir / take.getName()));
}

namespace {

// The id of a process that has ended (reaped, so no process has it now).
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Without the wait the child would stay a zombie and its id would still count as in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Reads the process's start time, field 22 of its stat file, in clock ticks since boot. For a
// process that does not exist the line is empty and the result is 0.
long long startTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // Field 2 is the command name in parentheses and may itself contain spaces or parentheses, so
    // the split begins after the last one, at field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    // Reads twenty fields, each replacing the one before, so field 22 remains.
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return std::atoll(field.c_str());
}

// A process folder as another process leaves it: a logged take, a log,
// a lock; everything last changed age seconds ago.
void leaveProcessFolder(const fs::path& folder, int age)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    touch(folder / "lock");
    touch(folder / "123.wav");
    std::ofstream(folder / "logfile.tmp") << hfs(folder / "123.wav") << "\n";
    const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(age);
    // Times are set after all writing. The folder comes last, because adding entries to it changes
    // its own time.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::last_write_time(entry.path(), when);
    fs::last_write_time(folder, when);
}

} // namespace

// The start-up sweep removes only what processes that no longer run left,
// and only once it has rested; a live process's folder stays whatever its
// files' age.
TEST_F(TempFileManagerTest, StartUpSweepRemovesOnlyFoldersOfEndedProcesses)
{
    const fs::path shared = root / "sweep";
    // Ten minutes past the age at which the sweep may remove a folder.
    const int old = static_cast<int>(TempFileManager::kSweepAgeSeconds) + 600;
    const pid_t ended = endedProcess();
    const pid_t parent = ::getppid();
    // A folder to leave behind, how long it has rested, whether its lock is held, and whether the
    // sweep should remove it.
    struct Case {
        std::string name;
        int age;
        bool locked;
        bool swept;
    };
    // A folder name is a process id and a start time. The parent runs throughout the test: with
    // its true start time the folder stays, while with start time 1 it belongs to an earlier
    // holder of that id and goes.
    const std::vector<Case> cases = {
        {std::to_string(ended) + "-1", old, false, true},                                   // ended, rested
        {std::to_string(ended) + "-2", 60, false, false},                                   // ended, recent
        {std::to_string(ended) + "-3", old, true, false},                                   // lock still held
        {std::to_string(parent) + "-" + std::to_string(startTicks(parent)), old, false, false}, // runs
        {std::to_string(parent) + "-1", old, false, true},                                   // id reused since
        {"notes", old, false, false},                                                        // not a process folder
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        leaveProcessFolder(shared / c.name, c.age);
        if (c.locked) {
            // An flock belongs to the open file, so it also conflicts with another open of the
            // same lock within this process. The descriptors stay open until the checks are done.
            locks.push_back(::open((shared / c.name / "lock").c_str(), O_RDONLY));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
        }
    }
    // Its init runs the sweep over the folders prepared above.
    initIn("sweep");
    for (const Case& c : cases) {
        EXPECT_EQ(!fs::exists(shared / c.name), c.swept) << c.name;
        EXPECT_EQ(!fs::exists(shared / c.name / "123.wav"), c.swept) << c.name;
    }
    for (int fd : locks)
        ::close(fd);
}

// Takes made in the lasting folder outlive the process when a saved state
// named them; the others go at shutdown like temporary files.
TEST_F(TempFileManagerTest, LastingNamesSurviveShutdownOnlyWhenKept)
{
    const fs::path data = root / "data";
    // Set before init and before any lasting name is asked for, so the takes land in the test
    // root.
    korvane_test::ScopedEnv env("XDG_DATA_HOME", data.string());
    const fs::path dir = initIn("l");
    const fs::path lasting = data / TempFileManager::kLastingSubfolder;
    TempFileManager::setTimeSource(&fixedTime);
    const FileName saved = TempFileManager::getLastingFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    // Same fixed second as the first, so lasting names are numbered just as temporary ones are.
    const FileName dropped = TempFileManager::getLastingFileName("TapeDeck 1 ", "wav", FileTypeHandle());
    EXPECT_EQ(saved.getName(), "TapeDeck 1  Jun 30 21-49-08.wav");
    EXPECT_EQ(dropped.getName(), "TapeDeck 1  Jun 30 21-49-08 - 2.wav");
    ASSERT_TRUE(fs::exists(lasting / saved.getName()));
    // Only this one is marked, so deInit deletes the other.
    TempFileManager::keepFile(saved);
    TempFileManager::deInit();
    EXPECT_TRUE(fs::exists(lasting / saved.getName()));
    EXPECT_FALSE(fs::exists(lasting / dropped.getName()));
    // A later process finds the kept take and, not having made it, keeps it.
    initIn("l");
    TempFileManager::deInit();
    EXPECT_TRUE(fs::exists(lasting / saved.getName()));
}

// Needs no fixture, as the check looks only at the text of the name.
TEST(TempFileManagerNames, GeneratedForms)
{
    // Two forms pass: digits alone, or a prefix, a space and a date with time, optionally
    // numbered. The extension may be absent, and the prefix may be empty as long as the space is
    // there.
    for (const char* good : {"1804289383846930886168169257717816.wav", "123", "TapeDeck 1  Jun 30 21-49-08.wav",
                             "Loop Jun  1 01-02-03 - 12.raw", " Dec 31 23-59-59"})
        EXPECT_TRUE(TempFileManager::isGeneratedName(good)) << good;
    // In turn: no date, no space before the month, a letter among digits, an unknown month, colons
    // in the time, and an empty name.
    for (const char* bad : {"precious.wav", "Jun 30 21-49-08.wav", "12a.wav", "Deck Foo 30 21-49-08.wav",
                            "Deck Jun 30 21:49:08.wav", ""})
        EXPECT_FALSE(TempFileManager::isGeneratedName(bad)) << bad;
}

}  // namespace TempFileManager_test
