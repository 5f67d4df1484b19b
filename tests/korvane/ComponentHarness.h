// Test support for the component framework: a database stand-in that
// records what components tell their neighbours, a rack harness that
// compiles and runs components in the order of the compiled audio rack, and
// two sample components (a host input and a gain stage).
#pragma once

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Framework/ComponentCallData_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/FadeGains_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/MidiEvent_COMP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/database/Database_DB.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvane_test {

using namespace QZ::VANE::COMP;

// Stands in for the instance's database and its neighbours; counts calls.
class FakeDatabase : public DatabaseLink,
                     public HostAutomationLink,
                     public ModulationLink,
                     public RealTimeControlLink,
                     public UIDatabaseLink,
                     public SoundDatabaseLink,
                     public ComponentsDatabaseLink {
public:
    // The components get a real Database; the resolver leads from it to
    // this stand-in of its neighbours.
    FakeDatabase()
    {
        s_pCurrent.store(this);
        DatabaseLink::setResolver([](QZ::VANE::DB::Database* database) -> DatabaseLink* {
            FakeDatabase* current = s_pCurrent.load();
            return current != nullptr && database == &current->m_aDatabase ? current : nullptr;
        });
    }
    ~FakeDatabase() override { s_pCurrent.store(nullptr); }

    QZ::VANE::DB::Database* handle() { return &m_aDatabase; }

    // DatabaseLink
    float getSampleRate() const override { return m_fSampleRate.load(); }
    int getControlPeriod() const override { return 128; }
    HostAutomationLink* getHostAutomation() override { return this; }
    ModulationLink* getModulation() override { return this; }
    RealTimeControlLink* getRealTimeControl() override { return this; }
    UIDatabaseLink* getUIDatabase() override { return this; }
    SoundDatabaseLink* getSoundDatabase() override { return this; }
    ComponentsDatabaseLink* getComponentsDatabase() override { return this; }
    QZ::DSP::TimeInfoManager* getTimeInfoManager() override { return &m_aTimeInfo; }

    // Host automation
    void sendHostAutomationEvent(ParameterBase* parameter) override
    {
        std::lock_guard<std::mutex> lock(m_aMutex);
        m_aAutomation.push_back(parameter);
    }
    // Modulation matrix
    void addModulator(Modulator* modulator) override { m_aModulators.push_back(modulator); }
    void removeModulator(Modulator* modulator) override
    {
        m_aModulators.erase(std::remove(m_aModulators.begin(), m_aModulators.end(), modulator), m_aModulators.end());
    }
    void onModulatorSuspended(Modulator* modulator) override
    {
        std::lock_guard<std::mutex> lock(m_aMutex);
        m_aSuspendedModulators.push_back(modulator);
    }
    // Real-time control
    void removeConnectionsToTarget(ParameterBase* parameter) override { m_aRemovedTargets.push_back(parameter); }
    // UI database
    void disableRackComponent(unsigned long uiID) override { m_aDisabledUIIDs.push_back(uiID); }
    // Sound database
    bool isEditBufferModified() const override { return m_bEditBufferModified; }
    void setEditBufferModified(bool modified) override { m_bEditBufferModified = modified; }
    void onEditBufferModifiedChanged() override { ++m_iEditBufferNotices; }
    // Components database and local presets (each preset is a component chunk)
    std::string getComponentName(unsigned long tableID) const override
    {
        const auto it = m_aNames.find(tableID);
        return it == m_aNames.end() ? "not registered" : it->second;
    }
    int getNumLocalPresets(unsigned long tableID) override { return static_cast<int>(m_aPresets[tableID].size()); }
    int getLocalPresetNumber(unsigned long tableID, const std::string& name) override
    {
        const auto& presets = m_aPresets[tableID];
        for (size_t i = 0; i < presets.size(); ++i) {
            if (presets[i].first == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    void loadLocalPreset(Component* component, int index) override
    {
        std::vector<uint8_t>& bytes = m_aPresets[component->getComponentsTableID()].at(index).second;
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        component->loadLocalPreset(stream);
    }

    size_t automationCount()
    {
        std::lock_guard<std::mutex> lock(m_aMutex);
        return m_aAutomation.size();
    }

    static inline std::atomic<FakeDatabase*> s_pCurrent{nullptr};
    QZ::VANE::DB::Database m_aDatabase;
    QZ::DSP::TimeInfoManager m_aTimeInfo;
    std::atomic<float> m_fSampleRate{44100.0f};
    std::mutex m_aMutex;
    std::vector<ParameterBase*> m_aAutomation;
    std::vector<Modulator*> m_aModulators;
    std::vector<Modulator*> m_aSuspendedModulators;
    std::vector<ParameterBase*> m_aRemovedTargets;
    std::vector<unsigned long> m_aDisabledUIIDs;
    bool m_bEditBufferModified = false;
    int m_iEditBufferNotices = 0;
    std::map<unsigned long, std::string> m_aNames;
    std::map<unsigned long, std::vector<std::pair<std::string, std::vector<uint8_t>>>> m_aPresets;
};

// Saves through a memory stream and returns the bytes.
template <typename Save>
std::vector<uint8_t> saveToBytes(Save save)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eWrite, 0, 256);
    save(static_cast<QZ::GP::Stream&>(stream));
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

// Loads from bytes through a memory stream.
template <typename Load>
void loadFromBytes(std::vector<uint8_t> bytes, Load load)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    load(static_cast<QZ::GP::Stream&>(stream));
}

// What the rack model does to a new component: database, parts, init and
// registrations; with setUp also what inserting it adds (defaults, resume).
inline void configureComponent(Component* component, FakeDatabase& database, bool setUp)
{
    component->setDatabase(database.handle());
    component->createComponentParts();
    component->init();
    component->getAudio()->registerParameters();
    component->getAudio()->registerModulators();
    if (setUp) {
        component->getAudio()->setDefaultParamValues();
        component->resume();
    }
}

// --- The host input: the first component, copies the host's input. ---

struct HostInAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

class HostInAU : public AudioComponentAU<HostInAU, HostInAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        auto* d = static_cast<HostInAudioData*>(data);
        for (int c = 0; c < 2; ++c) {
            const float* in = system->m_ppInputs != nullptr && c < system->m_iNumInputChannels
                                  ? system->m_ppInputs[c] + system->m_iOffset
                                  : nullptr;
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = in != nullptr ? in[i] : 0.0f;
        }
        return 0;
    }
};

class HostInComponent : public Component {
public:
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return 2000; }
    ComponentAudio* createAudio() override { return new HostInAU(); }
};

// --- The sample component: a gain stage with "Gain" and "Invert". ---

struct GainStageAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    void initData() { m_iProcessedFrames = 0; }

    // Written by parameter writes on any thread, read by the audio thread.
    float gain() const { return std::atomic_ref<const float>(m_fGain).load(std::memory_order_relaxed); }
    void setGain(float g) { std::atomic_ref<float>(m_fGain).store(g, std::memory_order_relaxed); }
    bool invert() const { return std::atomic_ref<const bool>(m_bInvert).load(std::memory_order_relaxed); }
    void setInvert(bool i) { std::atomic_ref<bool>(m_bInvert).store(i, std::memory_order_relaxed); }

    float m_fGain = 1.0f;
    bool m_bInvert = false;
    int32_t m_iProcessedFrames = 0; // advances only when the unit runs
};

class GainStageAU : public AudioComponentAU<GainStageAU, GainStageAudioData> {
public:
    // Linear gain 0..2, normalised 0..1.
    class m_aGainAdaptorAdaptor : public LinearValueConverter<float> {
    public:
        m_aGainAdaptorAdaptor() : LinearValueConverter<float>(0.0f, 2.0f) {}
        void onValueChanged(ComponentAudioData* data, const float& real) override
        {
            static_cast<GainStageAudioData*>(data)->setGain(real);
        }
        float getRealValue(ComponentAudioData* data) override { return static_cast<GainStageAudioData*>(data)->gain(); }
    };
    class m_aInvertAdaptorAdaptor : public ValueAdaptor<bool> {
    public:
        void onValueChanged(ComponentAudioData* data, const bool& real) override
        {
            static_cast<GainStageAudioData*>(data)->setInvert(real);
        }
        bool getRealValue(ComponentAudioData* data) override { return static_cast<GainStageAudioData*>(data)->invert(); }
    };

    void registerParameters() override
    {
        CompAudioBase::registerParameters();
        m_pGain = registerParameter<float>(&m_aGainAdaptor, "Gain", "Gn", CONV::zero_to_ten, true, false);
        m_pInvert = registerParameter<bool>(&m_aInvertAdaptor, "Invert", "Inv", CONV::on_off, true, false);
        m_pInvert->setFlag(ParameterBase::kSwitch, true);
    }

    void initParameters() override
    {
        m_pGain->setDefaultValue(1.0f);
        m_pInvert->setDefaultValue(false);
    }

    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<GainStageAudioData*>(data);
        const float g = d->invert() ? -d->gain() : d->gain();
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = d->m_pInputs[c][i] * g;
        }
        d->m_iProcessedFrames += frames;
        return frames;
    }

    GainStageAudioData& internalCopy() { return m_aInternalCopy; }

    m_aGainAdaptorAdaptor m_aGainAdaptor;
    m_aInvertAdaptorAdaptor m_aInvertAdaptor;
    Parameter<float>* m_pGain = nullptr;
    Parameter<bool>* m_pInvert = nullptr;
};

class GainStageComponent : public Component {
public:
    static constexpr unsigned long kTableID = 77000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override { return new GainStageAU(); }
    GainStageAU* unit() const { return static_cast<GainStageAU*>(getAudio()); }
};

// --- The rack harness: compile and call order of the compiled audio rack. ---

class RackHarness {
public:
    explicit RackHarness(FakeDatabase* database) : m_pDatabase(database) {}

    ~RackHarness()
    {
        while (!m_aChain.empty())
            remove(m_aChain.back());
        flushDeletions();
        delete[] m_pBlock;
        delete[] m_pOldBlock;
    }

    // Configuration by the rack model: ID, rack, parts, init, registrations.
    void configure(Component* component)
    {
        m_uIDCounter += 100;
        component->setID(m_uIDCounter);
        component->setRack(nullptr);
        configureComponent(component, *m_pDatabase, false);
    }

    // Configures a new component, links it at the end of the chain and sets
    // it up as a newly inserted component; then compiles.
    void insert(Component* component)
    {
        const bool isNew = !component->isInitialized();
        if (isNew)
            configure(component);
        component->onAboutToInsert();
        Component* last = m_aChain.empty() ? nullptr : m_aChain.back();
        component->setPrevItem(last);
        component->setNextItem(nullptr);
        if (last != nullptr)
            last->setNextItem(component);
        m_aChain.push_back(component);
        component->onInserted();
        if (isNew) {
            component->getAudio()->setSampleRate(m_pDatabase->getSampleRate(), m_pDatabase->getControlPeriod());
            component->getAudio()->setDefaultParamValues();
            component->getAudio()->loadFirstLocalPreset();
            component->resume();
        }
        compile();
    }

    // Unlinks the component, compiles, and deletes it after the swap.
    void remove(Component* component)
    {
        component->onAboutToRemove();
        Component* prev = component->getPrevItem();
        Component* next = component->getNextItem();
        if (prev != nullptr)
            prev->setNextItem(next);
        if (next != nullptr)
            next->setPrevItem(prev);
        component->setPrevItem(nullptr);
        component->setNextItem(nullptr);
        m_aChain.erase(std::find(m_aChain.begin(), m_aChain.end(), component));
        component->onRemoved();
        m_aPendingDeletion.push_back(component);
        compile();
    }

    void compile()
    {
        m_pDatabase->getTimeInfoManager()->unregisterAll();
        // 1. Store the live copies of the current lists and plug them out.
        std::vector<Component*> previous = componentsInLists();
        for (Component* component : previous) {
            if (component->isPluggedIn()) {
                component->getAudio()->storeAudioDataState(component->getAudioDataPointer());
                component->setPluggedOut();
            }
        }
        // 2. Lay out the new block.
        size_t size = 32;
        for (Component* component : m_aChain)
            size += static_cast<size_t>(component->getAudio()->getComponentAudioDataSize());
        unsigned char* block = new unsigned char[size];
        int offset = 32 - static_cast<int>(reinterpret_cast<uintptr_t>(block) % 32);
        std::vector<ComponentCallData> buffers, controls, midis;
        for (Component* component : m_aChain) {
            ComponentCallData entry;
            entry.init(component, offset);
            const bool inBuffers = entry.getBufferFunction() != nullptr;
            const bool inControls = entry.getControllerRateFunction() != nullptr;
            const bool inMidi = component->wantsMIDI();
            if (!inBuffers && !inControls && !inMidi)
                continue;
            if (inBuffers)
                buffers.push_back(entry);
            if (inControls)
                controls.push_back(entry);
            if (inMidi)
                midis.push_back(entry);
            ComponentAudio* audio = component->getAudio();
            auto* live = reinterpret_cast<ComponentAudioData*>(block + offset);
            audio->restoreAudioDataState(live);
            live->setModulators(&audio->getModulators());
            component->setAudioDataPointer(live);
            if (QZ::DSP::TimeInfoManager* timeInfo = m_pDatabase->getTimeInfoManager())
                live->registerAtTimeInfoManager(*timeInfo);
            offset += audio->getComponentAudioDataSize();
        }
        // 3. Plug in, then connect.
        for (auto* list : {&buffers, &controls, &midis}) {
            for (ComponentCallData& entry : *list) {
                if (!entry.getComponent()->isPluggedIn()) {
                    entry.getComponent()->setPluggedIn();
                    entry.getComponent()->getAudio()->onRecompile();
                }
            }
            for (ComponentCallData& entry : *list)
                entry.getComponent()->getAudio()->setupConnections();
        }
        // 4. Hand the lists over (the audio thread would swap at its next block).
        delete[] m_pOldBlock;
        m_pOldBlock = m_pBlock;
        m_pBlock = block;
        m_aBuffers = buffers;
        m_aControls = controls;
        m_aMidi = midis;
        ++m_iCompilations;
        std::vector<Component*> now = componentsInLists();
        for (Component* component : previous) {
            if (std::find(now.begin(), now.end(), component) == now.end())
                component->onCompilationRemovalFinished();
        }
        flushDeletions();
    }

    // Runs frames frames of host audio through the rack in slices of at most
    // one control period; writes the last component's outputs.
    void process(const float* inL, const float* inR, float* outL, float* outR, int frames)
    {
        float* inputs[2] = {const_cast<float*>(inL), const_cast<float*>(inR)};
        AudioSystemData system;
        system.m_ppInputs = inputs;
        system.m_iNumInputChannels = 2;
        int done = 0;
        while (done < frames) {
            const int n = std::min(128, frames - done);
            system.m_iFrames = n;
            system.m_iOffset = done;
            controllerRate(&system);
            for (ComponentCallData& entry : m_aBuffers) {
                ComponentAudioData* data = reinterpret_cast<ComponentAudioData*>(m_pBlock + entry.getOffset());
                float gainStart = 1.0f;
                float gainEnd = 1.0f;
                FadeGains::compute(entry.getComponent(), data, m_pDatabase->getSampleRate(), n, gainStart, gainEnd);
                m_fLastGainStart = gainStart;
                m_fLastGainEnd = gainEnd;
                entry.getBufferFunction()(data, &system, n, gainStart, gainEnd);
            }
            if (!m_aBuffers.empty()) {
                ComponentAudioData* last = reinterpret_cast<ComponentAudioData*>(m_pBlock + m_aBuffers.back().getOffset());
                std::memcpy(outL + done, last->virtualGetOutputPtr(0), sizeof(float) * n);
                std::memcpy(outR + done, last->virtualGetOutputPtr(1), sizeof(float) * n);
            }
            done += n;
        }
    }

    // Controller-rate step: switch control-rate-only units at once, then run them.
    void controllerRate(AudioSystemData* system)
    {
        for (ComponentCallData& entry : m_aControls) {
            Component* component = entry.getComponent();
            ComponentAudioData* data = reinterpret_cast<ComponentAudioData*>(m_pBlock + entry.getOffset());
            if (data->isOn() != !component->isSuspended() && entry.getBufferFunction() == nullptr) {
                if (data->isOn())
                    component->resume();
                else
                    component->suspend();
                data->setFadeCounter(0);
            }
            if (!component->isSuspended())
                entry.getControllerRateFunction()(data, system);
        }
    }

    // A MIDI event meant for the rack goes to every component that wants MIDI.
    void midi(MidiEvent& event)
    {
        for (ComponentCallData& entry : m_aMidi) {
            ComponentAudioData* data = reinterpret_cast<ComponentAudioData*>(m_pBlock + entry.getOffset());
            entry.getComponent()->getAudio()->doMidi(data, &event);
        }
    }

    ComponentAudioData* liveData(Component* component) const { return component->getAudioDataPointer(); }
    const std::vector<ComponentCallData>& bufferList() const { return m_aBuffers; }
    const std::vector<ComponentCallData>& controlList() const { return m_aControls; }
    unsigned char* block() const { return m_pBlock; }
    int compilations() const { return m_iCompilations; }

    float m_fLastGainStart = 1.0f;
    float m_fLastGainEnd = 1.0f;

private:
    std::vector<Component*> componentsInLists() const
    {
        std::vector<Component*> result;
        for (auto* list : {&m_aBuffers, &m_aControls, &m_aMidi}) {
            for (const ComponentCallData& entry : *list) {
                if (std::find(result.begin(), result.end(), entry.getComponent()) == result.end())
                    result.push_back(entry.getComponent());
            }
        }
        return result;
    }

    void flushDeletions()
    {
        for (Component* component : m_aPendingDeletion)
            delete component;
        m_aPendingDeletion.clear();
    }

    FakeDatabase* m_pDatabase;
    unsigned long m_uIDCounter = 0;
    std::vector<Component*> m_aChain;
    std::vector<Component*> m_aPendingDeletion;
    std::vector<ComponentCallData> m_aBuffers;
    std::vector<ComponentCallData> m_aControls;
    std::vector<ComponentCallData> m_aMidi;
    unsigned char* m_pBlock = nullptr;
    unsigned char* m_pOldBlock = nullptr;
    int m_iCompilations = 0;
};

} // namespace korvane_test
