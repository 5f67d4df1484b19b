// One host-facing parameter of an effect wrapper (see ParameterHandler).
#pragma once

#include <cstdint>
#include <string>

namespace QZ::DSP {

class EffectParameterBase {
public:
    // name: display name ("Time"); id: short key in chunks ("ti"); unitCode:
    // a small code of the parameter's kind, passed on uninterpreted.
    EffectParameterBase(const char* name, const char* id, int32_t unitCode);
    virtual ~EffectParameterBase();

    // Writes the value as text; nothing in the base.
    virtual void getStringFromValue(std::string& text);
    // Passes the value to the effect; nothing in the base.
    virtual void sendToEngine();

    float m_fValue = 0.0f;          // normalised 0..1
    float m_fDefaultValue = -1.0f;  // every concrete parameter sets one in 0..1
    float m_fMinimum = 0.0f;
    float m_fMaximum = 1.0f;
    int32_t m_iNumSteps = 128;
    std::string m_strName;
    std::string m_strID;
    int32_t m_iUnitCode;
    int32_t m_iGroup = 0;           // 1 or 2 in the concrete parameters; unread here
};

} // namespace QZ::DSP
