// The file chooser drawn by the layer in the current dialog look, as a modal
// dialog (run) or one without a loop of its own (open, one at a time): the
// caller's caption (what the chooser is for), a folder line with a button to
// the enclosing folder, the list of what the file dialog lets it show
// (folders first), the type menu (a button that opens the menu's entries
// above it), a name line when saving, and Cancel and Open/Save/Choose
// buttons. The mouse selects (a double click opens a folder or takes a
// file), the wheel scrolls; Up and Down move the selection, Return takes it,
// Escape closes the type menu or cancels, Backspace edits the name or goes
// up a folder.
#pragma once

#include "uia/src/Services/FileChooser_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

#include <memory>

namespace QZ::UIA {
class Dialog;
}

namespace QZ::UIA::DETAIL {

class FileChooserWindow : public FileChooser {
public:
    static constexpr int32_t kWidth = 520;
    static constexpr int32_t kHeight = 400;

    FileChooserWindow();
    ~FileChooserWindow() override;
    static FileChooserWindow& instance();

    bool run(const tRequest& request, tAnswer& answer) override;
    // False while a chooser shown by open is still up.
    bool open(const tRequest& request, tDone done) override;
    bool isOpen() const;
    // Ends a chooser shown by open without an answer.
    void close();

private:
    static bool makeCreateData(const tRequest& request, WindowBase::CreateData& data);

    std::unique_ptr<Dialog> m_pOpen;    // the chooser shown by open
    std::unique_ptr<Dialog> m_pRetired; // the one before it
};

} // namespace QZ::UIA::DETAIL
