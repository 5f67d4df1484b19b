// A document in a container file: a 60-byte main header (magic, header
// version, document magic, application identifier, document version), then
// blocks, each a 24-byte header and its data stored as it is ('none') or as
// one zlib stream ('zlib'). To its user it is a plain byte storage with one
// continuous uncompressed position; blocks open and close behind the scenes.
#pragma once

#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Common/IStorage_GP.h"
#include "gp/src/Common/RangeLimitingStorage_GP.h"

#include <cstdint>

namespace QZ::GP {

class ZLibStorage;

class CompressedStorage : public IStorage {
public:
    enum eCompressionMethod : uint32_t {
        eCompressionNone = 0x6e6f6e65, // 'none'
        eCompressionZLib = 0x7a6c6962, // 'zlib'
    };

    static constexpr uint32_t kMainMagic = 0x2d717a2d;
    static constexpr uint32_t kBlockMagic = 0x64617461;
    // Older block magic, followed by a one-byte version and 3 spare bytes.
    static constexpr uint32_t kOldBlockMagic = 0x2d5a512d;
    static constexpr uint32_t kDefaultChunkType = 0x676e7263;
    static constexpr uint32_t kMainHeaderSize = 60;
    static constexpr uint32_t kBlockHeaderSize = 24;
    static constexpr char kDocumentMagic[17] = "#QZ#CS#Document#";

    struct HeaderCommon {
        uint32_t magic = 0;
        uint32_t version = 0;
    };

    struct DataHeaderV2 {
        uint32_t chunkType = kDefaultChunkType;
        uint32_t method = eCompressionNone;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
    };

    struct CompleteMainHeader {
        uint32_t magic = kMainMagic;
        uint32_t headerVersion = 2;
        char documentMagic[16] = {};
        char applicationId[32] = {};
        uint32_t documentVersion = 0;
    };

    CompressedStorage();
    ~CompressedStorage() override;

    // Prepares writing and reading over underlying; the identifier is cut
    // to 32 characters; documentVersion is written and is the highest that
    // checkReadVersions accepts.
    bool init(IStorage* underlying, const char* applicationId, unsigned int documentVersion, bool ownsUnderlying);
    // Finishes an open write block and closes.
    void deInit();

    uint64_t read(void* buffer, uint64_t count) override;
    uint64_t write(const void* buffer, uint64_t count) override;
    int64_t getPos() const override;
    int64_t seek(int64_t offset, eSeekMode mode) override;

    // A different method finishes the open write block; returns the method
    // in force (the old one when finishing failed).
    eCompressionMethod setCompressionMethod(eCompressionMethod method);
    eCompressionMethod getCompressionMethod() const { return m_writeMethod; }
    void setWriteBlockChunkType(unsigned int chunkType);
    void resetWriteBlockChunkTypeToDefault();

    // The chunk type of the open (or next) read block; 'none' when there is
    // none.
    unsigned int getReadBlockMagic();
    // The open read block's uncompressed size, 0 without one.
    uint32_t getReadBlockSize() const;
    // Moves behind the current (or next) block and closes it.
    void skipReadBlock();
    // Reads from the open read block only; true when count bytes arrived.
    bool readFromCurrentBlock(void* buffer, uint64_t count);

    // The file's byte order (reads the first header when needed).
    Endian::eByteOrder getByteOrder();
    // 1 fine, 0 no document information (header version 1), -1 unreadable or
    // foreign document magic, -2 unknown header version, -3 another
    // application, -4 a newer document version than accepted.
    int checkReadVersions(unsigned int& documentVersion);

    IStorage* getUnderlyingStorage() const { return m_pUnderlying; }

private:
    bool beginBlock();
    bool finishBlock();
    bool attachCompressionStorage(uint64_t compressedSize, uint32_t method);
    void detachCompressionStorage();
    bool readHeader(DataHeaderV2& header);
    bool readCommonHeader(HeaderCommon& header, Endian::eByteOrder& order);
    bool readMainHeader(CompleteMainHeader& header, Endian::eByteOrder order);
    bool readU32(uint32_t& value, Endian::eByteOrder order);
    bool writeU32(uint32_t value);
    // Reads the next block header and attaches its data.
    bool openReadBlock();
    // Closes the read block and moves behind its data.
    bool closeReadBlock();
    uint64_t leftInReadBlock() const;

    RangeLimitingStorage m_range;
    IStorage* m_pUnderlying;
    IStorage* m_pCompression;
    // The zlib storage of a 'zlib' block (also m_pCompression), else null.
    ZLibStorage* m_pZLib;
    bool m_ownsUnderlying;
    bool m_writeBlockOpen;
    bool m_readBlockOpen;
    bool m_mainHeaderDone;
    int64_t m_blockStart;
    int64_t m_blockDataStart;
    int64_t m_blockLogicalStart;
    DataHeaderV2 m_readHeader;
    eCompressionMethod m_writeMethod;
    uint64_t m_writeUncompressed;
    int64_t m_position;
    uint32_t m_writeChunkType;
    CompleteMainHeader m_mainHeader;
    Endian::eByteOrder m_eByteOrder;
    char m_expectedApplicationId[32];
    uint32_t m_maxDocumentVersion;
};

} // namespace QZ::GP
