/*
 * Attaches a byte storage to a stream and releases it again; deInit clears the pointer after
 * deleting an owned storage, so a repeated call deletes nothing.
 */
#include "media/src/Services/AudioStream_MEDIA.h"

#include "gp/src/Common/IStorage_GP.h"

namespace QZ::MEDIA {

AudioStream::~AudioStream() = default;

bool AudioStream::init(GP::IStorage* storage, bool storageSeekable, bool ownsStorage)
{
    m_storage = storage;
    m_storageSeekable = storageSeekable;
    m_ownsStorage = ownsStorage;
    return true;
}

void AudioStream::deInit()
{
    if (m_ownsStorage && m_storage != nullptr)
        delete m_storage;
    m_storage = nullptr;
    m_storageSeekable = false;
    m_initialised = false;
}

} // namespace QZ::MEDIA
