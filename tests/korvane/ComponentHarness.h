// Test support for the component framework: a database stand-in that
// records what components tell their neighbours, and sample components (a
// host input, a gain stage and a host output). Tests that run components in
// a rack use the real compiled rack (EngineFixture.h).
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
    // The components get a real (uninitialised) Database, whose neighbours
    // this stand-in replaces.
    FakeDatabase() { m_aDatabase.setDatabaseLink(this); }

    // configureComponent hands this to setDatabase, so a component under test reaches the fake
    // links through a Database object, not through this class directly.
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
        // Automation may be reported from a thread other than the one that reads the count, so
        // this shares its mutex with automationCount.
        std::lock_guard<std::mutex> lock(m_aMutex);
        m_aAutomation.push_back(parameter);
    }
    // Modulation matrix
    void addModulator(Modulator* modulator) override { m_aModulators.push_back(modulator); }
    void removeModulator(Modulator* modulator) override
    {
        // Erase-remove drops all entries equal to the pointer: a modulator added twice is gone
        // after one call, and an unknown one leaves the list as it was.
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
    // Stores the flag without counting a notice. The component reports the change separately
    // through onEditBufferModifiedChanged, so a test can check the flag and the notices apart.
    void setEditBufferModified(bool modified) override { m_bEditBufferModified = modified; }
    void onEditBufferModifiedChanged() override { ++m_iEditBufferNotices; }
    // Components database and local presets (each preset is a component chunk)
    const char* getComponentName(unsigned long tableID) const override
    {
        // Uses find because operator[] would insert and is not allowed in a const method. The
        // returned pointer refers to the string inside the map, so it holds only until that entry
        // is changed or erased.
        const auto it = m_aNames.find(tableID);
        return it == m_aNames.end() ? "not registered" : it->second.c_str();
    }
    // For an unknown table ID operator[] adds an empty list, so the answer is 0.
    int getNumLocalPresets(unsigned long tableID) override { return static_cast<int>(m_aPresets[tableID].size()); }
    int getLocalPresetNumber(unsigned long tableID, const std::string& name) override
    {
        // The preset number is the zero-based position in the list, and the first of several equal
        // names wins. With "Dark" and "Bright" stored in that order, "Bright" gives 1.
        const auto& presets = m_aPresets[tableID];
        for (size_t i = 0; i < presets.size(); ++i) {
            if (presets[i].first == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    void loadLocalPreset(Component* component, int index) override
    {
        // A bad index makes at() throw std::out_of_range; a negative one does too, since it
        // converts to a huge unsigned value. The reference must stay valid during the load, so the
        // preset list must not change meanwhile.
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

    QZ::VANE::DB::Database m_aDatabase;
    QZ::DSP::TimeInfoManager m_aTimeInfo;
    // Atomic so that a test can change the rate while another thread asks for it.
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
    // Table ID to an ordered list of preset name and chunk bytes. The order matters, as the
    // position is the preset number that getLocalPresetNumber returns and loadLocalPreset takes.
    std::map<unsigned long, std::vector<std::pair<std::string, std::vector<uint8_t>>>> m_aPresets;
};

// Saves through a memory stream and returns the bytes.
template <typename Save>
std::vector<uint8_t> saveToBytes(Save save)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eWrite, 0, 256);
    save(static_cast<QZ::GP::Stream&>(stream));
    // Copies from the buffer's start up to the write position, so unused space behind it stays out
    // of the result. The copy must happen here because the stream ends with this function.
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

// Loads from bytes through a memory stream.
template <typename Load>
void loadFromBytes(std::vector<uint8_t> bytes, Load load)
{
    QZ::GP::MemoryStream stream;
    // The stream reads this function's own copy of the bytes, so the caller's chunk stays
    // unchanged and can be loaded again. An exception thrown by load passes through to the test.
    stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    load(static_cast<QZ::GP::Stream&>(stream));
}

// What the rack model does to a new component: database, parts, init and
// registrations; with setUp also what inserting it adds (defaults, resume).
inline void configureComponent(Component* component, FakeDatabase& database, bool setUp)
{
    component->setDatabase(database.handle());
    // A fresh component has no audio part, so the parts must be created before getAudio() is used
    // below.
    component->createComponentParts();
    component->init();
    component->getAudio()->registerParameters();
    component->getAudio()->registerModulators();
    if (setUp) {
        component->getAudio()->setDefaultParamValues();
        // Components begin suspended; without setUp this step is left out, and the caller has to
        // resume the component itself.
        component->resume();
    }
}

// --- The host input: the first component, copies the host's input. ---

struct HostInAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

class HostInAU : public AudioComponentAU<HostInAU, HostInAudioData> {
public:
    // Fills both output channels for one slice of the host's block. The data must be a
    // HostInAudioData, as the cast below is not checked.
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        auto* d = static_cast<HostInAudioData*>(data);
        for (int c = 0; c < 2; ++c) {
            // m_iOffset moves the read position to the current slice: with offset 128, frame 0
            // reads host sample 128. A channel the host does not supply gets a null pointer, so
            // with a mono input the right channel is silent and not a copy of the left.
            const float* in = system->m_ppInputs != nullptr && c < system->m_iNumInputChannels
                                  ? system->m_ppInputs[c] + system->m_iOffset
                                  : nullptr;
            // A missing channel is written with zeros instead of being skipped, or the output
            // would keep whatever the buffer held before.
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = in != nullptr ? in[i] : 0.0f;
        }
        return 0;
    }
};

class HostInComponent : public Component {
public:
    // Fixed components can be neither suspended nor dragged, which keeps the host input running
    // and in its place.
    bool isFix() const override { return true; }
    unsigned long getComponentsTableID() const override { return 2000; }
    ComponentAudio* createAudio() override { return new HostInAU(); }
};

// --- The sample component: a gain stage with "Gain" and "Invert". ---

struct GainStageAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    // Resets the frame count alone; gain and invert keep the values that parameter writes gave
    // them.
    void initData() { m_iProcessedFrames = 0; }

    // Written by parameter writes on any thread, read by the audio thread.
    float gain() const { return std::atomic_ref<const float>(m_fGain).load(std::memory_order_relaxed); }
    // Relaxed order is enough because the value stands on its own. Nothing ties it to the invert
    // flag, so a slice may see a new gain together with the old invert.
    void setGain(float g) { std::atomic_ref<float>(m_fGain).store(g, std::memory_order_relaxed); }
    bool invert() const { return std::atomic_ref<const bool>(m_bInvert).load(std::memory_order_relaxed); }
    void setInvert(bool i) { std::atomic_ref<bool>(m_bInvert).store(i, std::memory_order_relaxed); }

    // A plain float reached through atomic_ref, not a std::atomic member, which would make the
    // struct impossible to copy.
    float m_fGain = 1.0f;
    bool m_bInvert = false;
    int32_t m_iProcessedFrames = 0; // advances only when the unit runs
};

// A parameter write goes through its adaptor's onValueChanged into the data copy passed along, and
// doBuffer picks the value up there at its next call.
class GainStageAU : public AudioComponentAU<GainStageAU, GainStageAudioData> {
public:
    // Linear gain 0..2, normalised 0..1.
    class m_aGainAdaptorAdaptor : public LinearValueConverter<float> {
    public:
        // The mapping is 0 + normalised x 2, so 0.25 becomes gain 0.5, 0.5 becomes unity and 0.75
        // becomes 1.5.
        m_aGainAdaptorAdaptor() : LinearValueConverter<float>(0.0f, 2.0f) {}
        void onValueChanged(ComponentAudioData* data, const float& real) override
        {
            static_cast<GainStageAudioData*>(data)->setGain(real);
        }
        // Reads the value back from the data itself and keeps no second copy in the adaptor that
        // could go out of step.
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
        // The base adds its own parameter first; together with Gain and Invert the life test
        // counts three, so a parameter added here changes that count.
        CompAudioBase::registerParameters();
        m_pGain = registerParameter<float>(&m_aGainAdaptor, "Gain", "Gn", CONV::zero_to_ten, true, false);
        m_pInvert = registerParameter<bool>(&m_aInvertAdaptor, "Invert", "Inv", CONV::on_off, true, false);
        m_pInvert->setFlag(ParameterBase::kSwitch, true);
    }

    void initParameters() override
    {
        // Both pointers are null until registerParameters has run. The default is a real value,
        // not a normalised one: 1.0 means unity, whereas normalised 1.0 would mean gain 2.
        m_pGain->setDefaultValue(1.0f);
        m_pInvert->setDefaultValue(false);
    }

    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<GainStageAudioData*>(data);
        // Gain and sign are read once per call, so a write during the loops takes effect at the
        // next slice. Gain 0.5 with invert gives -0.5, which turns an input of 0.5 into -0.25.
        const float g = d->invert() ? -d->gain() : d->gain();
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = d->m_pInputs[c][i] * g;
        }
        d->m_iProcessedFrames += frames;
        return frames;
    }

    // Lets tests look at the unit's own copy of the data, which is separate from the live copy in
    // the rack's block.
    GainStageAudioData& internalCopy() { return m_aInternalCopy; }

    // registerParameters passes the adaptors' addresses on, so they are members and live as long
    // as the unit.
    m_aGainAdaptorAdaptor m_aGainAdaptor;
    m_aInvertAdaptorAdaptor m_aInvertAdaptor;
    Parameter<float>* m_pGain = nullptr;
    Parameter<bool>* m_pInvert = nullptr;
};

class GainStageComponent : public Component {
public:
    // The descriptor in the life test registers under this same constant, so createComponent finds
    // the class and the ID cannot drift apart.
    static constexpr unsigned long kTableID = 77000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    ComponentAudio* createAudio() override { return new GainStageAU(); }
    // Valid once createComponentParts has run. The cast is unchecked, so a subclass that overrides
    // createAudio must still return a GainStageAU.
    GainStageAU* unit() const { return static_cast<GainStageAU*>(getAudio()); }
};

// --- The host output: the last component, writes the host's output. ---

class HostOutAU : public AudioComponentAU<HostOutAU, HostInAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        auto* d = static_cast<HostInAudioData*>(data);
        // Stops at the smaller of two channels and the host's count: a mono host gets the left
        // channel, and host channels beyond the second are left unwritten. m_ppOutputs must be
        // valid whenever the host reports output channels.
        for (int c = 0; c < 2 && c < system->m_iNumOutputChannels; ++c) {
            for (int i = 0; i < frames; ++i)
                system->m_ppOutputs[c][system->m_iOffset + i] = d->m_pInputs[c][i];
        }
        return 0;
    }
};

class HostOutComponent : public Component {
public:
    bool isFix() const override { return true; }
    // Refuses every follower, so the host output stays last in the chain.
    bool acceptsAsNextComponent(const Component*) const override { return false; }
    unsigned long getComponentsTableID() const override { return 3000; }
    ComponentAudio* createAudio() override { return new HostOutAU(); }
};

} // namespace korvane_test
