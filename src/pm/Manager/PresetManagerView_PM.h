// What the preset manager's model asks of whoever shows it (the preset
// browser of the editor, or the product while no editor is open): questions
// to the user, the bank file chooser, and notice of changes. The model runs
// without one; with nobody to ask, every question is answered no and no file
// is chosen.
#pragma once

#include <cstdint>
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

    // Asks a question; key is the instance prefix and the question's name,
    // under which a remembered answer is kept. Returns the dialog's result.
    virtual int askQuestion(const std::string& key, int flags, const std::string& text,
                            const std::string& caption) = 0;
    // The save chooser for a bank file: starts at initial, filtered to bank
    // files; false when the user cancels. answer may name a folder only.
    virtual bool chooseBankFile(const std::string& caption, const QZ::GP::FileName& initial,
                                QZ::GP::FileName& answer) = 0;
    // The folder chooser of the bank folder; false when declined (always
    // without an editor window).
    virtual bool chooseFolder(const std::string&, std::string&) { return false; }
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
};

} // namespace QZ::PM::MGR
