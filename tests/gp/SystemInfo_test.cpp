/*
 * Checks processor, system and language detection. Two pure helpers are tested with fixed tables;
 * init then fills static fields, which are compared with each other and with uname before deInit.
 */
#include "gp/src/Common/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>

namespace SystemInfo_test {

using QZ::GP::SystemInfo;

// The match is on lower-case language letters, so "EN_us" falls through. The value 5 is both the
// result for "nl" and the fallback for unknown, too short, empty and null identifiers.
TEST(SystemInfo, LanguageFromTheLocaleIdentifier)
{
    struct Case {
        const char* id;
        uint32_t language;
    } cases[] = {{"en_US.UTF-8", 0}, {"fr_FR", 1}, {"de_CH.UTF-8", 2}, {"ja_JP", 3},
                 {"es_ES", 4},       {"it_IT", 6}, {"nl_NL.UTF-8", 5}, {"C.UTF-8", 5},
                 {"e", 5},           {"", 5},      {"EN_us", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::languageFromLocale(c.id), c.language) << c.id;
    EXPECT_EQ(SystemInfo::languageFromLocale(nullptr), 5u);
}

TEST(SystemInfo, PackagesAreCoresPerPackageButNeverNone)
{
    EXPECT_EQ(SystemInfo::countPackages(8, 4), 2u);
    EXPECT_EQ(SystemInfo::countPackages(9, 4), 2u); // integer division
    EXPECT_EQ(SystemInfo::countPackages(8, 1), 8u);
    // A processor that addresses 64 cores per package on a machine of 4.
    EXPECT_EQ(SystemInfo::countPackages(4, 64), 1u);
}

TEST(SystemInfo, InitDescribesThisMachine)
{
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    // Must run while LC_ALL is set: the language expected below, 6, comes from "it_IT".
    ASSERT_TRUE(SystemInfo::init());
    ::unsetenv("LC_ALL");
#if defined(__x86_64__)
    // Masking tests bits 0, 1 and 3 and ignores the others, which vary between machines.
    EXPECT_EQ(SystemInfo::s_eSIMDSupport & 0xBu, 0xBu);
    EXPECT_NE(SystemInfo::s_uProcessorVendor, 0u);
#endif
    // Not an equality, since a core can run several hardware threads.
    EXPECT_GE(SystemInfo::s_uNumberOfProcessingUnits, SystemInfo::s_uNumberOfCores);
    EXPECT_GE(SystemInfo::s_uNumberOfCores, 1u);
    EXPECT_GE(SystemInfo::s_uNumberOfCoresPerPackage, 1u);
    EXPECT_EQ(SystemInfo::s_uNumberOfPackages,
              SystemInfo::countPackages(SystemInfo::s_uNumberOfCores,
                                        SystemInfo::s_uNumberOfCoresPerPackage));
    EXPECT_FALSE(SystemInfo::s_strProcessorName.empty());
    EXPECT_EQ(SystemInfo::s_eOSType, 9u);
    EXPECT_EQ(SystemInfo::s_eOSLanguage, 6u);

    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    unsigned major = 0, minor = 0;
    // Parsing stops after the second number, so a release such as "6.1.0-x" gives 6 and 1.
    ASSERT_EQ(std::sscanf(u.release, "%u.%u", &major, &minor), 2);
    EXPECT_EQ(SystemInfo::s_uMajorVersion, major);
    EXPECT_EQ(SystemInfo::s_uMinorVersion, minor);
    EXPECT_TRUE(SystemInfo::deInit());
}

}  // namespace SystemInfo_test
