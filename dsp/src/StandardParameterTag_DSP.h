// The tag of one EffectParameter of a standard wrapper, made from two
// captureless lambdas: how the value (0..1) reaches the effect and how it
// reads as text.
//
//   using RateTag = StandardParameterTag<StandardTremolo,
//       [](StandardTremolo& e, float v) { e.setParamRate(v); },
//       [](const StandardTremolo& e, float v, std::string& t) { e.getRateString(v, t); }>;
#pragma once

#include <string>

namespace QZ::DSP {

template <class E, auto Send, auto Text>
struct StandardParameterTag {
    using Effect = E;
    static void send(Effect& effect, float value) { Send(effect, value); }
    static void toString(const Effect& effect, float value, std::string& text) { Text(effect, value, text); }
};

} // namespace QZ::DSP
