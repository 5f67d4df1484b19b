// Test support for the audio engine: a real Database whose later parts
// (real-time control with host automation and modulation, UI database, foot
// controller, audio class) are recording stand-ins, a registry without
// product types, and the few steps of a rack edit (configure, link, compile)
// that tests need around the real rack model and compiled rack.
#pragma once

#include "ComponentHarness.h"

#include "gp/src/Common/Stream_GP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "ab/src/InstrumentTypes_AB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Event_AUDIO.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvane_test {

namespace DB = QZ::VANE::DB;
namespace AUDIO = QZ::VANE::AUDIO;

// The calls the stand-ins receive, in order, from any thread.
class CallLog {
public:
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_aLock);
        m_aCalls.push_back(call);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_aLock);
        std::vector<std::string> calls;
        calls.swap(m_aCalls);
        return calls;
    }

private:
    std::mutex m_aLock;
    std::vector<std::string> m_aCalls;
};

// Answers the host's questions from one value per slot; slot s is named
// "P<s>".
struct FakeHostAutomation : DB::HostAutomationDB {
    explicit FakeHostAutomation(CallLog& log) : m_rLog(log) {}
    void createListOfAvailableComponents(std::list<Component*>&) override {}
    void sendHostAutomationEvent(ParameterBase*) override { m_iReports.fetch_add(1); }
    void clearHostAutomationConnections() override { m_rLog.add("clear automation"); }
    void refreshHostAutomationConnections() override { m_rLog.add("refresh automation"); }
    void getParameterName(uint32_t slot, int32_t, std::string& name) override { name = "P" + std::to_string(slot); }
    void getParameterInfo(uint32_t slot, QZ::AB::ParameterInfo& info) override { info.name = "P" + std::to_string(slot); }
    float getParameterValue(uint32_t slot) override { return m_aValues[slot]; }
    void setParameterValue(uint32_t slot, float value, int32_t, int32_t) override { m_aValues[slot] = value; }
    void getParameterStepName(uint32_t slot, float, std::string& text) override { text = "S" + std::to_string(slot); }
    void getParameterDisplay(uint32_t slot, int32_t, std::string& text) override { text = "D" + std::to_string(slot); }
    void getParamStringFromVal(uint32_t slot, float, std::string& text, int32_t) override
    {
        text = "V" + std::to_string(slot);
    }
    CallLog& m_rLog;
    std::atomic<int> m_iReports{0};
    std::map<uint32_t, float> m_aValues;
};

struct FakeModulation : DB::ModulationDatabase {
    explicit FakeModulation(CallLog& log) : m_rLog(log) {}
    void addModulator(Modulator* modulator) override { m_aModulators.push_back(modulator); }
    void removeModulator(Modulator* modulator) override { std::erase(m_aModulators, modulator); }
    void onModulatorSuspended(Modulator* modulator) override { m_aSuspended.push_back(modulator); }
    void fireModulations() override { m_rLog.add("modulation"); }
    void clear() override { m_rLog.add("clear modulation"); }
    CallLog& m_rLog;
    std::vector<Modulator*> m_aModulators;
    std::vector<Modulator*> m_aSuspended;
};

// Saves S32 m_iState and loads it back.
struct FakeRealTimeControl : DB::RealTimeControlDB {
    explicit FakeRealTimeControl(CallLog& log) : m_rLog(log), m_aAutomation(log), m_aModulation(log) {}
    void onDatabaseSet() override { m_rLog.add("control announced"); }
    void init() override { m_rLog.add("control init"); }
    void deInit() override { m_rLog.add("control deInit"); }
    void save(QZ::GP::Stream& stream) override
    {
        m_rLog.add("control save");
        stream.writeS32(m_iState);
    }
    void load(QZ::GP::Stream& stream) override
    {
        m_rLog.add("control load");
        m_iState = stream.readS32();
        if (m_bThrowOnLoad)
            throw std::runtime_error("control state unreadable");
    }
    void onRemoveComponent(Component* component) override { m_aRemovedComponents.push_back(component); }
    void removeConnectionsToTarget(ParameterBase* parameter) override { m_aRemovedTargets.push_back(parameter); }
    // Records the kind and the value of every controller event.
    void doEvent(const AUDIO::Event& event) override
    {
        m_rLog.add("event " + std::to_string(event.getEventType()));
        m_aEventValues.push_back(event.getFloatValue());
    }
    DB::HostAutomationDB* getHostAutomationDB() override { return &m_aAutomation; }
    DB::ModulationDatabase* getModulationDB() override { return &m_aModulation; }
    CallLog& m_rLog;
    FakeHostAutomation m_aAutomation;
    FakeModulation m_aModulation;
    int32_t m_iState = 0;
    bool m_bThrowOnLoad = false;
    std::vector<Component*> m_aRemovedComponents;
    std::vector<ParameterBase*> m_aRemovedTargets;
    std::vector<float> m_aEventValues;
};

struct FakeUIDatabase : DB::UIDatabaseBase {
    explicit FakeUIDatabase(CallLog& log) : m_rLog(log) {}
    void onDatabaseSet() override { m_rLog.add("ui announced"); }
    void disableRackComponent(unsigned long uiID) override { m_aDisabledUIIDs.push_back(uiID); }
    void onUndoAction() override { ++m_iUndoActions; }
    void onEditBufferModifiedChanged() override { ++m_iEditBufferNotices; }
    void onStructureChanged() override { ++m_iStructureChanges; }
    void resetFormManager() override { m_bFormManager = false; }
    bool hasFormManager() const override { return m_bFormManager; }
    void hideOverlayControl() override { ++m_iOverlayHides; }
    bool hasOpenWindow() const override { return m_bWindowOpen; }
    // The user answers at once (or cancels when no answer is set).
    bool chooseFolder(const char* title, const std::string&, tChosenName chosen) override
    {
        m_aFolderQuestions.push_back(title);
        if (m_bAnswerLater)
            m_aLaterAnswer = std::move(chosen);
        else if (!m_sChosenFolder.empty())
            chosen(m_sChosenFolder);
        return true;
    }
    bool chooseFileToSave(const char* caption, QZ::GP::FileTypeHandle, const std::string&, tChosenName chosen) override
    {
        m_aFolderQuestions.push_back(caption);
        if (m_bAnswerLater)
            m_aLaterAnswer = std::move(chosen);
        else if (!m_sChosenFile.empty())
            chosen(m_sChosenFile);
        return true;
    }
    CallLog& m_rLog;
    std::vector<unsigned long> m_aDisabledUIIDs;
    int m_iUndoActions = 0;
    int m_iEditBufferNotices = 0;
    int m_iStructureChanges = 0;
    int m_iOverlayHides = 0;
    bool m_bFormManager = false;
    bool m_bWindowOpen = false;
    std::vector<std::string> m_aFolderQuestions;
    std::string m_sChosenFolder;
    std::string m_sChosenFile; // the answer to a file question, in the system's form
    bool m_bAnswerLater = false; // file and folder questions are kept unanswered in m_aLaterAnswer
    tChosenName m_aLaterAnswer;
};

struct FakeStompdesk : QZ::VANE::COMP::Stompdesk2Interface {
    explicit FakeStompdesk(CallLog& log) : m_rLog(log) {}
    void init() override { m_rLog.add("stompdesk init"); }
    void deInit() override { m_rLog.add("stompdesk deInit"); }
    void setEventReceiver(AUDIO::AudioClassLink* receiver) override
    {
        m_rLog.add("stompdesk receiver");
        m_pReceiver = receiver;
    }
    void setSampleRate(float rate) override { m_fSampleRate = rate; }
    void onControlRate() override { m_rLog.add("stompdesk"); }
    CallLog& m_rLog;
    AUDIO::AudioClassLink* m_pReceiver = nullptr;
    float m_fSampleRate = 0.0f;
};

// The audio class as the engine sees it; onSampleRateChanged sets the
// Database's rate as the audio class does (doubled in hi-res mode).
struct FakeAudioClass : AUDIO::AudioClassLink {
    explicit FakeAudioClass(CallLog& log) : m_rLog(log) {}
    bool isAudioEngineInitialized() const override { return m_bEngine; }
    bool isHostInterfaceActive() const override { return m_bActive && m_iMuteCount.load() == 0; }
    void muteHostInterface(bool mute) override
    {
        m_iMuteCount.fetch_add(mute ? 1 : -1);
        m_rLog.add(mute ? "mute" : "unmute");
    }
    uint32_t getHostInterfaceSampleRate() const override { return m_uHostRate; }
    uint32_t getHostSampleRate() const override { return m_uHostRate; }
    void onSampleRateChanged(uint32_t rate) override
    {
        const bool hiRes = m_pDatabase->getSoundDatabase()->getHiResolutionMode();
        m_pDatabase->setSampleRate(static_cast<float>(hiRes ? 2 * rate : rate));
    }
    float getCPUUsage() const override { return 12.5f; }
    bool hasQueuedEvents() const override { return m_iQueued.load() > 0; }
    void dequeueEvents() override
    {
        m_iQueued.store(0);
        m_rLog.add("events");
    }
    QZ::AB::InterfaceBase* getHostInterface() const override { return nullptr; }
    QZ::PM::MGR::BankManager* getBankManager() const override { return nullptr; }
    bool getChunk(QZ::GP::Stream&) override { return false; }
    bool setChunk(QZ::GP::Stream&) override { return false; }
    CallLog& m_rLog;
    DB::Database* m_pDatabase = nullptr;
    bool m_bEngine = true;
    bool m_bActive = true;
    std::atomic<int> m_iMuteCount{0};
    std::atomic<int> m_iQueued{0};
    uint32_t m_uHostRate = 44100;
};

// A registry without the product's types: tests register their own, and may
// name types and hold local presets (chunks of the component).
struct TestComponentsDatabase : DB::ComponentsDatabase {
    void registerComponents() override
    {
        for (QZ::VANE::COMP::ComponentDescriptor* descriptor : m_aToRegister)
            registerComponent(descriptor);
        m_aToRegister.clear();
    }
    const char* getComponentName(unsigned long tableID) const override
    {
        const auto it = m_aNames.find(tableID);
        return it != m_aNames.end() ? it->second.c_str() : ComponentsDatabase::getComponentName(tableID);
    }
    std::vector<QZ::VANE::COMP::ComponentDescriptor*> m_aToRegister;
    std::map<unsigned long, std::string> m_aNames;
};

// A real, initialised Database at 44100 Hz with the stand-ins above. Audio is
// not started: compiles swap on their own thread unless a test starts it.
class TestDatabase : public DB::Database {
public:
    // With initialise false the test drives init itself.
    explicit TestDatabase(std::vector<QZ::VANE::COMP::ComponentDescriptor*> descriptors = {}, bool initialise = true)
        : m_aAudioClass(m_aLog)
        , m_aDescriptors(std::move(descriptors))
    {
        m_aAudioClass.m_pDatabase = this;
        setIInstrument(&m_aAudioClass);
        if (initialise) {
            init();
            m_aLog.take();
        }
    }
    ~TestDatabase() override
    {
        deInit();
        setIInstrument(nullptr);
    }

    DB::Rack& rack() { return *getSoundDatabase()->getRack(); }
    AUDIO::Rack& audioRack() { return rack().getAudioRack(); }
    FakeRealTimeControl& control() { return *m_pControl; }
    FakeUIDatabase& ui() { return *m_pUI; }
    FakeStompdesk& stompdesk() { return *m_pStompdesk; }
    FakeAudioClass& audioClass() { return m_aAudioClass; }
    TestComponentsDatabase& registry() { return *m_pRegistry; }
    CallLog& log() { return m_aLog; }
    // Lets the compiles wait for an audio thread.
    void startAudio() { getSoundDatabase()->startAudio(); }

protected:
    DB::UIDatabaseBase* createUIDatabase() override
    {
        m_aLog.add("create ui");
        return m_pUI = new FakeUIDatabase(m_aLog);
    }
    DB::SoundDatabase* createSoundDatabase() override
    {
        m_aLog.add("create sound");
        return DB::Database::createSoundDatabase();
    }
    DB::RealTimeControlDB* createRealTimeControlDB() override
    {
        m_aLog.add("create control");
        return m_pControl = new FakeRealTimeControl(m_aLog);
    }
    DB::ComponentsDatabase* createComponentsDatabase() override
    {
        m_aLog.add("create registry");
        m_pRegistry = new TestComponentsDatabase();
        m_pRegistry->m_aToRegister = m_aDescriptors;
        return m_pRegistry;
    }
    QZ::VANE::COMP::Stompdesk2Interface* createStompdesk2Interface() override
    {
        m_aLog.add("create stompdesk");
        return m_pStompdesk = new FakeStompdesk(m_aLog);
    }

private:
    CallLog m_aLog;
    FakeAudioClass m_aAudioClass;
    std::vector<QZ::VANE::COMP::ComponentDescriptor*> m_aDescriptors;
    FakeRealTimeControl* m_pControl = nullptr;
    FakeUIDatabase* m_pUI = nullptr;
    FakeStompdesk* m_pStompdesk = nullptr;
    TestComponentsDatabase* m_pRegistry = nullptr;
};

// What the rack model does to a component that it takes in for the first
// time: database, ID, rack, parts, initialisation and registrations.
inline void configureForRack(DB::Database& database, Component* component)
{
    DB::Rack& rack = *database.getSoundDatabase()->getRack();
    component->setDatabase(&database);
    component->setID(static_cast<unsigned long>(rack.incrementID()));
    component->setRack(&rack);
    component->createComponentParts();
    component->init();
    component->getAudio()->registerParameters();
    component->getAudio()->registerModulators();
}

// Inserts before `before` (at the append position when null); a new
// component is configured, given its defaults and resumed first.
inline void insertIntoRack(DB::Database& database, Component* component, Component* before = nullptr)
{
    const bool isNew = !component->isInitialized();
    if (isNew)
        configureForRack(database, component);
    DB::Rack& rack = *database.getSoundDatabase()->getRack();
    {
        AUDIO::RackBlocker blocker;
        rack.getAudioRack().block(blocker, QZ::VANE::eRackStructureEdit);
        component->onAboutToInsert();
        rack.linkBefore(component, before != nullptr ? before : rack.findPlaceToAppend(component));
        component->onInserted();
    }
    if (isNew) {
        component->getAudio()->setSampleRate(database.getSampleRate(), database.getControlPeriod());
        component->getAudio()->setDefaultParamValues();
        component->getAudio()->loadFirstLocalPreset();
        component->resume();
    }
    rack.onStructureChange(true);
}

// Takes the component out of the chain and hands it to the registry, which
// frees it once the compile has swapped.
inline void removeFromRack(DB::Database& database, Component* component)
{
    DB::Rack& rack = *database.getSoundDatabase()->getRack();
    {
        AUDIO::RackBlocker blocker;
        rack.getAudioRack().block(blocker, QZ::VANE::eRackStructureEdit);
        component->onAboutToRemove();
        rack.unlink(component);
        component->onRemoved();
    }
    database.getComponentsDatabase()->deleteComponent(component, false, false);
    rack.onStructureChange(true);
}

// A stereo host block for the rack's doAudio, with separate outputs.
class HostBlock {
public:
    explicit HostBlock(int frames, float left = 0.5f, float right = -0.25f)
        : m_aIn{std::vector<float>(frames, left), std::vector<float>(frames, right)}
        , m_aOut{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)}
    {
    }
    // Runs frames frames from offset as one stretch. The channel pointers
    // are taken here: a caller may have assigned a new vector to a channel.
    void run(AUDIO::Rack& rack, int offset, int frames, int inputs = 2, int outputs = 2)
    {
        AudioSystemData data = systemData(frames, offset, inputs, outputs);
        rack.doAudio(&data);
    }
    // The system data of such a stretch, on this block's channels, for a
    // caller that sets more of it before its own doAudio.
    AudioSystemData systemData(int frames, int offset = 0, int inputs = 2, int outputs = 2)
    {
        m_pIn[0] = m_aIn[0].data();
        m_pIn[1] = m_aIn[1].data();
        m_pOut[0] = m_aOut[0].data();
        m_pOut[1] = m_aOut[1].data();
        AudioSystemData data;
        data.m_ppInputs = m_pIn;
        data.m_ppOutputs = m_pOut;
        data.m_iNumInputChannels = inputs;
        data.m_iNumOutputChannels = outputs;
        data.m_iFrames = frames;
        data.m_iOffset = offset;
        return data;
    }
    void run(AUDIO::Rack& rack) { run(rack, 0, frames()); }
    int frames() const { return static_cast<int>(m_aIn[0].size()); }
    std::vector<float>& in(int c) { return m_aIn[c]; }
    std::vector<float>& out(int c) { return m_aOut[c]; }

private:
    std::vector<float> m_aIn[2];
    std::vector<float> m_aOut[2];
    float* m_pIn[2] = {};
    float* m_pOut[2] = {};
};

} // namespace korvane_test
