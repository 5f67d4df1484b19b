// The rack component of every drive pedal: its table ID and the form of each
// view's panel. A view without a panel (form 0) is never shown: a stored view
// mode that names one loads as the mid view.
#pragma once

#include "src/components/Framework/Component_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

struct tPedalIdentity {
    unsigned long uTableID;
    uint32_t uSmallUI;
    uint32_t uMidUI;
    uint32_t uBigUI; // 0: the pedal has no big view
};

class DrivePedalComponent : public Component {
public:
    explicit DrivePedalComponent(const tPedalIdentity& identity) : m_pIdentity(&identity) {}

    unsigned long getComponentsTableID() const override { return m_pIdentity->uTableID; }
    uint32_t getSmallUIID() const override { return m_pIdentity->uSmallUI; }
    uint32_t getMidUIID() const override { return m_pIdentity->uMidUI; }
    uint32_t getBigUIID() const override { return m_pIdentity->uBigUI; }

    void load(QZ::GP::Stream& stream) override;

    // The view itself when it has a panel, the mid view otherwise.
    eViewMode viewWithPanel(uint32_t mode) const;

private:
    const tPedalIdentity* m_pIdentity;
};

} // namespace QZ::VANE::COMP
