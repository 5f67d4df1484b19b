// Small helpers shared by the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane_test {

// The per-run temporary folder that the shared test main created ($TMPDIR).
inline std::filesystem::path tempRoot()
{
    const char* t = std::getenv("TMPDIR");
    return std::filesystem::path(t ? t : "/tmp");
}

// A fresh, empty folder below the per-run temporary folder.
inline std::filesystem::path freshFolder(const std::string& name)
{
    auto p = tempRoot() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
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
