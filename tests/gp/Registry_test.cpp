/*
 * Exercises the static Registry preference store end to end against real files, through both its
 * typed get and set calls and the raw text on disk. The fixture points the XDG variables at two
 * folders, one for the user scope and one for the shared scope, then initialises the store, so a
 * test has to set those variables before the calls that depend on them. Values go in through set
 * and come back through get or by reading preferences.txt directly, which pins down the file
 * format as well as the interface. Later tests cover refused domains, blocked folders, a second
 * process and use before init.
 */
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/RegistryImpl_GP.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Registry_test {

using QZ::GP::Registry;
using QZ::GP::DETAIL::RegistryImpl;
namespace fs = std::filesystem;

namespace {

// Returns the bytes unchanged, including any carriage returns. A file that can't be opened yields
// an empty string, so a caller can't tell a missing file from an empty one.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders first, because a test may call this before any set has made the
// domain folder. The temporary stream is destroyed at the end of the statement, so the text is
// flushed and closed before the function returns.
void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own user and machine configuration folders.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_user = korvane_test::freshFolder("registry-user");
        m_machine = korvane_test::freshFolder("registry-machine");
        ::setenv("XDG_CONFIG_HOME", m_user.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", m_machine.c_str(), 1);
        // A fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane"));
    }
    // Registry is used through static calls, so its state would otherwise carry over into the next
    // test.
    void TearDown() override { Registry::deInit(); }

    // The key "korvane" given to init ends up as the folder "com.quazar.korvane", while a name
    // given to changeKey is used as the folder name as it stands.
    fs::path userFile() const { return m_user / "com.quazar.korvane" / "preferences.txt"; }

    fs::path m_user;
    fs::path m_machine;
};

} // namespace

// A failed get still writes its output: the default replaces whatever the variable held. A null
// text default counts as an empty string, which shows here because text still holds "dflt" from
// the call before.
TEST_F(RegistryTest, MissingKeyGivesDefaultAndFalse)
{
    int value = 0;
    EXPECT_FALSE(Registry::get("Nothing", 7, value, Registry::eGetApplicationThenShared));
    EXPECT_EQ(value, 7);
    std::string text;
    EXPECT_FALSE(Registry::get("Nothing", "dflt", text, Registry::eGetApplicationThenShared));
    EXPECT_EQ(text, "dflt");
    EXPECT_FALSE(Registry::get("Nothing", nullptr, text, Registry::eGetApplication));
    EXPECT_EQ(text, "");
}

TEST_F(RegistryTest, ScopesAndGetModes)
{
    ASSERT_TRUE(Registry::set("OnlyUser", 1, Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("OnlyShared", 2, Registry::eSetShared));
    ASSERT_TRUE(Registry::set("Both", 3, Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("Both", 4, Registry::eSetShared));
    // Any set mode other than 0 writes the shared scope.
    ASSERT_TRUE(Registry::set("OddMode", 5, static_cast<Registry::eSetMode>(7)));

    // The default is -9 and the variable starts at 0, so a result of -9 proves that the default
    // was really written. "Both" holds 3 in the user scope and 4 in the shared one; the combined
    // mode returns 3, so the user scope is asked first.
    struct Case {
        const char* key;
        Registry::eGetMode mode;
        bool found;
        int value;
    } const cases[] = {
        {"OnlyUser", Registry::eGetApplication, true, 1},
        {"OnlyUser", Registry::eGetShared, false, -9},
        {"OnlyUser", Registry::eGetApplicationThenShared, true, 1},
        {"OnlyShared", Registry::eGetApplication, false, -9},
        {"OnlyShared", Registry::eGetShared, true, 2},
        {"OnlyShared", Registry::eGetApplicationThenShared, true, 2},
        {"Both", Registry::eGetApplication, true, 3},
        {"Both", Registry::eGetShared, true, 4},
        {"Both", Registry::eGetApplicationThenShared, true, 3},
        {"OddMode", Registry::eGetShared, true, 5},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(Registry::get(c.key, -9, value, c.mode), c.found) << c.key << " mode " << c.mode;
        EXPECT_EQ(value, c.value) << c.key << " mode " << c.mode;
    }
}

// There is no separate float kind in the store. 1.5f has the bit pattern 0x3FC00000, which is
// 1069547520 when read as an integer, and the float read turns the same bits back into 1.5f.
TEST_F(RegistryTest, FloatIsKeptAsItsIntegerBits)
{
    ASSERT_TRUE(Registry::set("Gain", 1.5f, Registry::eSetApplication));
    int bits = 0;
    EXPECT_TRUE(Registry::get("Gain", 0, bits, Registry::eGetApplicationThenShared));
    EXPECT_EQ(bits, 1069547520);
    float value = 0.0f;
    EXPECT_TRUE(Registry::get("Gain", 0.0f, value, Registry::eGetApplicationThenShared));
    EXPECT_EQ(value, 1.5f);

    // Bit for bit, also for negative zero and the smallest denormal.
    for (float f : {-0.0f, 1.0e-45f, -3.25e38f}) {
        ASSERT_TRUE(Registry::set("Bits", f, Registry::eSetApplication));
        float back = 1.0f;
        EXPECT_TRUE(Registry::get("Bits", 0.0f, back, Registry::eGetApplication));
        // The bits are compared because -0.0f == 0.0f is true, so a plain comparison would miss a
        // lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(f));
    }
    // The default passes through with its bits too.
    EXPECT_FALSE(Registry::get("NoFloat", -0.0f, value, Registry::eGetApplication));
    EXPECT_EQ(std::bit_cast<uint32_t>(value), 0x80000000u);
}

// 4294967295 has all 32 bits set, which is -1 as a signed integer. That is the form written to the
// file, and the unsigned read converts it back without loss.
TEST_F(RegistryTest, UnsignedIsKeptAsSignedWithSameBits)
{
    ASSERT_TRUE(Registry::set("Big", 4294967295u, Registry::eSetApplication));
    int asSigned = 0;
    EXPECT_TRUE(Registry::get("Big", 0, asSigned, Registry::eGetApplication));
    EXPECT_EQ(asSigned, -1);
    unsigned int value = 0;
    EXPECT_TRUE(Registry::get("Big", 0u, value, Registry::eGetApplication));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_NE(readFile(userFile()).find("Big\t-1"), std::string::npos);
}

// A stored value is not converted between number and text. The two reads differ in the combined
// mode: an integer read that meets text in the user scope carries on to the shared scope, while a
// text read that meets a number there stops and gives the default.
TEST_F(RegistryTest, KindMismatchRules)
{
    ASSERT_TRUE(Registry::set("Number", 12, Registry::eSetApplication));
    std::string text;
    EXPECT_FALSE(Registry::get("Number", "dflt", text, Registry::eGetApplicationThenShared));
    EXPECT_EQ(text, "dflt");

    // Text in the user scope: the integer read goes on to the shared scope...
    ASSERT_TRUE(Registry::set("Mixed", std::string("text"), Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("Mixed", 42, Registry::eSetShared));
    int value = 0;
    EXPECT_TRUE(Registry::get("Mixed", 0, value, Registry::eGetApplicationThenShared));
    EXPECT_EQ(value, 42);

    // ...while a number in the user scope ends the text read there.
    ASSERT_TRUE(Registry::set("Mixed2", 1, Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("Mixed2", std::string("shared"), Registry::eSetShared));
    EXPECT_FALSE(Registry::get("Mixed2", "dflt", text, Registry::eGetApplicationThenShared));
    EXPECT_EQ(text, "dflt");
    // Asking for the shared scope alone shows that the text was there all along and was only
    // hidden by the number in the user scope.
    EXPECT_TRUE(Registry::get("Mixed2", "dflt", text, Registry::eGetShared));
    EXPECT_EQ(text, "shared");
}

TEST_F(RegistryTest, LongAndAwkwardStringsRoundTrip)
{
    // Tabs and line ends separate fields and lines in the file, so they must survive being stored
    // inside a value. The string with the embedded zero needs its explicit length of 10 (3 + 1 +
    // 6), or the constructor would stop at the zero.
    const std::string cases[] = {
        std::string(5000, 'x'),
        "tab\there\nnew line\r\\back\\slash",
        std::string("nul\0inside", 10),
        "Mac Roman \x8A\xA5\xDB",     // ä • €
        "",
        "  leading and trailing  ",
    };
    for (const std::string& text : cases) {
        ASSERT_TRUE(Registry::set("Text", text, Registry::eSetApplication));
        std::string back;
        // For the empty string the default is equal to the stored value, so only the true result
        // shows that it was found.
        EXPECT_TRUE(Registry::get("Text", "", back, Registry::eGetApplication));
        EXPECT_EQ(back, text);
    }
    // Keys with awkward characters too.
    ASSERT_TRUE(Registry::set("Key with\ttab = and \xA5", 9, Registry::eSetApplication));
    int value = 0;
    EXPECT_TRUE(Registry::get("Key with\ttab = and \xA5", 0, value, Registry::eGetApplication));
    EXPECT_EQ(value, 9);
}

// A line is the kind letter, the key and the value, separated by tabs: "s" for text and "i" for an
// integer. Strings are Mac Roman in memory and UTF-8 on disk, so the single byte 8A (ä) becomes
// the two bytes C3 A4.
TEST_F(RegistryTest, FileIsUtf8TextWithOneLinePerValue)
{
    ASSERT_TRUE(Registry::set("Name", std::string("K\x8Arvane"), Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("Height", 600, Registry::eSetApplication));
    const std::string text = readFile(userFile());
    EXPECT_NE(text.find("s\tName\tK\xC3\xA4rvane\n"), std::string::npos) << text;
    EXPECT_NE(text.find("i\tHeight\t600\n"), std::string::npos) << text;
    // No temporary file is left beside it.
    int files = 0;
    // rfind with position 0 can match only at the start of the name, so this counts the entries
    // whose names begin with ".korvane-".
    for (const auto& entry : fs::directory_iterator(userFile().parent_path()))
        files += entry.path().filename().string().rfind(".korvane-", 0) == 0;
    EXPECT_EQ(files, 0);
}

// Reading is tolerant line by line: a line that can't be used makes its own key missing and does
// not spoil the others. 99999999999 is beyond the largest 32-bit integer, 2147483647, so that key
// gives its default. The bytes E4 B8 AD are valid UTF-8 for a character that Mac Roman lacks, so
// that text can't be returned either.
TEST_F(RegistryTest, HandEditedFileKeepsUnknownLinesAndLaterDuplicateWins)
{
    writeFile(userFile(), "# my comment\n"
                          "i\tA\t1\n"
                          "garbage line\n"
                          "i\tOverflow\t99999999999\n"
                          "s\tBadUtf8\t\xFF\xFE\n"
                          "s\tNotMacRoman\t\xE4\xB8\xAD\n"
                          "i\tA\t2\r\n");
    int value = 0;
    EXPECT_TRUE(Registry::get("A", 0, value, Registry::eGetApplication));
    // The second line for A wins, and its carriage return does not become part of the number.
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(Registry::get("Overflow", 5, value, Registry::eGetApplication));
    EXPECT_EQ(value, 5);
    std::string text;
    EXPECT_FALSE(Registry::get("NotMacRoman", "dflt", text, Registry::eGetApplication));
    EXPECT_EQ(text, "dflt");

    // Writing A puts the new value at the place of its first line and drops the later duplicate,
    // so an old line can't override the new one on the next read. The comment and the unusable
    // lines are kept byte for byte.
    ASSERT_TRUE(Registry::set("A", 3, Registry::eSetApplication));
    text = readFile(userFile());
    EXPECT_EQ(text, "# my comment\n"
                    "i\tA\t3\n"
                    "garbage line\n"
                    "i\tOverflow\t99999999999\n"
                    "s\tBadUtf8\t\xFF\xFE\n"
                    "s\tNotMacRoman\t\xE4\xB8\xAD\n");
}

// Removing a key that does not exist counts as success, but removeAll on a scope that is already
// empty returns false. Clearing the user scope leaves the shared one alone.
TEST_F(RegistryTest, RemoveAndRemoveAll)
{
    ASSERT_TRUE(Registry::set("A", 1, Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("B", std::string("b"), Registry::eSetApplication));
    ASSERT_TRUE(Registry::set("S", 5, Registry::eSetShared));

    EXPECT_TRUE(Registry::remove("A", Registry::eSetApplication));
    EXPECT_TRUE(Registry::removeSubKey("Absent", Registry::eSetApplication));
    int value = 0;
    EXPECT_FALSE(Registry::get("A", 0, value, Registry::eGetApplication));

    EXPECT_TRUE(Registry::removeAll(Registry::eSetApplication));
    std::string text;
    EXPECT_FALSE(Registry::get("B", "", text, Registry::eGetApplication));
    EXPECT_TRUE(Registry::get("S", 0, value, Registry::eGetShared));
    // Nothing left to remove.
    EXPECT_FALSE(Registry::removeAll(Registry::eSetApplication));
}

// Each domain has its own folder and file, so K can hold 1 in the first domain and 2 in "Other
// Domain" without either affecting the other.
TEST_F(RegistryTest, DomainsAndChangeKey)
{
    ASSERT_TRUE(Registry::set("K", 1, Registry::eSetApplication));
    EXPECT_TRUE(fs::exists(userFile()));

    ASSERT_TRUE(Registry::changeKey("Other Domain"));
    int value = 0;
    EXPECT_FALSE(Registry::get("K", 0, value, Registry::eGetApplication));
    ASSERT_TRUE(Registry::set("K", 2, Registry::eSetApplication));
    EXPECT_TRUE(fs::exists(m_user / "Other Domain" / "preferences.txt"));

    // An empty key makes the product name the whole domain.
    ASSERT_TRUE(Registry::init("QZ Korvane", ""));
    ASSERT_TRUE(Registry::set("K", 3, Registry::eSetApplication));
    EXPECT_TRUE(fs::exists(m_user / "QZ Korvane" / "preferences.txt"));

    // A second store on the same domain sees the writes at once: nothing is cached.
    RegistryImpl other;
    ASSERT_TRUE(other.init("QZ Korvane"));
    EXPECT_TRUE(other.get("K", 0, value, Registry::eGetApplication));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(other.set("K", 4, Registry::eSetApplication));
    EXPECT_TRUE(Registry::get("K", 0, value, Registry::eGetApplication));
    EXPECT_EQ(value, 4);
}

// The domain name becomes one folder below the configuration root, so separators and dot names are
// refused. After a refusal the store does not fall back to the previous domain: set fails and get
// gives the default.
TEST_F(RegistryTest, DomainThatIsNotAFolderNameIsRefused)
{
    for (const char* bad : {"../escape", "a/b", "..", "."}) {
        EXPECT_FALSE(Registry::changeKey(bad)) << bad;
        EXPECT_FALSE(Registry::set("K", 1, Registry::eSetApplication)) << bad;
        int value = 0;
        EXPECT_FALSE(Registry::get("K", 6, value, Registry::eGetApplication));
        EXPECT_EQ(value, 6);
    }
    // "../escape" would have landed beside the user folder, so that is the place to look.
    EXPECT_FALSE(fs::exists(m_user.parent_path() / "escape"));
}

TEST_F(RegistryTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(Registry::set("Keep", 1, Registry::eSetApplication));
    const std::string before = readFile(userFile());

    // The configuration root is a plain file: no folder can be made below it.
    const fs::path blocked = korvane_test::freshFolder("registry-blocked") / "file";
    writeFile(blocked, "x");
    ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    // No init is needed for the new root to count: set already fails here, so the variable is
    // looked up again after init.
    EXPECT_FALSE(Registry::set("New", 1, Registry::eSetApplication));
    EXPECT_FALSE(Registry::remove("Keep", Registry::eSetApplication));
    EXPECT_FALSE(Registry::flush());
    EXPECT_FALSE(Registry::init("QZ Korvane", "korvane"));

    // The preference file itself cannot be replaced (it is a folder).
    ::setenv("XDG_CONFIG_HOME", m_user.c_str(), 1);
    // Selects the original domain again before moving on, since the init above failed.
    ASSERT_TRUE(Registry::changeKey("com.quazar.korvane"));
    // A folder with the name of the preference file lets the domain folder exist while the file
    // itself can't be written.
    const fs::path dirFile = m_user / "Blocked" / "preferences.txt";
    fs::create_directories(dirFile);
    ASSERT_TRUE(Registry::changeKey("Blocked"));
    EXPECT_FALSE(Registry::set("New", 1, Registry::eSetApplication));
    EXPECT_TRUE(fs::is_directory(dirFile));

    EXPECT_EQ(readFile(userFile()), before);
}

// Each set changes one key in a file that holds them all, so two unsynchronised writers could each
// write back a copy without the other's key. The test has both processes write 8 keys and then
// expects all 16.
TEST_F(RegistryTest, TwoProcessesWritingTheSameDomainLoseNothing)
{
    constexpr int count = 8;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit status, because gtest failures recorded in its own
        // memory would not reach the parent.
        bool ok = true;
        for (int i = 0; i < count; ++i)
            ok = Registry::set(("Child" + std::to_string(i)).c_str(), i, Registry::eSetApplication) && ok;
        ::_exit(ok ? 0 : 1);
    }
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(Registry::set(("Parent" + std::to_string(i)).c_str(), i, Registry::eSetApplication));
    int status = 0;
    // Waiting for the child first means that all of its writes are finished before the keys are
    // checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* who : {"Child", "Parent"}) {
        for (int i = 0; i < count; ++i) {
            int value = -1;
            EXPECT_TRUE(Registry::get((who + std::to_string(i)).c_str(), -1, value, Registry::eGetApplication))
                << who << i;
            EXPECT_EQ(value, i);
        }
    }
}

// This test does not use the fixture, whose SetUp would initialise the store. It calls deInit
// itself so that earlier tests don't matter, and gtest runs the get in a child process, which must
// exit with code 1 and print the message on stderr.
TEST(RegistryDeathTest, UseBeforeInitIsAnAssertion)
{
    Registry::deInit();
    int value = 0;
    EXPECT_EXIT(Registry::get("K", 0, value, Registry::eGetApplication), ::testing::ExitedWithCode(1),
                "Registry used before");
}

}  // namespace Registry_test
