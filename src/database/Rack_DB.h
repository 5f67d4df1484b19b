// The rack model of one plug-in instance: the ordered chain of all its
// components (the user's and the fixed ones) in signal order, the ten
// fixed-component slots, the queries every other part uses to walk the rack,
// and the compiled audio rack it recompiles after each structure change.
//
// The chain is linked through the previous and next pointers each component
// carries; the model holds its two ends. Chain changes come from the rack
// commands (insert, move, remove), which use linkBefore and unlink under a
// rack blocker in mode eRackStructureEdit and then call onStructureChange.
//
// Every edit is undoable: it runs as one named undo transaction whose
// commands are bracketed by a pair of suppression commands, so the audio
// rack compiles once per outermost edit and once per undo or redo of it
// (Rack_DB.cpp has the queries, RackEdits_DB.cpp the edits,
// RackSaveLoad_DB.cpp the rack section of the state, RackFixComponents_DB.cpp
// the fixed components, their section and their file).
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/ComponentsTable_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/Rack_AUDIO.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class Rack : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    // The fixed-component slots, in the model's field order.
    enum eFixSlot : int32_t {
        eSlotTapeDeck1 = 0,
        eSlotTapeDeck2,
        eSlotTuner,
        eSlotZOVuruzi,
        eSlotStompdesk2,
        eSlotMetronom,
        eSlotAudioOut,
        eSlotAudioIn,
        eSlotPresetVolume,
        eSlotAmpAnalyser,
        eNumFixSlots
    };

    Rack();
    // Hands every component (the preset volume first when it is outside the
    // chain, then the chain from its end) to the component registry, which
    // frees them at its next safe point.
    ~Rack() override;

    // The preference that holds the full path of the fixed-components file,
    // and the file's extension.
    static constexpr const char* kFixComponentsKey = "FixComponents";
    static constexpr const char* kFixComponentsExtension = "fcf";
    // The version the fixed-components section is written with.
    static constexpr uint32_t kFixSectionVersion = 7;

    // Announces the Database to the audio rack, then adds the fixed
    // components with the undo buffer's recording off.
    void onDatabaseSet() override;
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
    // Writes the fixed-components file, clears the fixed-components-present
    // flag and waits for every edit and reader of the rack to finish.
    void deInit();

    // ---- queries (user-interface thread)
    COMP::Component* getComponentList() const { return m_pFirst; }
    int getNumComponents() const;
    int getNumNonFixComponents() const;
    int getNumLoopStationsInRack() const;
    bool isComponentInRack(const COMP::Component* component) const;
    // 0-based position counting every component; -1 when not in the chain.
    int getOrderNumber(const COMP::Component* component) const;
    // 0-based position counting every or only non-fixed components; 0 when
    // not found.
    int getPositionInRack(const COMP::Component* component, bool nonFixedOnly) const;
    // Null when index is beyond the chain.
    COMP::Component* getComponentAt(int index, bool nonFixedOnly) const;
    // index must lie within the chain; 0 or less gives the first component.
    COMP::Component* getComponent(int index) const;
    // Components of the same type up to and including this one; -1 for null
    // or a component outside the chain.
    int getOccurrenceNumber(const COMP::Component* component) const;
    // The n-th component (from 1) of the type; null when there are fewer.
    COMP::Component* findOccurrence(ComponentsTable tableID, int n) const;
    COMP::Component* findComponentAtOrBelow(int position, ComponentsTable tableID) const;
    COMP::Component* findComponentAtOrBefore(int position, ComponentsTable tableID) const;
    // Neighbours; with audioOnly, components without a buffer function are
    // skipped.
    COMP::Component* getPrevComponent(const COMP::Component* component, bool audioOnly) const;
    COMP::Component* getNextComponent(const COMP::Component* component, bool audioOnly) const;
    // The component before which c is appended: the first fixed component
    // that refuses c as its successor; null means the end of the chain.
    COMP::Component* findPlaceToAppend(const COMP::Component* component) const;

    // ---- fixed components
    COMP::Component* getFixComponent(eFixSlot slot) const;
    void setFixComponent(eFixSlot slot, COMP::Component* component);
    bool areFixComponentsPresent() const { return m_bFixComponentsPresent; }
    void setFixComponentsPresent(bool present) { m_bFixComponentsPresent = present; }
    // Creates the fixed components through the registry in their order and
    // appends them (types the registry does not know are skipped), reads the
    // fixed-components file and compiles once; leaves no undo history.
    void addFixComponents();
    // The fixed-components section at the stream's position: version 7, the
    // nine slot components, the loop machines block and a reserved word.
    // False when writing failed (the version word then stays -1).
    bool saveFixComponents(QZ::GP::Stream& stream);
    // Reads a section of version 2 to 7 into the existing components; any
    // other version changes nothing. A damaged section ends the reading
    // silently; what was read stays.
    void restoreFixComponents(QZ::GP::Stream& stream);
    // The fixed-components file in use (a POSIX path): the one
    // "FixComponents" names, else the per-user one (SettingsFiles); empty
    // when there is none.
    std::string getFixComponentsFile();
    // Writes the file when the settings differ from what it holds (true
    // when it wrote); reads it when it is a fixed-components file.
    bool saveFixComponents();
    void restoreFixComponents();
    // The loop machines block: their number and each one's state, in chain
    // order. Loading removes or appends loop machines to match the number.
    void saveLoopStations(QZ::GP::Stream& stream);
    void loadLoopStations(QZ::GP::Stream& stream);
    COMP::Component* getPlayer() const { return getFixComponent(eSlotTapeDeck1); }
    COMP::Component* getSecondPlayer() const { return getFixComponent(eSlotTapeDeck2); }
    COMP::Component* getTuner() const { return getFixComponent(eSlotTuner); }
    // With onlyWhenPresent, null until the fixed components exist.
    COMP::Component* getZOVuruzi(bool onlyWhenPresent) const;
    COMP::Component* getStompdesk2(bool onlyWhenPresent) const;
    COMP::Component* getMetronom() const { return getFixComponent(eSlotMetronom); }
    COMP::Component* getAudioOut() const { return getFixComponent(eSlotAudioOut); }
    COMP::Component* getAudioIn() const { return getFixComponent(eSlotAudioIn); }
    COMP::Component* getPresetVolumeComponent() const { return getFixComponent(eSlotPresetVolume); }
    COMP::Component* getAmpAnalyser() const { return getFixComponent(eSlotAmpAnalyser); }

    AUDIO::Rack& getAudioRack() { return m_aAudioRack; }
    // Adds 100 to the component ID counter and returns the new value.
    int32_t incrementID();

    // The audio rack gets the rate; every component of the chain is
    // suspended, given the rate and its parameter values again, and resumed
    // unless it was suspended before.
    void setSampleRate(float sampleRate, int controlPeriod);
    // Wakes the audio rack's background worker.
    void doBackgroundThreadRun();

    // ---- chain changes (the rack commands, under eRackStructureEdit)
    // Links c directly before anchor; a null anchor links it at the end.
    void linkBefore(COMP::Component* component, COMP::Component* anchor);
    // Unlinks c; its neighbours are joined. Its own pointers are cleared.
    void unlink(COMP::Component* component);

    // ---- edits (user-interface thread; each one undoable step)
    // Inserts c before `before`; without one at c's append position
    // (findAppendPosition) or at the end. A component already in the chain
    // is moved instead. A new component is configured, given the rate, its
    // defaults and (unless loading or pasting) its first local preset, and
    // resumed. "insert " + name.
    void insertComponent(COMP::Component* component, COMP::Component* before, bool findAppendPosition, bool,
                         bool withImplicitSubComponents);
    // insertComponent at the append position as "append " + name.
    void appendComponent(COMP::Component* component, bool, bool withImplicitSubComponents);
    // Moves c with its group (a split's parts up to its Mix part, or its
    // implicit sub-components) and its followers (collectFollowers) before
    // `before`; null means c's append position. A target inside the moved
    // group or right behind it is refused (no edit). One undo step,
    // "move " + name.
    void moveComponent(COMP::Component* component, COMP::Component* before);
    // Removes c and its implicit sub-components and deletes them through the
    // registry (the undo history keeps them). "remove " + name.
    void removeComponent(COMP::Component* component, bool);
    // Removes every non-fixed component as "Clear Rack".
    void clearRack();
    // The same without a transaction and without suppression (the loader
    // brackets it).
    void removeNonFixComponents();
    // Gives a component that is not initialised its ID, this rack, its parts,
    // its initialisation and registrations; the undo history owns it while
    // its creation is undone. "configure " + name.
    void configureNewComponent(COMP::Component* component);
    void insertImplicitSubComponents(COMP::Component* master, COMP::Component* before);
    // The command layer: one command each.
    void doListInsertBefore(COMP::Component* before, COMP::Component* component, bool withImplicitSubComponents);
    void doListInsertLast(COMP::Component* component, bool withImplicitSubComponents);
    void doListMoveBefore(COMP::Component* before, COMP::Component* component);
    // Real-time control drops the component's connections first.
    void doListRemove(COMP::Component* component);
    // Deletes c through the registry as an undoable step; the chain stays.
    void doComponentDestruction(COMP::Component* component);
    // True while a load or a paste inserts components: new components then
    // skip their first local preset.
    bool isLoadingOrPasting() const { return m_bLoadingOrPasting; }
    void setLoadingOrPasting(bool loading) { m_bLoadingOrPasting = loading; }
    // The group that moves with c: the components after a split's A part up
    // to and including its Mix part, or c's implicit sub-components.
    void collectMovedGroup(COMP::Component* component, std::vector<COMP::Component*>& group) const;
    // The components that came with c when it was inserted and still stand
    // right behind its group (`members`, c's group so far), in order: an
    // amplifier's cabinet head. Each is appended to `members` with its own
    // group; they move with c.
    std::vector<COMP::Component*> collectFollowers(COMP::Component* component,
                                                   std::vector<COMP::Component*>& members) const;

    // ---- the rack section of the state (the user's components)
    // Writes nothing while the fixed components are not present. A chunk
    // block failure throws ChunkBlockError.
    void save(QZ::GP::Stream& stream);
    // Reloads the components in place when the section names the same types
    // in the same order, otherwise rebuilds the user's components; one undo
    // step "load". A damaged section ends the load: what loaded stays, and
    // the rack compiles once. Reads nothing while the fixed components are
    // not present.
    void load(QZ::GP::Stream& stream);
    // The in-place load: false (stream back at its start) when the section
    // does not match the rack.
    bool tryCleverLoad(QZ::GP::Stream& stream, int count);
    // Whether the section's next count records hold, in order, the types of
    // the rack's user components. Reads the records to their ends.
    bool recordsMatchRack(QZ::GP::Stream& stream, int count) const;

    // ---- recompilation
    // Edits raise the counter around a group of commands: the rack compiles
    // once, when it returns to 0.
    int32_t getRecompilationSuppression() const { return m_iSuppression; }
    void changeRecompilationSuppression(int32_t delta) { m_iSuppression += delta; }
    bool canCompile() const { return m_iSuppression == 0; }
    // Adds a suppressing (true) or releasing (false) command.
    void suppressRecompilation(bool suppress);
    // Compiles now unless suppressed or without Database (with the preset
    // volume and amp analyser placed for the compile); then tells the UI
    // database (with notifyUserInterface) and marks the edit buffer modified.
    void onStructureChange(bool notifyUserInterface);
    // The preset volume goes after the last user component (or before a
    // loop machine at the tail), the amp analyser before the first user
    // component; after the compile the preset volume leaves the chain again.
    void preCompile();
    void postCompile();

private:
    // Raises the suppression for a scope; release() lowers it (and may
    // compile); a scope left by an exception lowers it without throwing.
    class tSuppression;
    // The loop machine's head/tail state; 0 for any other component.
    static int32_t getHeadTailState(const COMP::Component* component);
    // The stream's storage position (-1 without a storage) and an absolute
    // seek (nothing without a storage).
    static int64_t getStreamPosition(QZ::GP::Stream& stream);
    static void seekStream(QZ::GP::Stream& stream, int64_t position);
    // The state of a fixed component in a section: its save, or an empty
    // chunk block for a type this build does not have, which a reader
    // without the component skips.
    static void saveFixComponentState(COMP::Component* component, QZ::GP::Stream& stream);
    static void loadFixComponentState(COMP::Component* component, QZ::GP::Stream& stream);
    // The anchor before which a rebuilding load inserts.
    COMP::Component* findLoadAnchor() const;
    // The fixed components' preset parts, in chain order.
    void loadPresetParts(QZ::GP::Stream& stream, bool withSnapshots);
    void rebuildFromSection(QZ::GP::Stream& stream, int count);

    void linkBetween(COMP::Component* component, COMP::Component* previous, COMP::Component* next);
    // Hands the component to the registry for deletion (or deletes it when
    // there is no registry).
    void releaseComponent(COMP::Component* component);

    COMP::Component* m_pFirst = nullptr;
    COMP::Component* m_pLast = nullptr;
    int32_t m_iIDCounter = 0;
    COMP::Component* m_aFixSlots[eNumFixSlots] = {};
    bool m_bFixComponentsPresent = false;
    // What the fixed-components file holds as far as this rack knows.
    std::vector<uint8_t> m_aFixFileBytes;
    bool m_bLoadingOrPasting = false;
    int32_t m_iSuppression = 0;
    AUDIO::Rack m_aAudioRack;
};

} // namespace QZ::VANE::DB

namespace QZ::VANE::DB {

class Rack::tSuppression {
public:
    explicit tSuppression(Rack& rack);
    ~tSuppression();
    tSuppression(const tSuppression&) = delete;
    tSuppression& operator=(const tSuppression&) = delete;
    // Adds the releasing command, which compiles when the counter is 0.
    void release();

private:
    Rack& m_rRack;
    bool m_bHeld;
};

} // namespace QZ::VANE::DB
