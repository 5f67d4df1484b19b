// The resource container file ("*.zrc"): every skin record of the editor in
// one file. A 24-byte header (magic, byte-order word, version 1), then
// records back to back up to the end of the file: type, number and size as
// 32-bit fields in the header's byte order, then the raw data. The reader
// maps the file read-only and enters every record into a ResourceMap as a
// view of the mapping, which the map keeps; the writer creates a container
// or appends records to one.
#pragma once

#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Files/FileStream_GP.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {

class ResourceMap;

// The 15 magic characters and their terminating NUL.
extern const char s_arrMagic[16];

class ResourceContainer {
public:
    enum eAccess : uint32_t { eClosed = 0, eMappedRead = 1, eWriteNew = 2, eAppend = 3 };

    static constexpr uint32_t kByteOrderWord = 0x72737263; // "rsrc"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kRecordHeaderSize = 12;
    // Files added as records are copied in chunks of at most this size.
    static constexpr uint32_t kCopyChunk = 0x80000;

    ResourceContainer() = default;
    ~ResourceContainer();
    ResourceContainer(const ResourceContainer&) = delete;
    ResourceContainer& operator=(const ResourceContainer&) = delete;

    // The container <name>.zrc in the Resources folder of the current
    // module's bundle.
    bool openRead(const char* name);
    // The container at a POSIX path; an empty or unreadable file is refused.
    bool openReadPath(const std::string& posixPath);
    // Checks the header and switches the stream to big-endian when the file
    // was written that way.
    static bool readHeader(GP::Stream& stream, uint32_t& version);
    static bool writeHeader(GP::Stream& stream);
    // Enters every record of the mapped file as a view of the mapping, which
    // the map then keeps; the first record of a type and number wins.
    // Records before a damaged one stay entered.
    bool mapResources(ResourceMap& map);

    bool openWrite(const GP::FileName& name, bool append);
    bool addResource(uint32_t type, uint32_t id, const void* data, uint32_t size);
    bool addResource(uint32_t type, uint32_t id, const GP::FileName& file);
    // Closes the writer: the file replaces the named one now, unless a write
    // failed (then the named file stays as it was and the result is false).
    // Keeps the mapping.
    bool close();

    eAccess getAccess() const { return m_eAccess; }
    bool isUsable() const { return m_bUsable; }
    // Why the last open, map or write failed, for the log; empty after success.
    const std::string& getLastError() const { return m_strError; }

private:
    bool fail(std::string why);
    // A write went wrong part-way: the container will not replace its file.
    bool writeFailed(std::string why);
    bool writeRecordHeader(uint32_t type, uint32_t id, uint32_t size);

    eAccess m_eAccess = eClosed;
    bool m_bUsable = false;
    bool m_bWriteFailed = false;
    GP::FileStream m_stream;
    std::shared_ptr<const uint8_t> m_pMapping; // unmapped with its last holder
    const uint8_t* m_pBase = nullptr;
    int m_iReadFile = -1; // the mapped file, open until close
    uint64_t m_nLength = 0;
    std::vector<uint8_t> m_copyBuffer;
    std::string m_strError;
};

} // namespace QZ::UIA
