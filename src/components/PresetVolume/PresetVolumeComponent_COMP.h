// The preset volume: an invisible fixed component after the user's
// components that levels presets against each other.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class PresetVolumeComponent : public Component {
public:
    static constexpr unsigned long kTableID = 55000;

    bool isFix() const override { return true; }
    bool isComponentVisible() const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    uint32_t getSmallUIID() const override { return static_cast<uint32_t>(-1); }
    uint32_t getMidUIID() const override { return static_cast<uint32_t>(-1); }
    uint32_t getBigUIID() const override { return static_cast<uint32_t>(-1); }
};

} // namespace QZ::VANE::COMP
