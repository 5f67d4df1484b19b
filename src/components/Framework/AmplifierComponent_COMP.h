// The rack component of every amplifier: its table ID and panel forms, and
// the cabinet head that follows a newly inserted amplifier unless one stands
// anywhere below it, loaded with the head's local preset named after the
// amplifier.
#pragma once

#include "src/components/Framework/Component_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

struct tAmplifierIdentity {
    unsigned long uTableID;
    uint32_t uSmallUI;
    uint32_t uMidUI;
    uint32_t uBigUI;
    const char* pCabinetHeadPreset; // the local preset of the head it brings
};

class AmplifierComponent : public Component {
public:
    static constexpr unsigned long c_uCabinetHeadID = 11000;

    explicit AmplifierComponent(const tAmplifierIdentity& identity) : m_pIdentity(&identity) {}

    unsigned long getComponentsTableID() const override { return m_pIdentity->uTableID; }
    bool wantsAutoFollowingComponents() const override { return !isCabinetBelow(); }
    unsigned long getAutoFollowingComponentID(int) const override { return c_uCabinetHeadID; }
    int getNumAutoFollowingComponents() const override { return 1; }
    // Loads the head's local preset of the amplifier's name into it; a head
    // without such a preset keeps its defaults.
    void initAutoFollowingComponent(int index, Component* head) override;
    uint32_t getSmallUIID() const override { return m_pIdentity->uSmallUI; }
    uint32_t getMidUIID() const override { return m_pIdentity->uMidUI; }
    uint32_t getBigUIID() const override { return m_pIdentity->uBigUI; }

    // True when a cabinet head stands anywhere from this amplifier down to
    // the end of the rack.
    bool isCabinetBelow() const;

    const char* getCabinetHeadPreset() const { return m_pIdentity->pCabinetHeadPreset; }

private:
    const tAmplifierIdentity* m_pIdentity;
};

} // namespace QZ::VANE::COMP
