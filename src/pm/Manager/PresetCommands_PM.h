// The undo commands that change a preset collection. Each is added to the
// undo buffer, which performs it at once and keeps it for undo and redo. A
// command that takes a preset out of the model owns it while the change can
// still be undone or redone, and frees it (implDeInit) when the history
// drops the command; it never frees what is in the model at that moment.
// The commands trust their slot indexes only as far as the slot array goes:
// an index outside it changes nothing.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::PM::MGR {

class Preset;
class PresetCollection;

// Sets the locked bit (undo clears it).
class LockBank : public QZ::PM::UndoCommand {
public:
    explicit LockBank(PresetCollection* collection) : m_pCollection(collection) {}
    bool traverseCommand(bool forward, eCommand what) override;

private:
    PresetCollection* m_pCollection;
};

// Clears the locked bit (undo sets it).
class UnLockBank : public QZ::PM::UndoCommand {
public:
    explicit UnLockBank(PresetCollection* collection) : m_pCollection(collection) {}
    bool traverseCommand(bool forward, eCommand what) override;

private:
    PresetCollection* m_pCollection;
};

// "Set Bank Modified": sets the modified bit to its value on every
// traversal, undo included (the collection then differs from its file).
class SetModified : public QZ::PM::UndoCommand {
public:
    SetModified(PresetCollection* collection, bool value);
    bool traverseCommand(bool forward, eCommand what) override;

private:
    PresetCollection* m_pCollection;
    bool m_bValue;
};

// Exchanges the selection with its slot, clamped into the collection; a
// collection without slots gets -1.
class SelectPreset : public QZ::PM::UndoCommand {
public:
    SelectPreset(PresetCollection* collection, int slot) : m_pCollection(collection), m_iSlot(slot) {}
    bool traverseCommand(bool forward, eCommand what) override;

private:
    PresetCollection* m_pCollection;
    int m_iSlot;
};

// Inserts a slot holding its preset at its index; owns the preset while undone.
class InsertPreset : public QZ::PM::UndoCommand {
public:
    InsertPreset(PresetCollection* collection, int slot, Preset* preset)
        : m_pCollection(collection), m_pPreset(preset), m_iSlot(slot)
    {
    }
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    PresetCollection* m_pCollection;
    Preset* m_pPreset;
    int m_iSlot;
};

// Removes the slot at its index (the collection removes empty slots only);
// undo inserts it again.
class RemovePreset : public QZ::PM::UndoCommand {
public:
    RemovePreset(PresetCollection* collection, int slot) : m_pCollection(collection), m_iSlot(slot) {}
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    PresetCollection* m_pCollection;
    Preset* m_pHeld = nullptr;
    int m_iSlot;
};

// Keeps copies of a preset before and after a change of its attributes: do
// changes nothing (the caller made the change), undo and redo copy them back.
class PresetSnapshot : public QZ::PM::UndoCommand {
public:
    PresetSnapshot(PresetCollection* collection, Preset* target);
    // Copies the target's state after the change.
    void setAfter(Preset* target);
    bool traverseCommand(bool forward, eCommand what) override;
    bool implInit() override { return true; }
    bool implDeInit() override;

private:
    PresetCollection* m_pCollection;
    Preset* m_pBefore = nullptr;
    Preset* m_pAfter = nullptr;
    Preset* m_pTarget;
};

// Exchanges its held preset with the slot's on every traversal; whatever it
// holds when dropped is out of the model and is freed.
class AssignPointer : public QZ::PM::UndoCommand {
public:
    AssignPointer(PresetCollection* collection, int slot, Preset* preset)
        : m_pCollection(collection), m_iSlot(slot), m_pHeld(preset)
    {
    }
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

    Preset* getHeldPreset() const { return m_pHeld; }

private:
    PresetCollection* m_pCollection;
    int m_iSlot;
    Preset* m_pHeld;
};

// Takes the slot's preset out and keeps it.
class EmptyPreset : public AssignPointer {
public:
    EmptyPreset(PresetCollection* collection, int slot) : AssignPointer(collection, slot, nullptr) {}
};

// Hands a preset that ended in no slot to the history: freed when the
// history drops the step, done or undone.
class DeletePreset : public QZ::PM::UndoCommand {
public:
    explicit DeletePreset(Preset* preset) : m_pPreset(preset) {}
    bool implDeInit() override;

private:
    Preset* m_pPreset;
};

} // namespace QZ::PM::MGR
