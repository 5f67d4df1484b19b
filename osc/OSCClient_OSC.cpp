/*
 * Builds an OSC packet in place in the caller's buffer. openMessage writes the address and a
 * zeroed type-tag area; each append then fills one tag through m_tags and adds its argument bytes
 * through m_data. In a bundle, closeMessage goes back to fill in the size that openMessage left
 * room for, so it must follow the last append.
 */
#include "osc/OSCClient_OSC.h"

#include <cstring>

namespace OSC {

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

// Zero bytes after a string of length characters so that the string and its
// NUL end on a multiple of 4 (1 to 4 bytes).
size_t nulPadding(size_t length) { return 4 - length % 4; }

} // namespace

TClient::TClient(char* buffer, unsigned long size) : m_pBuffer(buffer), m_data(buffer, size) {}

void TClient::initMessage()
{
    m_eMode = eNothing;
    // A new stream over the same buffer also clears the overflow mark and returns to big-endian
    // order.
    m_data = TStream(m_pBuffer, size_t(m_data.end() - m_pBuffer));
    m_pElementStart = nullptr;
}

void TClient::initBundle(unsigned long long timeTag)
{
    initMessage();
    m_eMode = eBundle;
    m_data.writeBytes(kBundleTag, sizeof kBundleTag);
    m_data.writeU64(limitTimeTag(timeTag));
}

void TClient::openMessage(const char* address, unsigned long argumentCount)
{
    if (m_eMode == eBundle) {
        m_pElementStart = const_cast<char*>(m_data.cursor());
        // Holds the place of the element's size, unknown until closeMessage.
        m_data.writeZeros(4);
    } else {
        m_eMode = ePlain;
    }
    const size_t length = std::strlen(address);
    m_data.writeBytes(address, length);
    m_data.writeZeros(nulPadding(length));
    m_data.writeBytes(",", 1);
    // Tags plus 1 to 4 NULs, so that with the comma the string fills whole words: 2 tags take 3
    // bytes, 3 tags take 7.
    const size_t tagBytes = argumentCount + 4 - (argumentCount + 1) % 4;
    const char* tagStart = m_data.cursor();
    if (m_data.writeZeros(tagBytes)) {
        m_tags = TStream(tagStart, argumentCount);
        m_uTagsLeft = uint32_t(argumentCount);
    } else {
        m_uTagsLeft = 0;
    }
}

bool TClient::takeTag(char tag)
{
    if (m_uTagsLeft == 0) {
        m_data.markOverflowed(); // more arguments than announced: the message is refused
        return false;
    }
    --m_uTagsLeft;
    return m_tags.writeBytes(&tag, 1);
}

void TClient::appendFloat(float value)
{
    if (!takeTag('f'))
        return;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    m_data.writeU32(bits);
}

void TClient::appendString(const char* text)
{
    if (!takeTag('s'))
        return;
    const size_t length = std::strlen(text);
    m_data.writeBytes(text, length);
    // Padded to a multiple of 4 counted from the buffer's start.
    const size_t end = m_data.position() + 1;
    // With the text ending at position 14, end is 15 and two zeros are written, reaching 16.
    m_data.writeZeros(1 + (4 - end % 4) % 4);
}

void TClient::closeMessage()
{
    if (m_eMode != eBundle || m_pElementStart == nullptr || m_data.isOverflowed())
        return;
    // The size counts the element's bytes without its own 4-byte field.
    const auto size = uint32_t(m_data.cursor() - m_pElementStart - 4);
    TStream field(m_pElementStart, 4);
    field.setByteOrder(m_data.getByteOrder());
    field.writeU32(size);
    m_pElementStart = nullptr;
}

unsigned long TClient::getLength() const
{
    return m_data.isOverflowed() ? 0 : (unsigned long)(m_data.cursor() - m_pBuffer);
}

} // namespace OSC
