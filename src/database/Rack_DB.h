// The rack model of one plug-in instance: the ordered chain of all its
// components (the user's and the fixed ones) in signal order, the ten
// fixed-component slots, the queries every other part uses to walk the rack,
// and the compiled audio rack it recompiles after each structure change.
//
// The chain is linked through the previous and next pointers each component
// carries; the model holds its two ends. Chain changes come from the rack
// commands (insert, move, remove), which use linkBefore and unlink under a
// rack blocker in mode eRackStructureEdit and then call onStructureChange.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/ComponentsTable_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/Rack_AUDIO.h"

#include <cstdint>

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

    // Announces the Database to the audio rack.
    void onDatabaseSet() override;
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
    // Clears the fixed-components-present flag and waits for every edit and
    // reader of the rack to finish.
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

    // ---- recompilation
    // Edits raise the counter around a group of commands: the rack compiles
    // once, when it returns to 0.
    int32_t getRecompilationSuppression() const { return m_iSuppression; }
    void changeRecompilationSuppression(int32_t delta) { m_iSuppression += delta; }
    bool canCompile() const { return m_iSuppression == 0; }
    // Compiles now unless suppressed or without Database; then tells the UI
    // database (with notifyUserInterface) and marks the edit buffer modified.
    void onStructureChange(bool notifyUserInterface);

private:
    void linkBetween(COMP::Component* component, COMP::Component* previous, COMP::Component* next);
    // Hands the component to the registry for deletion (or deletes it when
    // there is no registry).
    void releaseComponent(COMP::Component* component);

    COMP::Component* m_pFirst = nullptr;
    COMP::Component* m_pLast = nullptr;
    int32_t m_iIDCounter = 0;
    COMP::Component* m_aFixSlots[eNumFixSlots] = {};
    bool m_bFixComponentsPresent = false;
    int32_t m_iSuppression = 0;
    AUDIO::Rack m_aAudioRack;
};

} // namespace QZ::VANE::DB
