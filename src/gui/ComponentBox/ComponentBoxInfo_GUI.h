// The info pane below the component box: a stack of pages, one per
// component type of the shown category and one for the category itself,
// exactly one shown. A page is a skin form; its control 4, when it has one,
// is a read-only text field that shows the type's info text, read from
// "Internal:Info Texts:" under the installation folder (the plug-in's
// bundle when no installation folder is set). Main thread only.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::GP {
class FileName;
}

namespace QZ::XGL {
class StackedForm;
}

namespace QZ::VANE::GUI {

class ComponentBoxInfo : public QZ::XGL::SubFormControl, public QZ::VANE::DB::DatabaseOwner {
public:
    // The page shown before the component box adds its own.
    static constexpr uint32_t kFirstPageForm = 78;
    // The control of a page that receives the info text.
    static constexpr uint32_t kTextControlID = 4;
    // The pages' text fields carry the selection colour 0xFFDD9156 in their
    // skin records.
    // Info texts are short guides: a file larger than this is not an info
    // text and is not read.
    static constexpr int64_t kMaxInfoTextSize = 64 * 1024;
    static constexpr const char* kInfoFolder = "Internal:Info Texts:";
    // Shown when a page's text cannot be read.
    static const char* getFallbackText();

    static const char* getClassID() { return "ComponentBoxInfo"; }
    static QZ::XGL::Control* createControl() { return new ComponentBoxInfo(); }

    ~ComponentBoxInfo() override;

    QZ::XGL::Form* onCreateEmbeddedForm() override;
    virtual void resetForms();

    // Adds a page made from the form resource without showing it; the
    // page's text field (if any) gets the text of the info file.
    void addForm(uint32_t formResourceID, const char* infoFileName);
    // Shows the page made from the form resource and fits the pane to it.
    void showForm(uint32_t formResourceID);
    // The info file's text up to its first NUL byte; false (text untouched)
    // without a database, for a name shorter than 2 characters, without an
    // installation folder, or when the file is missing, not a regular file
    // or larger than kMaxInfoTextSize.
    bool readInfoText(std::string& text, const char* infoFileName);
    // The info file of that name: under the "InstallDir" preference when it
    // is set, otherwise under the bundle folder. Never asks the user.
    static bool getInfoFileName(const char* infoFileName, QZ::GP::FileName& name);

    QZ::XGL::StackedForm* getStackedForm() const { return m_pStack; }

private:
    QZ::XGL::Form* makePage(uint32_t formResourceID, bool show);

    QZ::XGL::StackedForm* m_pStack = nullptr; // the embedded form
};

} // namespace QZ::VANE::GUI
