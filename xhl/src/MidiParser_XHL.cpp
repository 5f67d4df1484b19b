/*
 * Buffers raw MIDI bytes and builds events from them. addRawBytes and parseRawBytes share the raw
 * buffer under m_lock. parseByte keeps its progress in members, so a message split between two
 * calls is still completed. getEvents takes no lock, so its caller belongs on the parsing thread.
 */
#include "xhl/src/MidiParser_XHL.h"

#include "xhl/src/SysExStore_XHL.h"

#include <cstring>

namespace QZ::XHL {

MidiParser::MidiParser() { m_lock.init(); }

MidiParser::~MidiParser()
{
    // Events the consumer has not taken still hold a handle into the store.
    for (const AB::Event& e : m_aEvents)
        if (e.type == SysExStore::kSysExEventType)
            SysExStore::release(SysExStore::handleOf(e));
    m_lock.deInit();
}

bool MidiParser::addRawBytes(const unsigned char* bytes, int length)
{
    if (length < 0 || (length > 0 && bytes == nullptr))
        return false;
    GP::CriticalSectionLocker g(m_lock);
    // A chunk goes in whole or not at all: with 990 bytes waiting, 10 more fit and 11 are refused.
    if (m_iRawCount + length > kRawBufferSize)
        return false;
    if (length > 0)
        std::memcpy(m_aRaw + m_iRawCount, bytes, static_cast<size_t>(length));
    m_iRawCount += length;
    return true;
}

int32_t MidiParser::getRawCount()
{
    GP::CriticalSectionLocker g(m_lock);
    return m_iRawCount;
}

void MidiParser::parseRawBytes()
{
    // Held until the count is reset; otherwise bytes appended during parsing would be lost.
    GP::CriticalSectionLocker g(m_lock);
    parseBuffer(m_aRaw, m_iRawCount);
    m_iRawCount = 0;
}

void MidiParser::parseBuffer(const unsigned char* bytes, int length)
{
    for (int i = 0; i < length; ++i)
        if (!filterByte(bytes[i]))
            parseByte(bytes[i]);
}

int MidiParser::getDataSizeForStatus(const unsigned char& status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        break;
    }
    if (status == 0xF2)
        return 2;
    if (status == 0xF1 || status == 0xF3)
        return 1;
    return 0;
}

void MidiParser::appendShort(uint8_t status, uint8_t d1, uint8_t d2)
{
    AB::Event e(AB::eEventMidi);
    e.data[0] = status;
    e.data[1] = d1;
    e.data[2] = d2;
    m_aEvents.push_back(e);
}

void MidiParser::parseByte(const unsigned char& byte)
{
    const uint8_t b = byte;
    if (b >= 0x80) {
        if (b == 0xF7) {
            createSysExEvent();
        } else if (b >= 0xF8) {
            // Running status and collected data stay untouched, so 90 3C FA 40 gives the event FA
            // and then 90 3C 40.
            appendShort(b, 0, 0);
        } else {
            m_uRunningStatus = b;
            m_iExpectedDataCount = getDataSizeForStatus(b);
            m_iDataCount = 0;
        }
        return;
    }
    if (m_uRunningStatus == 0)
        return;
    if (m_uRunningStatus == 0xF0) {
        // Longer messages than the limit are dropped whole at their end.
        if (m_aSysEx.size() < kMaxSysExBytes)
            m_aSysEx.push_back(b);
        else
            m_bSysExOverflow = true;
        return;
    }
    // Reached only after a status without data bytes, such as F6: its expected count of 0 never
    // matches, so this keeps stray data within m_aData.
    if (m_iDataCount >= 2)
        return;
    m_aData[m_iDataCount++] = b;
    if (m_iDataCount == m_iExpectedDataCount) {
        appendShort(m_uRunningStatus, m_aData[0], m_aData[1]);
        // The status is kept, so 90 3C 40 3E 40 gives two events. Clearing the data keeps the 40
        // out of a one-byte message that follows.
        m_aData[0] = m_aData[1] = 0;
        m_iDataCount = 0;
    }
}

void MidiParser::createSysExEvent()
{
    if (m_bSysExOverflow) {
        m_aSysEx.clear();
        m_bSysExOverflow = false;
        return;
    }
    if (m_aSysEx.empty())
        return;
    // The collected bytes lack their frame, so 7E 01 becomes F0 7E 01 F7; the size limit does not
    // count these two.
    std::vector<uint8_t> bytes;
    bytes.reserve(m_aSysEx.size() + 2);
    bytes.push_back(0xF0);
    bytes.insert(bytes.end(), m_aSysEx.begin(), m_aSysEx.end());
    bytes.push_back(0xF7);
    m_aEvents.push_back(SysExStore::makeEvent(std::move(bytes)));
    m_aSysEx.clear();
}

} // namespace QZ::XHL
