// Base of the components that have a small and a mid panel but no big one:
// a request for the big view, and a big view stored in a chunk or preset,
// become the mid view, so the component never shows a panel it lacks.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class NoBigViewComponent : public Component {
public:
    void setViewMode(eViewMode mode) override;
    void load(QZ::GP::Stream& stream) override;
};

} // namespace QZ::VANE::COMP
