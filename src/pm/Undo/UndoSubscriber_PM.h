// The base of every object that adds undo commands: it knows its undo buffer,
// can switch its logging off, and can track a save point.
#pragma once

namespace QZ::PM {

class UndoBuffer;
class UndoCommand;
class UndoTransaction;

class UndoSubscriber {
public:
    UndoSubscriber() = default;
    virtual ~UndoSubscriber();

    virtual UndoBuffer* getUndoBuffer() = 0;

    // Hands the command to the undo buffer, which owns it from now on and
    // performs it; with logging off, or without an undo buffer, it only
    // takes effect. May throw UndoSyncError. Returns whether the command was
    // recorded.
    bool addUndoCommand(UndoCommand* command);
    // addUndoCommand for edits that go on when the history fails: an
    // exception while adding resets the undo buffer (the command is the
    // buffer's in any case).
    void recordUndoCommand(UndoCommand* command);

    // With logging on: open a transaction named name / the given transaction
    // (named name; its subscriber is left as the caller set it), leave the
    // current one, or cancel everything done in the open transactions. A
    // transaction handed over belongs to the buffer (with logging off it is
    // deleted at once).
    bool startUndoTransaction(const char* name);
    bool startUndoTransaction(UndoTransaction* transaction, const char* name);
    bool endUndoTransaction();
    void cancelUndoTransaction();

    void setLogActionsIntoUndoBuffer(bool log) { m_bLogActionsIntoUndoBuffer = log; }
    bool getLogActionsIntoUndoBuffer() const { return m_bLogActionsIntoUndoBuffer; }

    // The save point becomes the buffer's top command (null when it cannot undo).
    void setSavePoint();
    // When the buffer's top command was added by this subscriber: at saved
    // point exactly when that command is the save point.
    void checkSavePoint();
    bool isAtSavedPoint() const { return m_bAtSavedPoint; }

private:
    bool m_bAtSavedPoint = false;
    const UndoCommand* m_pSavePoint = nullptr; // compared only, never dereferenced
    bool m_bLogActionsIntoUndoBuffer = true;
};

} // namespace QZ::PM
