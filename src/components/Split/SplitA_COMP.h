// Split A: opens a split into two parallel copies of the signal; path A
// follows it. Its B and Mix parts are Split B and Split Mix.
#pragma once

#include "src/components/SplitBase/SplitBaseA_COMP.h"

namespace QZ::VANE::COMP {

class SplitA : public SplitBaseA {
public:
    static constexpr unsigned long kTableID = 7000;
    static constexpr uint32_t kFormID = 164;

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
