// The virtual base of both stream adapters at the bottom of a processing
// chain: the stream the chain reads or writes, whether the chain owns it,
// and the chain lock. The chain lock is recursive and guards every stage
// from the time stretcher down; stages take it again as they call down.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "media/src/Services/AudioStream_MEDIA.h"

namespace QZ::MEDIA {

template <typename T>
class AudioStreamAdapter {
public:
    AudioStreamAdapter() { m_lock.init(); }
    virtual ~AudioStreamAdapter() { m_lock.deInit(); }
    AudioStreamAdapter(const AudioStreamAdapter&) = delete;
    AudioStreamAdapter& operator=(const AudioStreamAdapter&) = delete;

    // Stored before init; an owned stream is deinitialised and deleted by
    // releaseStream.
    void attachStream(T* stream, bool ownsStream)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        m_stream = stream;
        m_ownsStream = ownsStream;
    }

    void releaseStream()
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        if (m_stream != nullptr && m_ownsStream) {
            m_stream->deInit();
            // A writer's final word on its file outlives it.
            if constexpr (requires(const T& s) { s.getWriteEnd(); })
                m_iLastWriteEnd = int(m_stream->getWriteEnd());
            delete m_stream;
        }
        m_stream = nullptr;
        m_ownsStream = false;
    }
    // The last released writer's getWriteEnd as a number (0: complete).
    int getLastWriteEnd() const { return m_iLastWriteEnd; }

    T* getStream() const { return m_stream; }

    // The stream's record, or the defaults without a stream.
    const AudioStream::Info& getStreamInfo() const
    {
        static const AudioStream::Info kNone;
        return m_stream != nullptr ? m_stream->getInfo() : kNone;
    }
    QZ::GP::CriticalSection& getChainLock() const { return m_lock; }

protected:
    // The stream's analyse (a reader reads its header, a writer writes
    // it); false without a stream or when it fails or throws.
    bool analyseStream()
    {
        if (m_stream == nullptr)
            return false;
        try {
            return m_stream->analyse();
        } catch (...) {
            return false;
        }
    }

    T* m_stream = nullptr;
    bool m_ownsStream = false;
    int m_iLastWriteEnd = 0;
    mutable QZ::GP::CriticalSection m_lock;
};

} // namespace QZ::MEDIA
