// CrossOver B: starts path B with the high band.
#pragma once

#include "src/components/SplitBase/SplitBaseB_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverB : public SplitBaseB {
public:
    static constexpr unsigned long kTableID = 51000;
    // Must equal the form number in CROSSOVER_PANELS::kBTable, which the panel class is built
    // from.
    static constexpr uint32_t kFormID = 339;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    // The three view IDs agree because the three create methods return the same panel class.
    uint32_t getSmallUIID() const override { return kFormID; }
    uint32_t getMidUIID() const override { return kFormID; }
    uint32_t getBigUIID() const override { return kFormID; }
};

} // namespace QZ::VANE::COMP
