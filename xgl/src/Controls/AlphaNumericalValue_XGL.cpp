/*
 * Stores a cell as a number in the Value base or as text in m_strText, with the mode deciding
 * which one counts. Reads convert on demand: text is parsed for numbers, and numbers are formatted
 * into m_strText. Assignment keeps the target's mode, and comparisons follow the mode of the left
 * operand.
 */
#include "xgl/src/Controls/AlphaNumericalValue_XGL.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace QZ::XGL {

namespace {
constexpr size_t kValueTextSize = 256;
} // namespace

void AlphaNumericalValue::setString(const std::string& text)
{
    clearPayload();
    setMode(eValueModeString);
    m_strText = text;
}

float AlphaNumericalValue::getFloat() const
{
    // Text that does not start with a number reads as 0; trailing characters are ignored, so "1.5
    // dB" gives 1.5.
    return getMode() == eValueModeString ? float(std::atof(m_strText.c_str())) : Value::getFloat();
}

double AlphaNumericalValue::getDouble() const
{
    // The text's integer part only: "2.5" reads as 2.0.
    return getMode() == eValueModeString ? double(std::atoi(m_strText.c_str())) : Value::getDouble();
}

int AlphaNumericalValue::getInt() const
{
    return getMode() == eValueModeString ? std::atoi(m_strText.c_str()) : Value::getInt();
}

// In a numeric mode each call rewrites m_strText even though the method is const, so a reference
// obtained earlier changes with it. "%g" keeps six significant digits: 1234567.0 becomes
// "1.23457e+06".
const std::string& AlphaNumericalValue::getString() const
{
    char text[kValueTextSize];
    const eValueMode mode = getMode();
    if (mode == eValueModeFloat || mode == eValueModeDouble)
        std::snprintf(text, sizeof text, "%g", Value::getDouble());
    else if (isIntegerMode(mode))
        std::snprintf(text, sizeof text, "%d", Value::getInt());
    else
        return m_strText;
    m_strText = text;
    return m_strText;
}

void AlphaNumericalValue::setValue(const AlphaNumericalValue& other)
{
    // The target's mode wins: a text cell given the integer 5 holds "5" and stays text.
    if (getMode() == eValueModeString)
        m_strText = other.getString();
    else
        Value::setValue(other.getNumericalValue());
}

int AlphaNumericalValue::compareTextNoCase(const AlphaNumericalValue& other) const
{
    const std::string& a = m_strText;
    const std::string& b = other.m_strText;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // The cast matters, since toupper is undefined for negative values other than EOF and a
        // plain char above 127 may be negative.
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool AlphaNumericalValue::operator==(const AlphaNumericalValue& other) const
{
    // Equality of texts respects case, unlike the order below: "abc" and "ABC" are not equal, yet
    // neither sorts before the other.
    return getMode() == eValueModeString ? m_strText == other.m_strText : Value::operator==(other);
}

bool AlphaNumericalValue::operator!=(const AlphaNumericalValue& other) const
{
    return getMode() == eValueModeString ? m_strText != other.m_strText : Value::operator!=(other);
}

bool AlphaNumericalValue::operator<(const AlphaNumericalValue& other) const
{
    return getMode() == eValueModeString ? compareTextNoCase(other) < 0 : Value::operator<(other);
}

bool AlphaNumericalValue::operator>(const AlphaNumericalValue& other) const
{
    return getMode() == eValueModeString ? compareTextNoCase(other) > 0 : Value::operator>(other);
}

} // namespace QZ::XGL
