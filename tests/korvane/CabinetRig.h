// Test support for the cabinet components: a rack with a host input, rack
// edits for the components' own insertions and removals, a stand-in
// amplifier that records the speaker load it receives, and audio runs.
#pragma once

#include "ComponentHarness.h"

#include "src/components/Cabinet/CabinetAudio_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadAudio_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane_test {

// An amplifier kernel's speaker-load input, recorded.
struct RecordingLoadKernel {
    void setCabinetImpedance(int type, const float* row)
    {
        m_iType = type;
        m_pRow = row;
        ++m_iCalls;
    }
    int m_iType = -1;
    const float* m_pRow = nullptr;
    int m_iCalls = 0;
};

struct StandInAmpAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    RecordingLoadKernel m_aKernel;
};

class StandInAmpAU : public AudioComponentAU<StandInAmpAU, StandInAmpAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<StandInAmpAudioData*>(data);
        for (int c = 0; c < 2; ++c)
            std::copy(d->m_pInputs[c], d->m_pInputs[c] + frames, d->m_pOutputs[c]);
        return frames;
    }
    // The amplifiers reset their load at every compile (before the head).
    void onRecompile() override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        auto* d = static_cast<StandInAmpAudioData*>(getInternalAudioData(blocker));
        d->m_aKernel.setCabinetImpedance(-1, nullptr);
    }
};

// An amplifier of any table ID; its load sender is registered while a
// LoadSenderScope of that ID exists (the real amplifier's comes back after).
class StandInAmp : public Component {
public:
    explicit StandInAmp(unsigned long tableID) : m_uTableID(tableID) {}
    unsigned long getComponentsTableID() const override { return m_uTableID; }
    ComponentAudio* createAudio() override { return new StandInAmpAU(); }
    RecordingLoadKernel& load()
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        return static_cast<StandInAmpAudioData*>(getAudioData(blocker))->m_aKernel;
    }

private:
    unsigned long m_uTableID;
};

class LoadSenderScope {
public:
    explicit LoadSenderScope(unsigned long tableID)
        : m_uTableID(tableID)
        , m_pPrevious(SpeakerLoadDispatch::getSender(tableID))
    {
        SpeakerLoadDispatch::setSender(tableID, &SpeakerLoadDispatch::toKernel<StandInAmpAudioData>);
    }
    ~LoadSenderScope() { SpeakerLoadDispatch::setSender(m_uTableID, m_pPrevious); }

private:
    unsigned long m_uTableID;
    SpeakerLoadDispatch::Sender m_pPrevious;
};

// A rack of the harness behind a host input, with the rack edits that the
// cabinet components make themselves. Insertions append (the harness's
// rack grows at its end).
class CabinetRig : public FakeDatabase, public RackEditLink {
public:
    CabinetRig() : m_aRack(this)
    {
        m_aNames[CabinetHead::kTableID] = "Cabinet Head";
        m_aNames[Cabinet::kTableID] = "Cabinet&Mic";
        m_aRack.insert(new HostInComponent());
    }

    RackEditLink* getRackEdits() override { return this; }

    Component* createComponent(unsigned long tableID) override
    {
        Component* component = nullptr;
        if (tableID == Cabinet::kTableID)
            component = new Cabinet();
        else if (tableID == CabinetHead::kTableID)
            component = new CabinetHead();
        if (component != nullptr)
            component->setDatabase(handle());
        return component;
    }
    void insertComponent(Component* component, Component* before, bool withImplicit) override
    {
        m_aInsertions.push_back(before);
        m_aRack.insert(component);
        for (int i = 0; withImplicit && i < component->getNumImplicitSubComponents(); ++i)
            m_aRack.insert(component->getImplicitSubComponent(i));
    }
    void removeComponent(Component* component) override { m_aRack.remove(component); }
    void suppressRecompilation(bool suppress) override { m_aSuppressions.push_back(suppress); }

    // A head with its implicit cabinet, as the component box inserts it.
    CabinetHead* addHead()
    {
        auto* head = new CabinetHead();
        head->setDatabase(handle());
        insertComponent(head, nullptr, true);
        return head;
    }
    // One more cabinet at the end of the rack.
    Cabinet* addCabinet()
    {
        auto* cabinet = new Cabinet();
        m_aRack.insert(cabinet);
        return cabinet;
    }
    template <class T>
    T* add(T* component)
    {
        m_aRack.insert(component);
        return component;
    }

    RackHarness& rack() { return m_aRack; }

    // Left-only input through the rack; returns the left output.
    std::vector<float> run(const std::vector<float>& left)
    {
        std::vector<float> right(left.size(), 0.0f), outL(left.size()), outR(left.size());
        m_aRack.process(left.data(), right.data(), outL.data(), outR.data(), static_cast<int>(left.size()));
        return outL;
    }
    std::vector<float> silence(int periods) { return run(std::vector<float>(periods * 128, 0.0f)); }

    std::vector<Component*> m_aInsertions;
    std::vector<bool> m_aSuppressions;

private:
    RackHarness m_aRack;
};

inline void setParameter(Component* component, const char* name, float value)
{
    component->getAudio()->findParameterByName(name)->setValue(value);
}
inline void setParameter(Component* component, const char* name, int value)
{
    component->getAudio()->findParameterByName(name)->setValue(value);
}
inline void setParameter(Component* component, const char* name, bool value)
{
    component->getAudio()->findParameterByName(name)->setValue(value);
}

template <class T>
T parameterValue(Component* component, const char* name)
{
    T value{};
    component->getAudio()->findParameterByName(name)->getValue(value);
    return value;
}

inline CabinetHeadAudioData& headData(CabinetHead* head)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    return *static_cast<CabinetHeadAudioData*>(head->getAudioData(blocker));
}

inline CabinetAudioData& cabinetData(Cabinet* cabinet)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    return *static_cast<CabinetAudioData*>(cabinet->getAudioData(blocker));
}

} // namespace korvane_test
