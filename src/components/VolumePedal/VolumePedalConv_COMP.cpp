/*
 * Formats 0 to 1 level positions as signed decibel texts.
 */
#include "src/components/VolumePedal/VolumePedalConv_COMP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP::VOLUMEPEDAL {

// x = 0.75 gives +10.0dB.
void volumepedal_volume(float x, std::string& text, Component*) { QZ::DSP::formatNumber(text, "%+5.1fdB", 40.0f * x - 20.0f); }
// x = 0.75 gives -20.0dB; x = 0 gives -80.0dB.
void volumepedal_min(float x, std::string& text, Component*) { QZ::DSP::formatNumber(text, "%+5.1fdB", 80.0f * x - 80.0f); }

} // namespace QZ::VANE::COMP::VOLUMEPEDAL
