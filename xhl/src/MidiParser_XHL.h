// Turns the MIDI byte stream of one controller port into complete events:
// running status, real-time bytes inside other messages, system-exclusive
// messages (up to 64 KiB; longer ones are dropped), and active sensing and
// timing clock filtered out of buffered input. The transport appends raw
// bytes on its own thread; the polling thread parses them.
#pragma once

#include "ab/src/Event_AB.h"
#include "gp/src/Common/CriticalSection_GP.h"

#include <cstdint>
#include <vector>

namespace QZ::XHL {

class MidiParser {
public:
    static constexpr int32_t kRawBufferSize = 1000;
    static constexpr size_t kMaxSysExBytes = 65536;

    MidiParser();
    ~MidiParser();
    MidiParser(const MidiParser&) = delete;
    MidiParser& operator=(const MidiParser&) = delete;

    // Appends a chunk to the raw buffer; false (nothing appended) when it
    // does not fit or the length is negative.
    bool addRawBytes(const unsigned char* bytes, int length);
    // Parses and empties the raw buffer.
    void parseRawBytes();
    // Parses the bytes, filtered, without touching the raw buffer.
    void parseBuffer(const unsigned char* bytes, int length);
    void parseByte(const unsigned char& byte);
    static bool filterByte(const unsigned char& byte) { return byte == 0xFE || byte == 0xF8; }
    static int getDataSizeForStatus(const unsigned char& status);

    // The completed events, oldest first; the consumer releases the
    // system-exclusive handles and clears the list.
    std::vector<AB::Event>& getEvents() { return m_aEvents; }
    int32_t getRawCount();

private:
    void createSysExEvent();
    void appendShort(uint8_t status, uint8_t d1, uint8_t d2);

    std::vector<uint8_t> m_aSysEx;
    bool m_bSysExOverflow = false;
    uint8_t m_aData[2] = {0, 0};
    std::vector<AB::Event> m_aEvents;
    uint8_t m_uRunningStatus = 0;
    int32_t m_iDataCount = 0;
    int32_t m_iExpectedDataCount = 0;
    uint8_t m_aRaw[kRawBufferSize] = {};
    int32_t m_iRawCount = 0;
    GP::CriticalSection m_lock;
};

} // namespace QZ::XHL
