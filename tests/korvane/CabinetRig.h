// Test support for the cabinet components: a real Database and rack between
// a host input and a host output, with the cabinet types registered, the
// rack edits that the cabinet components make themselves, a stand-in
// amplifier that records the speaker load it receives, and audio runs.
#pragma once

#include "EngineFixture.h"

#include "src/components/Cabinet/CabinetAudio_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadAudio_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"
#include "src/components/Framework/ComponentDescriptorBase_COMP.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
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
// Without one, an ID whose real amplifier is registered would hand the
// stand-in's data to that amplifier's sender.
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
    // The stand-in's sender, or another (null: the ID takes no load).
    explicit LoadSenderScope(unsigned long tableID,
                             SpeakerLoadDispatch::Sender sender = &SpeakerLoadDispatch::toKernel<StandInAmpAudioData>)
        : m_uTableID(tableID)
        , m_pPrevious(SpeakerLoadDispatch::getSender(tableID))
    {
        SpeakerLoadDispatch::setSender(tableID, sender);
    }
    ~LoadSenderScope() { SpeakerLoadDispatch::setSender(m_uTableID, m_pPrevious); }

private:
    unsigned long m_uTableID;
    SpeakerLoadDispatch::Sender m_pPrevious;
};

// The Database's own link, with the rack edits added: insertions and
// removals as the rack model's commands make them (implicit sub-components
// included), creation through the registry, suppression of recompilation;
// and local presets that a test puts in (each one a component's local preset
// chunk, by type and name), names from the registry.
class CabinetRigLink : public DatabaseLink, public RackEditLink, public ComponentsDatabaseLink {
public:
    CabinetRigLink(TestDatabase& database, DatabaseLink* base) : m_rDatabase(database), m_pBase(base) {}

    float getSampleRate() const override { return m_pBase->getSampleRate(); }
    int getControlPeriod() const override { return m_pBase->getControlPeriod(); }
    HostAutomationLink* getHostAutomation() override { return m_pBase->getHostAutomation(); }
    ModulationLink* getModulation() override { return m_pBase->getModulation(); }
    RealTimeControlLink* getRealTimeControl() override { return m_pBase->getRealTimeControl(); }
    UIDatabaseLink* getUIDatabase() override { return m_pBase->getUIDatabase(); }
    SoundDatabaseLink* getSoundDatabase() override { return m_pBase->getSoundDatabase(); }
    ComponentsDatabaseLink* getComponentsDatabase() override { return this; }
    RackSelectionLink* getRackSelection() override { return m_pBase->getRackSelection(); }
    QZ::DSP::TimeInfoManager* getTimeInfoManager() override { return m_pBase->getTimeInfoManager(); }
    RackEditLink* getRackEdits() override { return this; }

    Component* createComponent(unsigned long tableID) override
    {
        return m_rDatabase.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
    }
    // As the rack model inserts: a new component's implicit sub-components
    // follow it into the chain before it gets its defaults, its first local
    // preset and its resume.
    void insertComponent(Component* component, Component* before, bool withImplicit) override
    {
        m_aInsertions.push_back(before);
        const bool isNew = !component->isInitialized();
        if (isNew)
            configureForRack(m_rDatabase, component);
        insertIntoRack(m_rDatabase, component, before);
        for (int i = 0; withImplicit && i < component->getNumImplicitSubComponents(); ++i)
            insertIntoRack(m_rDatabase, component->getImplicitSubComponent(i), before);
        if (isNew) {
            ComponentAudio* audio = component->getAudio();
            audio->setSampleRate(m_rDatabase.getSampleRate(), m_rDatabase.getControlPeriod());
            audio->setDefaultParamValues();
            audio->loadFirstLocalPreset();
            component->resume();
            m_rDatabase.rack().onStructureChange(true);
        }
    }
    void removeComponent(Component* component) override
    {
        for (int i = component->getNumImplicitSubComponents() - 1; i >= 0; --i)
            if (Component* sub = component->getImplicitSubComponent(i))
                removeFromRack(m_rDatabase, sub);
        removeFromRack(m_rDatabase, component);
    }
    void suppressRecompilation(bool suppress) override
    {
        m_aSuppressions.push_back(suppress);
        m_rDatabase.rack().changeRecompilationSuppression(suppress ? 1 : -1);
        if (!suppress)
            m_rDatabase.rack().onStructureChange(true);
    }

    const char* getComponentName(unsigned long tableID) const override
    {
        return m_pBase->getComponentsDatabase()->getComponentName(tableID);
    }
    int getNumLocalPresets(unsigned long tableID) override { return static_cast<int>(m_aPresets[tableID].size()); }
    int getLocalPresetNumber(unsigned long tableID, const std::string& name) override
    {
        const auto& presets = m_aPresets[tableID];
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.first == name; });
        return it == presets.end() ? -1 : static_cast<int>(it - presets.begin());
    }
    void loadLocalPreset(Component* component, int index) override
    {
        loadFromBytes(m_aPresets[component->getComponentsTableID()].at(static_cast<size_t>(index)).second,
                      [&](QZ::GP::Stream& s) { component->loadLocalPreset(s); });
    }

    std::vector<Component*> m_aInsertions;
    std::vector<bool> m_aSuppressions;
    std::map<unsigned long, std::vector<std::pair<std::string, std::vector<uint8_t>>>> m_aPresets;

private:
    TestDatabase& m_rDatabase;
    DatabaseLink* m_pBase;
};

inline std::vector<ComponentDescriptor*> cabinetDescriptors()
{
    return {new ComponentDescriptorBase<CabinetHead>("Cabinet Head", CabinetHead::kTableID, 110, 111, 109, 112, "Amps",
                                                     "CabinetsAndMics.cid"),
            new ComponentDescriptorBase<Cabinet>("Cabinet&Mic", Cabinet::kTableID, 110, 110, 110, 110, "Hidden",
                                                 nullptr)};
}

// The rack: host input, the components a test adds, host output.
class CabinetRig {
public:
    CabinetRig()
        : m_aDatabase(cabinetDescriptors())
        , m_aLink(m_aDatabase, m_aDatabase.getDatabaseLink())
    {
        m_aDatabase.setDatabaseLink(&m_aLink);
        insertIntoRack(m_aDatabase, new HostInComponent());
        insertIntoRack(m_aDatabase, new HostOutComponent());
    }

    TestDatabase& database() { return m_aDatabase; }
    CabinetRigLink& edits() { return m_aLink; }

    // A head with its implicit cabinet, as the component box inserts it.
    CabinetHead* addHead()
    {
        auto* head = static_cast<CabinetHead*>(m_aLink.createComponent(CabinetHead::kTableID));
        m_aLink.insertComponent(head, nullptr, true);
        return head;
    }
    // One more cabinet at the end of the rack (before the host output).
    Cabinet* addCabinet() { return add(static_cast<Cabinet*>(m_aLink.createComponent(Cabinet::kTableID))); }
    template <class T>
    T* add(T* component)
    {
        insertIntoRack(m_aDatabase, component);
        return component;
    }
    void removeComponent(Component* component) { m_aLink.removeComponent(component); }
    // A compile of the rack as a structure change makes it.
    void compile() { m_aDatabase.rack().onStructureChange(true); }

    // Left-only input through the rack; returns the left output.
    std::vector<float> run(const std::vector<float>& left)
    {
        HostBlock block(static_cast<int>(left.size()), 0.0f, 0.0f);
        block.in(0) = left;
        block.run(m_aDatabase.audioRack());
        return block.out(0);
    }
    std::vector<float> silence(int periods) { return run(std::vector<float>(periods * 128, 0.0f)); }

private:
    TestDatabase m_aDatabase;
    CabinetRigLink m_aLink;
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
