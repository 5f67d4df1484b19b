/*
 * Walks the messages of one datagram. The constructor recognises a bundle and leaves the cursor on
 * its first element; getNextMessage then moves past one element per call, or past the whole of a
 * plain packet. The time tag is settled before any parsing because each TMessage copies it.
 */
#include "osc/OSCPacket_OSC.h"

#include <cstring>

namespace OSC {

const TIsBundle TIsBundle::s_instance;

bool TIsBundle::matches(const char* bytes, size_t size) const
{
    return size >= sizeof m_tag && std::memcmp(bytes, m_tag, sizeof m_tag) == 0;
}

TPacket::TPacket(Release release, char* bytes, unsigned long size, const TUDPAddress& sender)
    : m_pRelease(release), m_pBytes(bytes), m_stream(bytes, size), m_sender(sender)
{
    // A bundle needs its tag and time tag: 16 bytes at least.
    if (size >= 16 && TIsBundle::s_instance.matches(bytes, size)) {
        m_bIsBundle = true;
        m_stream.setCursor(bytes + 8);
        uint32_t high = 0;
        uint32_t low = 0;
        m_stream.readU32(high);
        m_stream.readU32(low);
        // The first word holds the whole seconds; a tag of 0 becomes 1, immediately.
        m_uTimeTag = limitTimeTag((uint64_t(high) << 32) | low);
    }
}

TPacket::~TPacket()
{
    if (m_pRelease != nullptr)
        m_pRelease(m_pBytes);
}

bool TPacket::parseMessage(TMessage& out, unsigned long length)
{
    // The length is tested first because the cursor may stand at the end. A nested bundle starts
    // with '#' and is refused here.
    if (length == 0 || *m_stream.cursor() != '/')
        return false;
    TMessage message(m_stream.cursor(), length, m_stream.begin(), *this);
    if (message.getAddress() == nullptr)
        return false;
    out = message;
    return true;
}

bool TPacket::parseMessage(TMessage& out) { return parseMessage(out, (unsigned long)m_stream.remaining()); }

bool TPacket::getNextMessage(TMessage& out)
{
    if (!m_bIsBundle) {
        if (m_stream.remaining() == 0 || !parseMessage(out))
            return false;
        m_stream.setCursor(m_stream.end());
        return true;
    }
    uint32_t size = 0;
    // readU32 has already passed the size field, so a size of 12 with 8 bytes left is refused.
    if (!m_stream.readU32(size) || size > m_stream.remaining() || !parseMessage(out, size)) {
        m_stream.setCursor(m_stream.end()); // an element that is no message ends the bundle
        return false;
    }
    m_stream.setCursor(m_stream.cursor() + size);
    return true;
}

} // namespace OSC
