/*
 * Decodes four raw MIDI bytes into typed fields. Both constructors hand their bytes to init, which
 * clears the decoded fields, keeps the raw bytes and then switches on the upper half of the status
 * byte. Fields that a message kind does not carry stay zero.
 */
#include "src/components/Framework/MidiEvent_COMP.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {
// 1/127 as the single-precision constant the decoder has always used.
constexpr float kOneBy127 = 0.007874016f;
constexpr float kOneBy8192 = 1.0f / 8192.0f;
} // namespace

MidiEvent::MidiEvent(unsigned char status, unsigned char data1, unsigned char data2, unsigned char data3)
{
    init(static_cast<char>(status), static_cast<char>(data1), static_cast<char>(data2),
         static_cast<char>(data3));
}

MidiEvent::MidiEvent(const QZ::AB::MidiEvent& event)
{
    init(static_cast<char>(event.data[0]), static_cast<char>(event.data[1]), static_cast<char>(event.data[2]),
         static_cast<char>(event.data[3]));
}

MidiEvent::~MidiEvent() = default;

void MidiEvent::init(char status, char data1, char data2, char data3)
{
    m_iEventType = eOther;
    m_iNote = 0;
    m_fPitch = 0.0f;
    m_fVelocity = 0.0f;
    m_fControllerValue = 0.0f;
    m_fFrequency = 0.0f;
    m_iControllerNumber = 0;
    m_iProgramOrBank = 0;
    m_aRawData[0] = static_cast<unsigned char>(status);
    m_aRawData[1] = static_cast<unsigned char>(data1);
    m_aRawData[2] = static_cast<unsigned char>(data2);
    m_aRawData[3] = static_cast<unsigned char>(data3);

    const int s = m_aRawData[0];
    // The mask keeps data bytes within 0..127 even if their top bit is set; getRawData still
    // returns them unmasked.
    const int d1 = m_aRawData[1] & 0x7F;
    const int d2 = m_aRawData[2] & 0x7F;
    m_iMIDIChannel = s & 0x0F;

    switch (s & 0xF0) {
    case 0x90:
    case 0x80: {
        m_iEventType = (s & 0xF0) == 0x90 ? eNoteOn : eNoteOff;
        m_iNote = d1;
        // Equal temperament around note 69 at 440 Hz: note 81 gives 2^(12/12) = 2, so 880 Hz.
        const float power = static_cast<float>(std::pow(2.0, (m_iNote - 69) / 12.0));
        m_fFrequency = 440.0f * power;
        m_fVelocity = static_cast<float>(d2) * kOneBy127;
        m_fPitch = static_cast<float>(m_iNote);
        // MIDI lets a note-on with velocity 0 stand for a note-off, so the type set above is
        // corrected here.
        if (m_iEventType == eNoteOn && d2 == 0)
            m_iEventType = eNoteOff;
        break;
    }
    case 0xA0:
        m_iEventType = ePolyPressure;
        m_iNote = d1;
        m_fPitch = static_cast<float>(m_iNote);
        m_fControllerValue = static_cast<float>(d2) * kOneBy127;
        break;
    case 0xB0:
        m_iEventType = eControlChange;
        m_iControllerNumber = d1;
        m_fControllerValue = static_cast<float>(d2) * kOneBy127;
        // Controller 32, the low byte of bank select, becomes its own event type but keeps its
        // controller number and value; controller 0 stays a plain control change.
        if (m_iControllerNumber == 32) {
            m_iEventType = eBankSelect;
            m_iProgramOrBank = d2;
        }
        break;
    case 0xC0:
        m_iEventType = eProgramChange;
        m_iProgramOrBank = d1;
        break;
    case 0xD0:
        m_iEventType = eChannelPressure;
        m_fControllerValue = static_cast<float>(d1) * kOneBy127;
        break;
    case 0xE0:
        m_iEventType = ePitchBend;
        // The 14-bit bend has its high seven bits in d2 and is centred on 8192: d2 = 64, d1 = 0
        // gives 0; the ends are -1 and 8191/8192.
        m_fControllerValue = static_cast<float>(((d2 * 128) | d1) - 8192) * kOneBy8192;
        break;
    default:
        m_iEventType = eOther;
        break;
    }
}

} // namespace QZ::VANE::COMP
