// Split B: starts path B with the signal that entered the split.
#pragma once

#include "src/components/SplitBase/SplitBaseB_COMP.h"

namespace QZ::VANE::COMP {

class SplitB : public SplitBaseB {
public:
    static constexpr unsigned long kTableID = 8000;
    static constexpr uint32_t kFormID = 52;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return kFormID; }
    uint32_t getMidUIID() const override { return kFormID; }
    uint32_t getBigUIID() const override { return kFormID; }
};

} // namespace QZ::VANE::COMP
