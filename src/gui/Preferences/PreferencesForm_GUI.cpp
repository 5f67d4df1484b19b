/*
 * Shows one of three embedded pages at a time, chosen by switches. The table kPages ties each
 * switch to its page, and init, switchDialog and resize all walk through it. The pages receive the
 * database in onDatabaseSet, which then opens the remembered page. That number is read in the
 * constructor, changed by setOpenPage and written back in the destructor.
 */
#include "src/gui/Preferences/PreferencesForm_GUI.h"

#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/Preferences/ControllerPreferences_GUI.h"
#include "src/gui/Preferences/GlobalPreferences_GUI.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
// The page switches in page order, with their pages and tool tips.
const struct {
    uint32_t switchID;
    uint32_t pageID;
    const char* hint;
} kPages[] = {
    {PreferencesForm::eGlobalSwitch, PreferencesForm::eGlobalPage, "Edit Global Settings"},
    {PreferencesForm::ePresetsSwitch, PreferencesForm::ePresetsPage, "Edit Preset Manager Settings"},
    {PreferencesForm::eControllerSwitch, PreferencesForm::eControllerPage, "Edit Controller Settings and Assigns"},
};
} // namespace

PreferencesForm::PreferencesForm() : m_iOpenPage(readIntPreference(kPageKey, 0)) {}

PreferencesForm::~PreferencesForm()
{
    // Done here, while this object is still a complete listener for the switches; the base class
    // destructors run afterwards.
    removeAllControls();
    writeIntPreference(kPageKey, m_iOpenPage);
}

bool PreferencesForm::init()
{
    // A repeated call ends here, so the switches do not get the same listener twice.
    if (isInitialized())
        return true;
    if (!QZ::XGL::Form::init())
        return false;
    for (const auto& page : kPages) {
        QZ::XGL::Control* control = getControl(page.switchID);
        if (control == nullptr)
            continue;
        control->addEventListener(this);
        if (auto* hint = dynamic_cast<HintSwitch*>(control))
            hint->setHintText(page.hint);
    }
    return true;
}

QZ::XGL::Form* PreferencesForm::pageForm(uint32_t controlID) const
{
    // Null when the control is missing, is no sub-form holder or holds no form; the typed getters
    // pass that null on through their casts.
    auto* holder = dynamic_cast<QZ::XGL::SubFormControl*>(getControl(controlID));
    return holder ? holder->getEmbeddedForm() : nullptr;
}

GlobalPreferences* PreferencesForm::getGlobalPreferences() const
{
    return dynamic_cast<GlobalPreferences*>(pageForm(eGlobalPage));
}

ControllerPreferences* PreferencesForm::getControllerPreferences() const
{
    return dynamic_cast<ControllerPreferences*>(pageForm(eControllerPage));
}

void PreferencesForm::switchDialog(uint32_t switchID)
{
    // All pages are disabled and hidden before the chosen one is enabled and shown, so two pages
    // are not active together at any step.
    for (const auto& page : kPages)
        if (QZ::XGL::Control* holder = getControl(page.pageID))
            holder->setEnable(false);
    for (const auto& page : kPages)
        if (QZ::XGL::Control* holder = getControl(page.pageID))
            holder->setVisible(false);
    // Each switch is set by comparison with the chosen ID, so the open page's switch ends at 1
    // even if the click had turned it off.
    for (const auto& page : kPages)
        if (auto* button = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(page.switchID)))
            button->setValue(page.switchID == switchID ? 1 : 0);
    for (const auto& page : kPages) {
        QZ::XGL::Control* holder = getControl(page.pageID);
        if (page.switchID == switchID && holder != nullptr) {
            holder->setEnable(true);
            holder->setVisible(true);
        }
    }
}

void PreferencesForm::setOpenPage(int32_t page)
{
    m_iOpenPage = page;
    // The number is a row of kPages: 2 opens the controller page through switch 7. Since the row
    // number is what gets stored, reordering the table would change which page a stored value
    // opens.
    if (isInitialized() && page >= 0 && page < int32_t(std::size(kPages)))
        switchDialog(kPages[page].switchID);
}

bool PreferencesForm::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    switchDialog(controlID);
    return true;
}

void PreferencesForm::onDatabaseSet()
{
    // The pages get the database before one of them is opened, so the opened page already has it.
    // Embedded forms that own no database are skipped.
    for (uint32_t id : {ePresetsPage, eGlobalPage, eControllerPage})
        if (auto* page = dynamic_cast<QZ::VANE::DB::DatabaseOwner*>(pageForm(id)))
            announceDatabase(page);
    setOpenPage(m_iOpenPage);
}

void PreferencesForm::resizeSubForm(uint32_t controlID)
{
    auto* holder = dynamic_cast<QZ::XGL::SubFormControl*>(getControl(controlID));
    if (holder == nullptr)
        return;
    QZ::GP::Rect r = holder->getPosition();
    // In a panel 600 high the holder ends at 580; its top, left and right edges stay as they are.
    const int32_t bottom = getVisibleSize().y - kBottomMargin;
    if (r.y2 != bottom) {
        r.y2 = bottom;
        holder->setPosition(r);
    }
    // Runs even when the bottom edge was already right, because the holder's width may have
    // changed.
    if (QZ::XGL::Form* page = holder->getEmbeddedForm())
        page->setVisibleSize(QZ::GP::Point(holder->getPosition().getWidth(), holder->getPosition().getHeight()));
}

void PreferencesForm::resize(const QZ::GP::Point& size)
{
    QZ::XGL::Form::resize(size);
    if (!isInitialized())
        return;
    for (const auto& page : kPages)
        resizeSubForm(page.pageID);
}

} // namespace QZ::VANE::GUI
