/*
 * Holds one control's description and current value, and converts between that value and text.
 * Value texts come from the owning process, names from the control's own list, and typed numbers
 * are parsed without either.
 */
#include "rtas/NativeControl_RTAS.h"

#include "rtas/NativeProcess_RTAS.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QZ::RTAS {

NativeControl::NativeControl(const PlugInControl& record, NativeProcess* process)
    : m_record(record), m_pProcess(process), m_iValue(record.defaultValue)
{
}

void NativeControl::InitMinimalControlSet(const PlugInControl& record)
{
    m_record = record;
    SetValue(record.defaultValue);
}

std::string NativeControl::GetNameOfLength(int32_t maxLength) const
{
    const std::string& list = m_record.nameList;
    // An empty name ends the search, so zero padding behind the last name is not taken for one.
    // With Cutoff and Cut listed, a maxLength of 5 passes over the first and returns Cut.
    for (size_t at = 0; at < list.size() && list[at] != '\0';) {
        const size_t end = list.find('\0', at);
        const std::string name = list.substr(at, end - at);
        if (int32_t(name.size()) < maxLength)
            return name;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

std::string NativeControl::GetValueString(int32_t maxLength, int32_t value) const
{
    if (m_pProcess == nullptr || maxLength <= 1)
        return {};
    // The identifier counts parameters from 0, the process counts controls from 1.
    std::string text = m_pProcess->getValueText(m_record.identifier + 1, value);
    if (text.size() >= size_t(maxLength))
        text.resize(size_t(maxLength - 1));
    return text;
}

int32_t NativeControl::ConvertStringToValue(const char* text)
{
    double v = text != nullptr ? std::strtod(text, nullptr) : 0.0;
    if (!std::isfinite(v))
        v = 0.0;
    // The largest value below 1 that the signed 32-bit range holds.
    constexpr double kHighest = 2147483647.0 / 2147483648.0;
    // The text 1 thus becomes 2147483647, -1 becomes -2147483648 and 0.5 becomes 1073741824.
    v = std::clamp(v, -1.0, kHighest);
    return int32_t(v * 2147483648.0);
}

bool NativeControl::IsKeyValid(long key)
{
    return (key >= '0' && key <= '9') || key == '.' || key == 8 || key == 28 || key == 29;
}

} // namespace QZ::RTAS
