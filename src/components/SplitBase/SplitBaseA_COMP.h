// The A part of a parallel-path structure (A, path A, B, path B, Mix): the
// master the user takes from the component box. It creates its B and Mix
// parts as implicit sub-components, knows them once they are in the rack,
// and carries the nesting depth and running number the audio rack gives it
// at every compile. What it outputs is the family's (Split, CrossOver).
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/SplitBaseNumbering_COMP.h"

#include <list>

namespace QZ::VANE::COMP {

class SplitBaseB;
class SplitBaseMix;

class SplitBaseA : public Component, public SplitBaseNumbering {
public:
    // The signal-flow modes of the three parts.
    static constexpr int kModeA = 1;
    static constexpr int kModeMix = 2;
    static constexpr int kModeB = 3;

    // Command key of the synchronous modifier keys: no split is dropped
    // while it is held.
    static constexpr uint32_t kCommandKey = 0x20000000u;

    void load(QZ::GP::Stream& stream) override;
    bool canBeSuspended() const override { return false; }
    bool canBeDroppedBefore(const Component* other) const override;
    int getNumImplicitSubComponents() const override { return 2; }
    // Index 0 the B part, 1 the Mix part, made through the registry on first
    // request (through the registry) and the same objects afterwards; an A
    // whose state was loaded, or one without a database, creates nothing and
    // answers what it has. Any other index gives null.
    Component* getImplicitSubComponent(int index) const override;
    bool isUnityWithImplictComponents() const override { return false; }
    int getSignalFlowMode() const override { return kModeA; }

    bool hasSplitBaseB() const { return m_pB != nullptr; }
    SplitBaseB* getSplitBaseB() const { return m_pB; }
    void setSplitBaseB(SplitBaseB* b) { m_pB = b; }
    bool hasSplitBaseMix() const { return m_pMix != nullptr; }
    SplitBaseMix* getSplitBaseMix() const { return m_pMix; }
    void setSplitBaseMix(SplitBaseMix* mix) { m_pMix = mix; }

    void setSplitBaseDepth(int depth) override { m_iDepth = depth; }
    int getSplitBaseDepth() const { return m_iDepth; }
    void setSplitBaseIndex(int index) override { m_iIndex = index; }
    int getSplitBaseIndex() const { return m_iIndex; }

    // The A that owns a B or Mix at c's position: the innermost A still open
    // there (walking back, every Mix closes one more A). Null when c is null,
    // not in its rack, or no A is open before it.
    static Component* findUpperMaster(const Component* c);

    // Everything the split encloses, from A's successor up to and including
    // its Mix (or the end of the chain); A itself is not in the list.
    void buildListOfIncludedModules(std::list<Component*>& list) const;

protected:
    // The table ID of the family's B (index 0) or Mix (index 1).
    virtual unsigned long getSubComponentTableID(int index) const = 0;

private:
    mutable SplitBaseB* m_pB = nullptr;
    mutable SplitBaseMix* m_pMix = nullptr;
    int32_t m_iDepth = -1;
    int32_t m_iIndex = -1;
    bool m_bLoaded = false;
};

} // namespace QZ::VANE::COMP
