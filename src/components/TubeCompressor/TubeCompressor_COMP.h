// The tube compressor: a compressor with a saturation stage, knee, dynamic
// clip and a gain-reduction meter.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class TubeCompressor : public Component {
public:
    static constexpr unsigned long kTableID = 24000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 152; }
    uint32_t getMidUIID() const override { return 58; }
    uint32_t getBigUIID() const override { return 151; }
};

} // namespace QZ::VANE::COMP
