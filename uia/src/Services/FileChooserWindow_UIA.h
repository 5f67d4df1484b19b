// The file chooser drawn by the layer, as a modal dialog: a folder line with
// a button to the enclosing folder, the list of what the file dialog lets it
// show (folders first), the type menu stepped with arrow buttons, a name
// line when saving, and Cancel and Open/Save/Choose buttons. The mouse
// selects (a double click opens a folder or takes a file), the wheel
// scrolls; Up and Down move the selection, Return takes it, Escape cancels,
// Backspace edits the name or goes up a folder.
#pragma once

#include "uia/src/Services/FileChooser_UIA.h"

namespace QZ::UIA::DETAIL {

class FileChooserWindow : public FileChooser {
public:
    static constexpr int32_t kWidth = 520;
    static constexpr int32_t kHeight = 400;

    static FileChooserWindow& instance();

    bool run(const tRequest& request, tAnswer& answer) override;
};

} // namespace QZ::UIA::DETAIL
