// The modulation matrix: ties modulation sources (modulators) to component
// parameters with an amount. Once per control period, on the audio thread,
// the sum of amount x source value over each target's connections becomes
// that parameter's modulation offset. Every edit of a connection is an
// undoable command; the matrix is saved in the real-time control section of
// the state chunk.
//
// One recursive lock guards the modulator list and the matrix. The audio
// thread only tries it: while another thread edits, that control period
// keeps the offsets it has.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"

#include <map>
#include <set>
#include <string>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::DB {

class ModulationDatabase : public DatabaseOwner, public BlockingUndoSubscriber, public COMP::ModulationLink {
public:
    using ModulatorList = std::set<COMP::Modulator*>;
    using Connections = std::map<COMP::Modulator*, float>;
    using ModulationMatrix = std::map<COMP::ParameterBase*, Connections>;

    // The undoable change of one connection's amount (0 removes it).
    class SetModulationConnectionAction;
    // The undoable emptying of the whole matrix.
    class ClearMatrixAction;

    // The version of the connection records this program writes.
    static constexpr int32_t kRecordVersion = 4;

    ModulationDatabase();
    ~ModulationDatabase() override;
    ModulationDatabase(const ModulationDatabase&) = delete;
    ModulationDatabase& operator=(const ModulationDatabase&) = delete;

    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // ---- sources
    void addModulator(COMP::Modulator* modulator) override;
    // Its connections stay; the hub removes them first when a component goes.
    void removeModulator(COMP::Modulator* modulator) override;
    void removeModulator(const std::string& id, const COMP::Component* owner);
    bool doesModulatorExist(COMP::Modulator* modulator);
    // The first registered modulator of the owner with that display name, or ID.
    COMP::Modulator* findModulator(const std::string& name, const COMP::Component* owner);
    COMP::Modulator* findModulatorByID(const std::string& id, const COMP::Component* owner);
    // For the menus on the user-interface thread: take lockMatrix() around use.
    const ModulatorList& getModulatorList() const { return m_aModulators; }
    const ModulationMatrix& getModulationMatrix() const { return m_aMatrix; }
    QZ::GP::CriticalSection& lockMatrix() { return m_aLock; }

    // ---- connections
    // Undoably sets the amount; an amount of 0 (magnitude up to 1e-5) removes
    // the connection. Amounts that are not finite numbers are refused.
    void setModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target, float amount);
    bool findConnection(COMP::Modulator* modulator, COMP::ParameterBase* target, float& amount);
    bool doesConnectionExist(COMP::Modulator* modulator, COMP::ParameterBase* target);
    int getNumConnections();
    // Undoable removal of every connection of a target (one undo step) or of
    // a source (one undo step per connection).
    void removeConnectionsToTarget(COMP::ParameterBase* target);
    void removeModulationConnections(COMP::Modulator* modulator);
    // Undoably empties the matrix.
    virtual void clear();
    // The direct changes the commands perform.
    void internalSetModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target, float amount);
    void removeModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target);

    // ---- run time
    // Audio thread, once per control period: every target's offset becomes
    // the sum of amount x source value; suspended owners contribute 0.
    virtual void fireModulations();
    void onModulatorSuspended(COMP::Modulator* modulator) override;
    void onEditBufferChanged();

    // ---- the section in the state chunk
    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);

private:
    void saveModulationConnection(QZ::GP::Stream& stream, ModulationMatrix::const_iterator target);
    void loadModulationConnection(QZ::GP::Stream& stream, int32_t recordVersion);
    // Sets the offset to 0, sends the value and flags every panel poller.
    static void resetOffset(COMP::ParameterBase* target);
    // Exchanges the matrix with another (the clear command); targets that
    // leave the matrix lose their offset.
    void swapMatrix(ModulationMatrix& other);
    // The first registered modulator of the owner whose name or ID (key) is wanted.
    COMP::Modulator* findRegistered(const std::string& (COMP::Modulator::*key)() const, const std::string& wanted,
                                    const COMP::Component* owner);
    // The first target with a connection from the modulator, or null.
    COMP::ParameterBase* findTargetOf(COMP::Modulator* modulator);

    ModulatorList m_aModulators;
    ModulationMatrix m_aMatrix;
    QZ::GP::CriticalSection m_aLock;
};

} // namespace QZ::VANE::DB
