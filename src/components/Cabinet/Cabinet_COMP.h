// A cabinet below a cabinet head: the user-facing face of one of the eight
// slots of the head's kernel, with its own parameters (CabinetAudio). A run
// of one to eight cabinets directly below a head forms a group that moves
// and is selected as one.
#pragma once

#include "src/components/Framework/Component_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class CabinetHead;

class Cabinet : public Component {
public:
    static constexpr unsigned long kTableID = 10000;

    Cabinet() = default;
    ~Cabinet() override = default;

    // The head's view when the cabinet has a head.
    eViewMode getViewMode() const override;
    // Nothing may be dropped directly above a cabinet.
    bool acceptsAsPrevComponent(const Component* component) const override;
    // Hidden in the head's small view.
    bool isComponentVisible() const override;
    void suspend() override;
    void resume() override;
    // Registers with the nearest head above and takes a slot.
    void onInserted() override;
    // Frees the slot once the audio engine runs without the cabinet.
    void onCompilationRemovalFinished() override;
    unsigned long getComponentsTableID() const override { return kTableID; }
    const Component* getMasterForImplictComponent() const override;
    ComponentAudio* createAudio() override;
    // No small panel: in the head's small view its cabinets are hidden.
    ComponentUI* createSmallUI() override { return nullptr; }
    // A new CabinetMidBigUI told whether this cabinet is the last of the
    // run; the big view gets a second, separate one.
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 0; }
    // Form 9 for a cabinet followed by another, 60 for the last of the run.
    uint32_t getMidUIID() const override;
    uint32_t getBigUIID() const override;
    // Only with a head and a slot of its kernel: a cabinet without them (a
    // stored rack may hold one) passes its input on, whatever its
    // parameters say.
    bool takesHostAutomation() const override { return m_pHead != nullptr && isSubCabIDSet(); }

    CabinetHead* getHead() const { return m_pHead; }
    int getSubCabID() const { return m_iSubCabID; }
    bool isSubCabIDSet() const { return m_iSubCabID != -1; }
    void setSubCabID(int id) { m_iSubCabID = id; }
    // "add another cabinet": a copy of this cabinet directly below it.
    void addSubCabinet();
    // Whether the neighbour above (below) is missing or not a cabinet.
    bool isFirstInChain() const;
    bool isLastInChain() const;

private:
    CabinetHead* m_pHead = nullptr;
    int32_t m_iSubCabID = -1;
};

} // namespace QZ::VANE::COMP
