/*
 * Parses a received message in place, copying only the strings that are read. TMessage checks the
 * address and hands the rest to TArgStream, which keeps one cursor over the type tags and another
 * over the argument bytes. Each reader advances both, so arguments can only be read in tag order.
 * The pointers lead into the packet's bytes, so the packet must outlive the message.
 */
#include "osc/OSCMessage_OSC.h"

#include "osc/OSCError_OSC.h"
#include "osc/OSCPacket_OSC.h"

#include <cstring>

namespace OSC {

namespace {

// Where a NUL-terminated string starting at text ends, with its zero padding
// to a multiple of 4 counted from origin; null when the NUL or any padding
// byte lies outside [text, end) or a padding byte is not zero.
const char* endOfPaddedString(const char* text, const char* end, const char* origin)
{
    const char* nul = static_cast<const char*>(std::memchr(text, 0, size_t(end - text)));
    if (nul == nullptr)
        return nullptr;
    const char* after = nul + 1;
    // With the NUL at offset 5, after is at offset 6 and two padding bytes must follow.
    const size_t pad = (4 - size_t(after - origin) % 4) % 4;
    if (size_t(end - after) < pad)
        return nullptr;
    for (size_t i = 0; i < pad; ++i)
        if (after[i] != 0)
            return nullptr;
    return after + pad;
}

} // namespace

TArgStream::TArgStream(TStream& stream)
{
    if (stream.remaining() < 4 || *stream.cursor() != ',')
        return;
    const char* next = endOfPaddedString(stream.cursor(), stream.end(), stream.begin());
    if (next == nullptr)
        return;
    const char* tagsBegin = stream.cursor() + 1;
    // The NUL was found above, so strlen stops inside the stream.
    const size_t count = std::strlen(tagsBegin);
    m_tags = TStream(tagsBegin, count);
    m_iCount = int32_t(count);
    stream.setCursor(next);
    // The cursor has to move first, since remaining() now gives the argument bytes alone. next
    // lies a multiple of 4 from the stream's start, so readString may count its padding from here.
    m_args = TStream(next, stream.remaining());
}

char TArgStream::peekTag() const { return m_tags.remaining() > 0 ? *m_tags.cursor() : 0; }

char TArgStream::takeTag()
{
    const char tag = peekTag();
    if (tag == 0)
        throw TParseError();
    // The tag is used up even if the caller then rejects its type, so a failed read cannot be
    // repeated with another reader.
    m_tags.setCursor(m_tags.cursor() + 1);
    return tag;
}

uint32_t TArgStream::readWord()
{
    uint32_t word;
    if (!m_args.readU32(word))
        throw TParseError();
    return word;
}

int32_t TArgStream::readInt()
{
    if (takeTag() != 'i')
        throw TParseError();
    return int32_t(readWord());
}

float TArgStream::readFloat()
{
    if (takeTag() != 'f')
        throw TParseError();
    const uint32_t bits = readWord();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double TArgStream::readNumber()
{
    const char tag = peekTag();
    // Going through float rounds large integers: 16777217 becomes 16777216.
    if (tag == 'i')
        return double(float(readInt()));
    return double(readFloat());
}

std::string TArgStream::readString()
{
    if (takeTag() != 's')
        throw TParseError();
    const char* next = endOfPaddedString(m_args.cursor(), m_args.end(), m_args.begin());
    if (next == nullptr)
        throw TParseError();
    std::string text(m_args.cursor());
    m_args.setCursor(next);
    return text;
}

TMessage::TMessage(const char* bytes, unsigned long length, const char* datagramStart, const TPacket& packet)
    : m_uTimeTag(packet.getTimeTag()), m_sender(packet.getSender())
{
    const char* end = bytes + length;
    const char* next = endOfPaddedString(bytes, end, datagramStart);
    if (next == nullptr)
        return;
    m_pAddress = bytes;
    // The stream begins at the datagram, not at the message, so that the tag string's padding is
    // counted from the same origin as the address's.
    TStream rest(datagramStart, size_t(end - datagramStart));
    rest.setCursor(next);
    m_args = TArgStream(rest);
}

} // namespace OSC
