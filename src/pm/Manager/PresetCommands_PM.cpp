/*
 * Performs, undoes and redoes single edits of a preset collection, working straight on its slot
 * array, selection and state word. Insertion, removal and locking follow the forward flag, while
 * selection and slot assignment exchange values, so the same code serves both directions.
 * Insertion and removal keep a plain slot number, so their undo fits only the array as the command
 * left it.
 */
#include "src/pm/Manager/PresetCommands_PM.h"

#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <algorithm>

namespace QZ::PM::MGR {

namespace {

void setLocked(PresetCollection* collection, bool locked)
{
    if (locked)
        collection->addCollectionState(PresetCollection::kLocked);
    else
        collection->removeCollectionState(PresetCollection::kLocked);
    collection->updateGUI();
}

} // namespace

bool LockBank::traverseCommand(bool forward, eCommand)
{
    // The earlier state is not recorded: undo clears the bit even if it was set before, so the
    // step suits an unlocked collection.
    setLocked(m_pCollection, forward);
    return true;
}

bool UnLockBank::traverseCommand(bool forward, eCommand)
{
    setLocked(m_pCollection, !forward);
    return true;
}

SetModified::SetModified(PresetCollection* collection, bool value) : m_pCollection(collection), m_bValue(value)
{
    setName("Set Bank Modified");
}

bool SetModified::traverseCommand(bool, eCommand)
{
    if (m_bValue)
        m_pCollection->addCollectionState(PresetCollection::kModified);
    else
        m_pCollection->removeCollectionState(PresetCollection::kModified);
    m_pCollection->updateGUI();
    return true;
}

bool SelectPreset::traverseCommand(bool, eCommand)
{
    int& selected = m_pCollection->selectedSlot();
    const auto count = static_cast<int>(m_pCollection->getPresetCollection().size());
    if (count == 0) {
        selected = -1;
        return true;
    }
    // The displaced selection is kept for the next traversal: with 4 slots, selection 1 and a
    // wanted 9, next is 3 and m_iSlot becomes 1, which undo selects again.
    const int next = std::clamp(m_iSlot, 0, count - 1);
    m_iSlot = selected;
    selected = next;
    m_pCollection->updateGUI();
    return true;
}

bool InsertPreset::traverseCommand(bool forward, eCommand)
{
    std::vector<Preset*>& slots = m_pCollection->getPresetCollection();
    // Going forward the index may equal the size, which appends: with 3 slots index 3 is accepted,
    // and undo then finds 4 slots and erases the last.
    if (m_iSlot < 0 || m_iSlot > static_cast<int>(slots.size()) - (forward ? 0 : 1))
        return true;
    if (forward)
        slots.insert(slots.begin() + m_iSlot, m_pPreset);
    else
        slots.erase(slots.begin() + m_iSlot);
    return true;
}

bool InsertPreset::implDeInit()
{
    // While the step stands done the slot owns the preset, and freeing it here would leave a
    // dangling pointer there.
    if (isUnDone())
        delete m_pPreset;
    m_pPreset = nullptr;
    return true;
}

bool RemovePreset::traverseCommand(bool forward, eCommand)
{
    std::vector<Preset*>& slots = m_pCollection->getPresetCollection();
    // The bounds mirror the insertion's: removing slot 3 of 4 leaves 3 slots, and undo may insert
    // at 3, the end.
    if (m_iSlot < 0 || m_iSlot > static_cast<int>(slots.size()) - (forward ? 1 : 0))
        return true;
    if (forward) {
        m_pHeld = slots[static_cast<size_t>(m_iSlot)];
        slots.erase(slots.begin() + m_iSlot);
    } else {
        slots.insert(slots.begin() + m_iSlot, m_pHeld);
        m_pHeld = nullptr;
    }
    return true;
}

bool RemovePreset::implDeInit()
{
    if (isDone())
        delete m_pHeld;
    m_pHeld = nullptr;
    return true;
}

// The first copy is taken here, so the command has to be made before the edit and setAfter called
// after it.
PresetSnapshot::PresetSnapshot(PresetCollection* collection, Preset* target)
    : m_pCollection(collection), m_pBefore(collection->copyPreset(target)), m_pTarget(target)
{
}

void PresetSnapshot::setAfter(Preset* target)
{
    delete m_pAfter;
    m_pAfter = m_pCollection->copyPreset(target);
}

bool PresetSnapshot::traverseCommand(bool forward, eCommand what)
{
    if (what == eDo)
        return true;
    Preset* source = forward ? m_pAfter : m_pBefore;
    if (source == nullptr)
        return true;
    source->copyPreset(m_pTarget);
    m_pCollection->updateGuiOnPresetSlection();
    return true;
}

bool PresetSnapshot::implDeInit()
{
    delete m_pBefore;
    delete m_pAfter;
    m_pBefore = m_pAfter = nullptr;
    return true;
}

bool AssignPointer::traverseCommand(bool, eCommand)
{
    std::vector<Preset*>& slots = m_pCollection->getPresetCollection();
    // The swap is its own inverse: slot A and held B become slot B and held A, and undo turns them
    // back.
    if (m_iSlot >= 0 && m_iSlot < static_cast<int>(slots.size()))
        std::swap(m_pHeld, slots[static_cast<size_t>(m_iSlot)]);
    return true;
}

bool AssignPointer::implDeInit()
{
    delete m_pHeld;
    m_pHeld = nullptr;
    return true;
}

bool DeletePreset::implDeInit()
{
    // The preset is in no slot whether the step stands done or undone, so it
    // is freed either way (freeing it only when done lost it after an undo).
    delete m_pPreset;
    m_pPreset = nullptr;
    return true;
}

} // namespace QZ::PM::MGR
