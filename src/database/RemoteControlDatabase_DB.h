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
// pressed-state maps; edits, queries and persistence run on the
// user-interface thread. The lock guards both assignment maps; other
// threads hold it only around single map operations, never while an undo
// command is added. Learner, overlay control and loading flag are atomics.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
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
    // Saves the fixed remote connections.
    void deInit();
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
    AELayer& getAELayer() { return m_aLayer; }

    // ---- learning
    void setRemoteControlLearner(COMP::ParameterBase* parameter) { m_pLearner.store(parameter); }
    COMP::ParameterBase* getRemoteControlLearner() const { return m_pLearner.load(); }
    void setControlToHideOnLearn(QZ::XGL::Control* control) { m_pControlToHide.store(control); }
    void doRemoteControlLearn(const AUDIO::AbstractEvent& event);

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

    // ---- pressed states (event thread)
    bool hasOldGate(AbstractFingerprint abstract) const { return m_aOldGates.count(abstract) != 0; }
    bool getOldGate(AbstractFingerprint abstract) { return m_aOldGates[abstract]; }
    void setOldGate(AbstractFingerprint abstract, bool gate) { m_aOldGates[abstract] = gate; }
    bool hasOldModGate(AbstractFingerprint abstract) const { return m_aOldModGates.count(abstract) != 0; }
    bool getOldModGate(AbstractFingerprint abstract) { return m_aOldModGates[abstract]; }
    void setOldModGate(AbstractFingerprint abstract, bool gate) { m_aOldModGates[abstract] = gate; }

    // ---- notifications
    void updateControllerAssignmentDisplays();
    void onEditBufferChanged();

    // ---- persistence
    // The state-chunk section; both throw ChunkBlockError on damage (a
    // count past its block included). load always ends the loading flag.
    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);
    void saveEventListenerConnection(QZ::GP::Stream& stream, tAssignments::const_iterator entry);
    // The fixed remote connections file: "FixedRemoteConnections" next to
    // the fixed components file named by "FixComponents".
    bool getFixedComponentsConnectionsFile(QZ::GP::FileName& name);
    bool saveFixedComponentsConnections();
    // Throws ChunkBlockError for a damaged file; false when none was read.
    bool loadFixedComponentsConnections();

    bool isLoading() const { return m_bLoading.load(); }

private:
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

    tAssignments m_aFixedAssignments;
    tAssignments m_aPresetAssignments;
    std::atomic<COMP::ParameterBase*> m_pLearner{nullptr};
    std::atomic<QZ::XGL::Control*> m_pControlToHide{nullptr};
    mutable QZ::GP::CriticalSection m_aLock;
    AELayer m_aLayer;
    std::map<AbstractFingerprint, bool> m_aOldGates;
    std::map<AbstractFingerprint, bool> m_aOldModGates;
    std::atomic<bool> m_bLoading{false};
};

} // namespace QZ::VANE::DB
