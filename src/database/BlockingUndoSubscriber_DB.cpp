/*
 * Runs undo commands under the rack's locks and deals with an undo history that has gone out of
 * step. An edit enters through addTheCommand, which blocks the rack, passes the command to
 * addUndoCommand and, on an UndoSyncError, warns the user and resets the buffer. The database is
 * fetched again at each use, and each method copes with null.
 */
#include "src/database/BlockingUndoSubscriber_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoSyncError_PM.h"

namespace QZ::VANE::DB {

BlockingUndoSubscriber::~BlockingUndoSubscriber() = default;

QZ::PM::UndoBuffer* BlockingUndoSubscriber::getUndoBuffer()
{
    Database* database = getDatabasePtr();
    return database ? database->getUndoBuffer() : nullptr;
}

void BlockingUndoSubscriber::addTheCommand(QZ::PM::UndoCommand* command, eRackBlockingModes mode)
{
    std::string failedCommand;
    bool syncFailed = false;
    {
        AUDIO::RackBlocker blocker;
        Database* database = getDatabasePtr();
        // Without a rack, a mode outside the four edit modes locks nothing here.
        if (AUDIO::Rack* rack = database ? database->getAudioRack() : nullptr)
            rack->block(blocker, mode);
        else if (mode == eRackStructureEdit || mode == eRackParameterEdit || mode == eRackControlEdit ||
                 mode == eRackExclusiveEdit)
            blocker.setLockUndoBuffer(getUndoBuffer()); // no rack yet: the undo lock still serialises edits
        try {
            addUndoCommand(command);
        } catch (const QZ::PM::UndoSyncError& error) {
            // Copied out because the error object ends with the handler, while the name is needed
            // after it.
            failedCommand = error.getCommandName();
            syncFailed = true;
        }
        // Still inside the blocker's scope, so the history is reset before the locks taken above
        // are released.
        if (syncFailed) {
            showWarnMessage(failedCommand);
            if (QZ::PM::UndoBuffer* buffer = getUndoBuffer())
                buffer->reset();
        }
    } // the blocker releases the undo lock, then the rack lock
}

void BlockingUndoSubscriber::showWarnMessage(const std::string& commandName)
{
    Database* database = getDatabasePtr();
    if (!database)
        return;
    // Without an open editor window no message appears, but addTheCommand resets the history all
    // the same.
    UIDatabaseBase* ui = database->getUIDatabase();
    if (!ui || !ui->hasOpenWindow())
        return;
    UIDatabaseBase::showMessage(makeWarnMessage(commandName).c_str());
}

std::string BlockingUndoSubscriber::makeWarnMessage(const std::string& commandName)
{
    return "The Command \"" + commandName +
           "\" has caused a serious error in the Undo-System. The application may be instable now.\n"
           "Please save your work as soon as possible and tell us about the bug at " +
           getSupportAddress() + ".";
}

std::string BlockingUndoSubscriber::getSupportAddress()
{
    using QZ::GP::Registry;
    std::string address;
    if (Registry::isInitialised())
        Registry::get(kSupportAddressKey, kDefaultSupportAddress, address, Registry::eGetApplicationThenShared);
    // A preference that comes back empty counts as not set.
    return address.empty() ? std::string(kDefaultSupportAddress) : address;
}

} // namespace QZ::VANE::DB
