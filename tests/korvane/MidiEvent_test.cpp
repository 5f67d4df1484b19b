// Decoding of MIDI messages into component MIDI events.
#include "src/components/Framework/MidiEvent_COMP.h"

#include <gtest/gtest.h>

namespace MidiEvent_test {

using QZ::VANE::COMP::MidiEvent;

namespace {

// A row pairs the three message bytes with the value each getter must return. Fields that a
// message does not use are expected to be 0, so a row also checks that nothing is written into
// them. programOrBank is compared with both the program and the bank getter.
struct tMidiCase {
    unsigned char status, data1, data2;
    int32_t type;
    int32_t channel;
    int32_t note;
    float velocity;
    float controllerValue;
    int32_t controllerNumber;
    int32_t programOrBank;
    float frequency;
};

TEST(MidiEvent, DecodesEveryMessageType)
{
    // About 1/127, so a data byte of 127 gives 1.0 and 100 gives about 0.787.
    const float k = 0.007874016f;
    // A note-on with velocity 0 expects the note-off type 1, controller 32 expects type 5 instead
    // of 2, and program byte 0xFF loses its top bit to give 127. Pitch bend is (data2 * 128 +
    // data1 - 8192) / 8192: bytes 0, 64 give 0 and bytes 127, 127 give 8191/8192.
    const tMidiCase cases[] = {
        {0x90, 69, 100, 0, 0, 69, 100 * k, 0.0f, 0, 0, 440.0f},
        {0x93, 60, 0, 1, 3, 60, 0.0f, 0.0f, 0, 0, 261.6256f},
        {0x85, 72, 64, 1, 5, 72, 64 * k, 0.0f, 0, 0, 523.2511f},
        {0xA1, 40, 127, 3, 1, 40, 0.0f, 127 * k, 0, 0, 0.0f},
        {0xB0, 7, 127, 2, 0, 0, 0.0f, 127 * k, 7, 0, 0.0f},
        {0xB0, 32, 5, 5, 0, 0, 0.0f, 5 * k, 32, 5, 0.0f},
        {0xC2, 12, 0, 4, 2, 0, 0.0f, 0.0f, 0, 12, 0.0f},
        {0xC0, 0xFF, 0, 4, 0, 0, 0.0f, 0.0f, 0, 127, 0.0f},
        {0xD4, 64, 0, 6, 4, 0, 0.0f, 64 * k, 0, 0, 0.0f},
        {0xE0, 0, 64, 7, 0, 0, 0.0f, 0.0f, 0, 0, 0.0f},
        {0xE0, 127, 127, 7, 0, 0, 0.0f, 8191.0f / 8192.0f, 0, 0, 0.0f},
        {0xE0, 0, 0, 7, 0, 0, 0.0f, -1.0f, 0, 0, 0.0f},
        {0xF8, 0, 0, 8, 8, 0, 0.0f, 0.0f, 0, 0, 0.0f},
        {0x45, 1, 2, 8, 5, 0, 0.0f, 0.0f, 0, 0, 0.0f},
    };
    for (const tMidiCase& c : cases) {
        MidiEvent e(c.status, c.data1, c.data2, 0x77);
        // Names the row in a failure message; the int casts print the bytes as numbers, not
        // characters.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << " " << int(c.data1) << " " << int(c.data2));
        EXPECT_EQ(e.getEventType(), c.type);
        EXPECT_EQ(e.getMIDIChannel(), c.channel);
        EXPECT_EQ(e.getNote(), c.note);
        EXPECT_EQ(e.getPitch(), static_cast<float>(c.note));
        EXPECT_FLOAT_EQ(e.getVelocity(), c.velocity);
        EXPECT_FLOAT_EQ(e.getControllerValue(), c.controllerValue);
        EXPECT_EQ(e.getControllerNumber(), c.controllerNumber);
        EXPECT_EQ(e.getProgramNumber(), c.programOrBank);
        EXPECT_EQ(e.getBankNumber(), c.programOrBank);
        EXPECT_NEAR(e.getFrequency(), c.frequency, 1e-3f);
        EXPECT_EQ(e.getRawData()[0], c.status);
        EXPECT_EQ(e.getRawData()[3], 0x77);
    }
}

TEST(MidiEvent, InitResetsEarlierFields)
{
    MidiEvent e(0x90, 60, 100, 0);
    // Reuses an object that held a note, so note, velocity and frequency must fall back to 0.
    e.init(static_cast<char>(0xC0), 5, 0, 0);
    EXPECT_EQ(e.getEventType(), MidiEvent::eProgramChange);
    EXPECT_EQ(e.getNote(), 0);
    EXPECT_EQ(e.getVelocity(), 0.0f);
    EXPECT_EQ(e.getFrequency(), 0.0f);
    EXPECT_EQ(e.getProgramNumber(), 5);
}

} // namespace

TEST(MidiEvent, BuiltFromAHostMidiEvent)
{
    QZ::AB::MidiEvent host(QZ::AB::eEventMidi);
    // Controller message on channel 3; controller 32 makes the 9 in the next data byte a bank
    // number.
    host.data[0] = 0xB3;
    host.data[1] = 32;
    host.data[2] = 9;
    host.data[3] = 0x11;
    MidiEvent e(host);
    EXPECT_EQ(e.getEventType(), MidiEvent::eBankSelect);
    EXPECT_EQ(e.getMIDIChannel(), 3);
    EXPECT_EQ(e.getBankNumber(), 9);
    EXPECT_EQ(e.getRawData()[3], 0x11);
}

}  // namespace MidiEvent_test
