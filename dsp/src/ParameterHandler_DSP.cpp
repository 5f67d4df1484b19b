/*
 * Keeps an effect's parameters in registration order and passes host values on to the engine. The
 * list owns the objects while the ID map borrows the same pointers, so the two are made and
 * dropped together. Calls by index rely on getParameter() for the range check. sendToEngine()
 * takes no argument, so a new value is stored in the parameter before it is called. Chunks find
 * parameters by ID, which leaves them independent of the registration order.
 */
#include "dsp/src/ParameterHandler_DSP.h"

#include "ab/src/InstrumentTypes_AB.h"
#include "gp/src/Common/IStorage_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <cmath>
#include <utility>

namespace QZ::DSP {

namespace {

// The unit text a host sees: one character, the low byte of the unit code.
std::string unitText(const EffectParameterBase& parameter)
{
    // For example, code 0x0148 gives 0x48, "H". A low byte of 0 gives a text of length one holding
    // a zero character, not an empty text.
    return std::string(1, static_cast<char>(parameter.m_iUnitCode & 0xFF));
}

} // namespace

ParameterHandler::ParameterHandler() = default;

ParameterHandler::~ParameterHandler()
{
    // The list holds plain pointers, so destroying it alone would free none of the parameters.
    deInit();
}

void ParameterHandler::init()
{
    deInit(); // a second init starts from an empty list rather than leaking the first
    m_pParameterList = std::make_unique<tParameterList>();
    m_pIDMap = std::make_unique<std::map<std::string, EffectParameterBase*>>();
    addParameters();
}

void ParameterHandler::deInit()
{
    // The objects go before the list that names them. A second call finds no list and deletes
    // nothing.
    if (m_pParameterList) {
        for (EffectParameterBase* parameter : m_pParameterList->parameters)
            delete parameter;
    }
    m_pParameterList.reset();
    m_pIDMap.reset();
}

void ParameterHandler::addParameter(EffectParameterBase* parameter)
{
    if (parameter == nullptr)
        return;
    // A non-null list implies a non-null map, so testing one is enough. A later init() deletes
    // whatever was registered this way.
    if (!m_pParameterList) { // registered before init: start the list here
        m_pParameterList = std::make_unique<tParameterList>();
        m_pIDMap = std::make_unique<std::map<std::string, EffectParameterBase*>>();
    }
    (*m_pIDMap)[parameter->m_strID] = parameter;
    m_pParameterList->parameters.push_back(parameter);
}

unsigned ParameterHandler::getNumParams() const
{
    return m_pParameterList ? static_cast<unsigned>(m_pParameterList->parameters.size()) : 0u;
}

// The index is unsigned, so a host's -1 arrives as a huge number and is refused by the same test.
// Callers must check for null.
EffectParameterBase* ParameterHandler::getParameter(unsigned index) const
{
    if (!m_pParameterList || index >= m_pParameterList->parameters.size())
        return nullptr;
    return m_pParameterList->parameters[index];
}

// A NaN fails both comparisons and would come out unchanged, which is why setParam() and
// setChunk() test for it themselves. 1.2 becomes 1 and -0.5 becomes 0.
float ParameterHandler::clampNormalised(float value)
{
    // Values are normalised whatever range the parameter shows the host.
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

void ParameterHandler::setParam(unsigned index, float value)
{
    EffectParameterBase* parameter = getParameter(index);
    if (parameter == nullptr || std::isnan(value))
        return;
    parameter->m_fValue = clampNormalised(value);
    parameter->sendToEngine();
}

float ParameterHandler::getParam(unsigned index)
{
    const EffectParameterBase* parameter = getParameter(index);
    return parameter ? parameter->m_fValue : 0.0f;
}

void ParameterHandler::getParamName(unsigned index, std::string& text)
{
    const EffectParameterBase* parameter = getParameter(index);
    text = parameter ? parameter->m_strName : std::string();
}

void ParameterHandler::getParamUnit(unsigned index, std::string& text)
{
    const EffectParameterBase* parameter = getParameter(index);
    if (parameter == nullptr) {
        text.clear();
        return;
    }
    text = unitText(*parameter);
}

void ParameterHandler::getParamAsString(unsigned index, std::string& text)
{
    EffectParameterBase* parameter = getParameter(index);
    if (parameter == nullptr) {
        text.clear();
        return;
    }
    parameter->getStringFromValue(text);
}

// The caller sets info.maxNameLength before the call: with 6, a name of ten characters keeps its
// first six, and 0 or less gives an empty name. An index out of range leaves the record as it was.
void ParameterHandler::getParameterInfo(unsigned index, QZ::AB::ParameterInfo& info)
{
    const EffectParameterBase* parameter = getParameter(index);
    if (parameter == nullptr)
        return;
    const std::size_t length = info.maxNameLength > 0 ? static_cast<std::size_t>(info.maxNameLength) : 0u;
    info.name = parameter->m_strName.substr(0, length);
    info.units = unitText(*parameter);
    info.discreteKind = parameter->m_iUnitCode;
    info.flagA = true; // automatable
    info.minimum = parameter->m_fMinimum;
    info.maximum = parameter->m_fMaximum;
    info.defaultValue = parameter->m_fDefaultValue;
    info.numSteps = parameter->m_iNumSteps;
}

// The null test comes before the lookup because the map's key is a std::string, which cannot be
// built from a null pointer.
EffectParameterBase* ParameterHandler::findParamByID(const char* id) const
{
    if (!m_pIDMap || id == nullptr)
        return nullptr;
    const auto it = m_pIDMap->find(id);
    return it == m_pIDMap->end() ? nullptr : it->second;
}

void ParameterHandler::resetToDefault()
{
    if (!m_pParameterList)
        return;
    for (EffectParameterBase* parameter : m_pParameterList->parameters) {
        // The default is stored as it stands, without the clamp that setParam() applies.
        parameter->m_fValue = parameter->m_fDefaultValue;
        parameter->sendToEngine();
    }
}

void ParameterHandler::sendParamValues()
{
    if (!m_pParameterList)
        return;
    for (EffectParameterBase* parameter : m_pParameterList->parameters)
        parameter->sendToEngine();
}

// The order of the writes must match the reads in setChunk(), and a change of layout needs a new
// kChunkVersion. Without a list the chunk is the version and a count of 0.
void ParameterHandler::getChunk(QZ::GP::Stream& stream)
{
    stream.writeU32(kChunkVersion);
    stream.writeU32(getNumParams());
    if (!m_pParameterList)
        return;
    for (const EffectParameterBase* parameter : m_pParameterList->parameters) {
        stream.writeString(parameter->m_strID);
        stream.writeF32(parameter->m_fValue);
    }
}

bool ParameterHandler::setChunk(QZ::GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version != kChunkVersion)
        return false;
    const uint32_t count = stream.readU32();
    if (!stream.isOk())
        return false;

    // Read every entry first: a damaged chunk is refused as a whole instead
    // of leaving the effect half loaded. The count comes from outside, so the
    // loop ends at the first failed read rather than trusting it.
    std::vector<std::pair<EffectParameterBase*, float>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string id = stream.readString();
        const float value = stream.readF32();
        if (!stream.isOk())
            return false;
        // When an ID is registered twice, this finds the later parameter.
        EffectParameterBase* parameter = findParamByID(id.c_str());
        if (parameter == nullptr || std::isnan(value))
            continue; // unknown ID or no usable value: skip the entry
        entries.emplace_back(parameter, clampNormalised(value));
    }
    // From here nothing can fail. Parameters the chunk does not mention keep their values and are
    // not sent again, and an ID listed twice ends with its last value.
    for (const auto& [parameter, value] : entries) {
        parameter->m_fValue = value;
        parameter->sendToEngine();
    }
    return true;
}

} // namespace QZ::DSP
