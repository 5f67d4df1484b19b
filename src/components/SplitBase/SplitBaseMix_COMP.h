// The Mix part of a parallel path: joins path A and path B. It has no fields
// of its own and finds its master A by position; once in the rack it
// registers at it. It always stays after its master's B.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class SplitBaseA;

class SplitBaseMix : public Component {
public:
    void load(QZ::GP::Stream& stream) override;
    bool canBeSuspended() const override { return false; }
    bool canBeDroppedBefore(const Component* other) const override;
    void onInserted() override;
    const Component* getMasterForImplictComponent() const override;
    bool isUnityWithImplictComponents() const override { return false; }
    int getSignalFlowMode() const override;

    // The A that owns this Mix, or null.
    SplitBaseA* getMaster() const;
};

} // namespace QZ::VANE::COMP
