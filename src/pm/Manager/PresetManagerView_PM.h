// What the preset manager's model asks of whoever shows it (the preset
// browser of the editor, or the product while no editor is open): questions
// to the user, the bank file chooser, and notice of changes. The model runs
// without one; with nobody to ask, every question is answered no and no file
// is chosen. Questions and choosers never run a loop of their own (an editor
// inside a host must not stop the host's main loop): their answers come to a
// callback, which must not take for granted that what it works on still
// exists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP

namespace QZ::PM::MGR {

class Preset;

class PresetManagerView {
public:
    // The answer of a question counts as yes when this bit of the result is set.
    static constexpr int kAnswerYes = 4;
    // A question with Yes and No, Yes the default.
    static constexpr int kQuestionYesNo = 28;

    virtual ~PresetManagerView() = default;

    // What hears the result of a question.
    using tAnswer = std::function<void(int result)>;
    // What hears the file the user chose, an empty name when the user
    // cancelled.
    using tChosenFile = std::function<void(const QZ::GP::FileName& answer)>;
    // What hears the folder the user chose; never called on a cancel.
    using tChosenFolder = std::function<void(const std::string& folder)>;

    // Asks a question; key is the instance prefix and the question's name,
    // under which a remembered answer is kept. answered hears the dialog's
    // result, at once when nobody has to be asked (a remembered answer,
    // nothing to show it on), else once the user ends the question: the
    // call never waits for the user.
    virtual void askQuestion(const std::string& key, int flags, const std::string& text, const std::string& caption,
                             tAnswer answered) = 0;
    // The save chooser for a bank file: starts at initial, filtered to bank
    // files; chosen hears the file, or an empty name when the user cancels.
    // It may come after the call returned.
    virtual void chooseBankFile(const std::string& caption, const QZ::GP::FileName& initial,
                                tChosenFile chosen) = 0;
    // The folder chooser of the bank folder, starting at folder; false when
    // nothing was shown (always without an editor window), else chosen
    // hears the folder unless the user cancels.
    virtual bool chooseFolder(const std::string&, const std::string&, tChosenFolder) { return false; }
    // Whether a preset browser form is attached, whose state the plug-in
    // state keeps (its view mode, split and sizes).
    virtual bool hasForm() const { return false; }
    virtual void getFormChunk(QZ::GP::Stream&) {}
    virtual void setFormChunk(QZ::GP::Stream&) {}
    virtual void setViewMode(uint32_t, bool) {}
    // The model changed: redraw.
    virtual void updateGUI() {}
    // Another bank was selected.
    virtual void onBankChange() {}
    // Another preset was selected.
    virtual void doPresetSelectionUpdate() {}
    // The property page's values into a preset being stored.
    virtual void saveValuesToPreset(Preset*) {}
    // The bank manager is being destroyed: the view lets go of it.
    virtual void onBankManagerGone() {}
    // Tells the user that something the user asked for failed (a bank that
    // could not be saved), with the reason in the text.
    virtual void reportError(const std::string&) {}
};

} // namespace QZ::PM::MGR
