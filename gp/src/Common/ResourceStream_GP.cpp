/*
 * Starts the base stream without a storage and attaches the member once it is constructed; init
 * and deInit then open and close that member.
 */
#include "gp/src/Common/ResourceStream_GP.h"

namespace QZ::GP {

ResourceStream::ResourceStream()
    : Stream(nullptr)
{
    setStorage(&m_storage);
}

ResourceStream::~ResourceStream() = default;

bool ResourceStream::init(void* bundle, unsigned int id, const char* type)
{
    return m_storage.init(bundle, id, type);
}

void ResourceStream::deInit()
{
    m_storage.deInit();
}

} // namespace QZ::GP
