// Audio Out: the last component of every rack; it writes the host's output.
// Only its preset volume is saved with presets.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class AudioOutComponent : public Component {
public:
    static constexpr unsigned long kTableID = 3000;

    AudioOutComponent();

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return false; }
    bool acceptsAsNextComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    uint32_t getSmallUIID() const override { return 14; }
    uint32_t getMidUIID() const override { return 13; }
    // The big view is the mid panel again.
    uint32_t getBigUIID() const override { return getMidUIID(); }
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override { return createMidUI(); }
    // A chunk block (version 1) holding the "Preset Volume" parameter's chunk.
    void savePresetPartOfFixComponent(QZ::GP::Stream& stream) override;
    void loadPresetPartOfFixComponent(QZ::GP::Stream& stream) override;
};

} // namespace QZ::VANE::COMP
