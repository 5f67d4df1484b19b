// One decoded MIDI message, built on the stack from the four raw bytes of a
// host MIDI event.
#pragma once

#include "ab/src/Event_AB.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class MidiEvent {
public:
    enum eEventType : int32_t {
        eNoteOn = 0,
        eNoteOff = 1,
        eControlChange = 2,
        ePolyPressure = 3,
        eProgramChange = 4,
        eBankSelect = 5,
        eChannelPressure = 6,
        ePitchBend = 7,
        eOther = 8
    };

    MidiEvent(unsigned char status, unsigned char data1, unsigned char data2, unsigned char data3);
    // From the four MIDI bytes of a host MIDI event.
    explicit MidiEvent(const QZ::AB::MidiEvent& event);
    virtual ~MidiEvent();

    // Resets every decoded field, stores the raw bytes and decodes them.
    void init(char status, char data1, char data2, char data3);

    int32_t getEventType() const { return m_iEventType; }
    const unsigned char* getRawData() const { return m_aRawData; }
    int32_t getNote() const { return m_iNote; }
    float getPitch() const { return m_fPitch; }
    float getVelocity() const { return m_fVelocity; }
    float getControllerValue() const { return m_fControllerValue; }
    float getFrequency() const { return m_fFrequency; }
    int32_t getControllerNumber() const { return m_iControllerNumber; }
    int32_t getMIDIChannel() const { return m_iMIDIChannel; }
    int32_t getProgramNumber() const { return m_iProgramOrBank; }
    int32_t getBankNumber() const { return m_iProgramOrBank; }

private:
    int32_t m_iEventType;
    unsigned char m_aRawData[4];
    int32_t m_iNote;
    float m_fPitch;
    float m_fVelocity;
    float m_fControllerValue;
    float m_fFrequency;
    int32_t m_iControllerNumber;
    int32_t m_iMIDIChannel;
    int32_t m_iProgramOrBank;
};

} // namespace QZ::VANE::COMP
