// The amp analyser: an invisible fixed component before the user's
// components that watches the input level for the modifiers.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class AmpAnalyser : public Component {
public:
    static constexpr unsigned long kTableID = 66000;

    bool isFix() const override { return true; }
    bool isComponentVisible() const override { return false; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    uint32_t getSmallUIID() const override { return static_cast<uint32_t>(-1); }
    uint32_t getMidUIID() const override { return static_cast<uint32_t>(-1); }
    uint32_t getBigUIID() const override { return static_cast<uint32_t>(-1); }
};

} // namespace QZ::VANE::COMP
