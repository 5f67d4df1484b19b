// The "Phase" value's stream converter: the value itself is not translated;
// its version tells the audio unit to invert the phase of the cabinets whose
// polarity convention changed with version 2 (see CabinetAudio::load).
#pragma once

#include "src/components/Cabinet/VersionStreamConverter_COMP.h"

namespace QZ::VANE::COMP {

class PhaseStreamConverter : public VersionStreamConverter<bool> {};

} // namespace QZ::VANE::COMP
