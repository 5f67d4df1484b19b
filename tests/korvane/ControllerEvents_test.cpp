/*
 * Builds controller events from raw input and compares their answers with fixed tables. An event
 * condenses its source into a 32-bit fingerprint whose lowest byte is the event kind; the other
 * bits depend on that kind. Names are made from the fingerprint alone, so a stored one can be
 * shown without its event. Abstract events have a separate fingerprint type and take their support
 * and value from a source event set beforehand. Values are expected within 0 to 1, with
 * out-of-range input clamped and not-a-number read as 0.
 */
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/ABMidiEvent_AUDIO.h"
#include "src/database/AbstractEvent_AUDIO.h"
#include "src/database/KeyboardEvent_AUDIO.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace ControllerEvents_test {

using namespace QZ::VANE::AUDIO;
using Real = Event::RealEventFingerprint;
using Abstract = Event::AbstractEventFingerprint;

namespace {

// Packs three raw bytes into a host event and lets ABMidiEvent interpret them. The low four bits
// of status are the channel counted from 0, so 0x8F is a note off on channel 16.
std::unique_ptr<Event> midi(uint8_t status, uint8_t data1, uint8_t data2)
{
    QZ::AB::Event host(QZ::AB::eEventMidi);
    host.data[0] = status;
    host.data[1] = data1;
    host.data[2] = data2;
    auto event = std::make_unique<ABMidiEvent>();
    event->setEvent(host);
    return event;
}

// The value is passed on unclamped, because limiting it is the event's job: -0.2 has to come back
// as 0, 1.7 as 1 and not-a-number as 0.
std::unique_ptr<Event> automation(unsigned long slot, float value)
{
    auto event = std::make_unique<ABAutomationEvent>();
    event->setIndex(slot);
    event->setValue(value);
    return event;
}

// Serves both foot controllers, since each has a setupEvent taking a control number and a value.
// Numbers start at 0, although the names shown start at 1.
template <typename T>
std::unique_ptr<Event> foot(int number, float value)
{
    auto event = std::make_unique<T>();
    event->setupEvent(number, value);
    return event;
}

std::unique_ptr<Event> key(unsigned char code, bool down)
{
    auto event = std::make_unique<KeyboardEvent>();
    // Codes above 127 turn negative where char is signed. The event has to read them back as
    // unsigned: 172 must give 0xAC14, without sign bits spilling into the upper half.
    event->setupEvent(static_cast<char>(code), down);
    return event;
}

struct tEventCase {
    const char* what;
    // A factory and not a finished event, so each event is built in the loop and freed at the end
    // of its pass.
    std::function<std::unique_ptr<Event>()> make;
    // The same number reappears as the lowest byte of the fingerprint: 22 is 0x16, 24 is 0x18 and
    // 20 is 0x14.
    int32_t kind;
    bool supported;
    // True for keys and switches, false for controls with a range such as pedals and pitch bend.
    // Unsupported messages answer false as well.
    bool binary;
    // For MIDI the bytes from the top are channel, number, message type and kind: 0x0F070201 is
    // channel 16, controller 7, type 2, kind 1. Automation keeps the slot in the upper 16 bits, so
    // slot 0x12345 is cut to 0x2345, which is 9029. Foot controls and keys put their number in the
    // second-lowest byte: 0x0316 is switch 3 of kind 22.
    uint32_t fingerprint;
    // Pitch bend is (data2 * 128 + data1) / 16384: 64 and 0 give 0.5, and the highest position
    // gives 16383 / 16384, just short of 1. A note gives 1 for velocity 100, not a proportion of
    // it.
    float value;
    const char* name;
};

} // namespace

// Messages real-time control does not handle still have a fingerprint: the
// channel with message type 0, which reads like key 0.
TEST(ControllerEvents, AnswerKindSupportBinaryFingerprintValueAndName)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const tEventCase cases[] = {
        {"note 60 on, channel 1", [] { return midi(0x90, 60, 100); }, 1, true, true, 0x003C0001u, 1.0f, "MIDI Key 60 on"},
        {"velocity 0 is a note off", [] { return midi(0x90, 60, 0); }, 1, true, true, 0x003C0001u, 0.0f, "MIDI Key 60 on"},
        {"note off, channel 16", [] { return midi(0x8F, 127, 64); }, 1, true, true, 0x0F7F0001u, 0.0f, "MIDI Key 127 on"},
        {"controller 7, channel 16, 127", [] { return midi(0xBF, 7, 127); }, 1, true, false, 0x0F070201u, 1.0f, "MIDI CC: # 7"},
        {"controller 0 at 0", [] { return midi(0xB0, 0, 0); }, 1, true, false, 0x00000201u, 0.0f, "MIDI CC: # 0"},
        {"bank select is not handled", [] { return midi(0xB2, 32, 5); }, 1, false, false, 0x02000001u, 0.0f, "MIDI Key 0 on"},
        {"pitch bend lowest, channel 3", [] { return midi(0xE2, 0, 0); }, 1, true, false, 0x02000701u, 0.0f, "MIDI Pitch Bend"},
        {"pitch bend centre", [] { return midi(0xE2, 0, 64); }, 1, true, false, 0x02000701u, 0.5f, "MIDI Pitch Bend"},
        {"pitch bend highest", [] { return midi(0xE2, 127, 127); }, 1, true, false, 0x02000701u, 0.99993896484375f, "MIDI Pitch Bend"},
        {"program change", [] { return midi(0xC1, 3, 0); }, 1, false, false, 0x01000001u, 0.0f, "MIDI Key 0 on"},
        {"channel pressure", [] { return midi(0xD0, 90, 0); }, 1, false, false, 0x00000001u, 0.0f, "MIDI Key 0 on"},
        {"polyphonic pressure", [] { return midi(0xA0, 60, 90); }, 1, false, false, 0x00000001u, 0.0f, "MIDI Key 0 on"},
        {"automation slot 549", [] { return automation(549, 0.25f); }, 4, true, false, 549u * 65536u + 4u, 0.25f, "Automation #549"},
        {"automation keeps 16 bits of the slot", [] { return automation(0x12345, 1.0f); }, 4, true, false, 0x23450004u, 1.0f, "Automation #9029"},
        {"automation below 0", [] { return automation(0, -0.2f); }, 4, true, false, 0x4u, 0.0f, "Automation #0"},
        {"automation not a number", [nan] { return automation(1, nan); }, 4, true, false, 0x10004u, 0.0f, "Automation #1"},
        {"automation above 1", [] { return automation(2, 1.7f); }, 4, true, false, 0x20004u, 1.0f, "Automation #2"},
        {"DK1 switch 0", [] { return foot<ZOVuruziEvent>(0, 1.0f); }, 22, true, true, 0x0016u, 1.0f, "DK1 Switch 1"},
        {"DK1 switch 3", [] { return foot<ZOVuruziEvent>(3, 0.0f); }, 22, true, true, 0x0316u, 0.0f, "DK1 Switch 4"},
        {"DK1 pedal", [] { return foot<ZOVuruziEvent>(4, 0.4f); }, 22, true, false, 0x0416u, 0.4f, "DK1 Pedal"},
        {"DK1 pedal not a number", [nan] { return foot<ZOVuruziEvent>(4, nan); }, 22, true, false, 0x0416u, 0.0f, "DK1 Pedal"},
        {"DK2 switch 5", [] { return foot<Stompdesk2Event>(5, 1.0f); }, 24, true, true, 0x0518u, 1.0f, "DK2 Switch 6"},
        {"DK2 kick-down", [] { return foot<Stompdesk2Event>(6, 1.7f); }, 24, true, true, 0x0618u, 1.0f, "DK2 KickDown"},
        {"DK2 external pedal 1", [] { return foot<Stompdesk2Event>(7, 0.3f); }, 24, true, false, 0x0718u, 0.3f, "DK2 External Pedal 1"},
        {"DK2 external pedal 2", [] { return foot<Stompdesk2Event>(8, -0.2f); }, 24, true, false, 0x0818u, 0.0f, "DK2 External Pedal 2"},
        {"DK2 pedal", [] { return foot<Stompdesk2Event>(9, 0.5f); }, 24, true, false, 0x0918u, 0.5f, "DK2 Pedal"},
        {"DK2 preset display", [] { return foot<Stompdesk2Event>(10, 0.5f); }, 24, true, false, 0x0A18u, 0.5f, ""},
        {"key A down", [] { return key(65, true); }, 20, true, true, 0x4114u, 1.0f, "Key A"},
        {"key F12 up", [] { return key(172, false); }, 20, true, true, 0xAC14u, 0.0f, "Key F12"},
    };
    for (const tEventCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Event> event = c.make();
        EXPECT_EQ(event->getEventType(), c.kind);
        EXPECT_EQ(event->isSupported(), c.supported);
        EXPECT_EQ(event->isBinary(), c.binary);
        EXPECT_EQ(event->getFingerprint().getValue(), c.fingerprint);
        // The comparison is exact, so a value already in range, such as 0.4, must come through
        // without rounding.
        EXPECT_EQ(event->getFloatValue(), c.value);
        // The kind is available twice, from the event and from its fingerprint, and the two must
        // agree.
        EXPECT_EQ(Event::decodeEventType(event->getFingerprint()), c.kind);
        EXPECT_EQ(Event::getHumanReadable(event->getFingerprint()), c.name);
    }
}

TEST(ControllerEvents, MidiNamesOfEveryStoredMessageType)
{
    // A key-off fingerprint is never made (on and off share one), but a
    // stored one still reads.
    EXPECT_EQ(Event::getHumanReadable(Real{0x0F400101u}), "MIDI Key 64 off");
    // Message type 3 has no name. Unnamed types, kinds and control numbers all give an empty text;
    // the last line below is control 11 of kind 24, one past the highest number in the table
    // above.
    EXPECT_EQ(Event::getHumanReadable(Real{0x00000301u}), "");
    EXPECT_EQ(Event::getHumanReadable(Real{0x00000517u}), "") << "abstract kind";
    EXPECT_EQ(Event::getHumanReadable(Real{0x00000002u}), "") << "unknown kind";
    EXPECT_EQ(Event::getHumanReadable(Real{0x00000B18u}), "");
}

TEST(ControllerEvents, EncodeEventTypeKeepsTheUpperBits)
{
    Real fingerprint{0xABCDEF01u};
    ZOVuruziEvent event;
    // The kind comes from the argument and not from the object the call is made on, so a
    // ZOVuruziEvent can write kind 24. Only the lowest byte changes, from 0x01 to 0x18.
    event.encodeEventType(fingerprint, eStompdesk2Event);
    EXPECT_EQ(fingerprint.getValue(), 0xABCDEF18u);
    EXPECT_EQ(Event::decodeEventType(fingerprint), eStompdesk2Event);
}

TEST(ControllerEvents, KeyNames)
{
    // A code without a name becomes the single character with that code. The unnamed codes 26,
    // 127, 133, 160 and 173 each lie directly beside a named one, so a range that is off by one
    // shows up here.
    const std::pair<unsigned, const char*> cases[] = {
        {1, "ESC"},        {2, "ESC"},          {3, "Minus"},        {12, "Backslash"},     {19, "Space"},
        {25, "PgDown"},    {128, "NumLock"},    {132, "Right"},      {144, "Numpad 0"},     {153, "Numpad 9"},
        {154, "Numpad /"}, {158, "Numpad Point"}, {159, "Numpad Enter"}, {161, "F1"},        {172, "F12"},
        {65, "A"},         {26, "\x1A"},        {127, "\x7F"},       {133, "\x85"},         {160, "\xA0"},
        {173, "\xAD"},     {255, "\xFF"},
    };
    for (const auto& [code, name] : cases) {
        // The text starts filled to prove that makeKeyVisible replaces it and does not append.
        std::string text = "previous";
        KeyboardEvent::makeKeyVisible(text, static_cast<char>(code));
        EXPECT_EQ(text, name) << code;
    }
    // Code 0 cannot be a row of the table: its names are C strings, which end at the first zero
    // character, so the expected text needs an explicit length of one.
    std::string text;
    KeyboardEvent::makeKeyVisible(text, 0);
    EXPECT_EQ(text, std::string(1, '\0')) << "code 0 is the single character 0";
}

TEST(ControllerEvents, AbstractFingerprintsAndNames)
{
    struct tCase {
        AbstractEvent::eAbstractTypes type;
        unsigned short index;
        // The index takes the upper 16 bits, the type the next byte and kind 0x17 the lowest:
        // index 3 with type 2 gives 0x00030217.
        uint32_t fingerprint;
        // True for types 3 to 8, the preset and bank commands. A controller, a switch and eNone
        // are not selectors.
        bool selector;
        // Numbers are shown from 1. Index 0xFFFF has to read "Bank 65536", so adding the one must
        // not wrap around in 16 bits.
        const char* name;
    };
    const tCase cases[] = {
        {AbstractEvent::eNone, 0, 0x00000017u, false, ""},
        {AbstractEvent::eController, 0, 0x00000117u, false, "Controller 1"},
        {AbstractEvent::eSwitch, 3, 0x00030217u, false, "Switch 4"},
        {AbstractEvent::ePrevPreset, 0, 0x00000317u, true, "Prev Preset"},
        {AbstractEvent::eNextPreset, 0, 0x00000417u, true, "Next Preset"},
        {AbstractEvent::ePresetN, 0, 0x00000517u, true, "Preset 1"},
        {AbstractEvent::ePrevBank, 0, 0x00000617u, true, "Prev Bank"},
        {AbstractEvent::eNextBank, 0, 0x00000717u, true, "Next Bank"},
        {AbstractEvent::eBankN, 0xFFFF, 0xFFFF0817u, true, "Bank 65536"},
    };
    for (const tCase& c : cases) {
        AbstractEvent event;
        event.setIndex(c.index);
        event.setType(c.type);
        const Abstract fingerprint = event.getAbstractFingerprint();
        EXPECT_EQ(fingerprint.getValue(), c.fingerprint);
        EXPECT_EQ(AbstractEvent::getIndex(fingerprint), c.index);
        EXPECT_EQ(AbstractEvent::getType(fingerprint), c.type);
        EXPECT_EQ(AbstractEvent::isPresetOrBankSelector(fingerprint), c.selector);
        EXPECT_EQ(AbstractEvent::getHumanReadable(fingerprint), c.name);
        // This event has no source, so its real fingerprint stays 0 even though the abstract one
        // is filled in.
        EXPECT_EQ(event.getFingerprint().getValue(), 0u);
    }
    // Type 9 is one past the last command. It has no name and is not a selector.
    EXPECT_EQ(AbstractEvent::getHumanReadable(Abstract{0x00000917u}), "");
    EXPECT_FALSE(AbstractEvent::isPresetOrBankSelector(Abstract{0x00000917u}));
}

TEST(ControllerEvents, AbstractEventAnswersForItsSource)
{
    AbstractEvent event;
    EXPECT_FALSE(event.isSupported()) << "no source";
    EXPECT_EQ(event.getFloatValue(), 0.0f);
    EXPECT_EQ(event.getEventType(), eAbstractEvent);

    const std::unique_ptr<Event> bankSelect = midi(0xB0, 32, 90);
    // A source that cannot be handled makes the abstract event unsupported too. The source is
    // passed as a raw pointer and stays owned by this test.
    event.setupEvent(2, bankSelect.get());
    EXPECT_FALSE(event.isSupported());

    const std::unique_ptr<Event> pedal = foot<Stompdesk2Event>(9, 0.75f);
    event.setupEvent(1, pedal.get());
    event.setType(AbstractEvent::eController);
    // The binary answer is set explicitly from the source, as a separate step after setupEvent.
    event.setBinary(pedal->isBinary());
    EXPECT_TRUE(event.isSupported());
    EXPECT_FALSE(event.isBinary());
    EXPECT_EQ(event.getFloatValue(), 0.75f);
    // Index 1 comes from setupEvent and type 1 from setType, which together with kind 0x17 give
    // 0x00010117.
    EXPECT_EQ(event.getAbstractFingerprint().getValue(), 0x00010117u);
}

TEST(ControllerEvents, FingerprintsOrderAsUnsignedAndStayApart)
{
    // Mixing up the two fingerprint types, or passing a bare number for a real one, has to fail at
    // compile time. That is why values are written as Real{...} throughout.
    static_assert(!std::is_convertible_v<Real, Abstract> && !std::is_convertible_v<Abstract, Real>);
    static_assert(!std::is_convertible_v<uint32_t, Real>);
    // The map sorts its keys, so the walk below must meet 1, 2, 3. A signed comparison would put
    // 0x80000000 and 0xFFFFFFFF before 1.
    std::map<Real, int> keys{{Real{0xFFFFFFFFu}, 3}, {Real{1u}, 1}, {Real{0x80000000u}, 2}};
    int expected = 1;
    for (const auto& [fingerprint, order] : keys)
        EXPECT_EQ(order, expected++) << fingerprint.getValue();
    // The "none" marker cannot collide with an abstract event's fingerprint, because its lowest
    // byte is 0xFF and not 0x17.
    EXPECT_EQ(Event::kNoAbstractFingerprint.getValue(), 0xFFFFFFFFu);
}

TEST(ControllerEvents, BaseAndConstructedEventsAnswerZero)
{
    // Events must be readable straight after construction, before any setup call, so each field
    // needs a defined starting value.
    ABAutomationEvent automationEvent;
    EXPECT_EQ(automationEvent.getIndex(), 0u);
    EXPECT_EQ(automationEvent.getValue(), 0.0f);
    ZOVuruziEvent dk1;
    EXPECT_EQ(dk1.getNumSwitch(), 0);
    EXPECT_EQ(dk1.getValue(), 0.0f);
    KeyboardEvent keyEvent;
    EXPECT_EQ(keyEvent.getKey(), 0);
    EXPECT_FALSE(keyEvent.getDown());
    AbstractEvent abstractEvent;
    EXPECT_EQ(abstractEvent.getIndex(), 0);
    EXPECT_EQ(abstractEvent.getType(), AbstractEvent::eNone);
    EXPECT_EQ(abstractEvent.getSource(), nullptr);
    EXPECT_FALSE(abstractEvent.isBinary());
}

}  // namespace ControllerEvents_test
