// The rack component "Talk Wah" (table ID 22000): a formant filter that
// glides between vowels.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class TalkWah : public Component {
public:
    static constexpr unsigned long kTableID = 22000;

    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 133; }
    uint32_t getMidUIID() const override { return 132; }
    uint32_t getBigUIID() const override { return 174; }
};

} // namespace QZ::VANE::COMP
