/*
 * Manages a vector of preset pointers in which null means an empty slot. Operations that change
 * slots, lock or selection check their arguments, open a transaction and record undo commands; the
 * code after such a call relies on the change being in place already. Larger operations such as
 * moving, appending or defragmenting are built from the small assign, insert and remove steps. A
 * CollectionModified guard merges the modified marks of nested operations into that of the
 * outermost one. The bank manager gives access to the product, the view and the undo buffer, and
 * may be null.
 */
#include "src/pm/Manager/PresetCollection_PM.h"

#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCommands_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

namespace QZ::PM::MGR {

// ------------------------------------------------------------ the guard

PresetCollection::CollectionModified::CollectionModified(PresetCollection* collection) : m_pCollection(collection)
{
    m_pCollection->setCollectionModifiedPointer(this);
}

PresetCollection::CollectionModified::~CollectionModified()
{
    // A nested guard finds the outer guard registered here and leaves without recording; the outer
    // one marks the collection when its own scope ends.
    if (m_pCollection->getCollectionModifiedPointer() != this)
        return;
    // The registered pointer refers to this object, which is about to disappear, so it must not
    // stay behind.
    m_pCollection->resetCollectionModifiedPointer();
    m_pCollection->setCollectionModified(true, false);
}

// ------------------------------------------------------------ life

PresetCollection::PresetCollection(const std::string&) {}

PresetCollection::~PresetCollection()
{
    // Straight to the presets: the undo buffer may outlive the bank manager,
    // so a collection going away records nothing.
    for (Preset* preset : m_aSlots)
        delete preset;
}

QZ::PM::UndoBuffer* PresetCollection::getUndoBuffer()
{
    return m_pBankManager != nullptr ? m_pBankManager->getUndoBuffer() : nullptr;
}

// ------------------------------------------------------------ reading

int PresetCollection::getNumPresets() const
{
    return static_cast<int>(m_aSlots.size());
}

bool PresetCollection::isPresetEmpty(int index) const
{
    // getPreset returns null outside the range, so such an index counts as empty too. Operations
    // that need a real slot test isSlot as well.
    return getPreset(index) == nullptr;
}

Preset* PresetCollection::getPreset(int index) const
{
    return index >= 0 && index < static_cast<int>(m_aSlots.size()) ? m_aSlots[static_cast<size_t>(index)] : nullptr;
}

std::string PresetCollection::getName()
{
    return "<none>";
}

int PresetCollection::getSpaceAfterPlace(int)
{
    return 2147483647;
}

void PresetCollection::setBankManager(BankManager* manager)
{
    m_pBankManager = manager;
}

void PresetCollection::save(bool) {}

bool PresetCollection::isBank() const
{
    return false;
}

void PresetCollection::onCollectionModification() {}

int PresetCollection::getSelectedPresetNumber() const
{
    return m_iSelected;
}

Preset* PresetCollection::getSelectedPreset() const
{
    return getPreset(m_iSelected);
}

int PresetCollection::findNextEmpty(int slot) const
{
    for (int i = slot < 0 ? 0 : slot; i < getNumPresets(); ++i)
        if (isPresetEmpty(i))
            return i;
    return -1;
}

int PresetCollection::findNextNonEmpty(int slot) const
{
    for (int i = slot < 0 ? 0 : slot; i < getNumPresets(); ++i)
        if (!isPresetEmpty(i))
            return i;
    return -1;
}

int PresetCollection::findPrevEmpty(int slot) const
{
    // A start beyond the end is lowered to the last slot. A negative start skips the loop and
    // gives -1.
    for (int i = slot < getNumPresets() ? slot : getNumPresets() - 1; i >= 0; --i)
        if (isPresetEmpty(i))
            return i;
    return -1;
}

int PresetCollection::findPrevNonEmpty(int slot) const
{
    for (int i = slot < getNumPresets() ? slot : getNumPresets() - 1; i >= 0; --i)
        if (!isPresetEmpty(i))
            return i;
    return -1;
}

int PresetCollection::findPreset(const Preset* preset) const
{
    // Without this test a null pointer would match the first empty slot.
    if (preset == nullptr)
        return -1;
    for (int i = 0; i < getNumPresets(); ++i)
        if (getPreset(i) == preset)
            return i;
    return -1;
}

// Start with index -1 and call until the result is false. With slots {null, A, null, B} the index
// goes 1, 3 and then -1, so a further call would begin again.
bool PresetCollection::iterateNonEmptyPresets(int& index) const
{
    index = findNextNonEmpty(index + 1);
    return index >= 0;
}

std::string PresetCollection::getInstancePrefix() const
{
    return m_pBankManager != nullptr ? m_pBankManager->getStrInstancePrefix() : std::string();
}

// Returns a new preset that belongs to the caller. The synth creates it when there is one,
// otherwise it is a plain Preset.
Preset* PresetCollection::copyPreset(Preset* preset) const
{
    if (preset == nullptr)
        return nullptr;
    Synth* synth = m_pBankManager != nullptr ? m_pBankManager->getSynth() : nullptr;
    Preset* copy = synth != nullptr ? synth->createPreset() : new Preset();
    preset->copyPreset(copy);
    return copy;
}

// ------------------------------------------------------------ state

void PresetCollection::setCollectionModified(bool modified, bool direct)
{
    if (direct) {
        removeCollectionState(kModified);
        return;
    }
    recordUndoCommand(new SetModified(this, modified));
    onCollectionModification();
}

void PresetCollection::setCollectionModifiedPointer(CollectionModified* marker)
{
    // The first guard stays registered until it is reset, so guards of nested operations have no
    // effect.
    if (m_pModifiedMarker == nullptr)
        m_pModifiedMarker = marker;
}

// ------------------------------------------------------------ changes

bool PresetCollection::lockBank()
{
    if (isLocked())
        return false;
    QZ::PM::TransactionHelper transaction(this, "Protect Bank");
    recordUndoCommand(new LockBank(this));
    return true;
}

bool PresetCollection::unlockBank()
{
    if (!isLocked())
        return false;
    QZ::PM::TransactionHelper transaction(this, "Unprotect Bank");
    recordUndoCommand(new UnLockBank(this));
    return true;
}

void PresetCollection::selectPreset(int slot, bool load)
{
    // A preset the product cannot read is refused whole: neither the
    // selection nor the sound changes.
    if (load && m_pBankManager != nullptr && !m_pBankManager->isPresetLoadable(*this, slot))
        return;
    QZ::PM::TransactionHelper transaction(this, "select preset");
    recordUndoCommand(new SelectPreset(this, slot));
    // Has to follow the SelectPreset command, because doSetChunk sends whichever preset is
    // selected at that moment. Without load, the selection changes but no preset is sent.
    if (load)
        doSetChunk();
    updateGuiOnPresetSlection();
}

void PresetCollection::doProgramChangeNext()
{
    // Without a selection the search starts at slot 0, otherwise just after the selected slot. It
    // does not wrap: past the last preset the selection stays.
    const int next = findNextNonEmpty(m_iSelected < 0 ? 0 : m_iSelected + 1);
    if (next >= 0)
        selectPreset(next, true);
}

void PresetCollection::doProgramChangePrev()
{
    if (m_iSelected <= 0)
        return;
    const int previous = findPrevNonEmpty(m_iSelected - 1);
    if (previous >= 0)
        selectPreset(previous, true);
}

bool PresetCollection::emptyPreset(int slot)
{
    if (isLocked() || isPresetEmpty(slot))
        return false;
    QZ::PM::TransactionHelper transaction(this, "empty preset");
    CollectionModified modified(this);
    recordUndoCommand(new EmptyPreset(this, slot));
    return true;
}

bool PresetCollection::emptyPreset(Preset* preset)
{
    const int slot = findPreset(preset);
    return slot >= 0 && emptyPreset(slot);
}

// Puts the preset into an existing slot. On true the slot holds the pointer; on false nothing was
// taken over and the caller still has to dispose of the preset, as storeEditBuffer does.
bool PresetCollection::overwritePreset(int slot, Preset* preset)
{
    if (isLocked() || !isSlot(slot))
        return false;
    QZ::PM::TransactionHelper transaction(this, "overwrite preset");
    CollectionModified modified(this);
    if (!isPresetEmpty(slot))
        emptyPreset(slot);
    assignPtr(slot, preset);
    return true;
}

void PresetCollection::assignPtr(int slot, Preset* preset)
{
    recordUndoCommand(new AssignPointer(this, slot, preset));
}

void PresetCollection::doArrayInsert(int index, Preset* preset)
{
    recordUndoCommand(new InsertPreset(this, index, preset));
}

void PresetCollection::doArrayRemove(int index)
{
    recordUndoCommand(new RemovePreset(this, index));
}

bool PresetCollection::insertSpace(int index, int count)
{
    // An index equal to the number of slots is valid and appends at the end.
    if (isLocked() || index < 0 || index > getNumPresets())
        return false;
    for (int i = 0; i < count; ++i)
        doArrayInsert(index, nullptr);
    return true;
}

bool PresetCollection::removeSpace(int index, int count)
{
    if (isLocked() || index < 0 || (count > 0 && index + count > getNumPresets()))
        return false;
    // Later slots move down after a removal, so the same index is used again: removing 2 at index
    // 3 takes the old slots 3 and 4.
    for (int i = 0; i < count; ++i)
        doArrayRemove(index);
    return true;
}

// Makes sure that count empty slots start at first, inserting slots if needed. Presets behind them
// may move to higher indexes.
bool PresetCollection::provideSpace(int first, int count)
{
    if (first < 0 || first > getNumPresets())
        return false;
    QZ::PM::TransactionHelper transaction(this, "provide space");
    int empty = 0;
    for (int i = first; i < getNumPresets(); ++i) {
        // A run of empty slots that is too short before a preset is not topped up; the full count
        // is inserted. With one empty slot and count 2, three empty slots result.
        if (!isPresetEmpty(i))
            return empty >= count || insertSpace(first, count);
        ++empty;
    }
    const int available = getNumPresets() - first;
    // Here the empty run reaches the end, so the missing slots are enough: 2 available for count 3
    // inserts 1.
    return available >= count || insertSpace(first, count - available);
}

bool PresetCollection::appendPreset(Preset* preset)
{
    // Empty slots before the selection are not considered, even when the collection has some.
    const int slot = findNextEmpty(m_iSelected < 0 ? 0 : m_iSelected);
    if (slot >= 0)
        return overwritePreset(slot, preset);
    // No room at or after the selection: one more slot at the end.
    const int last = getNumPresets();
    if (!provideSpace(last, 1))
        return false;
    return overwritePreset(last, preset);
}

void PresetCollection::removeEmptyTail()
{
    if (isLocked())
        return;
    QZ::PM::TransactionHelper transaction(this, "remove tail");
    const int last = findPrevNonEmpty(getNumPresets() - 1);
    // With 10 slots and the last preset in slot 6, slots 7 to 9 go: 10 - 1 - 6 = 3. A collection
    // without presets gives last = -1 and keeps its slots.
    if (last >= 0 && last + 1 < getNumPresets())
        removeSpace(last + 1, getNumPresets() - 1 - last);
}

bool PresetCollection::movePreset(int from, int to)
{
    if (isLocked() || !isSlot(from) || !isSlot(to))
        return false;
    QZ::PM::TransactionHelper transaction(this, "move preset");
    if (Preset* occupant = getPreset(to))
        emptyPreset(occupant);
    Preset* moving = getPreset(from);
    // The target receives a copy because emptyPreset(moving) below finds its slot by pointer; with
    // the same pointer in both slots it could empty the wrong one.
    assignPtr(to, copyPreset(moving));
    if (moving != nullptr)
        emptyPreset(moving);
    assignPtr(from, nullptr);
    return true;
}

void PresetCollection::defrag()
{
    QZ::PM::TransactionHelper transaction(this, "clean-up bank");
    for (int i = 0; i < getNumPresets(); ++i) {
        const int empty = findNextEmpty(0);
        // Moves presets down in order: {A, null, B, null, C} becomes {A, B, null, null, C} at i =
        // 2 and {A, B, C, null, null} at i = 4. Requiring empty < i keeps a preset from moving
        // upwards or onto itself.
        if (empty >= 0 && empty < i)
            movePreset(i, empty);
    }
}

void PresetCollection::clear()
{
    // emptyPreset refuses to work on a locked collection, so the lock is lifted for the loop and
    // restored afterwards. The slots themselves remain, now empty.
    const bool wasLocked = isLocked();
    if (wasLocked)
        unlockBank();
    for (int i = 0; i < getNumPresets(); ++i)
        if (Preset* preset = getPreset(i))
            emptyPreset(preset);
    if (wasLocked)
        lockBank();
    m_iSelected = -1;
}

// ------------------------------------------------------------ views

void PresetCollection::updateGUI() const
{
    if (m_pBankManager != nullptr)
        m_pBankManager->updateGUI();
}

void PresetCollection::updateGuiOnPresetSlection() const
{
    if (PresetManagerView* view = m_pBankManager != nullptr ? m_pBankManager->getView() : nullptr)
        view->doPresetSelectionUpdate();
}

void PresetCollection::doSetChunk()
{
    if (m_pBankManager == nullptr)
        return;
    // The selected preset may be null, and is passed on as it is. The interface is refreshed after
    // the call.
    m_pBankManager->doSetChunk(getSelectedPreset());
    m_pBankManager->updateGUI();
}

} // namespace QZ::PM::MGR
