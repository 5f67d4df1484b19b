// The base of every undoable edit. The undo buffer drives a command through
// init, do, any number of undo/redo, deInit and delete; a subclass implements
// the virtual traversal that performs (forward) or takes back its edit.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::PM {

class UndoBuffer;
class UndoSubscriber;
class UndoTransaction;

class UndoCommand {
public:
    // What a traversal is asked to do.
    enum eCommand : int32_t {
        eDo = 0,   // first performance
        eUndo = 1,
        eRedo = 2,
    };

    // Command state bits; bits are only ever added.
    enum eState : int32_t {
        eConstructed = 0x01,
        eInitialised = 0x02,   // init ran
        ePerformed = 0x04,     // doCommand or redoCommand ran
        eTakenBack = 0x08,     // undoCommand ran
        eDeInitialised = 0x20, // deInit ran
    };

    // The bytes counted for a plain command.
    static constexpr int64_t kPlainCommandMemory = 28;

    UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;
    virtual ~UndoCommand();

    // Performs the edit when forward is true (do and redo), takes it back
    // otherwise; false when the edit failed (the buffer then compensates).
    virtual bool traverseCommand(bool forward, eCommand what);
    // Prepares the command before its first performance; false refuses it.
    virtual bool implInit();
    // Releases what the command owns when it leaves the history.
    virtual bool implDeInit();
    virtual bool isPartOfSequence() const;
    // True when other continues the run that this command started.
    virtual bool isPartOfSameSequence(const UndoCommand* other) const;
    virtual int32_t getSequenceID() const;
    // An estimate of what the command holds, for the memory budget.
    virtual int64_t getUsedMemory() const;

    // Driven by the undo buffer.
    bool init();
    bool deInit();
    bool doCommand();
    bool undoCommand();
    bool redoCommand();

    bool isDone() const { return m_bDone; }
    bool isUnDone() const { return !m_bDone; }
    int32_t getCommandState() const { return m_iCommandState; }

    void setName(const char* name) { m_aName = name ? name : ""; }
    const std::string& getName() const { return m_aName; }

    void setSubscriber(UndoSubscriber* subscriber) { m_pSubscriber = subscriber; }
    UndoSubscriber* getSubscriber() const { return m_pSubscriber; }
    void setParentTransaction(UndoTransaction* parent) { m_pParentTransaction = parent; }
    UndoTransaction* getParentTransaction() const { return m_pParentTransaction; }
    void setUndoBuffer(UndoBuffer* buffer) { m_pUndoBuffer = buffer; }
    UndoBuffer* getUndoBuffer() const { return m_pUndoBuffer; }
    bool hasUndoBuffer() const { return m_pUndoBuffer != nullptr; }

private:
    int32_t m_iCommandState = eConstructed;
    UndoTransaction* m_pParentTransaction = nullptr;
    UndoBuffer* m_pUndoBuffer = nullptr;
    UndoSubscriber* m_pSubscriber = nullptr;
    std::string m_aName;
    bool m_bDone = false;
    // What init added to the buffer's used memory, so that deInit takes back
    // exactly that, even when the estimate changed in between.
    int64_t m_iAccountedMemory = 0;
};

} // namespace QZ::PM
