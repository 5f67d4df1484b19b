// Test support for the product's rack: stand-ins for the fixed components
// (each with the table ID, the placement rules and a saved "Gain" of the
// real one; audio in and audio out carry the host's signal), a loop machine,
// the parts of a parallel path, and a Database whose registry knows them all
// besides the gain stage of ComponentHarness.h as the user's effect.
#pragma once

#include "EngineFixture.h"

#include "src/components/Framework/ComponentDescriptorBase_COMP.h"
#include "src/components/Framework/HeadTailStation_COMP.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <string>
#include <utility>
#include <vector>

namespace korvane_test {

// A gain stage that never runs: the settings of a fixed component without
// audio of its own.
class StateOnlyAU : public GainStageAU {
public:
    BufferFunction getBufferFunction() const override { return nullptr; }
};

// A fixed component of the product's rack. RefusesBefore: nothing may stand
// before it (the head group); RefusesAfter: appending stops before it.
template <unsigned long kID, bool kRefusesBefore, bool kRefusesAfter>
class FixStandIn : public Component {
public:
    static constexpr unsigned long kTableID = kID;
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return kID; }
    bool acceptsAsPrevComponent(const Component*) const override { return !kRefusesBefore; }
    bool acceptsAsNextComponent(const Component*) const override { return !kRefusesAfter; }
    ComponentAudio* createAudio() override
    {
        if (kID == 2000)
            return new HostInAU();
        if (kID == 3000)
            return new HostOutAU();
        return new StateOnlyAU();
    }
    // The saved setting of the stand-ins without audio.
    Parameter<float>* gain() const { return static_cast<StateOnlyAU*>(getAudio())->m_pGain; }
};

using ZOVuruziStandIn = FixStandIn<6000, true, false>;
using Stompdesk2StandIn = FixStandIn<63000, true, false>;
using AudioInStandIn = FixStandIn<2000, true, false>;
using TapeDeck1StandIn = FixStandIn<69000, true, false>;
using TunerStandIn = FixStandIn<4000, true, false>;
using MetronomStandIn = FixStandIn<12000, true, false>;
using AmpAnalyserStandIn = FixStandIn<66000, true, false>;
using AudioOutStandIn = FixStandIn<3000, false, true>;
using TapeDeck2StandIn = FixStandIn<70000, false, true>;
using PresetVolumeStandIn = FixStandIn<55000, false, false>;

// A loop machine: fixed; at the tail it takes any predecessor, at the head
// any successor; its save is the component's, then the U32 state.
class LoopStationStandIn : public Component, public HeadTailStation {
public:
    static constexpr unsigned long kTableID = 53000;
    static inline int32_t s_iNewState = eTail; // the state of new ones
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override { return new StateOnlyAU(); }
    bool acceptsAsPrevComponent(const Component*) const override { return m_iState == eTail; }
    bool acceptsAsNextComponent(const Component*) const override { return m_iState == eHead; }
    int32_t getHeadTailState() const override { return m_iState; }
    void save(QZ::GP::Stream& stream) override
    {
        Component::save(stream);
        stream.writeU32(static_cast<uint32_t>(m_iState));
    }
    void load(QZ::GP::Stream& stream) override
    {
        Component::load(stream);
        m_iState = static_cast<int32_t>(stream.readU32());
    }
    int32_t m_iState = s_iNewState;
};

// The parts of a parallel path: A (signal flow 1) owns B (3) and Mix (2)
// as implicit sub-components, made on first request.
class SplitBStandIn : public Component {
public:
    static constexpr unsigned long kTableID = 8000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    int getSignalFlowMode() const override { return 3; }
    ComponentAudio* createAudio() override { return new GainStageAU(); }
};

class SplitMixStandIn : public Component {
public:
    static constexpr unsigned long kTableID = 9000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    int getSignalFlowMode() const override { return 2; }
    ComponentAudio* createAudio() override { return new GainStageAU(); }
};

class SplitAStandIn : public Component {
public:
    static constexpr unsigned long kTableID = 7000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    int getSignalFlowMode() const override { return 1; }
    ComponentAudio* createAudio() override { return new GainStageAU(); }
    int getNumImplicitSubComponents() const override { return 2; }
    Component* getImplicitSubComponent(int index) const override
    {
        Component*& sub = index == 0 ? m_pB : m_pMix;
        if (sub == nullptr) {
            sub = index == 0 ? static_cast<Component*>(new SplitBStandIn()) : new SplitMixStandIn();
            announceDatabase(sub);
        }
        return sub;
    }

private:
    mutable Component* m_pB = nullptr;
    mutable Component* m_pMix = nullptr;
};

template <class T>
QZ::VANE::COMP::ComponentDescriptor* describe(const char* name)
{
    return new ComponentDescriptorBase<T>(name, T::kTableID, 1, 1, "Tools", nullptr);
}

// Every type of the product's rack that these tests know, fixed ones first.
inline std::vector<QZ::VANE::COMP::ComponentDescriptor*> productTypes()
{
    return {describe<ZOVuruziStandIn>("Stompdesk"),       describe<Stompdesk2StandIn>("Stompdesk 2"),
            describe<AudioInStandIn>("Audio In"),         describe<TapeDeck1StandIn>("TapeDeck 1"),
            describe<TunerStandIn>("Tuner"),              describe<MetronomStandIn>("Metronome"),
            describe<AmpAnalyserStandIn>("AmpAnalyser"),  describe<AudioOutStandIn>("Audio Out"),
            describe<TapeDeck2StandIn>("TapeDeck 2"),     describe<PresetVolumeStandIn>("PresetVolumeComponent"),
            describe<LoopStationStandIn>("LoopStation"),  describe<SplitAStandIn>("Split A"),
            describe<SplitBStandIn>("Split B"),           describe<SplitMixStandIn>("Split Mix"),
            describe<GainStageComponent>("Gain Stage")};
}

// A Database whose rack model has the fixed components.
class FixedRackDatabase : public TestDatabase {
public:
    // types: the registry's types; the parallel-path tests give the real
    // split parts in place of the stand-ins.
    explicit FixedRackDatabase(std::vector<QZ::VANE::COMP::ComponentDescriptor*> types = productTypes())
        : TestDatabase(std::move(types))
    {
    }

    // The table IDs of the chain, from the top.
    std::vector<unsigned long> chain()
    {
        std::vector<unsigned long> ids;
        for (Component* c = rack().getComponentList(); c != nullptr; c = c->getNext())
            ids.push_back(c->getComponentsTableID());
        return ids;
    }
    // Compiles since the last call (each compile drops host automation once).
    int compiles()
    {
        int count = 0;
        for (const std::string& call : log().take())
            count += call == "clear automation" ? 1 : 0;
        return count;
    }
    // A new gain stage through the registry, inserted before `before` (at
    // its append position when null).
    GainStageComponent* addGainStage(Component* before = nullptr)
    {
        auto* stage = static_cast<GainStageComponent*>(getComponentsDatabase()->createComponent(77000));
        rack().insertComponent(stage, before, true, false, true);
        return stage;
    }
    QZ::PM::UndoBuffer& undo() { return *getUndoBuffer(); }
    bool undoStep()
    {
        undo().lockCriticalSection();
        const bool done = undo().undoCommand();
        undo().unlockCriticalSection();
        return done;
    }
    bool redoStep()
    {
        undo().lockCriticalSection();
        const bool done = undo().redoCommand();
        undo().unlockCriticalSection();
        return done;
    }
    std::string undoName()
    {
        undo().lockCriticalSection();
        const std::string name = undo().canUndo() ? undo().getCurrentUndoName() : std::string();
        undo().unlockCriticalSection();
        return name;
    }
    int numUndos()
    {
        undo().lockCriticalSection();
        const int n = undo().getNumUndos();
        undo().unlockCriticalSection();
        return n;
    }
};

// The saved "Gain" of a gain stage or of a fixed stand-in.
inline float gainOf(Component* c)
{
    float value = 0.0f;
    static_cast<GainStageAU*>(c->getAudio())->m_pGain->getValue(value);
    return value;
}

inline void setGain(Component* c, float v)
{
    static_cast<GainStageAU*>(c->getAudio())->m_pGain->setValue(v);
}

// The chain without the fixed components, from the top.
inline std::vector<Component*> userComponents(DB::Rack& rack)
{
    std::vector<Component*> user;
    for (Component* c = rack.getComponentList(); c != nullptr; c = c->getNext())
        if (!c->isFix())
            user.push_back(c);
    return user;
}

// Table IDs of the default chain between compilations.
inline const std::vector<unsigned long> kDefaultChain = {6000, 63000, 2000, 69000, 4000, 12000, 66000, 70000, 3000};

} // namespace korvane_test
