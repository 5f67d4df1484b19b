// The tuner: a fixed component of every rack, shown and hidden by suspending
// and resuming it (it has no on/off switch). Its block keeps the naming style
// of the notes that the strobe display uses.
#pragma once

#include "src/components/Framework/Component_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class TunerComponent : public Component {
public:
    static constexpr unsigned long kTableID = 4000;

    TunerComponent();

    void save(QZ::GP::Stream& stream) override;
    void load(QZ::GP::Stream& stream) override;
    bool isFix() const override { return true; }
    bool acceptsAsPrevComponent(const Component*) const override { return false; }
    bool isComponentVisible() const override { return !isSuspended(); }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 184; }
    uint32_t getMidUIID() const override { return 19; }
    uint32_t getBigUIID() const override { return 176; }

    int32_t getNamingMode() const { return m_iNamingMode; }
    void setNamingMode(int32_t mode) { m_iNamingMode = mode; }

private:
    int32_t m_iNamingMode = 0;
};

} // namespace QZ::VANE::COMP
