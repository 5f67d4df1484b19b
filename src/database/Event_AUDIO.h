// The base of every controller event that reaches real-time control: MIDI
// from the host, a host-automation change, the computer keyboard, the two
// foot controllers and the abstract controls. An event holds no data of its
// own; each kind answers whether real-time control handles it, whether it is
// an on/off switch, which control produced it (its fingerprint), which kind it
// is and its value from 0 to 1. Events do not change once set up.
//
// Fingerprints are the keys of every assignment map and are stored in scheme
// files and the state chunk, so their bit layout is a stored format:
// bits 0-7 hold the event kind, the other bits say which control of that kind.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace QZ::VANE::AUDIO {

// The kinds of controller events (bits 0-7 of every fingerprint).
enum KorvaneEvents : int32_t {
    eABMidiEvent = 1,
    eABAutomationEvent = 4,
    eKeyboardEvent = 20,
    eZOVuruziEvent = 22,
    eAbstractEvent = 23,
    eStompdesk2Event = 24,
};

// A 32-bit fingerprint; the tag keeps real and abstract fingerprints apart.
// Ordered as unsigned numbers, so they serve as map keys.
template <int tag>
class EventFingerprint {
public:
    constexpr EventFingerprint() = default;
    constexpr explicit EventFingerprint(uint32_t value) : m_uValue(value) {}
    constexpr uint32_t getValue() const { return m_uValue; }
    constexpr auto operator<=>(const EventFingerprint&) const = default;

private:
    uint32_t m_uValue = 0;
};

class Event {
public:
    // Identifies the control that produced a real event, whatever its value.
    using RealEventFingerprint = EventFingerprint<0>;
    // Identifies an abstract control of the abstract event layer.
    using AbstractEventFingerprint = EventFingerprint<1>;
    // Stands for "no abstract control" where an operation has none to return.
    static constexpr AbstractEventFingerprint kNoAbstractFingerprint{0xFFFFFFFFu};

    virtual ~Event() = default;

    virtual bool isSupported() const { return false; }
    virtual bool isBinary() const { return false; }
    virtual RealEventFingerprint getFingerprint() const { return RealEventFingerprint{}; }
    virtual int32_t getEventType() const { return 0; }
    virtual float getFloatValue() const { return 0.0f; }

    // The kind stored in bits 0-7.
    static int32_t decodeEventType(RealEventFingerprint fingerprint);
    // Writes the kind into bits 0-7 and keeps bits 8-31.
    void encodeEventType(RealEventFingerprint& fingerprint, KorvaneEvents kind) const;
    // The display name of a real control, chosen by its kind; empty for an
    // unknown kind and for abstract events.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);

protected:
    // The stored form of a foot-controller or automation value: below 0 or
    // not a number gives 0, above 1 gives 1.
    static float clampValue(float value);
    // The kind in bits 0-7, a byte in bits 8-15 and a 16-bit field in
    // bits 16-31; each part is cut to its width.
    static RealEventFingerprint makeFingerprint(KorvaneEvents kind, uint32_t bits8to15, uint32_t bits16to31);
    // The byte at bits 8-15 and the upper half word, bits 16-31.
    static uint32_t byte1Of(RealEventFingerprint fingerprint) { return (fingerprint.getValue() >> 8) & 0xFFu; }
    static uint32_t upperOf(RealEventFingerprint fingerprint) { return fingerprint.getValue() >> 16; }
};

} // namespace QZ::VANE::AUDIO
