// A fresh folder per test with small helpers to fill it, shared by the tests
// of the file layer.
#pragma once

#include "gp/src/Files/FileName_GP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvane_test {

class FileFixture : public ::testing::Test {
protected:
    explicit FileFixture(const char* folder) : m_strFolder(folder) {}

    void SetUp() override
    {
        QZ::GP::FileTypeManager::init();
        m_root = freshFolder(m_strFolder);
    }

    // The test folder's full name, followed by a ':'-separated relative path
    // when one is given.
    std::string hfs(const std::string& relative = "") const
    {
        const std::string base = QZ::GP::FileName::POSIX2HFSPath(m_root.string());
        return relative.empty() ? base : base + ":" + relative;
    }

    // Writes a file at a POSIX path below the test folder, making its folders.
    void put(const std::string& file, const std::string& content = "x") const
    {
        std::filesystem::create_directories((m_root / file).parent_path());
        std::ofstream(m_root / file, std::ios::binary) << content;
    }

    std::string contents(const std::string& file) const
    {
        std::ifstream in(m_root / file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_root;

private:
    const char* m_strFolder;
};

} // namespace korvane_test
