/*
 * Joins a Stream to a MemoryStorage of its own and passes init and deInit straight on to that
 * storage.
 */
#include "gp/src/Common/MemoryStream_GP.h"

namespace QZ::GP {

MemoryStream::MemoryStream()
    : Stream(nullptr)
{
    // The base class is constructed before m_storage, so it starts with null and gets the storage
    // here.
    setStorage(&m_storage);
}

MemoryStream::~MemoryStream() = default;

bool MemoryStream::init(IStorage::eAccessMode mode, void* buffer, uint64_t size)
{
    return m_storage.init(mode, buffer, size);
}

bool MemoryStream::init(IStorage::eAccessMode mode, uint64_t initialSize, uint64_t growStep)
{
    return m_storage.init(mode, initialSize, growStep);
}

bool MemoryStream::init(IStorage::eAccessMode mode, uint64_t initialSize, float growFactor)
{
    return m_storage.init(mode, initialSize, growFactor);
}

void MemoryStream::deInit()
{
    m_storage.deInit();
}

} // namespace QZ::GP
