// The abstract event layer: which real control (a MIDI controller, note or
// pitch bend, a key, a foot-controller switch or pedal) drives which abstract
// control (numbered pedals, preset and bank selectors, and the four fixed
// selectors). Parameters are assigned to abstract controls only, so a user
// who changes hardware relearns the abstract controls once and every preset
// follows. The mapping is the user's controller scheme, kept in a scheme
// file of its own.
//
// The layer translates real events into abstract ones, learns real controls
// for abstract ones, carries out the preset and bank selectors through the
// preset manager, publishes every pedal as a modulation source owned by
// Audio In, and names the abstract controls. Every change of the lists or of
// the mapping is an undoable command.
//
// Threads: events arrive on the event thread (the audio thread, or the
// thread that drains queued events while audio is off); edits, names and
// the scheme file run on the user-interface thread. Every map here is
// guarded by a lock (the mapping by its own, the others by the layer's),
// which other threads hold for single map operations only (never across an
// undo command, a file or the UI). The event thread makes no undo command:
// a learn from the assignment editor is recorded (doEventLearn) and made on
// the main thread (completeEventLearn), as implicit pedals are.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "src/database/AbstractEvent_AUDIO.h"
#include "src/database/BiDirectionalMap_DB.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP
namespace QZ::VANE::COMP {
class Component;
class ModulationLink;
class Modulator;
} // namespace QZ::VANE::COMP
namespace QZ::PM::MGR {
class BankManager;
}

namespace QZ::VANE::DB {

class RemoteControlDatabase;

using RealFingerprint = AUDIO::Event::RealEventFingerprint;
using AbstractFingerprint = AUDIO::Event::AbstractEventFingerprint;

// "No control" in both fingerprint kinds (all bits set).
inline constexpr RealFingerprint kNoRealFingerprint{0xFFFFFFFFu};
inline constexpr AbstractFingerprint kNoAbstractFingerprint = AUDIO::Event::kNoAbstractFingerprint;

class AELayer : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    // One of the three lists: abstract control to the real control that
    // drives it (kNoRealFingerprint: no hardware yet).
    using tPotentialList = std::map<AbstractFingerprint, RealFingerprint>;
    // Preset and bank numbers of the preset-n and bank-n selectors (from 1).
    using tValueMap = std::map<AbstractFingerprint, int32_t>;

    // The scheme file's version and the preference naming the current file.
    static constexpr uint32_t kSchemeVersion = 4;
    static constexpr const char* kSchemeKey = "AbstractEventMap";
    static constexpr const char* kSchemeExtension = "shm";
    // Length of a pedal modulator's display name.
    static constexpr int kPedalNameLength = 18;

    // Adds or removes one entry of a list.
    class ManipulatePotentialAbstraction : public QZ::PM::UndoCommand {
    public:
        ManipulatePotentialAbstraction(AELayer* layer, tPotentialList* list, AbstractFingerprint abstract,
                                       RealFingerprint real, bool add);
        ~ManipulatePotentialAbstraction() override;
        bool traverseCommand(bool forward, eCommand what) override;

    private:
        AELayer* m_pLayer;
        tPotentialList* m_pList;
        AbstractFingerprint m_uAbstract;
        RealFingerprint m_uReal;
        bool m_bAdd;
    };

    // Adds or removes one pair of the real/abstract mapping.
    class ManipulateRealAbstraction : public QZ::PM::UndoCommand {
    public:
        ManipulateRealAbstraction(AELayer* layer, RealFingerprint real, AbstractFingerprint abstract, bool add);
        ~ManipulateRealAbstraction() override;
        bool traverseCommand(bool forward, eCommand what) override;

    private:
        AELayer* m_pLayer;
        RealFingerprint m_uReal;
        AbstractFingerprint m_uAbstract;
        bool m_bAdd;
    };

    // owner: the remote control database that holds the layer and keeps the
    // pressed states of the selectors.
    explicit AELayer(RemoteControlDatabase* owner);
    // Saves the scheme when it changed (saveSchemeIfChanged), then deletes
    // the pedal modulators.
    ~AELayer() override;
    AELayer(const AELayer&) = delete;
    AELayer& operator=(const AELayer&) = delete;

    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // Adds the four fixed selectors and loads the scheme file: the one
    // "AbstractEventMap" names, else the per-user one (SettingsFiles). A
    // scheme that cannot be read is reported once and never written.
    void init();

    // ---- events (event thread)
    // True when the assignment editor was learning and took the event: the
    // learn is recorded for the main thread (completeEventLearn); the key
    // with code 1 ends learning and answers false.
    bool doEventLearn(const AUDIO::Event& event);
    // True when the event drives a preset or bank selector (which then acts).
    bool handleEvent(const AUDIO::Event& event);
    // The layer's abstract event set up for the event's abstract control;
    // null when the real control drives none. Valid until the next call.
    AUDIO::AbstractEvent* getReroutedEvent(const AUDIO::Event& event);
    // Sets the pedal modulator of the abstract control: 1 or 0 (by on) for
    // a binary event, else the event's value.
    void doControllerBasedModulations(const AUDIO::AbstractEvent* event, bool on);
    // Sets the pedal modulator of the abstract control to value; nothing
    // when it has none.
    void setPedalModulatorValue(AbstractFingerprint abstract, float value);
    // A new pedal driven by the real control (main thread).
    void createImplicitAbstractPedal(RealFingerprint real);
    // Main thread: the learn doEventLearn recorded: the real control leaves
    // the abstract control it drove (in the undo transaction "Event Learn")
    // and drives target.
    void completeEventLearn(RealFingerprint real, AbstractFingerprint target);

    // ---- editing (user-interface thread)
    AbstractFingerprint addPedal();
    AbstractFingerprint addPresetSelect();
    AbstractFingerprint addBankSelect();
    void addPotentialAbstraction(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real,
                                 bool withReal);
    void addRealAbstraction(RealFingerprint real, AbstractFingerprint abstract);
    void learnEvent(AbstractFingerprint abstract);
    void stopLearning();
    bool isLearning(AbstractFingerprint abstract) const;
    void unlearnEvent(AbstractFingerprint abstract);
    void removeElement(AbstractFingerprint abstract);
    bool isDeleteAble(AbstractFingerprint abstract) const;
    void setPresetValue(AbstractFingerprint abstract, int32_t value);
    int32_t getPresetValue(AbstractFingerprint abstract);
    void setBankValue(AbstractFingerprint abstract, int32_t value);
    int32_t getBankValue(AbstractFingerprint abstract);
    void updateGUI();
    void updateControllerAssignmentDisplays();

    // ---- queries (any thread)
    RealFingerprint getAssignment(AbstractFingerprint abstract) const;
    AbstractFingerprint getAssignment(RealFingerprint real) const;
    // Copies of the lists, taken under the lock.
    tPotentialList getPedalList() const { return copyOf(m_aPedalList); }
    tPotentialList getPresetList() const { return copyOf(m_aPresetList); }
    tPotentialList getBankList() const { return copyOf(m_aBankList); }
    int getNumPedals() const;
    // The n-th pedal's abstract control; kNoAbstractFingerprint when none.
    AbstractFingerprint getPedalAbstraction(int n) const;
    bool isPedalType(AbstractFingerprint abstract) const;
    bool isPresetSelectType(AbstractFingerprint abstract) const;
    bool isBankSelectType(AbstractFingerprint abstract) const;
    std::string getName(AbstractFingerprint abstract) const;
    std::string getRealName(AbstractFingerprint abstract) const;
    // The pedal's name for menus of at most maxLength characters: the real
    // control's name with the abstract name in brackets, shortened with '~'.
    void getPedalName(AbstractFingerprint abstract, std::string& out, int maxLength) const;
    // The n-th pedal's name (at most 255); out unchanged when there is none.
    void getPedalName(int n, std::string& out) const;
    // The pedal's modulator; null when it has none.
    COMP::Modulator* getPedalModulator(AbstractFingerprint abstract) const;
    static int getNumFixPresetEntries() { return 2; }
    static int getNumFixBankEntries() { return 2; }

    // ---- selector actions (through the preset manager's program change)
    void doPresetPrev();
    void doPresetNext();
    void doPresetSelect(short preset);
    void doBankPrev();
    void doBankNext();
    void doBankSelect(short bank);
    // Stores the pressed state; true on a press edge.
    bool setOldGate(AbstractFingerprint abstract, bool pressed);

    // ---- the scheme
    // Writes the scheme at the stream's position; throws ChunkBlockError
    // when the stream fails.
    void save(QZ::GP::Stream& stream);
    // Replaces the lists and the mapping; false (layer unchanged) for an
    // unknown version, and for a damaged scheme, which also shows a message.
    bool load(QZ::GP::Stream& stream);
    // The scheme inside the state chunk: the same layout as the file. Its
    // entries join the layer's (the user's scheme), its hardware ties
    // replacing those of the same controls and hardware, so a session
    // answers to the controllers learned in it and keeps the user's others.
    // A damaged one throws ChunkBlockError (the state is refused); an
    // unknown version leaves the layer as it is. What it loads counts as the
    // scheme's starting point: only later changes are written to the file.
    void saveToState(QZ::GP::Stream& stream) { save(stream); }
    void loadFromState(QZ::GP::Stream& stream);
    // Reads or writes a scheme file the user chose; false when it cannot be
    // opened, read or written (a failed write leaves the previous file).
    // Either makes that file the scheme file in use.
    bool loadSchemeFile(const QZ::GP::FileName& name);
    bool saveSchemeFile(const QZ::GP::FileName& name);
    // The scheme file in use (a POSIX path); empty when there is none (no
    // preference and no per-user folder, or a file that could not be read).
    const std::string& getSchemeFile() const { return m_sSchemeFile; }
    // Writes the scheme to the file in use when the assignments changed
    // since it was read from it, saved to it or restored from a state; true
    // when it wrote. A file that is no scheme of the plug-in's, or a failed
    // write, is reported once and left as it is.
    bool saveSchemeIfChanged();
    // Renames the pedal modulators after a preset was loaded.
    void onPresetLoaded();

private:
    friend class ManipulatePotentialAbstraction;
    friend class ManipulateRealAbstraction;

    tPotentialList copyOf(const tPotentialList& list) const;
    // The first list that has the abstract control, or that has the real
    // control as a value; null for none.
    tPotentialList* findPotentialLayer(AbstractFingerprint abstract);
    tPotentialList* findPotentialLayer(RealFingerprint real);
    bool isInside(const tPotentialList& list, AbstractFingerprint abstract) const;
    bool hasType(const tPotentialList& list, AbstractFingerprint abstract, uint32_t type) const;
    AbstractFingerprint addEntry(tPotentialList* list, uint32_t type, int fixedEntries, const char* transaction);
    void addCommand(QZ::PM::UndoCommand* command);
    // The command effects.
    void setPotential(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real);
    void erasePotential(tPotentialList* list, AbstractFingerprint abstract);
    void setReal(RealFingerprint real, AbstractFingerprint abstract);
    void eraseReal(AbstractFingerprint abstract);
    // Makes or reuses the pedal's modulator and registers it.
    void setupPedalModulator(AbstractFingerprint abstract);
    COMP::Component* getAudioIn() const;
    QZ::PM::MGR::BankManager* getBankManager() const;
    void notifyAssignmentChanged();
    // The scheme's parts.
    void saveLayer(const tPotentialList& list, QZ::GP::Stream& stream);
    void saveValues(const tValueMap& values, QZ::GP::Stream& stream);
    // Empties the list, then adds every pair (with its hardware when withReal).
    void loadLayer(tPotentialList* list, const std::vector<std::pair<uint32_t, uint32_t>>& pairs, bool withReal);
    void loadValues(tValueMap& values, const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
    // Removes every pair of the mapping, one command each.
    void clearRealAbstractions();
    // A state's entry into the list: added when missing, its hardware tied
    // to it (taken from any other control) unless it has none.
    void mergeEntry(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real);
    // What reading a scheme came to.
    enum eSchemeRead { eSchemeLoaded, eSchemeUnknownVersion, eSchemeDamaged };
    // Reads a whole scheme and then replaces the lists and the mapping;
    // nothing changes for an unknown version or a damaged scheme.
    eSchemeRead readScheme(QZ::GP::Stream& stream);
    // The scheme as its file holds it; empty when it cannot be written.
    std::vector<uint8_t> schemeBytes();
    // At init: the scheme file in use, and its scheme loaded.
    void openSchemeFile();
    COMP::ModulationLink* getModulation() const;
    // Removes the matrix connections that start at the modulator.
    void removeModulationConnectionsOf(COMP::Modulator* modulator);

    RemoteControlDatabase* m_pOwner;
    // The lock of every map below.
    mutable QZ::GP::CriticalSection m_aLock;
    // The real/abstract mapping, both ways, under its own lock.
    mutable BiDirectionalMap<RealFingerprint, AbstractFingerprint> m_aRealAbstract;
    tValueMap m_aPresetValues;
    tValueMap m_aBankValues;
    tPotentialList m_aPedalList;
    tPotentialList m_aPresetList;
    tPotentialList m_aBankList;
    // Set up anew for every translated event (event thread only).
    AUDIO::AbstractEvent m_aReroutedEvent;
    std::atomic<uint32_t> m_uLearnTarget{0};
    std::atomic<bool> m_bLearning{false};
    // Owned; a pedal's modulator stays here for reuse after its pedal goes.
    std::map<AbstractFingerprint, COMP::Modulator*> m_aPedalModulators;
    // The scheme file in use, and the scheme as it was last read from it,
    // written to it or restored from a state (user-interface thread).
    std::string m_sSchemeFile;
    std::vector<uint8_t> m_aSchemeBaseline;
};

} // namespace QZ::VANE::DB
