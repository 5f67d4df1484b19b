// Writes OSC 1.0 messages and one-level bundles into a caller's buffer,
// allocating nothing. Every write is checked against the buffer's end: a
// message that does not fit leaves the client overflowed and its length 0,
// so that the caller never sends a cut datagram.
#pragma once

#include "osc/OSCStream_OSC.h"

#include <cstdint>

namespace OSC {

class TClient {
public:
    enum eMode : uint32_t { eNothing = 0, ePlain = 1, eBundle = 2 };

    TClient(char* buffer, unsigned long size);

    // The next openMessage starts a plain packet at the buffer's start.
    void initMessage();
    // Starts a bundle: "#bundle", NUL and the time tag (limited to 1 ... 2^64 - 2).
    void initBundle(unsigned long long timeTag);
    // Writes the address (NUL-padded to a multiple of 4), the type-tag
    // string with room for argumentCount tags, and, in a bundle, the
    // element's size field before them.
    void openMessage(const char* address, unsigned long argumentCount);
    void appendFloat(float value);
    void appendString(const char* text);
    // Writes the element's size in a bundle; nothing otherwise.
    void closeMessage();

    // Bytes written; 0 once anything did not fit.
    unsigned long getLength() const;
    bool isOverflowed() const { return m_data.isOverflowed(); }

private:
    bool takeTag(char tag);

    char* m_pBuffer;
    TStream m_data;
    TStream m_tags;
    uint32_t m_uTagsLeft = 0;
    eMode m_eMode = eNothing;
    char* m_pElementStart = nullptr;
};

} // namespace OSC
