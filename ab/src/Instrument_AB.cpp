/*
 * Supplies the default answers an instrument gives: bus, program, bank and parameter names, a 0..1
 * parameter description, and conversions between scaled values, unscaled values and text. The
 * conversions ask the virtual getParameterInfo for the range, so an instrument that overrides it
 * gets matching conversions and texts as well. Automation gestures go from the instrument to its
 * interface.
 */
#include "ab/src/Instrument_AB.h"

#include "ab/src/InterfaceBase_AB.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace QZ::AB {

IInstrument::IInstrument(InterfaceBase* interface, uint32_t numParameters)
    : m_pInterface(interface), m_uNumParameters(numParameters)
{
}

IInstrument::~IInstrument()
{
    m_outputs.clear();
    m_inputs.clear();
}

namespace {

// Default bus names by the space the caller offers: "Out 1", "Out1", "O1",
// "1" (inputs: "In 1", "In1", "I1", "1").
void defaultBusName(uint32_t bus, BusProperties& properties, bool output)
{
    properties.channelFormat = 2;
    const int32_t L = properties.maxNameLength;
    // The channel format is filled in even when no name is wanted; the name then stays as the
    // caller left it.
    if (L <= 0)
        return;
    const std::string n = std::to_string(uint64_t(bus) + 1);
    if (output) {
        if (L > 4)
            properties.name = "Out " + n;
        else if (L == 4)
            properties.name = "Out" + n;
        else if (L >= 2)
            properties.name = "O" + n;
        else
            properties.name = n;
    } else {
        if (L > 3)
            properties.name = "In " + n;
        else if (L == 3)
            properties.name = "In" + n;
        else if (L == 2)
            properties.name = "I" + n;
        else
            properties.name = n;
    }
}

} // namespace

bool IInstrument::getInputBusProperties(uint32_t bus, BusProperties& properties)
{
    defaultBusName(bus, properties, false);
    return true;
}

bool IInstrument::getOutputBusProperties(uint32_t bus, BusProperties& properties)
{
    defaultBusName(bus, properties, true);
    return true;
}

void IInstrument::getProgramName(int32_t, std::string& name)
{
    name = "<empty>";
}

void IInstrument::getBankName(int32_t, std::string& name)
{
    name = "<empty>";
}

void IInstrument::getParameterName(uint32_t index, int32_t, std::string& name)
{
    name = "Param " + std::to_string(uint64_t(index) + 1);
}

void IInstrument::getParameterInfo(uint32_t index, ParameterInfo& info)
{
    // A caller that needs only the range leaves maxNameLength at 0 and saves building the name, as
    // the conversions below do. Fields not set here, such as stepped and flagB, keep the caller's
    // values.
    if (info.maxNameLength != 0)
        getParameterName(index, info.maxNameLength, info.name);
    info.units.clear();
    info.flagA = true;
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    info.defaultValue = 0.5f;
    info.numSteps = 0;
    info.reserved1 = 0;
    info.orientation = 0;
}

// With a range of 20 to 220, 0.25 gives 70. The input is not limited, so 1.5 gives 320.
float IInstrument::convertParameterScaledToUnscaled(uint32_t index, float scaledValue)
{
    ParameterInfo info;
    getParameterInfo(index, info);
    return info.minimum + (info.maximum - info.minimum) * scaledValue;
}

float IInstrument::convertParameterUnscaledToScaled(uint32_t index, float unscaledValue)
{
    ParameterInfo info;
    getParameterInfo(index, info);
    // In a range of 20 to 220, 70 gives 0.25 and 300 is limited to 1. With minimum equal to
    // maximum the division yields an infinity or NaN, which the checks below turn into 1 or 0.
    float v = (unscaledValue - info.minimum) / (info.maximum - info.minimum);
    if (v > 1.0f)
        return 1.0f;
    if (!(v >= 0.0f)) // below 0 or not a number
        return 0.0f;
    return v;
}

bool IInstrument::getParameterAsString(uint32_t index, float scaledValue, std::string& text)
{
    std::ostringstream s;
    s << std::setprecision(7) << convertParameterScaledToUnscaled(index, scaledValue);
    text = s.str();
    return true;
}

bool IInstrument::getParameterAsString(uint32_t index, std::string& text)
{
    return getParameterAsString(index, getParameterValue(index), text);
}

bool IInstrument::setParameterFromString(uint32_t index, const std::string& text, eThread thread)
{
    std::istringstream s(text);
    float value = 0.0f;
    // Reading stops at the first character that cannot belong to the number, so "70 Hz" sets 70;
    // text without a leading number changes nothing.
    if (!(s >> value))
        return false;
    setParameterValue(index, convertParameterUnscaledToScaled(index, value), thread);
    return true;
}

// Without an interface the gesture is dropped, here and in the two methods below.
void IInstrument::touchAutomationParameter(uint32_t index, eThread thread)
{
    if (m_pInterface != nullptr)
        m_pInterface->touchAutomationParameter(index, thread);
}

void IInstrument::changeAutomationParameter(uint32_t index, float scaledValue, eThread thread)
{
    if (m_pInterface != nullptr)
        m_pInterface->changeAutomationParameter(index, scaledValue, thread);
}

void IInstrument::releaseAutomationParameter(uint32_t index, eThread thread)
{
    if (m_pInterface != nullptr)
        m_pInterface->releaseAutomationParameter(index, thread);
}

} // namespace QZ::AB
