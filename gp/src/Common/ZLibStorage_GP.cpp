/*
 * Streams data through zlib in both directions, each with its own record and 32 KiB buffer, over
 * one underlying storage. Written data passes through deflate and goes down whenever output
 * appears, but the stream is complete only after write(nullptr, 0), which finish(), seek() and
 * deInit() issue while data is pending. Reading refills the inflate buffer from the storage and
 * decodes straight into the caller's memory. Both directions share one position, counted in
 * uncompressed bytes, and one status, so a failure in either shows in isOk(). init() must succeed
 * before anything else works.
 */
#include "gp/src/Common/ZLibStorage_GP.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace QZ::GP {

struct ZLibStreamData {
    z_stream stream;
    Bytef buffer[ZLibStorage::kBufferSize];
};

namespace {
// zlib counts in 32-bit units: larger transfers are fed in pieces.
constexpr uint64_t kMaxZPiece = std::numeric_limits<uInt>::max() / 2;
constexpr int kLevel = 9;
} // namespace

// On failure the reference is left null, so callers can test the pointer alone and a later first
// write tries again.
bool ZLibStorage::initZStream(ZLibStreamData*& stream, bool forDeflate)
{
    stream = new (std::nothrow) ZLibStreamData;
    if (!stream)
        return false;
    stream->stream = z_stream{};
    stream->stream.zalloc = Z_NULL;
    stream->stream.zfree = Z_NULL;
    stream->stream.opaque = Z_NULL;
    const int result = forDeflate ? deflateInit(&stream->stream, kLevel) : inflateInit(&stream->stream);
    if (result != Z_OK) {
        delete stream;
        stream = nullptr;
        return false;
    }
    return true;
}

// The direction must match the one given to initZStream, because zlib's inner state differs
// between the two and has its own end function.
void ZLibStorage::disposeZStream(ZLibStreamData* stream, bool forDeflate)
{
    if (!stream)
        return;
    if (forDeflate)
        deflateEnd(&stream->stream);
    else
        inflateEnd(&stream->stream);
    delete stream;
}

void ZLibStorage::resetZStream(ZLibStreamData* stream, bool forDeflate)
{
    if (!stream)
        return;
    if (forDeflate)
        deflateReset(&stream->stream);
    else
        inflateReset(&stream->stream);
    // read() refills only when avail_in is 0, so input left over from the old position would
    // otherwise be decoded as the start of the new stream.
    stream->stream.next_in = Z_NULL;
    stream->stream.avail_in = 0;
    stream->stream.next_out = Z_NULL;
    stream->stream.avail_out = 0;
}

ZLibStorage::ZLibStorage()
    : m_pInflate(nullptr)
    , m_pDeflate(nullptr)
    , m_pUnderlying(nullptr)
    , m_position(0)
    , m_start(0)
    , m_pending(false)
    , m_deflateFinished(false)
    , m_inflateEnded(false)
{
}

ZLibStorage::~ZLibStorage()
{
    deInit();
}

bool ZLibStorage::init(IStorage* underlying)
{
    deInit();
    if (!underlying || !underlying->isOk())
        return false;
    // The deflate stream (level 9 takes a few hundred KiB) is created by
    // the first write, so that readers never pay for it.
    if (!initZStream(m_pInflate, false))
        return false;
    m_pUnderlying = underlying;
    // The stream may begin in the middle of the storage, for example at byte 128 behind a header;
    // rewind() returns to this place, not to 0.
    m_start = underlying->getPos();
    m_position = 0;
    m_pending = false;
    m_deflateFinished = false;
    m_inflateEnded = false;
    m_eAccessMode = underlying->getAccessMode();
    m_eStatus = eOk;
    return true;
}

void ZLibStorage::deInit()
{
    disposeZStream(m_pInflate, false);
    m_pInflate = nullptr;
    // Finishing still writes, so it has to come before the deflate stream and the storage pointer
    // are dropped.
    if (m_pending)
        finish();
    disposeZStream(m_pDeflate, true);
    m_pDeflate = nullptr;
    m_pUnderlying = nullptr;
    m_position = 0;
    m_start = 0;
    m_pending = false;
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
}

bool ZLibStorage::finish()
{
    // A storage never written to stays untouched here, whereas a direct write(nullptr, 0) would
    // put an empty zlib stream into it.
    if (m_pending)
        write(nullptr, 0);
    return isOk();
}

uint64_t ZLibStorage::write(const void* data, uint64_t count)
{
    if (!isOk())
        return 0;
    const bool finishing = data == nullptr && count == 0;
    if (count == 0 && !finishing)
        return 0;
    if (!m_pDeflate && !initZStream(m_pDeflate, true)) {
        m_eStatus = eError;
        return 0;
    }
    if (m_deflateFinished) {
        // The stream is complete: finishing again is harmless, more data is
        // refused.
        if (!finishing)
            m_eStatus = eError;
        return 0;
    }
    z_stream& z = m_pDeflate->stream;
    const Bytef* in = static_cast<const Bytef*>(data);
    uint64_t left = count;
    bool done = false;
    while (!done) {
        // 5,000,000,000 bytes go in as two pieces of 2,147,483,647 and one of 705,032,706.
        // Finishing runs the loop once with an empty piece.
        const uint64_t piece = std::min(left, kMaxZPiece);
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(piece);
        const bool last = finishing;
        for (;;) {
            z.next_out = m_pDeflate->buffer;
            z.avail_out = kBufferSize;
            const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // A buffer error means no progress was possible: an error while
            // finishing or with input left, the end of this piece otherwise.
            if (result == Z_STREAM_ERROR || (result == Z_BUF_ERROR && (last || z.avail_in != 0))) {
                m_eStatus = eError;
                return 0;
            }
            const uint64_t produced = kBufferSize - z.avail_out;
            // A short write counts as a failure, since a gap would make the rest of the compressed
            // stream unreadable.
            if (produced != 0 && m_pUnderlying->write(m_pDeflate->buffer, produced) != produced) {
                m_eStatus = eError;
                return 0;
            }
            // Finishing repeats until zlib reports the stream's end. Otherwise a piece is done
            // when its input is used up and the output buffer has room left; a full buffer may
            // mean that more output waits inside zlib.
            if (last ? result == Z_STREAM_END : (z.avail_out != 0 && z.avail_in == 0))
                break;
            if (!last && produced == 0 && z.avail_in == 0)
                break;
        }
        in += piece;
        left -= piece;
        done = left == 0;
    }
    // The input belongs to the caller and may be gone by the next call, so zlib keeps no pointer
    // to it.
    z.next_in = Z_NULL;
    if (finishing) {
        m_deflateFinished = true;
        m_pending = false;
        return 0;
    }
    // zlib may still hold part of these bytes, so the storage is not complete until the stream is
    // finished.
    m_pending = true;
    m_position += static_cast<int64_t>(count);
    return count;
}

uint64_t ZLibStorage::read(void* buffer, uint64_t count)
{
    if (!isOk() || !m_pUnderlying || !m_pInflate)
        return 0;
    if (count == 0)
        return 0;
    z_stream& z = m_pInflate->stream;
    Bytef* out = static_cast<Bytef*>(buffer);
    uint64_t produced = 0;
    bool broken = m_inflateEnded;
    while (produced < count && !broken && !m_inflateEnded) {
        // Input left from the previous call is used up first; reading afresh here would overwrite
        // bytes not yet decoded.
        if (z.avail_in == 0) {
            const uint64_t got = m_pUnderlying->read(m_pInflate->buffer, kBufferSize);
            if (got == 0) {
                // The compressed data ends before the stream does.
                broken = true;
                break;
            }
            z.next_in = m_pInflate->buffer;
            z.avail_in = static_cast<uInt>(got);
        }
        const uint64_t want = std::min(count - produced, kMaxZPiece);
        z.next_out = out + produced;
        z.avail_out = static_cast<uInt>(want);
        const int result = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room zlib left unused: with 1000 wanted and 200 left, 800 bytes were
        // produced.
        produced += want - z.avail_out;
        if (result == Z_STREAM_END)
            m_inflateEnded = true;
        else if (result != Z_OK)
            broken = true;
    }
    m_position += static_cast<int64_t>(produced);
    if (produced < count)
        m_eStatus = eError;
    else if (m_inflateEnded)
        m_eStatus = eEnd;
    return produced;
}

int64_t ZLibStorage::getPos() const
{
    return m_eStatus == eClosed ? -1 : m_position;
}

int64_t ZLibStorage::seek(int64_t offset, eSeekMode mode)
{
    // The compressed stream must be closed off before the position moves, as rewind() would seek
    // the storage away from where the output goes.
    if (m_pending)
        finish();
    return EmulatedSeekingStorage::seek(offset, mode);
}

bool ZLibStorage::rewind()
{
    if (!m_pUnderlying || !m_pInflate)
        return false;
    resetZStream(m_pInflate, false);
    m_inflateEnded = false;
    m_position = 0;
    m_pUnderlying->seek(m_start, eFromBegin);
    if (!m_pUnderlying->isOk() || m_pUnderlying->getPos() != m_start) {
        m_eStatus = eError;
        return false;
    }
    m_eStatus = eOk;
    return true;
}

} // namespace QZ::GP
