/*
 * Checks the text parsers behind the system queries with fixed samples, and the live queries with
 * what holds on any machine or with variables set here. Kernel releases and processor listings are
 * passed in as strings, so their results are exact. The locale test changes the process
 * environment step by step, each step building on the variables left by the one before.
 */
#include "platform/sysinfo/SystemQueryImplPosix.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace SystemQueryImplPosix_test {

using QZ::GP::SystemQueryImplPosix;

TEST(SystemQueryImplPosix, ParsesKernelReleases)
{
    struct Case {
        const char* text;
        uint32_t major, minor;
    } cases[] = {{"6.1.0-18-amd64", 6, 1}, {"5.15.133.1-microsoft-standard-WSL2", 5, 15},
                 {"4", 4, 0},              {"garbage", 0, 0},
                 {"", 0, 0},               {"3.x", 3, 0}};
    for (const Case& c : cases) {
        // Start values that no case expects, so a parser that leaves its outputs unwritten on bad
        // text fails.
        uint32_t major = 99, minor = 99;
        SystemQueryImplPosix::parseRelease(c.text, major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
    uint32_t major = 1, minor = 1;
    SystemQueryImplPosix::parseRelease(nullptr, major, minor);
    EXPECT_EQ(major + minor, 0u);
}

TEST(SystemQueryImplPosix, CountsDistinctPhysicalCores)
{
    // Four logical processors, but the pairs of physical and core id are 0/0, 0/1, 0/0, 0/1: two
    // distinct cores.
    const std::string twoCoresWithSiblings = "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\n"
                                             "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 1\n\n"
                                             "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 0\n\n"
                                             "processor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n";
    EXPECT_EQ(SystemQueryImplPosix::countPhysicalCores(twoCoresWithSiblings), 2u);
    // Both cores have id 0 and differ in the package, so the core id alone would count one.
    const std::string twoPackages = "physical id : 0\ncore id : 0\n\nphysical id : 1\ncore id : 0\n";
    EXPECT_EQ(SystemQueryImplPosix::countPhysicalCores(twoPackages), 2u);
    // Without ids the parser reports 0, meaning unknown; the live query below must still give at
    // least 1.
    EXPECT_EQ(SystemQueryImplPosix::countPhysicalCores("processor : 0\nmodel name : x\n"), 0u);

    uint32_t logical = 0, physical = 0;
    SystemQueryImplPosix::getProcessorCounts(logical, physical);
    EXPECT_GE(logical, 1u);
    EXPECT_GE(physical, 1u);
    EXPECT_LE(physical, logical);
}

TEST(SystemQueryImplPosix, LocaleFollowsThePosixPrecedence)
{
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(SystemQueryImplPosix::getLocaleIdentifier(), "");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // The text comes back whole, with the character set suffix.
    EXPECT_EQ(SystemQueryImplPosix::getLocaleIdentifier(), "de_DE.UTF-8");
    ::setenv("LC_MESSAGES", "fr_FR", 1);
    EXPECT_EQ(SystemQueryImplPosix::getLocaleIdentifier(), "fr_FR");
    ::setenv("LC_ALL", "", 1); // set but empty: skipped
    EXPECT_EQ(SystemQueryImplPosix::getLocaleIdentifier(), "fr_FR");
    ::setenv("LC_ALL", "ja_JP", 1);
    EXPECT_EQ(SystemQueryImplPosix::getLocaleIdentifier(), "ja_JP");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

}  // namespace SystemQueryImplPosix_test
