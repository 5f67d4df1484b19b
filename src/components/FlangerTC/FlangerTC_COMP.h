// The rack component shown as "Flanger" (table id 28000): chorus, pitch
// modulation and flanger in one.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class FlangerTC : public Component {
public:
    static constexpr unsigned long c_uTableID = 28000;

    unsigned long getComponentsTableID() const override { return c_uTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 173; }
    uint32_t getMidUIID() const override { return 172; }
    uint32_t getBigUIID() const override { return 169; }
};

} // namespace QZ::VANE::COMP
