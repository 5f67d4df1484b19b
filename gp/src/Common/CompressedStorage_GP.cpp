/*
 * Presents a chain of separately compressed or stored blocks in an underlying storage as one
 * stream of uncompressed bytes. Writing opens a block on demand, reserves room for its header and
 * fills in the sizes when finishBlock closes it. Reading parses a header, attaches a range over
 * the block's data, with a decompressor on top for zlib, and moves to the next block when the
 * current one is used up. m_position counts uncompressed bytes and is shared by both directions,
 * and beginBlock and read close the other direction's block first. Changing method or chunk type
 * and seeking also finish an open write block.
 */
#include "gp/src/Common/CompressedStorage_GP.h"

#include "gp/src/Common/ZLibStorage_GP.h"

#include <algorithm>
#include <cstring>

namespace QZ::GP {

namespace {

// Block sizes are 32-bit fields: a block is closed and another begun once
// it holds this many uncompressed bytes, which keeps both sizes in range
// (deflate grows incompressible data by well under 1%).
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 30;

// Headers are written in the machine's order, which is little-endian here.
using Endian::putLittle32;

// readCommonHeader tries this on the magic as read and then byte-swapped, which is how it finds
// the file's byte order.
bool isKnownMagic(uint32_t magic)
{
    return magic == CompressedStorage::kMainMagic || magic == CompressedStorage::kBlockMagic ||
           magic == CompressedStorage::kOldBlockMagic;
}

} // namespace

CompressedStorage::CompressedStorage()
    : m_pUnderlying(nullptr)
    , m_pCompression(nullptr)
    , m_pZLib(nullptr)
    , m_ownsUnderlying(false)
    , m_writeBlockOpen(false)
    , m_readBlockOpen(false)
    , m_mainHeaderDone(false)
    , m_blockStart(0)
    , m_blockDataStart(0)
    , m_blockLogicalStart(0)
    , m_writeMethod(eCompressionZLib)
    , m_writeUncompressed(0)
    , m_position(0)
    , m_writeChunkType(kDefaultChunkType)
    , m_eByteOrder(Endian::eLittleEndian)
    , m_expectedApplicationId{}
    , m_maxDocumentVersion(0)
{
    m_capabilities = eCompressedContainer;
}

CompressedStorage::~CompressedStorage()
{
    // Gives a block that is still open its header before the underlying storage is let go.
    deInit();
}

// Finishes and releases a previous storage first. With a null underlying the object stays closed.
bool CompressedStorage::init(IStorage* underlying, const char* applicationId, unsigned int documentVersion,
                             bool ownsUnderlying)
{
    deInit();
    if (!underlying)
        return false;
    m_pUnderlying = underlying;
    m_ownsUnderlying = ownsUnderlying;
    m_mainHeader = CompleteMainHeader();
    std::memcpy(m_mainHeader.documentMagic, kDocumentMagic, 16);
    std::memset(m_expectedApplicationId, 0, sizeof m_expectedApplicationId);
    // The identifier fills 32 characters, NUL-padded and not terminated when
    // it is that long.
    if (applicationId)
        std::memcpy(m_expectedApplicationId, applicationId, strnlen(applicationId, sizeof m_expectedApplicationId));
    std::memcpy(m_mainHeader.applicationId, m_expectedApplicationId, 32);
    m_mainHeader.documentVersion = documentVersion;
    // One version serves twice: it is written into new main headers and is the highest that
    // checkReadVersions accepts.
    m_maxDocumentVersion = documentVersion;
    m_writeMethod = eCompressionZLib;
    m_writeChunkType = kDefaultChunkType;
    m_writeUncompressed = 0;
    m_position = 0;
    m_writeBlockOpen = false;
    m_readBlockOpen = false;
    // The main header is written with the first block or read in front of it, whichever comes
    // first.
    m_mainHeaderDone = false;
    m_eByteOrder = Endian::eLittleEndian;
    m_eAccessMode = underlying->getAccessMode();
    m_eStatus = underlying->getStatus();
    return true;
}

void CompressedStorage::deInit()
{
    // Has to come before the detaching and the delete, because closing a block still writes
    // through both storages.
    if (m_pUnderlying)
        finishBlock();
    detachCompressionStorage();
    m_readBlockOpen = false;
    m_writeBlockOpen = false;
    if (m_ownsUnderlying)
        delete m_pUnderlying;
    m_pUnderlying = nullptr;
    m_ownsUnderlying = false;
    m_position = 0;
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
}

// The underlying storage must stand at the block's first data byte, where the range begins.
// beginBlock passes a size of 0, as the compressed size is not known until the block is finished.
bool CompressedStorage::attachCompressionStorage(uint64_t compressedSize, uint32_t method)
{
    detachCompressionStorage();
    const int64_t here = m_pUnderlying->getPos();
    if (here < 0 || !m_range.init(static_cast<uint64_t>(here), compressedSize, m_pUnderlying, false))
        return false;
    if (method == eCompressionNone) {
        // Stored data goes straight through the range. m_pCompression then points at a member, so
        // it must not be deleted.
        m_pCompression = &m_range;
        return true;
    }
    if (method == eCompressionZLib) {
        ZLibStorage* zlib = new ZLibStorage;
        if (!zlib->init(&m_range)) {
            delete zlib;
            m_range.deInit();
            return false;
        }
        // m_pZLib owns the object, while m_pCompression is a second pointer to it for the shared
        // read and write paths.
        m_pCompression = zlib;
        m_pZLib = zlib;
        return true;
    }
    m_range.deInit();
    return false;
}

void CompressedStorage::detachCompressionStorage()
{
    // The zlib storage was handed a pointer to m_range, so it goes before the range is reset.
    // Deleting null is harmless for stored blocks.
    delete m_pZLib;
    m_pZLib = nullptr;
    m_pCompression = nullptr;
    m_range.deInit();
}

// ---- writing ----

bool CompressedStorage::beginBlock()
{
    if (m_writeBlockOpen)
        return true;
    // This also moves the underlying storage past the block's data, so the new block does not
    // start in the middle of it.
    if (m_readBlockOpen)
        closeReadBlock();
    // Layout: magic at 0, header version at 4, document magic at 8, application identifier at 24,
    // document version at 56. The flag is set after a complete write, so it does not stand for a
    // partial header.
    if (!m_mainHeaderDone) {
        uint8_t header[kMainHeaderSize] = {};
        putLittle32(header, kMainMagic);
        putLittle32(header + 4, 2);
        std::memcpy(header + 8, kDocumentMagic, 16);
        std::memcpy(header + 24, m_expectedApplicationId, 32);
        putLittle32(header + 56, m_mainHeader.documentVersion);
        if (m_pUnderlying->write(header, kMainHeaderSize) != kMainHeaderSize) {
            m_eStatus = eError;
            return false;
        }
        m_mainHeaderDone = true;
    }
    // finishBlock comes back to this place to write the real header.
    m_blockStart = m_pUnderlying->getPos();
    m_blockLogicalStart = m_position;
    const uint8_t placeholder[kBlockHeaderSize] = {};
    // The sizes are unknown until the block is finished, so zeros hold the header's place.
    if (m_blockStart < 0 || m_pUnderlying->write(placeholder, kBlockHeaderSize) != kBlockHeaderSize) {
        m_eStatus = eError;
        return false;
    }
    m_blockDataStart = m_blockStart + kBlockHeaderSize;
    if (!attachCompressionStorage(0, m_writeMethod))
        return false;
    m_writeBlockOpen = true;
    m_writeUncompressed = 0;
    return true;
}

bool CompressedStorage::finishBlock()
{
    if (!m_writeBlockOpen)
        return true;
    // Cleared first, so that a block whose finishing fails is not finished a second time by
    // deInit.
    m_writeBlockOpen = false;
    // Finishing a zlib stream writes its last bytes: a failure there must
    // not leave a block header over a truncated stream.
    const bool compressedOk = m_pZLib ? m_pZLib->finish() : !m_pCompression || m_pCompression->isOk();
    detachCompressionStorage();
    const int64_t end = m_pUnderlying->getPos();
    // Taken from positions in the underlying storage: data from 84 to 184 makes 100 compressed
    // bytes. The check below on end rejects a failed getPos or a position before the data.
    const uint64_t compressed = static_cast<uint64_t>(end - m_blockDataStart);
    if (!compressedOk || end < m_blockDataStart || compressed > UINT32_MAX || m_writeUncompressed > UINT32_MAX) {
        m_eStatus = eError;
        return false;
    }
    // Six little-endian words: magic, version 2, chunk type, method, compressed size, uncompressed
    // size. readHeader takes them in the same order.
    uint8_t header[kBlockHeaderSize];
    putLittle32(header, kBlockMagic);
    putLittle32(header + 4, 2);
    putLittle32(header + 8, m_writeChunkType);
    putLittle32(header + 12, m_writeMethod);
    putLittle32(header + 16, static_cast<uint32_t>(compressed));
    putLittle32(header + 20, static_cast<uint32_t>(m_writeUncompressed));
    m_pUnderlying->seek(m_blockStart, eFromBegin);
    const bool written = m_pUnderlying->isOk() && m_pUnderlying->write(header, kBlockHeaderSize) == kBlockHeaderSize;
    // Back to the end of the data, even when the header write failed, so that the next block
    // follows this one.
    m_pUnderlying->seek(end, eFromBegin);
    if (!written || !m_pUnderlying->isOk() || m_pUnderlying->getPos() != end) {
        m_eStatus = eError;
        return false;
    }
    return true;
}

// Returns the bytes accepted, which on failure can be fewer than count. The loop body runs once
// even for a count of 0, so that such a write still opens a block.
uint64_t CompressedStorage::write(const void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    uint64_t done = 0;
    do {
        // A full block is closed when the next write arrives. This leaves room of at least one
        // byte for the piece below.
        if (m_writeBlockOpen && m_writeUncompressed >= kMaxBlockBytes && !finishBlock())
            return done;
        if (!beginBlock()) {
            m_eStatus = eError;
            return done;
        }
        // With 10 bytes of room left, a write of 25 puts 10 into this block and 15 into a new one.
        const uint64_t piece = std::min(count - done, kMaxBlockBytes - m_writeUncompressed);
        // A write of no bytes only opens the block (for zlib it would end
        // the compressed stream).
        const uint64_t accepted = piece != 0 ? m_pCompression->write(data + done, piece) : 0;
        m_writeUncompressed += accepted;
        m_position += static_cast<int64_t>(accepted);
        done += accepted;
        if (accepted != piece || !m_pCompression->isOk()) {
            m_eStatus = eError;
            return done;
        }
    } while (done < count);
    return done;
}

// Returns the method in force afterwards, so an unknown method or a failed change shows as the old
// one.
CompressedStorage::eCompressionMethod CompressedStorage::setCompressionMethod(eCompressionMethod method)
{
    if (method == m_writeMethod || (method != eCompressionNone && method != eCompressionZLib))
        return m_writeMethod;
    // The method is stored once per block, so the open block has to be closed under the old
    // method. The next write opens one under the new method.
    if (!finishBlock()) {
        m_eStatus = eError;
        return m_writeMethod;
    }
    m_writeMethod = method;
    return m_writeMethod;
}

void CompressedStorage::setWriteBlockChunkType(unsigned int chunkType)
{
    // finishBlock writes m_writeChunkType into the header, so the old type must still be set here.
    // Setting the same type again also ends the block.
    if (!finishBlock())
        m_eStatus = eError;
    m_writeChunkType = chunkType;
}

void CompressedStorage::resetWriteBlockChunkTypeToDefault()
{
    setWriteBlockChunkType(kDefaultChunkType);
}

// ---- reading ----

bool CompressedStorage::readU32(uint32_t& value, Endian::eByteOrder order)
{
    uint32_t raw = 0;
    if (m_pUnderlying->read(&raw, 4) != 4)
        return false;
    // The bytes 00 00 00 02 of a big-endian file arrive as 0x02000000 and are swapped to 2.
    value = order == Endian::eLittleEndian ? raw : Endian::swap32(raw);
    return true;
}

// Takes the byte order from the magic and returns the magic in machine order, so callers compare
// it without regard to the file's order.
bool CompressedStorage::readCommonHeader(HeaderCommon& header, Endian::eByteOrder& order)
{
    uint32_t magic;
    if (!readU32(magic, Endian::eLittleEndian))
        return false;
    if (isKnownMagic(magic)) {
        order = Endian::eLittleEndian;
    } else if (isKnownMagic(Endian::swap32(magic))) {
        order = Endian::eBigEndian;
        magic = Endian::swap32(magic);
    } else {
        return false;
    }
    header.magic = magic;
    if (magic == kOldBlockMagic) {
        // A one-byte version and three spare bytes.
        uint8_t bytes[4];
        if (m_pUnderlying->read(bytes, 4) != 4)
            return false;
        header.version = bytes[0];
        return true;
    }
    uint32_t version;
    if (!readU32(version, Endian::eLittleEndian))
        return false;
    // A version that reads as 1 unswapped is kept even in a big-endian file. One stored big-endian
    // reads as 0x01000000 and is swapped to 1, so both forms are accepted.
    if (order != Endian::eLittleEndian && version != 1)
        version = Endian::swap32(version);
    header.version = version;
    return true;
}

// Continues after the magic and version that readCommonHeader has consumed. The two character
// fields have no byte order, so the version alone is converted.
bool CompressedStorage::readMainHeader(CompleteMainHeader& header, Endian::eByteOrder order)
{
    if (m_pUnderlying->read(header.documentMagic, 16) != 16)
        return false;
    if (m_pUnderlying->read(header.applicationId, 32) != 32)
        return false;
    return readU32(header.documentVersion, order);
}

// Reads the next block header, with a main header in front of it if there is one, and leaves the
// underlying storage at the block's data. The header parameter is assigned at the very end, so a
// refused header leaves the previous one in place.
bool CompressedStorage::readHeader(DataHeaderV2& header)
{
    if (!m_pUnderlying->isOk())
        return false;
    m_blockStart = m_pUnderlying->getPos();
    // leftInReadBlock measures from here, so m_position must already stand at the end of the
    // preceding block.
    m_blockLogicalStart = m_position;
    HeaderCommon common;
    Endian::eByteOrder order = Endian::eLittleEndian;
    if (!readCommonHeader(common, order))
        return false;
    if (common.magic == kMainMagic) {
        CompleteMainHeader main;
        main.magic = common.magic;
        main.headerVersion = common.version;
        if (!readMainHeader(main, order))
            return false;
        m_mainHeader = main;
        m_mainHeaderDone = true;
        m_eByteOrder = order;
        m_blockStart = m_pUnderlying->getPos();
        // A block header has to follow directly; a second main header is refused. The byte order
        // is determined anew for the block.
        if (!readCommonHeader(common, order) || common.magic == kMainMagic)
            return false;
    }
    m_eByteOrder = order;
    DataHeaderV2 h;
    // Version 1 has a one-byte method followed by three bytes that are not looked at, and no chunk
    // type, so the default is filled in.
    if (common.version == 1) {
        uint8_t method[4];
        if (m_pUnderlying->read(method, 4) != 4 || method[0] > 1)
            return false;
        h.chunkType = kDefaultChunkType;
        h.method = method[0] == 0 ? eCompressionNone : eCompressionZLib;
        if (!readU32(h.compressedSize, order) || !readU32(h.uncompressedSize, order))
            return false;
    } else if (common.version == 2) {
        if (!readU32(h.chunkType, order) || !readU32(h.method, order) || !readU32(h.compressedSize, order) ||
            !readU32(h.uncompressedSize, order))
            return false;
        if (h.method != eCompressionNone && h.method != eCompressionZLib)
            return false;
    } else {
        return false;
    }
    // Sizes that cannot describe real data: a stored block whose sizes
    // differ, compressed data of no bytes yielding some, or data reaching
    // past the end of the file.
    if (h.method == eCompressionNone && h.compressedSize != h.uncompressedSize)
        return false;
    if (h.compressedSize == 0 && h.uncompressedSize != 0)
        return false;
    // A negative result means the remaining length cannot be used, and the check is skipped.
    const int64_t remaining = m_pUnderlying->getRemaining();
    if (remaining >= 0 && h.compressedSize > static_cast<uint64_t>(remaining))
        return false;
    m_blockDataStart = m_pUnderlying->getPos();
    header = h;
    return true;
}

// A header that cannot be read returns false without touching the status, and callers decide
// whether that is an error. A failed attach sets eError here.
bool CompressedStorage::openReadBlock()
{
    if (!readHeader(m_readHeader))
        return false;
    m_readBlockOpen = true;
    if (m_readHeader.compressedSize == 0) {
        // Nothing to attach: an empty block yields no bytes.
        detachCompressionStorage();
        // m_pCompression stays null. No read reaches it, since readHeader has made sure that the
        // uncompressed size is 0 too.
        return true;
    }
    if (!attachCompressionStorage(m_readHeader.compressedSize, m_readHeader.method)) {
        m_readBlockOpen = false;
        m_eStatus = eError;
        return false;
    }
    return true;
}

bool CompressedStorage::closeReadBlock()
{
    if (!m_readBlockOpen)
        return true;
    detachCompressionStorage();
    m_readBlockOpen = false;
    // The decompressor may have stopped short of the block's end or read
    // ahead: the next header follows the block's data.
    const int64_t next = m_blockDataStart + static_cast<int64_t>(m_readHeader.compressedSize);
    if (m_pUnderlying->getPos() != next)
        m_pUnderlying->seek(next, eFromBegin);
    return m_pUnderlying->isOk() && m_pUnderlying->getPos() == next;
}

uint64_t CompressedStorage::leftInReadBlock() const
{
    if (!m_readBlockOpen)
        return 0;
    // In a block of 100 bytes that began at position 250, position 280 leaves 100 - 30 = 70. The
    // position stays within the block while it is open, so the difference does not go below 0.
    return m_readHeader.uncompressedSize - static_cast<uint64_t>(m_position - m_blockLogicalStart);
}

// Crosses block borders: with 30 bytes left, a read of 100 takes those 30 and then 70 from the
// next block. Empty blocks are opened, closed and passed over.
uint64_t CompressedStorage::read(void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    if (m_writeBlockOpen && !finishBlock()) {
        m_eStatus = eError;
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    while (delivered < count) {
        if (!m_readBlockOpen && !openReadBlock())
            break;
        const uint64_t want = std::min(count - delivered, leftInReadBlock());
        uint64_t got = 0;
        if (want != 0)
            got = m_pCompression->read(out + delivered, want);
        delivered += got;
        m_position += static_cast<int64_t>(got);
        // Closed as soon as it is used up, so that the end of the data can be recognised below
        // without another read.
        if (leftInReadBlock() == 0 && !closeReadBlock())
            break;
        // The block gave less than its header promises, so going on to the next one would leave a
        // gap in the data.
        if (got < want)
            break;
    }
    // A short read is an error even when some bytes were delivered. A read that exactly uses up
    // the last block gives eEnd.
    if (delivered < count)
        m_eStatus = eError;
    else if (!m_readBlockOpen && m_pUnderlying->getRemaining() == 0)
        m_eStatus = eEnd;
    return delivered;
}

// Does not go on into another block. When the block holds fewer than count bytes, they are still
// consumed and the result is false.
bool CompressedStorage::readFromCurrentBlock(void* buffer, uint64_t count)
{
    if (!isOk() || !m_readBlockOpen)
        return false;
    const uint64_t want = std::min(count, leftInReadBlock());
    uint64_t got = 0;
    if (want != 0)
        got = m_pCompression->read(buffer, want);
    m_position += static_cast<int64_t>(got);
    if (leftInReadBlock() == 0)
        closeReadBlock();
    return got == count;
}

// Returns the chunk type of the current block. With none open it opens the next one and leaves it
// open, so a following read starts at that block's first byte.
unsigned int CompressedStorage::getReadBlockMagic()
{
    if (m_readBlockOpen)
        return m_readHeader.chunkType;
    if (!isOk() || !m_pUnderlying)
        return eCompressionNone;
    // A storage opened for writing is not read from; the answer is the type in the last header
    // held.
    if (m_pUnderlying->getAccessMode() == eWrite)
        return m_readHeader.chunkType;
    if (m_writeBlockOpen && !finishBlock())
        return eCompressionNone;
    if (!openReadBlock())
        return eCompressionNone;
    return m_readHeader.chunkType;
}

// The whole block's uncompressed size, not what is left of it.
uint32_t CompressedStorage::getReadBlockSize() const
{
    return m_readBlockOpen ? m_readHeader.uncompressedSize : 0;
}

void CompressedStorage::skipReadBlock()
{
    if (!isOk())
        return;
    if (!m_readBlockOpen && !openReadBlock())
        return;
    // Nothing is decompressed: a block of 100 bytes that began at 250 puts the position at 350,
    // and closeReadBlock moves the underlying storage by the compressed size.
    m_position = m_blockLogicalStart + static_cast<int64_t>(m_readHeader.uncompressedSize);
    if (!closeReadBlock())
        m_eStatus = eError;
}

Endian::eByteOrder CompressedStorage::getByteOrder()
{
    // Before anything is read or written the order is still the default, so the first block is
    // opened to learn it. It stays open for the next read.
    if (!m_mainHeaderDone && !m_readBlockOpen && !m_writeBlockOpen && m_position == 0 && isOk())
        openReadBlock();
    return m_eByteOrder;
}

// Returns 1 for an acceptable file, 0 for a version 1 main header, -1 for no main header or a
// wrong document magic, -2 for another header version, -3 for a different application and -4 for a
// document version above the accepted one.
int CompressedStorage::checkReadVersions(unsigned int& documentVersion)
{
    documentVersion = 0;
    if (!m_mainHeaderDone) {
        if (!isOk() || m_writeBlockOpen)
            return -1;
        // The result is not used: the main header may have been read even though the block after
        // it was refused.
        openReadBlock();
        if (!m_mainHeaderDone)
            return -1;
    }
    if (m_mainHeader.headerVersion == 1)
        return 0;
    if (std::memcmp(m_mainHeader.documentMagic, kDocumentMagic, 16) != 0)
        return -1;
    if (m_mainHeader.headerVersion != 2)
        return -2;
    // Set before the last two checks, so the caller also learns the version with results -3 and
    // -4.
    documentVersion = m_mainHeader.documentVersion;
    // Limited to 32 characters, because an identifier of full length has no terminator.
    if (std::strncmp(m_mainHeader.applicationId, m_expectedApplicationId, 32) != 0)
        return -3;
    if (m_mainHeader.documentVersion > m_maxDocumentVersion)
        return -4;
    return 1;
}

// ---- positions ----

int64_t CompressedStorage::getPos() const
{
    return m_eStatus == eClosed ? -1 : m_position;
}

// Returns the position reached, which differs from the target on failure. Moving ahead inside the
// open block is done directly; other moves start again at the first block.
int64_t CompressedStorage::seek(int64_t offset, eSeekMode mode)
{
    if (m_eStatus == eClosed)
        return -1;
    // A relative move needs a valid position. A seek from the beginning is let through, as the
    // walk below can set the status back to eOk.
    if (mode == eFromCurrent && !isOk())
        return m_position;
    if (m_writeBlockOpen && !finishBlock()) {
        m_eStatus = eError;
        return m_position;
    }
    // Seeking from the end is not supported and leaves the position as it is.
    if (mode == eFromEnd)
        return m_position;
    int64_t target = m_position;
    // In the relative case, a sum that would exceed INT64_MAX becomes -1 and is refused below, as
    // is a target before the start.
    if (mode == eFromBegin)
        target = offset;
    else if (mode == eFromCurrent)
        target = offset > INT64_MAX - m_position ? -1 : m_position + offset;
    if (target < 0) {
        m_eStatus = eError;
        return m_position;
    }
    if (target == m_position && isOk())
        return m_position;
    // Ahead within the open read block: move the block's data forward.
    if (m_readBlockOpen && isOk() && target > m_position &&
        static_cast<uint64_t>(target - m_position) <= leftInReadBlock()) {
        m_pCompression->seek(target - m_position, eFromCurrent);
        // eEnd is no failure here, since the target may be the very end of the block's data.
        if (!m_pCompression->isOk() && m_pCompression->getStatus() != eEnd) {
            m_eStatus = eError;
            return m_position;
        }
        m_position = target;
        if (leftInReadBlock() == 0 && !closeReadBlock())
            m_eStatus = eError;
        return m_position;
    }
    // Otherwise walk the blocks from the start.
    detachCompressionStorage();
    m_readBlockOpen = false;
    // The container has to begin at position 0 of the underlying storage. A main header found
    // there is read again on the way.
    m_pUnderlying->seek(0, eFromBegin);
    m_position = 0;
    if (!m_pUnderlying->isOk()) {
        m_eStatus = eError;
        return m_position;
    }
    m_eStatus = eOk;
    // Whole blocks are passed by the sizes in their headers, and the one holding the target is the
    // only one sought into. With two blocks of 100 bytes, target 150 skips the first and seeks to
    // 50 in the second. Target 200 ends with no block open.
    while (m_position < target) {
        if (!openReadBlock()) {
            m_eStatus = eError;
            return m_position;
        }
        const uint64_t inBlock = static_cast<uint64_t>(target - m_position);
        // An empty block does not get past this test, so its null m_pCompression is not used.
        if (inBlock < m_readHeader.uncompressedSize) {
            m_pCompression->seek(static_cast<int64_t>(inBlock), eFromBegin);
            if (!m_pCompression->isOk()) {
                m_eStatus = eError;
                return m_position;
            }
            m_position = target;
            break;
        }
        m_position += m_readHeader.uncompressedSize;
        if (!closeReadBlock()) {
            m_eStatus = eError;
            return m_position;
        }
    }
    return m_position;
}

} // namespace QZ::GP
