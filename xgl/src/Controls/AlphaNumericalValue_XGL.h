// A number or a text: the value of one list cell. Numeric modes behave as
// Value; string mode holds the text.
#pragma once

#include "xgl/src/Controls/Value_XGL.h"

#include <string>

namespace QZ::XGL {

class AlphaNumericalValue : private Value {
public:
    AlphaNumericalValue() { setMode(eValueModeString); }
    explicit AlphaNumericalValue(const std::string& text) : m_strText(text) { setMode(eValueModeString); }
    explicit AlphaNumericalValue(const Value& value) : Value(value) {}
    explicit AlphaNumericalValue(float value) : Value(value) {}
    AlphaNumericalValue(int value, eValueMode mode) : Value(value, mode) {}
    AlphaNumericalValue(long value, eValueMode mode) : Value(value, mode) {}
    explicit AlphaNumericalValue(double value) : Value(value) {}

    Value& getNumericalValue() { return *this; }
    const Value& getNumericalValue() const { return *this; }
    using Value::getMode;

    void setString(const std::string& text);
    float getFloat() const;
    double getDouble() const;
    int getInt() const;
    // Numeric modes format the number into the stored text first ("%g" for
    // float and double, "%d" for the integer modes).
    const std::string& getString() const;

    void setValue(const AlphaNumericalValue& other);

    bool operator==(const AlphaNumericalValue& other) const;
    bool operator!=(const AlphaNumericalValue& other) const;
    bool operator<(const AlphaNumericalValue& other) const;
    bool operator>(const AlphaNumericalValue& other) const;

private:
    // Case-blind text order: -1, 0 or 1.
    int compareTextNoCase(const AlphaNumericalValue& other) const;

    mutable std::string m_strText;
};

} // namespace QZ::XGL
