// Split Mix: joins path A and path B. Once in the rack under a Split A it
// hands its audio unit to the audio data of that A and of its Split B,
// which read the Dual Mono switch through it; it takes the unit back before
// it leaves the rack.
#pragma once

#include "src/components/SplitBase/SplitBaseMix_COMP.h"

namespace QZ::VANE::COMP {

class SplitMix : public SplitBaseMix {
public:
    static constexpr unsigned long kTableID = 9000;
    static constexpr uint32_t kSmallFormID = 282;
    static constexpr uint32_t kMidFormID = 54;

    void onAboutToRemove() override;
    void onInserted() override;
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return kSmallFormID; }
    uint32_t getMidUIID() const override { return kMidFormID; }
    uint32_t getBigUIID() const override { return kSmallFormID; }

private:
    // Stores unit (or null) in the audio data of the master Split A and of
    // its Split B; parts of another family are left alone.
    void linkMixAudio(ComponentAudio* unit);
};

} // namespace QZ::VANE::COMP
