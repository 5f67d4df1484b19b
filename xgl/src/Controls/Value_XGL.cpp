/*
 * Stores a number in a union whose active member is chosen by m_eMode, so the setters and getters
 * look at the mode before they touch the payload. The setters replace both mode and payload, while
 * setValue keeps the mode and routes the converted number through the matching setter, so note and
 * channel limits apply there too. The integer constructors store the number unclamped. Comparisons
 * share compare(), which does not convert between modes.
 */
#include "xgl/src/Controls/Value_XGL.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace QZ::XGL {

namespace {
constexpr int32_t kValueNoteMax = 127;
constexpr int32_t kValueChannelMax = 16;
} // namespace

Value::Value(float value) { setFloat(value); }

Value::Value(int value, eValueMode mode) : m_eMode(mode) { m_payload.i = value; }

Value::Value(long value, eValueMode mode) : m_eMode(mode) { m_payload.i = int32_t(value); }

Value::Value(double value) { setDouble(value); }

// Halves go to the even neighbour: 2.5 has below 2 and stays 2, 3.5 has below 3 and becomes 4, and
// -2.5 has below -3 and becomes -2.
int32_t Value::roundToInt(double value)
{
    if (std::isnan(value))
        return INT32_MIN;
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. Infinity is caught here as well.
    if (rounded < double(INT32_MIN) || rounded > double(INT32_MAX))
        return INT32_MIN;
    return int32_t(rounded);
}

float Value::getFloat() const
{
    if (m_eMode == eValueModeFloat)
        return m_payload.f;
    if (isIntegerMode(m_eMode))
        return float(m_payload.i);
    if (m_eMode == eValueModeDouble)
        return float(m_payload.d);
    return 0.0f;
}

double Value::getDouble() const
{
    if (m_eMode == eValueModeFloat)
        return m_payload.f;
    if (isIntegerMode(m_eMode))
        return m_payload.i;
    if (m_eMode == eValueModeDouble)
        return m_payload.d;
    return 0.0;
}

int Value::getInt() const
{
    if (isIntegerMode(m_eMode))
        return m_payload.i;
    if (m_eMode == eValueModeFloat)
        return roundToInt(m_payload.f);
    if (m_eMode == eValueModeDouble)
        return roundToInt(m_payload.d);
    return 0;
}

void Value::setFloat(float value)
{
    m_eMode = eValueModeFloat;
    // Clearing the widest member first leaves no bytes of an earlier double behind the narrower
    // float.
    m_payload.d = 0.0;
    m_payload.f = value;
}

void Value::setInt(int value)
{
    m_eMode = eValueModeInt;
    m_payload.d = 0.0;
    m_payload.i = value;
}

void Value::setNote(int value)
{
    setInt(std::min(value, kValueNoteMax));
    // setInt has just set the mode to Int, so the note mode must be written after it.
    m_eMode = eValueModeNote;
}

void Value::setChannel(int value)
{
    setInt(std::clamp(value, 0, kValueChannelMax));
    m_eMode = eValueModeChannel;
}

void Value::setDouble(double value)
{
    m_eMode = eValueModeDouble;
    m_payload.d = value;
}

void Value::setValue(const Value& other)
{
    // A source without a number counts as zero. A channel value set from one therefore becomes 0,
    // and a note value set from the float 130.0 becomes 127.
    const bool otherNumeric = other.m_eMode < eValueModeString;
    switch (m_eMode) {
    case eValueModeFloat:
        setFloat(otherNumeric ? other.getFloat() : 0.0f);
        break;
    case eValueModeInt:
        setInt(otherNumeric ? other.getInt() : 0);
        break;
    case eValueModeNote:
        setNote(otherNumeric ? other.getInt() : 0);
        break;
    case eValueModeChannel:
        setChannel(otherNumeric ? other.getInt() : 0);
        break;
    case eValueModeDouble:
        setDouble(otherNumeric ? other.getDouble() : 0.0);
        break;
    default:
        break;
    }
}

int Value::compare(const Value& other) const
{
    // NaN is neither less, greater nor equal, so it falls through to 2.
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : (a == b ? 0 : 2)); };
    if (m_eMode == eValueModeFloat)
        return order(m_payload.f, other.m_payload.f);
    if (isIntegerMode(m_eMode))
        return order(m_payload.i, other.m_payload.i);
    if (m_eMode == eValueModeDouble)
        return order(m_payload.d, other.m_payload.d);
    return 2;
}

bool Value::operator>(const Value& other) const { return compare(other) == 1; }
bool Value::operator<(const Value& other) const { return compare(other) == -1; }
bool Value::operator==(const Value& other) const { return compare(other) == 0; }
// Not the plain negation of ==: with NaN in a numeric mode != is true, but in string mode both ==
// and != are false.
bool Value::operator!=(const Value& other) const
{
    const int c = compare(other);
    return c == -1 || c == 1 || (c == 2 && m_eMode < eValueModeString);
}

Value Value::getMin(eValueMode mode)
{
    switch (mode) {
    case eValueModeFloat:
        // -FLT_MAX is the lowest float; FLT_MIN would be the smallest positive normal one.
        return Value(-FLT_MAX);
    case eValueModeInt:
        return Value(INT32_MIN, mode);
    case eValueModeNote:
        return Value(0, mode);
    case eValueModeChannel:
        // The default range starts at 1, although setChannel also accepts 0.
        return Value(1, mode);
    case eValueModeDouble:
        return Value(-DBL_MAX);
    default:
        return Value(0, mode);
    }
}

Value Value::getMax(eValueMode mode)
{
    switch (mode) {
    case eValueModeFloat:
        return Value(FLT_MAX);
    case eValueModeInt:
        return Value(INT32_MAX, mode);
    case eValueModeNote:
        return Value(kValueNoteMax, mode);
    case eValueModeChannel:
        return Value(kValueChannelMax, mode);
    case eValueModeDouble:
        return Value(DBL_MAX);
    default:
        return Value(0, mode);
    }
}

} // namespace QZ::XGL
