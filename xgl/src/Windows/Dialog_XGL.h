// A toolkit dialog: the window layer's dialog with a form manager. Its run
// fills in the creation data like a toolkit window's creation and makes a
// dialog whose only form is resizable a resizable dialog.
#pragma once

#include "uia/src/Services/Dialog_UIA.h"
#include "xgl/src/Windows/Window_XGL.h"

#include <cstdint>

namespace QZ::XGL {

class Dialog : public Window<UIA::Dialog> {
public:
    explicit Dialog(ManagerContainer* parent = nullptr, FormManager* formManager = nullptr, bool owned = false);

    // Runs the window layer's dialog with the completed creation data and
    // answers its result (modeless: returns once shown).
    bool doDialog(const UIA::Dialog::CreateData& data, uint32_t mode);
};

} // namespace QZ::XGL
