// CrossOver Mix: joins the low path (A) and the high path (B) and owns the
// crossover frequency.
#pragma once

#include "src/components/SplitBase/SplitBaseMix_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverMix : public SplitBaseMix {
public:
    static constexpr unsigned long kTableID = 52000;
    static constexpr uint32_t kSmallFormID = 340;
    static constexpr uint32_t kMidFormID = 281;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return kSmallFormID; }
    uint32_t getMidUIID() const override { return kMidFormID; }
    uint32_t getBigUIID() const override { return kSmallFormID; }
};

} // namespace QZ::VANE::COMP
