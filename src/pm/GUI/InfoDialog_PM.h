// The preset manager's question with a "don't ask again" box: the answer
// of a question whose box was ticked is remembered in the preferences
// (prefix + key = 16, prefix + key + "_VALUE" = the answer) and returned
// later without asking. The dialog itself is the presenter's (the editor's
// form 416), shown without a loop of its own; without one nothing is shown.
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
        // What hears the end of a dialog: the button (0 when it was closed
        // otherwise) and the box.
        using tAnswered = std::function<void(uint32_t button, bool ticked)>;
        // Shows the dialog without a loop of its own (the call returns while
        // it is up, the host keeps running); answered hears its end. False
        // when nothing was shown. A dialog that goes unanswered (its window
        // goes with the editor) drops answered without calling it.
        virtual bool showWithoutRun(uint32_t buttons, const std::string& message, const std::string& title,
                                    tAnswered answered) = 0;
    };
    // What hears the result of a question.
    using tResult = std::function<void(uint32_t result)>;

    InfoDialog(Presenter* presenter, const std::string& prefix) : m_pPresenter(presenter), m_aPrefix(prefix) {}

    // Asks without a loop of its own. result hears at once when nobody has
    // to be asked: the remembered answer of a question whose box was
    // ticked, 64 while another question is up or with nothing to show it
    // on, yes for an overwrite during a drag. Otherwise the question shows
    // and result hears the answer once the user gives it (2 when the dialog
    // is closed without a button); a question whose dialog goes unanswered
    // never calls result. One question at a time.
    void ask(const char* key, uint32_t buttons, const char* message, const char* title, tResult result);
    // A notice that needs no answer to go on: shown without a loop of its
    // own unless the key remembers it; the choice is remembered as a
    // question's is once the user ends it, then after runs. False when
    // nothing was shown.
    bool notify(const char* key, uint32_t buttons, const char* message, const char* title,
                std::function<void()> after = {});
    static bool isShowingDialog() { return s_iShowing > 0; }

private:
    // The answer of a question nobody has to be asked; false when it must
    // show.
    bool answersAtOnce(const char* key, uint32_t& result) const;
    // Keeps the answer of a question whose box was ticked; the result.
    static uint32_t remember(const std::string& name, uint32_t buttons, uint32_t button, bool ticked);

    Presenter* m_pPresenter;
    std::string m_aPrefix;
    // Questions up; user-interface thread only.
    static inline int s_iShowing = 0;
};

} // namespace QZ::PM::GUI
