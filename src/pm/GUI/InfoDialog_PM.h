// The preset manager's question with a "don't ask again" box: the answer
// of a question whose box was ticked is remembered in the preferences
// (prefix + key = 16, prefix + key + "_VALUE" = the answer) and returned
// later without asking. The modal dialog itself is the presenter's (the
// editor's form 416); without one nothing is shown.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::PM::GUI {

class InfoDialog {
public:
    // Buttons and result bits.
    static constexpr uint32_t kAcknowledge = 1;
    static constexpr uint32_t kCancel = 2; // also: closed without a button
    static constexpr uint32_t kYes = 4;
    static constexpr uint32_t kNo = 8;
    static constexpr uint32_t kRemember = 0x10; // the box offered / ticked
    static constexpr uint32_t kNotShown = 64;   // result only
    // The one question a drag answers by itself.
    static constexpr const char* kOverwriteKey = "AskIfPresetOverwrite";

    class Presenter {
    public:
        virtual ~Presenter() = default;
        // Whether there is a window to show a dialog in.
        virtual bool hasContainer() const = 0;
        virtual bool isDragInProgress() const = 0;
        // Shows the dialog modally: the clicked button's code, or 0 when it
        // was closed otherwise; ticked tells the box.
        virtual uint32_t show(uint32_t buttons, const std::string& message, const std::string& title,
                              bool& ticked) = 0;
    };

    InfoDialog(Presenter* presenter, const std::string& prefix) : m_pPresenter(presenter), m_aPrefix(prefix) {}

    uint32_t doDialog(const char* key, uint32_t buttons, const char* message, const char* title);
    static bool isShowingDialog() { return s_iShowing > 0; }

private:
    Presenter* m_pPresenter;
    std::string m_aPrefix;
    static inline int s_iShowing = 0; // user-interface thread only
};

} // namespace QZ::PM::GUI
