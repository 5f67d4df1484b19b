// The engine side's access to the editor window: notifications that the
// window may act on, the window's state, messages to the user and the folder
// question. Everything works with or without an open window. It is also the
// framework's UI neighbour.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <string>

namespace QZ::VANE::DB {

class UIDatabaseBase : public DatabaseOwner, public COMP::UIDatabaseLink {
public:
    // The tool bar's undo and redo buttons.
    virtual void onUndoAction() = 0;
    virtual void onEditBufferModifiedChanged() = 0;
    // The rack view rebuilds after a compilation.
    virtual void onStructureChanged() = 0;
    // Forgets the editor's form manager (the editor goes away).
    virtual void resetFormManager() = 0;
    virtual bool hasFormManager() const = 0;
    // Hides the form manager's overlay control; nothing without one.
    virtual void hideOverlayControl() = 0;
    // True when the main window exists and its platform window is open.
    virtual bool hasOpenWindow() const = 0;
    virtual void showMessage(const std::string& text) = 0;
    // Asks the user for a folder over the main window; false when there is
    // no window or the user cancels. The folder is in the system's form
    // ("Root:home:me:").
    virtual bool chooseFolder(const char* title, std::string& folder) = 0;
};

} // namespace QZ::VANE::DB
