// A number together with the mode in which it is read, shown and edited.
// A plain value type: copied freely, no virtual operations.
#pragma once

#include <cstdint>

namespace QZ::XGL {

enum eValueMode : uint32_t {
    eValueModeFloat = 0,
    eValueModeInt = 1,
    eValueModeNote = 2,    // a MIDI note number
    eValueModeChannel = 3, // a MIDI channel
    eValueModeDouble = 4,
    eValueModeString = 5, // no payload; the text of an AlphaNumericalValue
};

class Value {
public:
    Value() = default;
    explicit Value(float value);
    Value(int value, eValueMode mode);
    Value(long value, eValueMode mode);
    explicit Value(double value);

    eValueMode getMode() const { return m_eMode; }
    float getFloat() const;
    double getDouble() const;
    int getInt() const;

    void setFloat(float value);
    void setInt(int value);
    // Notes above 127 are cut to 127; negative notes stand for extra texts.
    void setNote(int value);
    // Clamped to 0..16; 0 is "omni".
    void setChannel(int value);
    void setDouble(double value);
    // Converts `other` into this value's own mode; the mode never changes.
    void setValue(const Value& other);

    // Compare by this value's mode; the other's payload is read in this mode.
    bool operator>(const Value& other) const;
    bool operator<(const Value& other) const;
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const;

    static Value getMin(eValueMode mode);
    static Value getMax(eValueMode mode);

    // Rounds to the nearest integer, halves to even; NaN and values outside
    // the signed 32-bit range give -2147483648.
    static int32_t roundToInt(double value);

    static bool isIntegerMode(eValueMode mode) { return mode >= eValueModeInt && mode <= eValueModeChannel; }

protected:
    void setMode(eValueMode mode) { m_eMode = mode; }
    void clearPayload() { m_payload.d = 0.0; }

private:
    // -1: this < other, 0 equal, 1 greater, 2 not comparable (mode 5 or above, NaN).
    int compare(const Value& other) const;

    eValueMode m_eMode = eValueModeFloat;
    union {
        float f;
        int32_t i;
        double d;
    } m_payload{.d = 0.0};
};

} // namespace QZ::XGL
