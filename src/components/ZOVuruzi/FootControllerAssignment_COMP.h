// What a control of a foot controller is assigned to, as its panel shows
// it: the abstract controller the layer maps it to, and the parameter that
// listens to that controller (fixed components first) with its component.
#pragma once

#include "src/database/Event_AUDIO.h"

#include <string>

namespace QZ::VANE::DB {
class RemoteControlDatabase;
}

namespace QZ::VANE::COMP {

struct FootControllerAssignment {
    std::string controller; // the abstract controller's name; empty when unmapped
    std::string component;  // the listening parameter's component; empty when none
    std::string parameter;  // the listening parameter's name; empty when none
    bool presetOrBank = false; // mapped to a preset or bank function: no target menu

    static FootControllerAssignment of(QZ::VANE::DB::RemoteControlDatabase& remote,
                                       QZ::VANE::AUDIO::Event::RealEventFingerprint control);
};

} // namespace QZ::VANE::COMP
