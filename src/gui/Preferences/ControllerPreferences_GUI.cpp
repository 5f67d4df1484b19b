/*
 * Runs a preferences page with two assignment editors, one above the other, and buttons that load
 * and save the controller scheme file. Button events arrive in onControlEvent() and lead to the
 * load and save methods, which reach the scheme through getLayer() and finish by refreshing the
 * path label. Paths picked in a file dialog come back through callbacks. The split between the
 * editors is kept as m_fRatio, which setResizeBarPosition() sets and resize() turns into pixels.
 */
#include "src/gui/Preferences/ControllerPreferences_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Assignment/AELEditor_GUI.h"
#include "src/gui/Preferences/PreferenceValues_GUI.h"
#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

namespace {
// Serves both as the file dialog's type and as the type put on a name before saving.
QZ::GP::FileTypeHandle schemeType()
{
    return QZ::GP::FileTypeManager::getUniqueTypeForExtension(QZ::VANE::DB::AELayer::kSchemeExtension);
}

// Reads the holder's current position, so it has to run after the holder was moved. A control that
// is no sub-form holder, or an empty one, is left alone.
void fitEmbeddedForm(QZ::XGL::Control* control)
{
    auto* holder = dynamic_cast<QZ::XGL::SubFormControl*>(control);
    if (holder != nullptr && holder->getEmbeddedForm() != nullptr)
        holder->getEmbeddedForm()->setVisibleSize(
            QZ::GP::Point(holder->getPosition().getWidth(), holder->getPosition().getHeight()));
}
} // namespace

// Takes the controls down while this class's part of the object still exists; init() made it a
// listener of some of them.
ControllerPreferences::~ControllerPreferences() { removeAllControls(); }

bool ControllerPreferences::init()
{
    // Keeps a repeated call from adding the listener to the buttons again.
    if (isInitialized())
        return true;
    if (!QZ::XGL::Form::init())
        return false;
    for (uint32_t id : {eLoad, eSave, eSaveAs})
        if (QZ::XGL::Control* control = getControl(id))
            control->addEventListener(this);
    updateLabel();
    return true;
}

AELEditor* ControllerPreferences::getEditor(uint32_t controlID) const
{
    // Gives null when the control is missing, is no sub-form holder, or holds a form of another
    // class, so callers test the result.
    auto* holder = dynamic_cast<QZ::XGL::SubFormControl*>(getControl(controlID));
    return holder ? dynamic_cast<AELEditor*>(holder->getEmbeddedForm()) : nullptr;
}

void ControllerPreferences::onDatabaseSet()
{
    // Both halves use the same editor class; the two flags make the upper one show the AEL part
    // and the lower one the presets.
    if (AELEditor* upper = getEditor(eUpperEditor)) {
        announceDatabase(upper);
        upper->setShowPresets(false);
        upper->setShowAEL(true);
    }
    if (AELEditor* lower = getEditor(eLowerEditor)) {
        announceDatabase(lower);
        lower->setShowPresets(true);
        lower->setShowAEL(false);
    }
}

void ControllerPreferences::updateAssignments()
{
    for (uint32_t id : {eUpperEditor, eLowerEditor})
        if (AELEditor* editor = getEditor(id))
            editor->updateAssignments();
}

void ControllerPreferences::updateLabel()
{
    // The scheme file in use: the one the preference names, or the user's
    // own one.
    QZ::VANE::DB::AELayer* layer = getLayer();
    QZ::GP::FileName name;
    if (layer != nullptr && !layer->getSchemeFile().empty())
        name.setFullFromSystemPath(layer->getSchemeFile());
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(eSchemePath)))
        label->setText(name.getFull());
}

QZ::VANE::DB::AELayer* ControllerPreferences::getLayer() const
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    // Looked up afresh on each call rather than stored, so a change of database leaves no stale
    // pointer. Null without a database or its real-time control part.
    return control ? &control->getRemoteControlDB().getAELayer() : nullptr;
}

bool ControllerPreferences::askSchemeFile(const char* caption, int action, tChosenPath chosen)
{
    return openPreferencesFileDialog(getDatabasePtr(), caption, QZ::UIA::FileDialog::eFileAction(action), schemeType(),
                                     readStringPreference(QZ::VANE::DB::Database::kInstallDirKey), std::move(chosen));
}

void ControllerPreferences::loadSheme()
{
    // A file that cannot be read (or that the layer rejects and reports)
    // leaves the current scheme named.
    askSchemeFile(kLoadCaption, QZ::UIA::FileDialog::eOpenFile, [this](const std::string& path) {
        QZ::VANE::DB::AELayer* layer = getLayer();
        QZ::GP::FileName name;
        // The order of the tests matters: trySetFull() fills the name that loadSchemeFile() then
        // reads, and the preference changes only after both succeed.
        if (layer != nullptr && name.trySetFull(path) && layer->loadSchemeFile(name))
            writeStringPreference(QZ::VANE::DB::AELayer::kSchemeKey, path);
        updateLabel();
    });
    // The callback refreshes the label as well, so a choice made after this line has run still
    // shows.
    updateLabel();
}

bool ControllerPreferences::writeScheme(const std::string& path)
{
    QZ::VANE::DB::AELayer* layer = getLayer();
    QZ::GP::FileName name;
    if (layer == nullptr || !name.trySetFull(path) || !name.isFile())
        return false;
    // Puts the scheme's file type on the name whatever the path ended in.
    name.setType(schemeType());
    return layer->saveSchemeFile(name);
}

void ControllerPreferences::saveSheme()
{
    QZ::VANE::DB::AELayer* layer = getLayer();
    // With no file in use there is no name to write to, so the user is asked for one. The early
    // return is enough because saveShemeAs() refreshes the label itself.
    if (layer == nullptr || layer->getSchemeFile().empty()) {
        saveShemeAs();
        return;
    }
    QZ::GP::FileName name;
    // The layer keeps a system path, while writeScheme() parses a full name; going through
    // FileName converts one into the other.
    name.setFullFromSystemPath(layer->getSchemeFile());
    if (!writeScheme(name.getFull()))
        QZ::VANE::DB::UIDatabaseBase::showMessage(kSaveFailedText);
    updateLabel();
}

void ControllerPreferences::saveShemeAs()
{
    askSchemeFile(kSaveCaption, QZ::UIA::FileDialog::eSaveFile, [this](const std::string& path) {
        // The new name becomes the scheme's only once the file is written.
        if (writeScheme(path))
            writeStringPreference(QZ::VANE::DB::AELayer::kSchemeKey, path);
        else
            QZ::VANE::DB::UIDatabaseBase::showMessage(kSaveFailedText);
        updateLabel();
    });
    updateLabel();
}

bool ControllerPreferences::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    // Other events and unknown controls return false, which reports them as not handled here.
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    switch (controlID) {
    case eLoad:
        loadSheme();
        return true;
    case eSave:
        saveSheme();
        return true;
    case eSaveAs:
        saveShemeAs();
        return true;
    default:
        return false;
    }
}

void ControllerPreferences::setResizeBarPosition(int32_t y)
{
    const int32_t height = getVisibleSize().y;
    // Stores a share of the height instead of pixels, so the split keeps its proportion when the
    // page is resized. With y 150 and height 600 the ratio is 0.25, before clamping to the allowed
    // range. A height of zero gives the middle and avoids the division.
    const float ratio = height > 0 ? float(y) / float(height) : 0.5f;
    m_fRatio = std::clamp(ratio, kMinRatio, kMaxRatio);
    resize(getVisibleSize());
}

void ControllerPreferences::resize(const QZ::GP::Point& size)
{
    QZ::XGL::Form::resize(size);
    QZ::XGL::Control* upper = getControl(eUpperEditor);
    QZ::XGL::Control* bar = getControl(eResizeBar);
    QZ::XGL::Control* lower = getControl(eLowerEditor);
    if (upper == nullptr || bar == nullptr || lower == nullptr)
        return;
    QZ::GP::Rect r = upper->getPosition();
    // The editors and the bar are placed from top to bottom, each from the one before. Height 600
    // and ratio 0.25 put the upper editor's bottom at 150; the fraction is cut off.
    const int32_t bottom = int32_t(float(size.y) * m_fRatio);
    if (r.y2 != bottom) {
        r.y2 = bottom;
        upper->setPosition(r);
    }
    // Runs even when the bottom stayed the same, since the width may have changed.
    fitEmbeddedForm(upper);
    QZ::GP::Rect b = bar->getPosition();
    // The bar moves but keeps its own height: one 6 pixels high goes to 150 through 156.
    if (b.y1 != bottom)
        bar->setPosition(QZ::GP::Rect(b.x1, bottom, b.x2, bottom + b.getHeight()));
    QZ::GP::Rect l = lower->getPosition();
    // Reads the bar's position again after the move, so the lower editor starts at its new bottom
    // edge, 156 in the example, and fills the rest down to 600.
    lower->setPosition(QZ::GP::Rect(l.x1, bar->getPosition().y2, l.x2, size.y));
    fitEmbeddedForm(lower);
}

} // namespace QZ::VANE::GUI
