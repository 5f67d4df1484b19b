// The cabinet head: the component the user places behind an amplifier. It
// heads a run of one to eight cabinets directly below it, owns the one
// kernel that renders them all (in its audio data, CabinetHeadAudio) and
// keeps the state of the kernel's eight slots.
#pragma once

#include "src/components/Framework/Component_COMP.h"

#include <array>
#include <atomic>
#include <vector>

namespace QZ::VANE::COMP {

class Cabinet;

class CabinetHead : public Component {
public:
    static constexpr unsigned long kTableID = 11000;
    static constexpr int kNumSubCabs = 8;

    enum eSubCabStates { eSubCabActive = 0, eSubCabSuspended = 1, eSubCabFree = 2 };

    CabinetHead();
    ~CabinetHead() override;

    // The Component's load, then the cabinet list from the rack.
    void load(QZ::GP::Stream& stream) override;
    // The head's record, then a chunk block with the cabinet count and one
    // record per cabinet, top to bottom.
    void saveLocalPreset(QZ::GP::Stream& stream) override;
    // Refuses (ChunkBlockError) a preset whose structure does not parse or
    // whose count lies outside 1..8 before anything changes; otherwise makes
    // the head hold exactly that many cabinets and loads them in order.
    void loadLocalPreset(QZ::GP::Stream& stream) override;
    // Nothing may be dropped directly below a head.
    bool acceptsAsNextComponent(const Component* component) const override;
    // The cabinets of the list, at least one (a new head creates it).
    int getNumImplicitSubComponents() const override;
    Component* getImplicitSubComponent(int index) const override;
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override;
    // A CabinetHeadSmallUI; the mid and the big view each a separate
    // CabinetHeadMidBigUI.
    ComponentUI* createSmallUI() override;
    ComponentUI* createMidUI() override;
    ComponentUI* createBigUI() override;
    uint32_t getSmallUIID() const override { return 33; }
    uint32_t getMidUIID() const override { return 59; }
    uint32_t getBigUIID() const override { return 59; }
    // Only while a cabinet holds one of its slots: without one the head
    // passes its input on.
    bool takesHostAutomation() const override { return getNumPluggedInSubCabs() > 0; }

    int getNumSubCabs() const { return kNumSubCabs; }
    eSubCabStates getSubCabState(int slot) const;
    void setSubCabState(int slot, eSubCabStates state);
    // The lowest free slot, -1 when all eight are in use.
    int getFirstFreeSubCabID() const;
    // Slots in use (active or suspended), and active ones.
    int getNumPluggedInSubCabs() const;
    int getNumActiveSubCabs() const;

    bool isRegistered(const Cabinet* cabinet) const;
    // Gives the cabinet the lowest free slot (none when all are in use) and
    // rebuilds the list.
    void registerCabinet(Cabinet* cabinet);
    // A new cabinet from the components database while a slot is free.
    Cabinet* createCabinet() const;
    void suspendSubCab(int slot);
    void resumeSubCab(int slot);
    // "add another cabinet": a copy of the source directly below it, as one
    // undo step.
    void insertSubCabinet(Cabinet* source);
    // Switches the cabinet's slot off, frees it and drops the cabinet from
    // the list; a lone remaining cabinet that is suspended is resumed.
    void removeSubCabinet(Cabinet* cabinet);
    // The unbroken run of cabinets directly below the head, top to bottom.
    void updateSubCabinetsList();
    const std::vector<Cabinet*>& getCabinets() const { return m_aCabinets; }

private:
    void switchSlotOff(int slot);

    // Rack order; the rack owns the cabinets. getImplicitSubComponent fills
    // it on the first request of a new head.
    mutable std::vector<Cabinet*> m_aCabinets;
    // Written by the editing thread and by the audio thread (a cabinet whose
    // switch-off fade ends is suspended there), read by both and by the
    // compile: each state one relaxed atomic.
    std::array<std::atomic<eSubCabStates>, kNumSubCabs> m_aSubCabStates;
};

} // namespace QZ::VANE::COMP
