// Where korvane-render puts a file it writes. A regular file, or a name that
// does not exist yet, is written beside its name (NAME.part) and renamed over
// it when everything succeeded, so a failed or interrupted render never leaves
// half a file and never replaces a good one. A symbolic link is followed to
// its target. Anything else (a device, a FIFO, a socket) is a stream: the
// file is put together in an unnamed temporary file and copied to the stream
// once complete, since a stream can neither be renamed over nor rewound to
// finish a header.
//
// A signal that ends the program removes every .part file still open
// (Interruption.h).
#pragma once

#include <cstdio>
#include <string>

namespace korvane_render {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Resolves the name and prepares the file to write: its descriptor is
    // getDescriptor(). False with a message naming the file.
    bool open(const std::string& name, std::string& error);
    int getDescriptor() const;
    // Makes the written file the named one (rename, or copy to the stream).
    bool commit(std::string& error);
    // Removes what was written; the named file is left as it was.
    void discard();

    // Whether two names are one file: the same device and inode when both
    // exist, else the same path once links and dots are resolved.
    static bool isSameFile(const std::string& a, const std::string& b);
    // Follows symbolic links to the name they end at (which may not exist).
    static std::string resolveLinks(const std::string& name);

private:
    std::string m_target; // the resolved name
    std::string m_temp;   // NAME.part, or empty for a stream
    std::FILE* m_pStreamBuffer = nullptr;
    int m_iFd = -1;
    int m_iSlot = -1; // in the signal handler's table (Interruption)
};

} // namespace korvane_render
