// The plug-in's per-user settings files (the controller scheme, the fixed
// components and their remote connections, in $XDG_DATA_HOME/Quazar/Korvane2)
// carry what one instance learned to the next one, as they do for a user.
// Every test starts as a new user: the folder of the test process's data
// folder is emptied before each test. A test program that includes this
// header registers it once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvane_test {

inline std::filesystem::path userSettingsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::filesystem::path(data != nullptr && *data == '/' ? data : "/nonexistent") / "Quazar" / "Korvane2";
}

class SettingsFilesOfEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::error_code ignored;
        std::filesystem::remove_all(userSettingsFolder(), ignored);
    }
};

inline const bool kSettingsFilesOfEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsFilesOfEachTest);
    return true;
}();

} // namespace korvane_test
