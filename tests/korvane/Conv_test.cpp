/*
 * Compares the texts that converter functions make from a parameter value, first over a table and
 * then under a locale with a decimal comma. The converters share one signature and write into a
 * string supplied by the caller. The second test needs a locale that may not exist on the machine,
 * so a helper object compiles one, switches to it and undoes everything when it goes out of scope.
 */
#include "src/components/Framework/Conv_COMP.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Conv_test {

namespace CONV = QZ::VANE::COMP::CONV;
using QZ::VANE::COMP::ValueToTextFunction;

namespace {

struct tCase {
    const char* name;
    // All converters fit one function type, which lets a single loop run the table. The third
    // argument is null throughout these tests.
    ValueToTextFunction function;
    float x;
    const char* expected;
};

const float kNan = std::numeric_limits<float>::quiet_NaN();

const tCase kCases[] = {
    {"on_off", CONV::on_off, 0.5f, "on"},
    {"on_off", CONV::on_off, 0.4999f, "off"},
    {"on_off", CONV::on_off, kNan, "off"},
    {"false_true", CONV::false_true, 1.0f, "true"},
    {"false_true", CONV::false_true, 0.0f, "false"},
    {"false_true", CONV::false_true, kNan, "false"},
    {"hz", CONV::hz, 0.5f, "60 Hz"},
    {"hz", CONV::hz, 0.2f, "50 Hz"},
    {"hz", CONV::hz, kNan, "50 Hz"},
    {"plus_minus", CONV::plus_minus, 0.75f, "+"},
    {"plus_minus", CONV::plus_minus, 0.25f, "-"},
    {"plus_minus", CONV::plus_minus, kNan, "-"},
    {"variac", CONV::variac, 1.0f, "220 VAC"},
    {"variac", CONV::variac, 0.0f, "  0 VAC"},
    {"variac", CONV::variac, 0.5f, "110 VAC"},
    {"zero_to_ten", CONV::zero_to_ten, 0.0f, "0.00"},
    {"zero_to_ten", CONV::zero_to_ten, 0.123f, "1.23"},
    {"zero_to_ten", CONV::zero_to_ten, 1.0f, "10.00"},
    {"zero_to_eleven", CONV::zero_to_eleven, 0.999f, "9.99"},
    {"zero_to_eleven", CONV::zero_to_eleven, 1.0f, "11.00"},
    {"zero_to_eleven", CONV::zero_to_eleven, 0.5f, "5.00"},
    {"one_to_ten", CONV::one_to_ten, 0.0f, "1.00"},
    {"one_to_ten", CONV::one_to_ten, 1.0f, "10.00"},
    {"one_to_ten", CONV::one_to_ten, 0.5f, "5.50"},
    {"one_to_twelve", CONV::one_to_twelve, 0.0f, "1.00"},
    {"one_to_twelve", CONV::one_to_twelve, 1.0f, "12.00"},
    {"one_to_twelve", CONV::one_to_twelve, 0.5f, "6.50"},
    {"zero_to_one", CONV::zero_to_one, 0.25f, "0.25"},
    {"zero_to_one", CONV::zero_to_one, 1.0f, "1.00"},
    {"minus_one_to_one", CONV::minus_one_to_one, 0.5f, "+0.00"},
    {"minus_one_to_one", CONV::minus_one_to_one, 0.0f, "-1.00"},
    {"minus_one_to_one", CONV::minus_one_to_one, 1.0f, "+1.00"},
    {"percent", CONV::percent, 0.5f, "50.0 %"},
    {"percent", CONV::percent, 0.05f, " 5.0 %"},
    {"percent", CONV::percent, 1.0f, "100.0 %"},
    {"left_to_right", CONV::left_to_right, 0.25f, " 50 Left"},
    {"left_to_right", CONV::left_to_right, 0.75f, " 50 Right"},
    {"left_to_right", CONV::left_to_right, 0.5f, "Center"},
    {"left_to_right", CONV::left_to_right, 0.0f, "Left"},
    {"left_to_right", CONV::left_to_right, 1.0f, "Right"},
    {"left_to_right", CONV::left_to_right, 0.001f, "100 Left"},
    {"lexical", CONV::lexical, 0.25f, "0.25"},
    {"lexical", CONV::lexical, 1.0f, "1"},
    {"lexical", CONV::lexical, 0.1f, "0.1"},
    {"lexical", CONV::lexical, 0.3333333f, "0.3333333"},
    {"lexical", CONV::lexical, 1e-8f, "1e-08"},
    {"master_volume", CONV::master_volume, 1.0f, " +0.0dB"},
    {"master_volume", CONV::master_volume, 0.5f, "-20.0dB"},
    {"master_volume", CONV::master_volume, 0.0f, "-Inf dB"},
    {"master_volume", CONV::master_volume, 0.75f, " -9.8dB"},
    {"master_volume", CONV::master_volume, kNan, "-Inf dB"},
    {"master_volume", CONV::master_volume, -100.0f, "-Inf dB"},
    {"master_volume", CONV::master_volume, 1e9f, "+120.5dB"},
};

} // namespace

TEST(Conv, DisplayTexts)
{
    for (const tCase& c : kCases) {
        // Starting with old text shows that a converter replaces the string and does not append to
        // it.
        std::string text = "previous text";
        c.function(c.x, text, nullptr);
        EXPECT_EQ(text, c.expected) << c.name << "(" << c.x << ")";
    }
}

// A host may switch the process to a locale with a decimal comma; the texts
// keep their '.'.
namespace {

// A locale whose decimal point is a comma, compiled with localedef from a
// one-category source into a temporary folder: nothing installed on the
// machine is used or changed. LOCPATH points the C library at the folder.
class CommaLocale {
public:
    CommaLocale() : m_folder(std::filesystem::path(std::getenv("TMPDIR")) / "comma-locale")
    {
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path source = m_folder / "comma.def";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before localedef reads it.
        std::ofstream(source) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                                 "END LC_NUMERIC\n";
        // localedef warns about the categories the source leaves out (-c
        // writes the locale all the same); its output is not wanted.
        const std::string target = (m_folder / "korvane_comma").string();
        // Named strings keep the pointers in argv valid until the child has been started.
        const std::string sourceText = source.string();
        const char* argv[] = {"localedef", "-c", "-i", sourceText.c_str(), "-f", "ANSI_X3.4-1968", target.c_str(),
                              nullptr};
        // The redirections apply to the child only, so the test's own output stays visible.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        // A return value of 0 means the child was started. If localedef is not found there is
        // nothing to wait for, and the failure surfaces below when setlocale returns null.
        if (posix_spawnp(&child, "localedef", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0) {
            int status = 0;
            // The locale must be completely written before setlocale looks for it. The exit status
            // is not examined, because whether the locale loads is what counts.
            waitpid(child, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        // With a null name setlocale only reports the current setting. The result is copied
        // because a later call may overwrite the C library's string.
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        // The name is that of the folder written by localedef, and it is looked up through
        // LOCPATH, which therefore has to be set first.
        m_bActive = std::setlocale(LC_NUMERIC, "korvane_comma") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        ::unsetenv("LOCPATH");
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, which
        // would end the program from a destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
    bool isActive() const { return m_bActive; }

private:
    std::filesystem::path m_folder;
    std::string m_previous;
    bool m_bActive = false;
};

} // namespace

TEST(Conv, NumbersIgnoreTheProcessLocale)
{
    // Lives to the end of the test, so the old locale returns even when one of the assertions
    // below leaves early.
    CommaLocale comma;
    ASSERT_TRUE(comma.isActive()) << "localedef (scripts/setup installs the locales package) made no locale";
    // Without a comma really in effect, the comparisons below would pass without proving anything.
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    std::string text;
    CONV::zero_to_one(0.25f, text, nullptr);
    EXPECT_EQ(text, "0.25");
    CONV::percent(0.05f, text, nullptr);
    EXPECT_EQ(text, " 5.0 %");
    CONV::master_volume(0.5f, text, nullptr);
    EXPECT_EQ(text, "-20.0dB");
    CONV::lexical(0.25f, text, nullptr);
    EXPECT_EQ(text, "0.25");
    // The thread's own locale is back afterwards.
    char buffer[16];
    // snprintf follows the active locale, so "0,5" shows that no converter left a '.' setting
    // behind.
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
    EXPECT_STREQ(buffer, "0,5");
}

}  // namespace Conv_test
