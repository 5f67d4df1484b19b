// One received datagram, owned until destruction, and the walk over its
// messages: a plain message, or the messages of a one-level bundle.
#pragma once

#include "osc/OSCMessage_OSC.h"
#include "osc/OSCStream_OSC.h"
#include "osc/TUDPAddress_OSC.h"

#include <cstdint>

namespace OSC {

// The eight bytes "#bundle" and NUL that begin a bundle.
class TIsBundle {
public:
    static const TIsBundle s_instance;
    bool matches(const char* bytes, size_t size) const;
    const char* bytes() const { return m_tag; }

private:
    char m_tag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
};

class TPacket {
public:
    using Release = void (*)(void*);

    // Takes over the bytes; release frees them with the packet.
    TPacket(Release release, char* bytes, unsigned long size, const TUDPAddress& sender);
    ~TPacket();
    TPacket(const TPacket&) = delete;
    TPacket& operator=(const TPacket&) = delete;

    // The next message; false when none is left or the next element is no
    // message (a nested bundle, an element that does not fit).
    bool getNextMessage(TMessage& out);
    // Parses the message at the cursor within the rest of the packet.
    bool parseMessage(TMessage& out);

    bool isBundle() const { return m_bIsBundle; }
    uint64_t getTimeTag() const { return m_uTimeTag; }
    const TUDPAddress& getSender() const { return m_sender; }

private:
    bool parseMessage(TMessage& out, unsigned long length);

    Release m_pRelease;
    char* m_pBytes;
    TStream m_stream;
    bool m_bIsBundle = false;
    uint64_t m_uTimeTag = kTimeTagImmediately;
    TUDPAddress m_sender;
};

} // namespace OSC
