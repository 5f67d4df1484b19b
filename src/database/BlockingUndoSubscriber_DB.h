// The undo subscriber of the database parts and of many user-interface
// objects: adds a command while the rack is blocked in the mode the command
// needs, and turns a failure of the undo system into a warning and a reset
// of the undo history.
#pragma once

#include "src/database/RackBlockingModes_AUDIO.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"

#include <string>

namespace QZ::PM {
class UndoBuffer;
class UndoCommand;
} // namespace QZ::PM

namespace QZ::VANE::DB {

class Database;

class BlockingUndoSubscriber : public QZ::PM::UndoSubscriber {
public:
    // The preference that names where users report problems, and the text
    // used when it is not set (or the preference store is not open).
    static constexpr const char* kSupportAddressKey = "SupportAddress";
    static constexpr const char* kDefaultSupportAddress = "the Korvane support page";

    ~BlockingUndoSubscriber() override;

    // The Database's undo buffer; null while no database is set.
    QZ::PM::UndoBuffer* getUndoBuffer() override;
    virtual Database* getDatabasePtr() = 0;

    // Blocks the rack in the mode, adds the command (which performs it) and
    // releases the rack again, undo lock first. An UndoSyncError becomes a
    // warning and a reset of the undo history; any other exception passes to
    // the caller once the rack is released.
    void addTheCommand(QZ::PM::UndoCommand* command, eRackBlockingModes mode);

    // Shows the undo-system warning for the command when the editor is open.
    void showWarnMessage(const std::string& commandName);
    // The "SupportAddress" preference, or the default text.
    static std::string getSupportAddress();

private:
    static std::string makeWarnMessage(const std::string& commandName);
};

} // namespace QZ::VANE::DB
