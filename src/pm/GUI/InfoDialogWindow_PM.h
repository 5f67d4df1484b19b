// The window of the preset manager's questions: skin form 416 over
// the browser form's window, the buttons the flags ask for (7 acknowledge,
// 4 cancel, 6 yes, 5 no), the box that keeps the answer (1, with its label
// 2) and the message in control 3. A lone acknowledge takes the cancel
// button's place, a lone yes the no button's place. Closing the window
// without a button answers 0 (the question then counts as cancelled and
// nothing is remembered). It blocks the input of the editor's windows as a
// modal dialog does but runs no loop of its own: the host's idle calls
// drive it.
#pragma once

#include "src/pm/GUI/InfoDialog_PM.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Windows/Dialog_XGL.h"

#include <memory>

namespace QZ::PM::GUI {

class PresetManagerForm;

class InfoDialogWindow : public InfoDialog::Presenter {
public:
    static constexpr uint32_t kFormID = 416;
    static constexpr uint32_t kMessageID = 3;
    static constexpr uint32_t kCheckBoxID = 1;
    static constexpr uint32_t kCheckBoxLabelID = 2;

    explicit InfoDialogWindow(PresetManagerForm& parent);
    ~InfoDialogWindow() override;

    bool hasContainer() const override;
    bool isDragInProgress() const override;
    // One at a time; kept until the next one or the presenter goes.
    bool showWithoutRun(uint32_t buttons, const std::string& message, const std::string& title,
                        tAnswered answered) override;

    // The form of a question laid out for the buttons (on a dialog or, in
    // tests, alone): which controls show and where.
    static void setUpForm(QZ::XGL::Form& form, uint32_t buttons, const std::string& message);
    // The control of a button bit, 0 for none.
    static uint32_t controlOf(uint32_t button);
    static uint32_t buttonOf(uint32_t controlID);

private:
    // Makes the question's dialog over the parent's window and shows it;
    // false when there is no window or nothing showed.
    bool showDialog(QZ::XGL::Dialog& dialog, uint32_t buttons, const std::string& message, const std::string& title);

    PresetManagerForm& m_parent;
    std::unique_ptr<QZ::XGL::Dialog> m_pNotice;  // the one up
    std::unique_ptr<QZ::XGL::Dialog> m_pRetired; // the one before it
    bool m_bAwaiting = false;                    // the one up waits for its answer
};

} // namespace QZ::PM::GUI
