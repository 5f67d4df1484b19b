/*
 * Formats parameter values as display text in local buffers whose size bounds the output, so a
 * long number is cut short.
 */
#include "src/components/Modulators/ModifierTexts_COMP.h"

#include "dsp/src/ExpTable_DSP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

void ModifierTexts::timeOfNote(float note, std::string& text)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%5.0f ms",
                  static_cast<double>(1000.0f / QZ::DSP::ExpTable::getFreqFromPitch(note)));
    text = buffer;
}

void ModifierTexts::offset(float value, std::string& text, Component*)
{
    char buffer[64];
    // A value of 1.25 reads "0.25" and 0.5 reads "-0.50".
    std::snprintf(buffer, sizeof buffer, "%1.2f", static_cast<double>(value - 1.0f));
    text = buffer;
}

} // namespace QZ::VANE::COMP
