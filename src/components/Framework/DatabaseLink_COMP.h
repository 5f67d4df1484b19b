// What the component framework calls in the rest of an instance: the
// database's engine settings, host automation, the modulation matrix, the
// real-time control database, the UI and sound databases, the components
// database with its local presets and the rack model's selection.
//
// Each neighbour is reached through a narrow abstract class holding only the
// calls the framework makes, so components build and run before those
// subsystems exist. A component finds them through its database pointer: a
// null database, or a neighbour that is not there (null), means "not present
// yet" and the call is skipped.
#pragma once

#include <atomic>
#include <string>

namespace QZ::DSP {
class TimeInfoManager;
}
namespace QZ::VANE::DB {
class Database;
class Rack;
} // namespace QZ::VANE::DB

namespace QZ::VANE::COMP {

class Component;
class Modulator;
class ParameterBase;

// Host automation: announces a parameter change to the host. The host hears
// a change only inside a gesture of the user (a grab, the writes, the
// release); an edit the user makes at once (a click, a typed value, a step
// of undo) is a gesture of its own: openEditGrab grabs the parameter unless
// the user holds it already (a drag, a wheel turn) and answers whether it
// did, closeEditGrab releases that grab.
class HostAutomationLink {
public:
    virtual ~HostAutomationLink() = default;
    virtual void sendHostAutomationEvent(ParameterBase* parameter) = 0;
    virtual bool openEditGrab(ParameterBase*) { return false; }
    virtual void closeEditGrab(ParameterBase*) {}
};

// The modulation matrix.
class ModulationLink {
public:
    virtual ~ModulationLink() = default;
    virtual void addModulator(Modulator* modulator) = 0;
    virtual void removeModulator(Modulator* modulator) = 0;
    virtual void onModulatorSuspended(Modulator* modulator) = 0;
};

// The real-time control database.
class RealTimeControlLink {
public:
    virtual ~RealTimeControlLink() = default;
    virtual void removeConnectionsToTarget(ParameterBase* parameter) = 0;
};

// The UI database.
class UIDatabaseLink {
public:
    virtual ~UIDatabaseLink() = default;
    // Asks the rack view to retire the panel with this UI ID.
    virtual void disableRackComponent(unsigned long uiID) = 0;
};

// The sound database's edit-buffer-modified flag.
class SoundDatabaseLink {
public:
    virtual ~SoundDatabaseLink() = default;
    virtual bool isEditBufferModified() const = 0;
    virtual void setEditBufferModified(bool modified) = 0;
    virtual void onEditBufferModifiedChanged() = 0;

    // Sets the flag and notifies only when it changes from clear to set.
    void markEditBufferModified()
    {
        if (!isEditBufferModified()) {
            setEditBufferModified(true);
            onEditBufferModifiedChanged();
        }
    }
};

// The components database and its component-local presets.
class ComponentsDatabaseLink {
public:
    virtual ~ComponentsDatabaseLink() = default;
    // The type's display name; "not registered" for an unknown type.
    virtual const char* getComponentName(unsigned long tableID) const = 0;
    virtual int getNumLocalPresets(unsigned long tableID) = 0;
    // The 0-based index of the type's preset with that name, -1 for none.
    virtual int getLocalPresetNumber(unsigned long tableID, const std::string& name) = 0;
    virtual void loadLocalPreset(Component* component, int index) = 0;
};

// The rack model's selection for cut, copy and paste.
class RackSelectionLink {
public:
    virtual ~RackSelectionLink() = default;
    virtual bool getComponentSelected(DB::Rack* rack, Component* component) = 0;
    virtual void removeComponentFromCutCopyPasteList(DB::Rack* rack, Component* component) = 0;
};

// Rack edits that a component makes itself (a cabinet head adding and
// removing its cabinets): the rack model's undoable insertion and removal.
class RackEditLink {
public:
    virtual ~RackEditLink() = default;
    // A new component of the type from the components database, announced to
    // the database but neither configured nor in a rack; null for an unknown
    // type. The caller owns it.
    virtual Component* createComponent(unsigned long tableID) = 0;
    // Inserts the component directly before `before` (null: at its append
    // position, after the user's components) as one undo step named
    // "insert " and its display name; with withImplicit, its implicit
    // sub-components follow it.
    virtual void insertComponent(Component* component, Component* before, bool withImplicit) = 0;
    // Removes the component as one undo step named "remove " and its
    // display name; its implicit sub-components go first.
    virtual void removeComponent(Component* component) = 0;
    // Brackets a multi-step edit: the audio engine compiles once, when the
    // last suppression ends.
    virtual void suppressRecompilation(bool suppress) = 0;
};

// Suppresses recompilation for its lifetime (nothing without rack edits):
// the rack compiles once, at release() or when the pause ends. Left by an
// exception, the suppression ends too; a failing compile then does not
// replace the exception on its way.
class RecompilationPause {
public:
    explicit RecompilationPause(RackEditLink* edits) : m_pEdits(edits)
    {
        if (m_pEdits != nullptr)
            m_pEdits->suppressRecompilation(true);
    }
    ~RecompilationPause()
    {
        try {
            release();
        } catch (...) {
        }
    }
    void release()
    {
        RackEditLink* edits = m_pEdits;
        m_pEdits = nullptr;
        if (edits != nullptr)
            edits->suppressRecompilation(false);
    }
    RecompilationPause(const RecompilationPause&) = delete;
    RecompilationPause& operator=(const RecompilationPause&) = delete;

private:
    RackEditLink* m_pEdits;
};

class DatabaseLink {
public:
    virtual ~DatabaseLink() = default;

    // The engine's internal sample rate in Hz and its control period.
    virtual float getSampleRate() const = 0;
    virtual int getControlPeriod() const = 0;

    // Each may answer null: that neighbour is not present yet.
    virtual HostAutomationLink* getHostAutomation() { return nullptr; }
    virtual ModulationLink* getModulation() { return nullptr; }
    virtual RealTimeControlLink* getRealTimeControl() { return nullptr; }
    virtual UIDatabaseLink* getUIDatabase() { return nullptr; }
    virtual SoundDatabaseLink* getSoundDatabase() { return nullptr; }
    virtual ComponentsDatabaseLink* getComponentsDatabase() { return nullptr; }
    virtual RackSelectionLink* getRackSelection() { return nullptr; }
    virtual RackEditLink* getRackEdits() { return nullptr; }
    virtual QZ::DSP::TimeInfoManager* getTimeInfoManager() { return nullptr; }

    // Turns a database pointer into its link; null for a null database or
    // while no resolver is installed. The instance's database installs the
    // resolver once at start-up.
    using Resolver = DatabaseLink* (*)(DB::Database* database);
    static DatabaseLink* of(DB::Database* database)
    {
        Resolver resolver = s_pResolver.load(std::memory_order_acquire);
        return database != nullptr && resolver != nullptr ? resolver(database) : nullptr;
    }
    static void setResolver(Resolver resolver) { s_pResolver.store(resolver, std::memory_order_release); }

private:
    static inline std::atomic<Resolver> s_pResolver{nullptr};
};

} // namespace QZ::VANE::COMP
