// An indexed row of preset slots with a selected slot and a state word (bit
// 0 modified, bit 1 locked): the base of the bank and of the search result.
// Every change is one of the preset manager's undo commands, added to the
// bank manager's undo buffer inside a named transaction, so that one user
// action is one undo step. The collection owns the presets in its slots.
//
// The product calls the selection, the names and the storing of its edit
// buffer (the audio class, the state chunk, the controller selectors and
// the user-interface database); those stay virtual so that stand-ins can
// take the collection's place.
#pragma once

#include "src/pm/Undo/UndoSubscriber_PM.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QZ::PM::MGR {

class BankManager;
class Preset;

class PresetCollection : public QZ::PM::UndoSubscriber {
public:
    // State word bits.
    static constexpr unsigned int kModified = 1;
    static constexpr unsigned int kLocked = 2;
    // The character that ends the base of a stored preset name.
    static constexpr char kNameMark = '\x1F';

    // Marks the collection modified once, at the end of the outermost
    // operation that registered it, however many nested operations mark it.
    class CollectionModified {
    public:
        explicit CollectionModified(PresetCollection* collection);
        ~CollectionModified();
        CollectionModified(const CollectionModified&) = delete;
        CollectionModified& operator=(const CollectionModified&) = delete;

    private:
        PresetCollection* m_pCollection;
    };

    // No slots, slot 0 selected, logging on. The prefix is the bank
    // manager's; the collection does not keep it.
    explicit PresetCollection(const std::string& instancePrefix = std::string());
    // Frees the presets still in the slots.
    ~PresetCollection() override;
    PresetCollection(const PresetCollection&) = delete;
    PresetCollection& operator=(const PresetCollection&) = delete;

    // The bank manager's undo buffer; null without one (then every change
    // takes effect at once and nothing is recorded).
    QZ::PM::UndoBuffer* getUndoBuffer() override;

    // ---- slots
    // Empties every slot (a locked collection is unlocked around it) and
    // clears the selection.
    virtual void clear();
    // Into the first empty slot at or after the selection; takes ownership.
    virtual bool appendPreset(Preset* preset);
    // Room for count empty slots at first.
    virtual bool provideSpace(int first, int count);
    virtual int getNumPresets() const;
    // Out-of-range slots count as empty.
    virtual bool isPresetEmpty(int index) const;
    // Null for an empty or out-of-range slot.
    virtual Preset* getPreset(int index) const;
    virtual std::string getName();
    // Empty slots from slot on; no limit here.
    virtual int getSpaceAfterPlace(int slot);
    virtual void setBankManager(BankManager* manager);
    virtual void save(bool storeEditBuffer);
    virtual bool isBank() const;
    // Called after every recorded change of the modified bit.
    virtual void onCollectionModification();
    virtual bool insertSpace(int index, int count);
    virtual bool removeSpace(int index, int count);

    // ---- selection and iteration
    // -1 when none is selected.
    virtual int getSelectedPresetNumber() const;
    Preset* getSelectedPreset() const;
    // Selects the slot (clamped into the collection) in "select preset";
    // with load the preset goes to the product.
    virtual void selectPreset(int slot, bool load);
    // The next / previous non-empty slot, selected with loading; no wrap.
    void doProgramChangeNext();
    void doProgramChangePrev();
    int findNextEmpty(int slot) const;
    int findNextNonEmpty(int slot) const;
    int findPrevEmpty(int slot) const;
    int findPrevNonEmpty(int slot) const;
    int findPreset(const Preset* preset) const;
    // Moves index (start with -1) to the next non-empty slot; false and -1
    // at the end.
    bool iterateNonEmptyPresets(int& index) const;

    // ---- state
    unsigned int getCollectionState() const { return m_uState; }
    bool isStateSet(unsigned int mask) const { return (m_uState & mask) == mask; }
    bool isLocked() const { return isStateSet(kLocked); }
    bool wasCollectionModified() const { return isStateSet(kModified); }
    void addCollectionState(unsigned int bits) { m_uState |= bits; }
    void removeCollectionState(unsigned int bits) { m_uState &= ~bits; }
    // direct: only clears or sets the bit, with nothing recorded; otherwise
    // a SetModified command, then onCollectionModification.
    void setCollectionModified(bool modified, bool direct);
    void setCollectionModifiedPointer(CollectionModified* marker);
    CollectionModified* getCollectionModifiedPointer() const { return m_pModifiedMarker; }
    void resetCollectionModifiedPointer() { m_pModifiedMarker = nullptr; }

    BankManager* getBankManager() const { return m_pBankManager; }
    std::string getInstancePrefix() const;
    // The slot array itself, for the commands and the bank's own loading.
    std::vector<Preset*>& getPresetCollection() { return m_aSlots; }
    // The selection itself, for the commands.
    int& selectedSlot() { return m_iSelected; }
    // A new preset made by the product, filled from preset; null for null.
    // The caller owns it.
    Preset* copyPreset(Preset* preset) const;

    // ---- changes, each one named undo step; a refused change records nothing
    bool lockBank();
    bool unlockBank();
    bool emptyPreset(int slot);
    bool emptyPreset(Preset* preset);
    // Empties the slot and stores preset there (null empties it).
    bool overwritePreset(int slot, Preset* preset);
    bool movePreset(int from, int to);
    void removeEmptyTail();
    void defrag();

    // ---- names and the edit buffer
    // A new preset holding the product's edit buffer, named "<new>" and the
    // mark; the caller owns it.
    Preset* getEditBuffer();
    void copyProperties(Preset* target);
    void suggestName(Preset* preset, bool numbered);
    void suggestName(std::string& out, const std::string& reference, bool numbered);
    static std::string getBaseName(const std::string& name);
    int getHighestNameExtension(const std::string& base);
    // Stores the edit buffer into the slot as "insert edit buffer"; the
    // product keeps calling it without a result (storeEditBuffer has it).
    virtual void overwriteWithEditBuffer(int slot, bool suggest);
    bool storeEditBuffer(int slot, bool suggest);
    // The edit buffer into the selected slot.
    bool overwritePreset();
    bool insertEditBuffer(int slot);
    bool appendEditBuffer();
    void renameSelectedPreset(const char* name);
    // "change properties": the edit applied to a preset of this collection
    // as one undo step (refused on a locked collection).
    void changePresetProperties(Preset* preset, const std::function<void(Preset&)>& edit);
    // No undo; refused on a locked collection or an empty slot.
    virtual void setPresetName(int slot, const char* name, bool mark);
    // Empty for an empty slot; forDisplay shows each mark as a blank.
    virtual std::string getPresetName(int slot, bool forDisplay) const;
    std::string getSelectedPresetName() const;

    // ---- views
    void updateGUI() const;
    void updateGuiOnPresetSlection() const;
    // The selected preset (or none) to the product, then updateGUI.
    void doSetChunk();

protected:
    // One command each, no transaction of their own.
    void assignPtr(int slot, Preset* preset);
    void doArrayInsert(int index, Preset* preset);
    void doArrayRemove(int index);
    bool isSlot(int slot) const { return slot >= 0 && slot < getNumPresets(); }

    std::vector<Preset*> m_aSlots;

private:
    int m_iSelected = 0;
    BankManager* m_pBankManager = nullptr;
    unsigned int m_uState = 0;
    CollectionModified* m_pModifiedMarker = nullptr;
};

} // namespace QZ::PM::MGR
