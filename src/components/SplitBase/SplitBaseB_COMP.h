// The B part of a parallel path: starts path B. It has no fields of its own
// and finds its master A by position; once in the rack it registers at it.
#pragma once

#include "src/components/Framework/Component_COMP.h"

namespace QZ::VANE::COMP {

class SplitBaseA;

class SplitBaseB : public Component {
public:
    void load(QZ::GP::Stream& stream) override;
    bool canBeSuspended() const override { return false; }
    // The master's rule for the same place; never without master.
    bool canBeDroppedBefore(const Component* other) const override;
    void onInserted() override;
    const Component* getMasterForImplictComponent() const override;
    bool isUnityWithImplictComponents() const override { return false; }
    int getSignalFlowMode() const override;

    // The A that owns this B, or null.
    SplitBaseA* getMaster() const;
};

} // namespace QZ::VANE::COMP
