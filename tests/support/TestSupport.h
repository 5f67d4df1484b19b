// Small helpers shared by the tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvane_test {

// The per-run temporary folder that the shared test main created ($TMPDIR).
inline std::filesystem::path tempRoot()
{
    const char* t = std::getenv("TMPDIR");
    return std::filesystem::path(t ? t : "/tmp");
}

// A word of a shell command as it stands: in single quotes, each quote of
// its own closed, escaped and opened again (a path of a folder whose name
// holds a space or a quote).
inline std::string shellWord(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A fresh, empty folder below the per-run temporary folder.
inline std::filesystem::path freshFolder(const std::string& name)
{
    auto p = tempRoot() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A file of the tests' stored data (tests/data): below the folder CTest names
// in KORVANE_TEST_DATA, else the source tree's (a test program run by hand).
inline std::string testDataPath(const std::string& relative)
{
    const char* dir = std::getenv("KORVANE_TEST_DATA");
#ifdef KORVANE_TEST_DATA_DIR
    const char* fallback = KORVANE_TEST_DATA_DIR;
#else
    const char* fallback = "tests/data";
#endif
    return std::string(dir != nullptr ? dir : fallback) + "/" + relative;
}

// A file or folder of the source tree (resources the bundle is built from),
// found from the tests' data folder's place in it: __FILE__ names a source
// relative to the build in a release build.
inline std::filesystem::path sourcePath(const std::string& relative)
{
#ifdef KORVANE_TEST_DATA_DIR
    return std::filesystem::path(KORVANE_TEST_DATA_DIR).parent_path().parent_path() / relative;
#else
    return std::filesystem::path(relative);
#endif
}

// That file's bytes (none when it cannot be read).
inline std::vector<uint8_t> readTestData(const std::string& relative)
{
    std::ifstream in(testDataPath(relative), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for a scope and restores the earlier value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace korvane_test
