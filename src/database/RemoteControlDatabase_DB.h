// Ties the abstract controls of the abstract event layer to component
// parameters, so that a MIDI controller or note, a key or a foot-controller
// switch or pedal moves a knob or flips a switch in the rack.
//
// Two sets of assignments: those of the fixed components, which outlive
// preset changes and live in a file of their own, and those of the preset,
// which travel in the state chunk. A parameter can be made the learner: the
// next controller that moves is assigned to it. Every change of an
// assignment is an undoable command. How a control's value drives its
// parameter is stored on the parameter: the switch and momentary flags and
// the remote-control range (a minimum above the maximum inverts it).
//
// Threads: events arrive on the event thread, which alone touches the
// pressed states; edits, queries and persistence run on the user-interface
// thread. The lock guards both assignment maps; other threads hold it only
// around single map operations, never while an undo command is added.
// Learner, overlay control and loading flag are atomics.
//
// Learning is handed over: the event thread (the audio thread while audio
// runs) only claims the learner and records the control in a lock-free
// ring; the main thread (or the instance's service thread) makes the pedal,
// the assignment and their undo commands when it takes the learn up
// (takeUpLearns), and gives the learned parameter the control's value then.
// So the event thread never allocates and never waits for the undo buffer
// or the rack.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "src/Tools/ThreadsafeRingbuffer_TOOLS.h"
#include "src/database/AELayer_DB.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/GateTable_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP
namespace QZ::VANE::COMP {
class ParameterBase;
}
namespace QZ::XGL {
class Control;
}

namespace QZ::VANE::DB {

class ChunkBlockRead;

class RemoteControlDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    using tAssignments = std::map<AbstractFingerprint, COMP::ParameterBase*>;

    // The state-chunk section's version, the connection version written and
    // the fixed remote connections file's version.
    static constexpr int32_t kSectionVersion = 3;
    static constexpr int32_t kConnectionVersion = 5;
    static constexpr uint32_t kFixedFileVersion = 2;
    static constexpr const char* kFixedFileBody = "FixedRemoteConnections";
    static constexpr const char* kNoRemoteName = "no event remote";
    // The item version of the controller set-up's block in the state chunk.
    static constexpr int32_t kSetupVersion = 1;

    // Assigns (set true) or removes one abstract control's parameter.
    class ManipulateRemoteControlCommand : public QZ::PM::UndoCommand {
    public:
        ManipulateRemoteControlCommand(RemoteControlDatabase* database, AbstractFingerprint abstract,
                                       COMP::ParameterBase* parameter, bool set);
        ~ManipulateRemoteControlCommand() override;
        bool traverseCommand(bool forward, eCommand what) override;

    private:
        RemoteControlDatabase* m_pDatabase;
        AbstractFingerprint m_uAbstract;
        COMP::ParameterBase* m_pParameter;
        bool m_bSet;
    };

    // Sets the loading flag to its value (forward) or the inverse (undone),
    // so a replayed load lands in the preset assignments again.
    class LoadingFlagControlCommand : public QZ::PM::UndoCommand {
    public:
        LoadingFlagControlCommand(bool value, RemoteControlDatabase* database);
        ~LoadingFlagControlCommand() override;
        bool traverseCommand(bool forward, eCommand what) override;

    private:
        bool m_bValue;
        RemoteControlDatabase* m_pDatabase;
    };

    RemoteControlDatabase();
    ~RemoteControlDatabase() override;
    RemoteControlDatabase(const RemoteControlDatabase&) = delete;
    RemoteControlDatabase& operator=(const RemoteControlDatabase&) = delete;

    // Initialises the layer (which loads the scheme), then loads the fixed
    // remote connections; a damaged connections file is left unread.
    void onDatabaseSet() override;
    // Saves the fixed remote connections and the scheme when they changed.
    void deInit();
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
    AELayer& getAELayer() { return m_aLayer; }

    // ---- learning
    void setRemoteControlLearner(COMP::ParameterBase* parameter) { m_pLearner.store(parameter); }
    COMP::ParameterBase* getRemoteControlLearner() const { return m_pLearner.load(); }
    void setControlToHideOnLearn(QZ::XGL::Control* control) { m_pControlToHide.store(control); }
    // Main thread (or the instance's service thread): completes the learns
    // the event thread took since the last call, in the order it took them:
    // the parameter learns (a new pedal for a control never seen, the
    // assignment, the control's value on the parameter, the overlay hidden)
    // and the assignment editor's learns. A caller that finds another one
    // at work returns at once; that one takes the learns up.
    void takeUpLearns();
    // Whether a learn waits to be taken up.
    bool hasPendingLearns() const { return m_iWaitingLearns.load(std::memory_order_acquire) > 0; }
    // Event thread: records the assignment editor's learn of the real
    // control for target; false when no room is left (the learn is lost).
    bool postEditorLearn(RealFingerprint real, AbstractFingerprint target);

    // ---- assignments (user-interface thread)
    void setRemoteControl(COMP::ParameterBase* parameter, const AbstractFingerprint& abstract);
    // Through the layer's abstract control of the real one (a new pedal when
    // it has none).
    void setRemoteControl(COMP::ParameterBase* parameter, const RealFingerprint& real);
    // The n-th pedal (0-based); nothing when there is none.
    void setUserSelectedRemoteControl(COMP::ParameterBase* parameter, int n);
    void removeRemoteControl(COMP::ParameterBase* parameter);
    void removeConnectionsToTarget(COMP::ParameterBase* parameter);
    // The commands' effects.
    void __setRemoteControl(COMP::ParameterBase* parameter, const AbstractFingerprint& abstract);
    void __removeRemoteControl(COMP::ParameterBase* parameter, const AbstractFingerprint& abstract);

    // ---- queries (any thread)
    AbstractFingerprint getRemoteControlForTarget(COMP::ParameterBase* parameter) const;
    bool hasRemoteControl(COMP::ParameterBase* parameter) const;
    COMP::ParameterBase* getParameterForSource(const AbstractFingerprint& abstract) const;
    COMP::ParameterBase* findEventListener(const AbstractFingerprint& abstract) const;
    COMP::ParameterBase* getParameterForSource(const RealFingerprint& real) const;
    COMP::ParameterBase* findEventListener(const RealFingerprint& real) const;
    // "no event remote", or the abstract control's name followed by the
    // real control's name in brackets when hardware drives it.
    std::string getRemoteControlName(COMP::ParameterBase* parameter) const;
    // Copies taken under the lock.
    tAssignments getFixedAssignments() const;
    tAssignments getPresetAssignments() const;

    // ---- events (event thread)
    void doEvent(const AUDIO::Event& event);
    // Applies the abstract event to its parameter in the map; false when
    // the map does not hold the abstract control.
    bool propagateEvent(tAssignments& assignments, const AUDIO::AbstractEvent* event);

    // ---- pressed states (event thread; fixed tables, never allocating)
    bool hasOldGate(AbstractFingerprint abstract) const { return m_aOldGates.has(abstract); }
    bool getOldGate(AbstractFingerprint abstract) { return m_aOldGates.get(abstract); }
    void setOldGate(AbstractFingerprint abstract, bool gate) { m_aOldGates.set(abstract, gate); }
    bool hasOldModGate(AbstractFingerprint abstract) const { return m_aOldModGates.has(abstract); }
    bool getOldModGate(AbstractFingerprint abstract) { return m_aOldModGates.get(abstract); }
    void setOldModGate(AbstractFingerprint abstract, bool gate) { m_aOldModGates.set(abstract, gate); }

    // ---- notifications
    void updateControllerAssignmentDisplays();
    void onEditBufferChanged();

    // ---- persistence
    // The state-chunk section; both throw ChunkBlockError on damage (a
    // count past its block included). load always ends the loading flag.
    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);
    void saveEventListenerConnection(QZ::GP::Stream& stream, tAssignments::const_iterator entry);
    // The controller set-up of the state chunk: the layer's scheme and the
    // fixed assignments, so that a restored session answers to the
    // controllers learned in it; they join the user's own (the files'). A
    // damaged one throws ChunkBlockError; one of an unknown version is
    // skipped. What it loads is the files' new starting point: they are
    // written only for changes made after it.
    void saveControllerSetup(QZ::GP::Stream& stream);
    void loadControllerSetup(QZ::GP::Stream& stream);
    // The fixed remote connections file: "FixedRemoteConnections" next to
    // the fixed components file in use (Rack::getFixComponentsFile).
    bool getFixedComponentsConnectionsFile(QZ::GP::FileName& name);
    // Writes the file when the fixed assignments changed since it was read
    // or written (SettingsFiles' rules); true when it wrote.
    bool saveFixedComponentsConnections();
    // Throws ChunkBlockError for a damaged file; false when none was read.
    bool loadFixedComponentsConnections();

    bool isLoading() const { return m_bLoading.load(); }

private:
    // Learns that wait for the main thread; more than a user can make
    // between two service calls.
    static constexpr uint32_t kPendingLearns = 8;

    // A learn the event thread took.
    struct tPendingLearn {
        // The learning parameter; null for the assignment editor's learn.
        COMP::ParameterBase* m_pLearner = nullptr;
        RealFingerprint m_uReal;
        // The editor's learn target; for a parameter the abstract control of
        // the real one at the event (kNoAbstractFingerprint: it had none, a
        // new pedal is made for it).
        AbstractFingerprint m_uAbstract;
        // The event's value, and the control's pressed state before it: what
        // the learned parameter is driven with once it is assigned.
        float m_fValue = 0.0f;
        bool m_bBinary = false;
        bool m_bHadGate = false;
        bool m_bOldGate = false;
    };

    // Event thread: claims the learner for the event's control (abstract:
    // its abstract control, or kNoAbstractFingerprint) and records the
    // learn; false when no learner was set or no room was left.
    bool postRemoteControlLearn(const AUDIO::Event& event, AbstractFingerprint abstract);
    bool pushLearn(const tPendingLearn& learn);
    // Main thread: the recorded learn's assignment, value and overlay.
    void doRemoteControlLearn(const tPendingLearn& learn);
    // Main thread: the parameter stops learning, and its learns that wait
    // are void (it is leaving).
    void forgetLearner(COMP::ParameterBase* parameter);
    bool isForgotten(const COMP::ParameterBase* parameter, uint32_t position);
    // Moves the parameter as a control with this value drives it, given the
    // control's pressed state before (hadGate: it had one); answers whether
    // the control's new pressed state is to be stored.
    static bool driveParameter(COMP::ParameterBase* parameter, float value, bool binary, bool hadGate,
                               bool oldGate);
    // Under the lock: the parameter of the abstract control, fixed
    // assignments first; null when none.
    COMP::ParameterBase* assignedParameter(AbstractFingerprint abstract) const;

    // One stored connection, read but not yet applied.
    struct tConnection {
        int32_t m_iVersion = 0;
        uint32_t m_uAbstract = 0xFFFFFFFFu;
        int32_t m_iNumber = -1;
        std::string m_sName;
        uint32_t m_uType = 0;
    };

    static bool isFixedParameter(const COMP::ParameterBase* parameter);
    // The map the queries use, and the map the changes use.
    const tAssignments& queryMap(const COMP::ParameterBase* parameter) const;
    tAssignments& changeMap(const COMP::ParameterBase* parameter);
    // Reads the count item and that many connections inside the block; a
    // connection that would start or end past the block's end throws
    // ChunkBlockError. Connections of unknown versions are skipped.
    static void readCountedConnections(QZ::GP::Stream& stream, ChunkBlockRead& block,
                                       std::vector<tConnection>& out);
    // False for a connection version without a known layout.
    static bool loadEventListenerConnection(QZ::GP::Stream& stream, tConnection& connection);
    static void loadEventListenerConnectionVersion(QZ::GP::Stream& stream, int32_t version, tConnection& connection);
    // Assigns the connection's parameter when its component and parameter
    // are in the rack and the control is no preset or bank selector.
    void applyConnection(const tConnection& connection);
    void writeConnections(QZ::GP::Stream& stream, const tAssignments& assignments);
    // The file's POSIX path (empty without a fixed components file) and the
    // bytes it is to hold (empty when they cannot be made).
    std::string fixedConnectionsFile();
    std::vector<uint8_t> fixedConnectionsBytes();

    tAssignments m_aFixedAssignments;
    tAssignments m_aPresetAssignments;
    // What the fixed remote connections file holds as far as this instance
    // knows (read, written or restored from a state).
    std::vector<uint8_t> m_aFixedFileBaseline;
    std::atomic<COMP::ParameterBase*> m_pLearner{nullptr};
    std::atomic<QZ::XGL::Control*> m_pControlToHide{nullptr};
    mutable QZ::GP::CriticalSection m_aLock;
    AELayer m_aLayer;
    GateTable m_aOldGates;
    GateTable m_aOldModGates;
    std::atomic<bool> m_bLoading{false};
    // The hand-over of learns: the event thread pushes, takeUpLearns pops.
    QZ::VANE::TOOLS::ThreadsafeRingbuffer<tPendingLearn, kPendingLearns> m_aPendingLearns;
    std::atomic<int32_t> m_iWaitingLearns{0};
    // Event-thread posts between claiming the learner and publishing the
    // learn.
    std::atomic<uint32_t> m_uPostsInFlight{0};
    // One taker at a time.
    std::mutex m_aTakeLock;
    // Parameters that left while learns of theirs waited, each with the ring
    // position before which those learns are void; held around its own
    // operations only.
    std::mutex m_aForgottenLock;
    std::vector<std::pair<const COMP::ParameterBase*, uint32_t>> m_aForgotten;
};

} // namespace QZ::VANE::DB
