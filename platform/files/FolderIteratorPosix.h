// The entries of one folder, in byte order of their names (the file system's
// own order is arbitrary; presets and banks should list the same way on every
// machine). "." and ".." are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {

class FolderIteratorPosix {
public:
    // Reads the folder's names; false when it cannot be opened or read.
    bool open(const std::string& posixDir);
    // The next entry's POSIX path; false at the end.
    bool next(std::string& path);
    void close();

    bool isOpen() const { return m_bOpen; }
    const std::string& getFolder() const { return m_strFolder; }
    // Identity of the folder (device and inode), to recognise loops.
    uint64_t getDevice() const { return m_nDevice; }
    uint64_t getInode() const { return m_nInode; }

private:
    std::string m_strFolder;
    std::vector<std::string> m_collNames;
    size_t m_nNext = 0;
    bool m_bOpen = false;
    uint64_t m_nDevice = 0;
    uint64_t m_nInode = 0;
};

} // namespace QZ::GP
