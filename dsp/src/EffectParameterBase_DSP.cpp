/*
 * Fills in a parameter's descriptive fields and supplies empty hooks.
 */
#include "dsp/src/EffectParameterBase_DSP.h"

namespace QZ::DSP {

// Null becomes an empty string, since std::string cannot be built from a null pointer.
EffectParameterBase::EffectParameterBase(const char* name, const char* id, int32_t unitCode)
    : m_strName(name ? name : ""), m_strID(id ? id : ""), m_iUnitCode(unitCode)
{
}

EffectParameterBase::~EffectParameterBase() = default;

void EffectParameterBase::getStringFromValue(std::string&) {}

void EffectParameterBase::sendToEngine() {}

} // namespace QZ::DSP
