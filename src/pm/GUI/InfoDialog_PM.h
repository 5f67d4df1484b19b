// The preset manager's question with a "don't ask again" box: the answer
// of a question whose box was ticked is remembered in the preferences
// (prefix + key = 16, prefix + key + "_VALUE" = the answer) and returned
// later without asking. The modal dialog itself is the presenter's (the
// editor's form 416); without one nothing is shown.
#pragma once

#include <cstdint>
#include <functional>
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
        // What hears the end of a dialog shown without a loop: the button
        // (0 when closed otherwise) and the box.
        using tAnswered = std::function<void(uint32_t button, bool ticked)>;
        // Shows the dialog without a loop of its own (the call returns while
        // it is up, the host keeps running); answered hears its end. False
        // when nothing was shown. This one asks modally and answers at once.
        virtual bool showWithoutRun(uint32_t buttons, const std::string& message, const std::string& title,
                                    tAnswered answered)
        {
            bool ticked = false;
            const uint32_t button = show(buttons, message, title, ticked);
            answered(button, ticked);
            return true;
        }
    };

    InfoDialog(Presenter* presenter, const std::string& prefix) : m_pPresenter(presenter), m_aPrefix(prefix) {}

    uint32_t doDialog(const char* key, uint32_t buttons, const char* message, const char* title);
    // A notice that needs no answer to go on: shown without a loop of its
    // own unless the key remembers it; the choice is remembered as
    // doDialog's is once the user ends it, then after runs. False when
    // nothing was shown.
    bool notify(const char* key, uint32_t buttons, const char* message, const char* title,
                std::function<void()> after = {});
    static bool isShowingDialog() { return s_iShowing > 0; }

private:
    // Keeps the answer of a question whose box was ticked; the result.
    static uint32_t remember(const std::string& name, uint32_t buttons, uint32_t button, bool ticked);

    Presenter* m_pPresenter;
    std::string m_aPrefix;
    static inline int s_iShowing = 0; // user-interface thread only
};

} // namespace QZ::PM::GUI
