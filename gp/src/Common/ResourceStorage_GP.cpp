/*
 * Loads a resource's bytes into m_resource and serves them through an inner MemoryStorage. Reads,
 * writes and seeks that reach the inner object copy its status back, so isOk() here follows the
 * latest of them. Once the status is no longer ok, reads and writes return 0 until a seek clears
 * it.
 */
#include "gp/src/Common/ResourceStorage_GP.h"

#include "gp/src/Common/MemoryStorage_GP.h"
#include "platform/resources/ResourceMapImplPosix.h"

namespace QZ::GP {

ResourceStorage::ResourceStorage() = default;

ResourceStorage::~ResourceStorage()
{
    deInit();
}

bool ResourceStorage::init(void* bundle, unsigned int id, const char* type)
{
    // Closing first means that a failed init leaves the storage closed, with the previous resource
    // gone.
    deInit();
    if (type == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    const uint32_t code = ResourceMapImplPosix::typeCode(type);
    // The cast wraps ids above 32767: 40000 is looked up as -25536.
    if (!ResourceMapImplPosix::load(bundle, code, static_cast<int16_t>(id), bytes))
        return false;
    m_resource = std::move(bytes);
    m_pMemory = std::make_unique<MemoryStorage>();
    // The bytes are moved into m_resource first, because the pointer handed over here must stay
    // valid as long as m_pMemory exists; deInit drops the two in the reverse order.
    m_pMemory->init(eRead, m_resource.data(), m_resource.size());
    m_eAccessMode = eRead;
    m_eStatus = m_pMemory->getStatus();
    return isOk();
}

void ResourceStorage::deInit()
{
    m_pMemory.reset();
    m_resource.clear();
    m_resource.shrink_to_fit();
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
}

uint64_t ResourceStorage::read(void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    const uint64_t done = m_pMemory->read(buffer, count);
    m_eStatus = m_pMemory->getStatus();
    return done;
}

uint64_t ResourceStorage::write(const void* buffer, uint64_t count)
{
    if (!isOk())
        return 0;
    const uint64_t done = m_pMemory->write(buffer, count);
    m_eStatus = m_pMemory->getStatus();
    return done;
}

int64_t ResourceStorage::getPos() const
{
    return m_eStatus == eClosed || !m_pMemory ? -1 : m_pMemory->getPos();
}

int64_t ResourceStorage::seek(int64_t offset, eSeekMode mode)
{
    if (!m_pMemory)
        return -1;
    // After an error a relative seek moves nothing and only reports the position.
    if (mode == eFromCurrent && !isOk())
        return m_pMemory->getPos();
    // The inner storage follows this storage's status (a reader may have
    // marked it failed), so that only an absolute seek clears an error.
    m_pMemory->setStatus(m_eStatus);
    const int64_t position = m_pMemory->seek(offset, mode);
    m_eStatus = m_pMemory->getStatus();
    return position;
}

int64_t ResourceStorage::getRemaining() const
{
    return m_pMemory ? m_pMemory->getRemaining() : -1;
}

uint8_t* ResourceStorage::getMemoryBuffer() const
{
    return m_pMemory ? m_pMemory->getBuffer() : nullptr;
}

uint64_t ResourceStorage::getMemoryBufferSize() const
{
    return m_pMemory ? m_pMemory->getSize() : 0;
}

} // namespace QZ::GP
