// Shared main of every test executable: points HOME, XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME and TMPDIR at a fresh temporary folder so
// that no test reads or writes the machine's own preferences (the user's or
// the ones shared by every user), data (banks, takes) or home folder, and
// test processes running side by side never share one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvane-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return 2;
    const fs::path root(pattern);
    fs::create_directories(root / "home");
    fs::create_directories(root / "config");
    fs::create_directories(root / "shared-config");
    fs::create_directories(root / "data");
    fs::create_directories(root / "tmp");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "shared-config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
