// The parsed view of one received OSC message: it points into the packet's
// bytes and never reads outside them. Arguments are read with the readers
// of TArgStream, which raise TParseError on a wrong type, a short argument
// or a malformed string.
#pragma once

#include "osc/OSCStream_OSC.h"
#include "osc/TUDPAddress_OSC.h"

#include <cstdint>
#include <string>

namespace OSC {

class TPacket;

class TArgStream {
public:
    TArgStream() = default;
    // From a stream positioned after the address (it moves past the
    // type-tag string when there is a valid one).
    explicit TArgStream(TStream& stream);

    // Number of type tags; -1 without a type-tag string.
    int32_t getCount() const { return m_iCount; }
    bool hasArguments() const { return m_iCount > 0; }
    // The next tag character; 0 when none is left.
    char peekTag() const;
    // Each takes the next tag, which must be its type (readNumber takes 'i'
    // or 'f'), and its bytes.
    int32_t readInt();
    float readFloat();
    double readNumber(); // 'i' converted to float first, or 'f'
    std::string readString();

private:
    char takeTag();
    uint32_t readWord();

    TStream m_tags;
    TStream m_args;
    int32_t m_iCount = -1;
};

class TMessage {
public:
    TMessage() = default;
    // Parses the message in [bytes, bytes + length) of packet; the padding
    // of strings counts from datagramStart.
    TMessage(const char* bytes, unsigned long length, const char* datagramStart, const TPacket& packet);
    TMessage(const TMessage& other) = default;
    TMessage& operator=(const TMessage& other) = default;

    uint64_t getTimeTag() const { return m_uTimeTag; }
    const TUDPAddress& getSender() const { return m_sender; }
    // Null when the message is malformed.
    const char* getAddress() const { return m_pAddress; }
    TArgStream& getArgs() { return m_args; }
    const TArgStream& getArgs() const { return m_args; }

private:
    uint64_t m_uTimeTag = 0;
    TUDPAddress m_sender;
    const char* m_pAddress = nullptr;
    TArgStream m_args;
};

} // namespace OSC
