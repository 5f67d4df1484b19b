/*
 * Checks the library's start and end: the version check, the order in which the parts start and
 * stop, and repeated init and deInit. A mismatch or a second init ends the process, so those cases
 * run as death tests in a child process and leave this one uninitialised.
 */
#include "gp/src/Common/Init_GP.h"

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Init_test {

using QZ::GP::Lib;

namespace {

// Comparing const char* directly would compare addresses instead of text.
std::vector<std::string> asStrings(const std::vector<const char*>& names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace

TEST(Lib, CompiledVersionAndFlavour)
{
    EXPECT_EQ(Lib::getCompiledVersion(), 0x01050001);
    EXPECT_EQ(Lib::getCompiledFlavour(), 69);
    Lib::checkVersionAndFlavour(0x01050001, 69); // passes
}

TEST(LibDeathTest, VersionAndFlavourMismatchEndTheProcess)
{
    // 69 + 65536 equals 69 in its low 16 bits, so this fails to match only if the full value is
    // compared.
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x01050001, 69 + 65536), ::testing::ExitedWithCode(1),
                "Error gp/src/Common/Init_GP:[0-9]+");
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x01050002, 69), ::testing::ExitedWithCode(1), "Init_GP");
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x01050001, 70), ::testing::ExitedWithCode(1), "Init_GP");
    // init performs the same check itself before starting anything here.
    EXPECT_EXIT(Lib::init(0x02040000, 69), ::testing::ExitedWithCode(1), "Init_GP");
}

TEST(LibDeathTest, SecondInitEndsTheProcess)
{
    EXPECT_EXIT(
        {
            Lib::init(0x01050001, 69);
            Lib::init(0x01050001, 69);
        },
        ::testing::ExitedWithCode(1), "Init_GP");
}

TEST(Lib, StartAndStopOrder)
{
    EXPECT_EQ(asStrings(Lib::getStartOrder()),
              (std::vector<std::string>{"SystemInfo", "CommonAllocator", "CriticalSection", "Thread", "FileTypeManager",
                                        "VolumeManager"}));
    // Not a plain reversal of the start order: FileTypeManager stops before VolumeManager, and
    // Registry is stopped although the library does not start it.
    EXPECT_EQ(asStrings(Lib::getStopOrder()),
              (std::vector<std::string>{"Registry", "FileTypeManager", "VolumeManager", "Thread", "CriticalSection",
                                        "CommonAllocator", "SystemInfo"}));
}

TEST(Lib, InitDeInitAndInitAgain)
{
    ASSERT_TRUE(Lib::init(0x01050001, 69));
    EXPECT_TRUE(Lib::isInitialised());
    // The caller starts the preference store separately, after the library.
    ASSERT_TRUE(QZ::GP::Registry::init("QZ Korvane", "lib"));

    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialised());
    // The library's end also ends the preference store.
    EXPECT_FALSE(QZ::GP::Registry::isInitialised());

    ASSERT_TRUE(Lib::init(0x01050001, 69));
    EXPECT_TRUE(Lib::isInitialised());
    Lib::deInit();
    // deInit without init is how a failed init cleans up.
    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialised());
}

}  // namespace Init_test
