// The per-instance hub of the plug-in. The audio class creates one Database
// per instance; the Database creates and owns the parts of the model (UI
// database, sound database with the rack, component registry, real-time
// control database, undo buffer, foot-controller interface), announces
// itself to all of them, holds the engine's settings (sample rate, control
// period, time-info manager), records which threads are the audio, UI and
// event threads, and saves and loads the state of its parts as one unit.
//
// Parts that later subsystems build (UI database, real-time control, foot
// controller) come from factories that answer null while they do not exist:
// every use skips a missing part. The Database is the components'
// neighbour: DatabaseLink::of(database) leads there.
//
// It also owns the notification queue through which the audio thread hands
// notifications to the main thread; the main thread's idle delivers them.
#pragma once

#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/HThread_GP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/RackSelection_DB.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::AB {
class SessionFiles;
}
namespace QZ::GP {
class FileName;
class Stream;
}
namespace QZ::PM {
class UndoBuffer;
}
namespace QZ::PM::MGR {
class BankManager;
}
namespace QZ::VANE::AUDIO {
class AudioClassLink;
class Rack;
} // namespace QZ::VANE::AUDIO
namespace QZ::VANE::COMP {
class Stompdesk2Interface;
}

namespace QZ::VANE::DB {

class ComponentsDatabase;
class Rack;
class RealTimeControlDB;
class SoundDatabase;
class UIDatabaseBase;

class Database : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    // The undo history the Database keeps.
    static constexpr int32_t kMaxNumUndos = 20;
    static constexpr int64_t kMaxUndoMemory = 2097152; // bytes
    // Samples between two controller-rate calls.
    static constexpr int32_t kControlPeriod = 128;
    // The rate before the first setSampleRate: no host uses it, so the first
    // real rate always takes effect.
    static constexpr float kInitialSampleRate = 68539.0f;
    static constexpr const char* kInstallDirKey = "InstallDir";
    // The preference that remembers whether the last reading of the last
    // edit buffer file ended (1) or not (0).
    static constexpr const char* kLastChunkLoadSuccessKey = "LastChunkLoadSuccess";
    static constexpr const char* kEditBufferFileBody = "LastEditBuffer";
    static constexpr const char* kEditBufferFileExtension = "tle";

    // Installs the resolver that leads components from a Database to it.
    Database();
    // Detaches the editor, then deletes the parts: sound database, real-time
    // control, UI database, undo buffer, component registry (de-initialised
    // first, which frees the components still waiting).
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates the parts in their order, becomes its own database (announcing
    // itself to every part) and enables the undo buffer.
    bool init();
    // Only when initialised: mutes the host interface, stops audio and
    // de-initialises real-time control, the registry, the undo buffer, the
    // rack model and the foot-controller interface.
    void deInit();
    bool isInitialized() const { return m_bInitialized; }

    void onDatabaseSet() override;
    QZ::PM::UndoBuffer* getUndoBuffer() override { return m_pUndoBuffer; }
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // The audio class that owns this Database (not owned).
    void setIInstrument(AUDIO::AudioClassLink* instrument) { m_pInstrument = instrument; }
    AUDIO::AudioClassLink* getIInstrument() const { return m_pInstrument; }
    // The host's session files of the instance (ab/src/SessionFiles_AB.h):
    // its audio class's host interface's; without an audio class (a
    // staging database) those of the host state call on this thread; null
    // when the host offers none.
    QZ::AB::SessionFiles* getSessionFiles() const;

    // The state of the parts (the rack, then real-time control) as one
    // unit. load runs as one undo step "load"; a reader's error passes to
    // the caller once the step is closed.
    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);

    // The last edit buffer file of the standalone target ("LastEditBuffer"
    // with the last-edit-buffer extension in the install folder); both do
    // nothing in the plug-in. False when no file name can be formed.
    bool getEditBufferFileName(QZ::GP::FileName& name);
    void saveLastState();
    void loadLastState();

    // The engine's internal rate (doubled in hi-res mode). A new rate saves
    // the state, stores the rate, re-initialises every component through the
    // rack model and loads the state again. A rate that is not a positive
    // finite number is refused (false); a failure inside the change restores
    // the old rate (false).
    bool setSampleRate(float sampleRate);
    float getSampleRate() const { return m_fSampleRate.load(std::memory_order_relaxed); }
    // A different period is stored and recompiles the rack.
    void setControlPeriod(int period);
    int getControlPeriod() const { return m_iControlPeriod.load(std::memory_order_relaxed); }

    float getCPUUsage() const;
    // The audio class's engine-initialised flag; false without audio class.
    bool isAudioEngineInitialized() const;
    // The preset manager's bank manager held by the audio class; null
    // without audio class or preset manager.
    QZ::PM::MGR::BankManager* getBankManager() const;
    // The "InstallDir" preference with a trailing ':'; asks the user through
    // the editor window when it is empty. False (dir unchanged) when no
    // folder is known.
    bool getInstallDir(std::string& dir);

    UIDatabaseBase* getUIDatabase() const { return m_pUIDatabase; }
    SoundDatabase* getSoundDatabase() const { return m_pSoundDatabase; }
    ComponentsDatabase* getComponentsDatabase() const { return m_pComponentsDatabase; }
    RealTimeControlDB* getRealTimeControlDB() const { return m_pRealTimeControlDB; }
    // The rack's selection and clipboard.
    RackSelection& getRackSelection() { return m_aRackSelection; }
    COMP::Stompdesk2Interface* getStompdesk2Interface() const { return m_pStompdesk2Interface; }
    // The foot controller the user chose (preference "Stompdesk2", read at
    // init): 1 the audio-signal controller (value 0), 2 the USB controller
    // (any other value; the default).
    int getFootControllerModel() const { return m_iFootControllerModel; }
    // The preferences change the choice while the plug-in runs.
    void setFootControllerModel(int model) { m_iFootControllerModel = model; }
    // The compiled audio rack of the rack model; null before init.
    AUDIO::Rack* getAudioRack() const;
    QZ::DSP::TimeInfoManager& getTimeInfoManager() { return m_aTimeInfoManager; }

    // Stored by the form manager's thread; read by host automation to tell
    // the host where a change comes from (the audio and event threads carry
    // their role thread-locally instead).
    QZ::GP::HThread& getUIThread() { return m_aUIThread; }

    COMP::NotificationQueue& getNotificationQueue() { return m_aNotifications; }
    // The main thread's idle: runs what the audio thread left for it.
    uint32_t deliverNotifications() { return m_aNotifications.deliver(); }

    // What the components of this Database reach as their neighbours: the
    // Database's own parts, unless a stand-in replaces them (the component
    // framework's own tests; null restores the parts).
    COMP::DatabaseLink* getDatabaseLink() { return m_pLink; }
    void setDatabaseLink(COMP::DatabaseLink* link) { m_pLink = link != nullptr ? link : &m_aLink; }

protected:
    // The product's parts; each new object belongs to the Database. Null:
    // that part is not present yet.
    virtual UIDatabaseBase* createUIDatabase();
    virtual SoundDatabase* createSoundDatabase();
    virtual ComponentsDatabase* createComponentsDatabase();
    virtual RealTimeControlDB* createRealTimeControlDB();
    virtual COMP::Stompdesk2Interface* createStompdesk2Interface();

    // The work of saveLastState and loadLastState, whatever the target:
    // the chunk into the file; the file into the instance, guarded by
    // "LastChunkLoadSuccess" so that a file whose reading never ended is
    // skipped once, and without undo history afterwards.
    void writeLastStateFile();
    void readLastStateFile();

private:
    // The framework's view of this Database and its parts. The rack edits
    // a component makes itself (a cabinet head's cabinets) are the rack
    // model's undoable commands.
    class tLink : public COMP::DatabaseLink, public COMP::RackEditLink {
    public:
        explicit tLink(Database& database) : m_rDatabase(database) {}
        float getSampleRate() const override { return m_rDatabase.getSampleRate(); }
        int getControlPeriod() const override { return m_rDatabase.getControlPeriod(); }
        COMP::HostAutomationLink* getHostAutomation() override;
        COMP::ModulationLink* getModulation() override;
        COMP::RealTimeControlLink* getRealTimeControl() override;
        COMP::UIDatabaseLink* getUIDatabase() override;
        COMP::SoundDatabaseLink* getSoundDatabase() override;
        COMP::ComponentsDatabaseLink* getComponentsDatabase() override;
        COMP::RackSelectionLink* getRackSelection() override;
        COMP::RackEditLink* getRackEdits() override;
        QZ::DSP::TimeInfoManager* getTimeInfoManager() override { return &m_rDatabase.m_aTimeInfoManager; }

        COMP::Component* createComponent(unsigned long tableID) override;
        // A null `before` inserts at the component's append position, inside
        // the user's part of the rack.
        void insertComponent(COMP::Component* component, COMP::Component* before, bool withImplicit) override;
        void removeComponent(COMP::Component* component) override;
        void suppressRecompilation(bool suppress) override;

    private:
        // Null before init and after the parts are gone.
        Rack* getRack() const;

        Database& m_rDatabase;
    };

    static COMP::DatabaseLink* resolveLink(Database* database);
    void deleteParts();

    UIDatabaseBase* m_pUIDatabase = nullptr;
    SoundDatabase* m_pSoundDatabase = nullptr;
    ComponentsDatabase* m_pComponentsDatabase = nullptr;
    RealTimeControlDB* m_pRealTimeControlDB = nullptr;
    AUDIO::AudioClassLink* m_pInstrument = nullptr;
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr;
    std::atomic<int32_t> m_iControlPeriod{0};
    std::atomic<float> m_fSampleRate{kInitialSampleRate};
    QZ::DSP::TimeInfoManager m_aTimeInfoManager;
    bool m_bInitialized = false;
    COMP::Stompdesk2Interface* m_pStompdesk2Interface = nullptr;
    int m_iFootControllerModel = 2;
    QZ::GP::HThread m_aUIThread;
    COMP::NotificationQueue m_aNotifications;
    RackSelection m_aRackSelection;
    tLink m_aLink{*this};
    COMP::DatabaseLink* m_pLink = &m_aLink;
};

} // namespace QZ::VANE::DB
