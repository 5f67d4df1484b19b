// The Loop Machine in the rack: a fixed component that the user may drag and
// switch off, standing either at the head of the user's components (it loops
// the signal as it enters the rack) or at their tail (it loops the finished
// sound). The rack model reads where it stands through HeadTailStation when
// it compiles (a tail machine takes the preset volume before it) and when it
// loads a stored rack; the component saves the state after its component
// data, so a stored machine comes back in its place kind.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/HeadTailStation_COMP.h"

namespace QZ::VANE::COMP {

class LoopStation : public Component, public HeadTailStation {
public:
    static constexpr unsigned long kTableID = 53000;
    // Set in the saved place word when the name of the loops' file follows,
    // and when the host's session path of that file follows the name.
    static constexpr uint32_t kLoopFileFollows = 0x100;
    static constexpr uint32_t kSessionPathFollows = 0x200;
    static const char* getName() { return "Loop Machine"; }

    LoopStation();

    void save(QZ::GP::Stream& stream) override;
    // Throws ChunkBlockError (state unchanged) for a state word other than
    // 0, 1 or 2 (with its flags) or a stream that ends before it or the
    // names its flags announce.
    void load(QZ::GP::Stream& stream) override;

    bool isFix() const override { return true; }
    bool canBeSuspended() const override { return true; }
    bool canBeDragged() const override { return true; }
    // At the head, non-fixed components may be dropped only after it; at the
    // tail only before it. Another loop machine is always accepted.
    bool acceptsAsPrevComponent(const Component* component) const override;
    bool acceptsAsNextComponent(const Component* component) const override;
    // Before any fixed component and before a non-fixed one that follows a
    // fixed one; never between two non-fixed components.
    bool canBeDroppedBefore(const Component* other) const override;
    void onMoved() override { updateHeadTailState(); }
    unsigned long getComponentsTableID() const override { return kTableID; }
    // A new LoopStationAU; the caller owns it.
    ComponentAudio* createAudio() override;
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 22; }
    uint32_t getMidUIID() const override { return 21; }
    uint32_t getBigUIID() const override { return 3; }

    // The state as it stands, without computing it.
    int32_t getHeadTailState() const override { return m_headTailState; }
    // The state, guessed first while it is unknown: unknown while the rack
    // holds no non-fixed components, else tail when one lies before the
    // machine, head otherwise.
    int32_t guessHeadTailState() const;
    // From the current neighbours: tail when a non-fixed component lies
    // before the machine, head when one lies only after it; unchanged when
    // there is none on either side. Called after every compilation.
    void updateHeadTailState();
    // The nearest non-fixed component before or after it in the chain.
    Component* getPrevUnFixComp() const;
    Component* getNextUnFixComp() const;

private:
    bool acceptsNeighbour(const Component* offered, const Component* nearestUnfixed,
                          const Component* immediate, int32_t acceptingState) const;
    int numNonFixInRack() const;

    // A cache of a property of the rack, so const operations set it too.
    mutable int32_t m_headTailState = eUnknown;
};

} // namespace QZ::VANE::COMP
