// A parameter of an effect wrapper bound to one setter of its effect.
#pragma once

#include "dsp/src/EffectParameterBase_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::DSP {

// Tag describes the parameter:
//   struct TimeTag {
//       using Effect = DelayEffect;
//       static void send(Effect& effect, float value) { effect.setParamTime(value); }
//       static void toString(float value, std::string& text);   // optional
//   };
// Without toString the value is shown with two decimals. A text that depends
// on the effect's state (a rate shown in Hz or as a note value) comes from
//       static void toString(const Effect& effect, float value, std::string& text);
template <class Tag>
class EffectParameter : public EffectParameterBase {
public:
    using Effect = typename Tag::Effect;

    EffectParameter(Effect* effect, const char* name, const char* id, int32_t unitCode, float defaultValue = 0.0f)
        : EffectParameterBase(name, id, unitCode), m_pEffect(effect)
    {
        m_fDefaultValue = defaultValue;
        m_fValue = defaultValue;
    }

    void sendToEngine() override { Tag::send(*m_pEffect, m_fValue); }

    void getStringFromValue(std::string& text) override
    {
        if constexpr (requires(std::string& t) { Tag::toString(0.0f, t); }) {
            Tag::toString(m_fValue, text);
        } else if constexpr (requires(const Effect& e, std::string& t) { Tag::toString(e, 0.0f, t); }) {
            Tag::toString(*m_pEffect, m_fValue, text);
        } else {
            formatNumber(text, "%.2f", static_cast<double>(m_fValue));
        }
    }

    Effect* m_pEffect;
};

} // namespace QZ::DSP
