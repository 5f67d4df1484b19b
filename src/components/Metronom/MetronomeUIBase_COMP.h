// The base of the metronome's full panel: the beat lamp that the audio unit
// flashes on every click.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class MetronomeUIBase : public ComponentUI {
public:
    ~MetronomeUIBase() override = default;
    // An accent (the click) or a beat (the clack).
    virtual void flash(bool accent) = 0;
};

} // namespace QZ::VANE::COMP
