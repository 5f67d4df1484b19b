#include "src/pm/Manager/Chunk_PM.h"

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace QZ::PM::MGR {

namespace {

constexpr int32_t kChunkRecordVersion = 1;
// Storages that cannot tell their size are read in steps of this many bytes,
// so that a size field never allocates more than the data that arrives.
constexpr uint64_t kUnknownSizeStep = 65536;

// Reads exactly size bytes from a storage that cannot tell its remaining
// size; false (and the stream marked bad) when fewer arrive.
bool readUnknownLength(QZ::GP::Stream& stream, uint64_t size, std::vector<uint8_t>& out)
{
    while (out.size() < size) {
        const uint64_t step = std::min<uint64_t>(kUnknownSizeStep, size - out.size());
        const size_t at = out.size();
        out.resize(at + step);
        if (stream.readRaw(out.data() + at, step) != step) {
            stream.getStorage()->setStatus(QZ::GP::IStorage::eError);
            return false;
        }
    }
    return true;
}

} // namespace

Chunk::~Chunk()
{
    delete[] m_pBuffer;
}

void Chunk::resize(int32_t size)
{
    if (size == m_iSize)
        return;
    delete[] m_pBuffer;
    m_pBuffer = size > 0 ? new uint8_t[static_cast<size_t>(size)] : nullptr;
    m_iSize = size;
}

void Chunk::save(QZ::GP::Stream& stream) const
{
    stream.writeS32(kChunkRecordVersion);
    stream.writeS32(m_iSize);
    if (m_iSize > 0)
        stream.writeRaw(m_pBuffer, static_cast<uint64_t>(m_iSize));
}

bool Chunk::load(QZ::GP::Stream& stream)
{
    stream.readS32(); // record version: every value reads alike
    const int32_t size = stream.readS32();
    if (!stream.isOk())
        return false;
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t remaining = storage->getRemaining();
    if (size < 0 || (remaining >= 0 && size > remaining)) {
        storage->setStatus(QZ::GP::IStorage::eError);
        return false;
    }
    if (remaining < 0) {
        std::vector<uint8_t> bytes;
        if (!readUnknownLength(stream, static_cast<uint64_t>(size), bytes))
            return false;
        resize(size);
        if (size > 0)
            std::memcpy(m_pBuffer, bytes.data(), bytes.size());
        return true;
    }
    resize(size);
    if (size > 0 && stream.readRaw(m_pBuffer, static_cast<uint64_t>(size)) != static_cast<uint64_t>(size)) {
        storage->setStatus(QZ::GP::IStorage::eError);
        return false;
    }
    return true;
}

void Chunk::setStream(QZ::GP::Stream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr) {
        resize(0);
        return;
    }
    // A growing memory stream ends where its writer stopped: what lies
    // beyond is spare room, not content.
    const auto* memory = dynamic_cast<const QZ::GP::MemoryStorage*>(storage);
    const int64_t end = memory != nullptr && memory->ownsBuffer() ? storage->getPos()
                                                                   : storage->seek(0, QZ::GP::IStorage::eFromEnd);
    const int32_t size = end > 0 && end <= INT32_MAX ? static_cast<int32_t>(end) : 0;
    resize(size);
    storage->seek(0, QZ::GP::IStorage::eFromBegin);
    if (size > 0)
        stream.readRaw(m_pBuffer, static_cast<uint64_t>(size));
}

void Chunk::getStream(QZ::GP::MemoryStream& stream)
{
    if (m_iSize > 0)
        stream.init(QZ::GP::IStorage::eReadWrite, static_cast<void*>(m_pBuffer), static_cast<uint64_t>(m_iSize));
}

void Chunk::copyFrom(const Chunk& other)
{
    if (&other == this)
        return;
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_iSize = 0;
    resize(other.m_iSize);
    if (m_iSize > 0)
        std::memcpy(m_pBuffer, other.m_pBuffer, static_cast<size_t>(m_iSize));
}

void Chunk::swap(Chunk& other)
{
    std::swap(m_pBuffer, other.m_pBuffer);
    std::swap(m_iSize, other.m_iSize);
}

} // namespace QZ::PM::MGR
