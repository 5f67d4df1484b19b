// CrossOver A: opens a split into a low band (path A) and a high band (path
// B). Its B and Mix parts are CrossOver B and CrossOver Mix.
#pragma once

#include "src/components/SplitBase/SplitBaseA_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverA : public SplitBaseA {
public:
    static constexpr unsigned long kTableID = 50000;
    static constexpr uint32_t kFormID = 338;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return kFormID; }
    uint32_t getMidUIID() const override { return kFormID; }
    uint32_t getBigUIID() const override { return kFormID; }

protected:
    unsigned long getSubComponentTableID(int index) const override;
};

} // namespace QZ::VANE::COMP
