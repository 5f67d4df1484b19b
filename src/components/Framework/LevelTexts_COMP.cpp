/*
 * Both texts come from one EQTexts call, so volume and gain read alike; the component is only
 * tested for null.
 */
#include "src/components/Framework/LevelTexts_COMP.h"

#include "dsp/src/EQTexts_DSP.h"

namespace QZ::VANE::COMP {

void getVolumeString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQTexts::level(x, text);
}

void getGainString(float x, std::string& text, Component* component)
{
    getVolumeString(x, text, component);
}

} // namespace QZ::VANE::COMP
