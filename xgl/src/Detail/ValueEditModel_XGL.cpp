/*
 * Holds a number with its range, mode and print format, and turns it into text and back. Changes
 * of range, format or mode end in setValue, which clamps the value by the rules of the current
 * mode. setValueMode first converts the range, then adapts the format, then clamps, since each
 * step builds on the one before. Formats pass through adjustFormat before a numeric mode prints
 * with them. parseText, dragValue and stepByKey only compute a candidate and leave the stored
 * value alone.
 */
#include "xgl/src/Detail/ValueEditModel_XGL.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace QZ::XGL::DETAIL {

namespace {

constexpr int32_t kModelNoteMax = 127;
constexpr int32_t kModelChannelMax = 16;
const char* const kPitchNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

bool modelEqualNoCase(const std::string& a, const std::string& b)
{
    // toupper is undefined for negative arguments other than EOF, so characters above 127 have to
    // be cast to unsigned first.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Reads one number of type T filling the whole text (white space around it allowed).
template <class T> bool modelReadNumber(const std::string& text, T& out)
{
    std::istringstream in(text);
    in >> out;
    if (in.fail())
        return false;
    in >> std::ws;
    // Only the end of the text counts as success: "12 " is accepted, while "12x" is refused, and
    // so is "1.5" for an int because ".5" is left over.
    return in.eof();
}

// Appends the rest of a format so that it prints literally: a "%%" the
// writer escaped stays as written, a lone '%' is doubled.
void modelAppendLiteral(std::string& out, const std::string& rest)
{
    for (size_t i = 0; i < rest.size(); ++i) {
        out += rest[i];
        if (rest[i] != '%')
            continue;
        // Doubles the sign just copied. If the text already had a pair, its second sign is
        // skipped, so "50%" and "50%%" both become "50%%".
        out += '%';
        if (i + 1 < rest.size() && rest[i + 1] == '%')
            ++i;
    }
}

} // namespace

// The note must not be negative, as the remainder indexes the name table. Note 0 gives "C-2", 60
// gives "C3" and 127 gives "G8". The buffer is the caller's and is returned for use in
// expressions.
const char* ValueEditModel::getNoteName(int32_t note, char* text, size_t size)
{
    std::snprintf(text, size, "%s%d", kPitchNames[note % 12], note / 12 - 2);
    return text;
}

// ---- Formats ----

std::string ValueEditModel::adjustFormat(const std::string& format, eValueMode mode)
{
    // A leading "%%" is a literal percent, not the conversion.
    size_t pos = 0;
    while ((pos = format.find('%', pos)) != std::string::npos && pos + 1 < format.size() && format[pos + 1] == '%')
        pos += 2;
    if (pos == std::string::npos || pos >= format.size())
        return format;
    // Walks through the parts of one printf conversion and rebuilds it in spec for the type the
    // mode passes. In int mode "%5.2f" becomes "%5d": the width is kept, the point and precision
    // are dropped and the letter is replaced.
    enum { kFlags, kWidth, kPoint, kPrecision, kLength, kDone } state = kFlags;
    const bool isInt = mode == eValueModeInt;
    bool widthGiven = false;
    bool converted = false; // ends in a number conversion of the argument's type
    std::string spec = "%";
    size_t i = pos + 1;
    for (; i < format.size() && state != kDone; ++i) {
        const char c = format[i];
        const bool flagsOrWidth = state == kFlags || state == kWidth;
        const bool pointOrPrecision = state == kPoint || state == kPrecision;
        const bool beforeConversion = flagsOrWidth || state == kPrecision;
        switch (c) {
        case ' ': case '#': case '+': case '-':
            if (state == kFlags)
                spec += c;
            break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            // A leading zero is a flag, and the first other digit starts the width: in "%05d" the
            // 0 leaves the state at kFlags and the 5 moves it to kWidth.
            if (flagsOrWidth && (c != '0' || state == kWidth)) {
                widthGiven = widthGiven || state == kFlags;
                spec += c;
                state = kWidth;
            } else if (flagsOrWidth) {
                spec += c; // a '0' flag
            } else if (pointOrPrecision) {
                if (!isInt)
                    spec += c;
                state = kPrecision;
            }
            break;
        case '.':
            if (flagsOrWidth) {
                if (!isInt)
                    spec += c;
                state = kPoint;
            }
            break;
        case 'h': case 'l': case 'L':
            // The argument is always an int or a double: no length modifier reaches the formatter.
            if (beforeConversion)
                state = kLength;
            break;
        case 'e': case 'f': case 'g': case 'E': case 'G':
            if (beforeConversion || state == kLength) {
                spec += isInt ? 'd' : c;
                converted = true;
                state = kDone;
            }
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            // After a length modifier too: the modifier itself was dropped.
            if (beforeConversion || state == kLength) {
                // In the floating modes an integer conversion turns into f, with one decimal if a
                // width was given: "%d" becomes "%f" and "%3d" becomes "%3.1f".
                if (isInt)
                    spec += c;
                else
                    spec += widthGiven ? ".1f" : "f";
                converted = true;
                state = kDone;
            }
            break;
        case 'c': case 'C': case 's': case 'S': case 'n': case 'p':
            if (beforeConversion) {
                // The argument is a number, so a conversion that expects a pointer or character
                // must not reach the formatter. "%s" ends up as "%%?" and prints "%?".
                spec += '?';
                state = kDone;
            }
            break;
        case '*':
            break; // a width or precision from the arguments: there is none
        default:
            spec += c;
            state = kDone;
            break;
        }
    }
    std::string out = format.substr(0, pos); // text and "%%" pairs before the conversion
    if (converted)
        out += spec;
    else
        modelAppendLiteral(out, spec); // no number conversion: the text prints as it stands
    // Only one argument is passed, so later conversions become plain text: "%d of %d" prints 5 as
    // "5 of %d".
    modelAppendLiteral(out, format.substr(i));
    return out;
}

void ValueEditModel::setValueFormat(const std::string& format)
{
    // Note and channel texts do not use the format, so it is stored as given and adapted when
    // setValueMode switches to a numeric mode.
    if (m_eMode == eValueModeNote || m_eMode == eValueModeChannel)
        m_strFormat = format;
    else if (m_eMode < eValueModeString)
        m_strFormat = adjustFormat(format, m_eMode);
    setValue(m_value);
}

// ---- Value and range ----

void ValueEditModel::setValue(const Value& v)
{
    switch (m_eMode) {
    case eValueModeFloat: {
        const float x = v.getFloat();
        // NaN compares false with both limits and would slip through the range checks, so it is
        // sent to the minimum explicitly.
        if (std::isnan(x) || x < m_min.getFloat())
            m_value = m_min;
        else if (x > m_max.getFloat())
            m_value = m_max;
        else
            m_value.setFloat(x);
        break;
    }
    case eValueModeDouble: {
        const double x = v.getDouble();
        if (std::isnan(x) || x < m_min.getDouble())
            m_value = m_min;
        else if (x > m_max.getDouble())
            m_value = m_max;
        else
            m_value.setDouble(x);
        break;
    }
    case eValueModeInt:
    case eValueModeNote:
    case eValueModeChannel: {
        const int n = v.getInt();
        if (n < m_min.getInt())
            m_value = m_min;
        else if (n > m_max.getInt())
            m_value = m_max;
        else if (m_eMode == eValueModeInt)
            m_value.setInt(n);
        else if (m_eMode == eValueModeNote)
            m_value.setNote(std::clamp(n, -int32_t(m_collExtraNotes.size()), kModelNoteMax));
        else
            m_value.setChannel(n);
        break;
    }
    default:
        break;
    }
}

void ValueEditModel::setValueMin(const Value& value)
{
    m_min.setValue(value);
    setValue(m_value);
}

void ValueEditModel::setValueMax(const Value& value)
{
    m_max.setValue(value);
    setValue(m_value);
}

void ValueEditModel::setNoteModeAdditionalValueStrings(const std::vector<std::string>& texts)
{
    m_collExtraNotes = texts;
    // The extra strings take the negative values, the first one -1, so three strings lower the
    // minimum to -3.
    m_min.setValue(Value(-int32_t(texts.size()), eValueModeInt));
    setValue(m_value);
}

void ValueEditModel::convertRange(eValueMode from, eValueMode to)
{
    switch (to) {
    case eValueModeFloat:
        if (from == eValueModeDouble) {
            const double lo = m_min.getDouble(), hi = m_max.getDouble();
            // Limits beyond the float range are cut to its ends, since converting such a double to
            // float is undefined.
            m_min = Value(lo <= -FLT_MAX ? -FLT_MAX : float(lo));
            m_max = Value(hi >= FLT_MAX ? FLT_MAX : float(hi));
        } else {
            m_min = Value(0.0f);
            m_max = Value(1.0f);
        }
        break;
    case eValueModeInt:
        // Whole numbers would leave only two values in a 0 to 1 range, so it is stretched to 0 to
        // 100; other ranges keep their limits as integers.
        if (m_min.getDouble() == 0.0 && m_max.getDouble() == 1.0) {
            m_min = Value(0, eValueModeInt);
            m_max = Value(100, eValueModeInt);
        } else {
            m_min = Value(m_min.getInt(), eValueModeInt);
            m_max = Value(m_max.getInt(), eValueModeInt);
        }
        break;
    case eValueModeNote:
        m_min = Value(0, eValueModeNote);
        m_max = Value(kModelNoteMax, eValueModeNote);
        break;
    case eValueModeChannel:
        m_min = Value(0, eValueModeChannel);
        m_max = Value(kModelChannelMax, eValueModeChannel);
        break;
    case eValueModeDouble:
        if (from == eValueModeFloat) {
            const float lo = m_min.getFloat(), hi = m_max.getFloat();
            // A limit at the end of the float range is treated as no limit and becomes the end of
            // the double range, the reverse of the cut made towards float.
            m_min = Value(lo <= -FLT_MAX ? -DBL_MAX : double(lo));
            m_max = Value(hi >= FLT_MAX ? DBL_MAX : double(hi));
        } else {
            m_min = Value(0.0);
            m_max = Value(1.0);
        }
        break;
    default:
        break;
    }
}

void ValueEditModel::setValueMode(eValueMode mode)
{
    if (mode == m_eMode)
        return;
    const eValueMode from = m_eMode;
    // The mode has to be set before setValueFormat runs, because both the format and the clamping
    // are chosen by m_eMode.
    m_eMode = mode;
    convertRange(from, mode);
    setValueFormat(m_strFormat); // and the value clamped again in the new mode
}

void ValueEditModel::setFromRecord(eValueMode mode, const Value& min, const Value& max, const std::string& format)
{
    // Range and mode are taken over directly, without convertRange or clamping in between; the old
    // value meets the new range once, at the end of setValueFormat.
    m_eMode = mode;
    m_min = min;
    m_max = max;
    setValueFormat(format);
}

// ---- Texts ----

std::string ValueEditModel::convertValueToString(const Value& v, const std::string& previous) const
{
    char text[kTextSize] = "";
    if (m_bShowInvalid)
        return "???";
    switch (m_eMode) {
    case eValueModeFloat:
    case eValueModeDouble: {
        const double x = m_eMode == eValueModeFloat ? double(v.getFloat()) : v.getDouble();
        // A hidden zero leaves the buffer empty, so the result is an empty string.
        if (!(m_bHideZero && x == 0.0))
            std::snprintf(text, sizeof text, m_strFormat.empty() ? "%G" : m_strFormat.c_str(), x);
        break;
    }
    case eValueModeInt: {
        const int n = v.getInt();
        if (!(m_bHideZero && n == 0))
            std::snprintf(text, sizeof text, m_strFormat.empty() ? "%d" : m_strFormat.c_str(), n);
        break;
    }
    case eValueModeNote: {
        const int n = v.getInt();
        const int extras = int(m_collExtraNotes.size());
        if (n >= 0 && n <= kModelNoteMax)
            getNoteName(n, text, sizeof text);
        else if (n < 0 && n >= -extras)
            std::snprintf(text, sizeof text, "%s", m_collExtraNotes[size_t(-n - 1)].c_str());
        else
            return "???";
        break;
    }
    case eValueModeChannel: {
        const int n = v.getInt();
        if (n == 0)
            return "omni";
        if (n < 0 || n > kModelChannelMax)
            return "???";
        std::snprintf(text, sizeof text, "%d", n);
        break;
    }
    default:
        // Other modes have no number to print, so the caller's text is handed back.
        return previous;
    }
    return text;
}

bool ValueEditModel::parseText(const std::string& text, Value& out) const
{
    if (text.empty())
        return false;
    const int32_t extras = int32_t(m_collExtraNotes.size());
    // Float, double and int results come back without a range check, which setValue makes when the
    // value is stored; notes and channels are held to their fixed limits here.
    switch (m_eMode) {
    case eValueModeFloat: {
        float x = 0;
        if (!modelReadNumber(text, x))
            return false;
        out = Value(x);
        return true;
    }
    case eValueModeDouble: {
        double x = 0;
        if (!modelReadNumber(text, x))
            return false;
        out = Value(x);
        return true;
    }
    case eValueModeInt: {
        int x = 0;
        if (!modelReadNumber(text, x))
            return false;
        out = Value(x, eValueModeInt);
        return true;
    }
    case eValueModeNote: {
        char name[kTextSize];
        // Names are tried before numbers, so an extra string that looks like a number is matched
        // as that string.
        for (int32_t n = 0; n <= kModelNoteMax; ++n) {
            if (modelEqualNoCase(text, getNoteName(n, name, sizeof name))) {
                out = Value(n, eValueModeNote);
                return true;
            }
        }
        for (int32_t i = 0; i < extras; ++i) {
            if (modelEqualNoCase(text, m_collExtraNotes[size_t(i)])) {
                // Index 0 maps to -1, the inverse of the lookup in convertValueToString.
                out = Value(-i - 1, eValueModeNote);
                return true;
            }
        }
        int x = 0;
        if (!modelReadNumber(text, x))
            return false;
        out = Value(std::clamp(x, -extras, kModelNoteMax), eValueModeNote);
        return true;
    }
    case eValueModeChannel: {
        if (modelEqualNoCase(text, "OMNI")) {
            out = Value(0, eValueModeInt);
            return true;
        }
        int x = 0;
        if (!modelReadNumber(text, x))
            return false;
        out = Value(std::clamp(x, 0, kModelChannelMax), eValueModeChannel);
        return true;
    }
    default:
        return false;
    }
}

// ---- Drag and keys ----

Value ValueEditModel::dragValue(const Value& start, int32_t dy, bool fine) const
{
    const float step = m_fSensitivity * (fine ? kFineDragFactor : 1.0f);
    const float startValue = start.getFloat();
    const float change = float(dy) * step;
    const float lo = m_min.getFloat(), hi = m_max.getFloat();
    // Drags in powers of ten, which needs positive limits and a positive start because log10 has
    // no finite result otherwise. From 100 with sensitivity 0.01, dy = -100 gives a change of -1,
    // so 2 + 1 = 3 decades and the value 1000, if the range allows it.
    if (m_eSliderMode == eSliderModeLogarithmic && lo > 0.0f && hi > 0.0f && startValue > 0.0f) {
        const double decades = std::clamp(std::log10(double(startValue)) - double(change), std::log10(double(lo)),
                                          std::log10(double(hi)));
        return Value(float(std::pow(10.0, decades)));
    }
    // A positive dy lowers the value: 0.5 with a step of 0.01 and dy = 10 gives 0.4. This linear
    // result is not yet clamped.
    return Value(change == 0.0f ? startValue : startValue - change);
}

bool ValueEditModel::stepByKey(uint32_t key, float& x) const
{
    float small = 1.0f, large = 10.0f;
    if (m_eMode == eValueModeFloat) {
        // Float steps scale with the drag sensitivity: 0.01 gives 0.05 and 0.5. Notes move by a
        // semitone or an octave, and other modes by 1 or 10.
        small = m_fSensitivity * 5.0f;
        large = m_fSensitivity * 50.0f;
    } else if (m_eMode == eValueModeNote) {
        large = 12.0f;
    }
    const float lo = m_min.getFloat(), hi = m_max.getFloat();
    x = m_value.getFloat();
    switch (key) {
    // Home goes to the upper limit and End to the lower one, in line with the up keys raising the
    // value.
    case eKeyHome: x = hi; break;
    case eKeyEnd: x = lo; break;
    case eKeyPageUp: x += large; break;
    case eKeyPageDown: x -= large; break;
    case eKeyUp: x += small; break;
    case eKeyDown: x -= small; break;
    case eKeyPad5:
        // Zero is chosen only when it lies strictly inside the range; otherwise the value stays,
        // but the key still counts as handled.
        if (lo < 0.0f && hi > 0.0f)
            x = 0.0f;
        break;
    default:
        // By now x holds the current value, so callers must go by the result and not by a change
        // in x.
        return false;
    }
    // clamp requires lo not to exceed hi, so the minimum must not be above the maximum.
    x = std::clamp(x, lo, hi);
    return true;
}

} // namespace QZ::XGL::DETAIL
