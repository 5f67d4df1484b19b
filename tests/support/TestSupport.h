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

} // namespace korvane_test
