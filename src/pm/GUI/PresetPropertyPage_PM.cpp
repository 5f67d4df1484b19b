/*
 * Shows the selected preset of the bank in the page's controls and writes edits back to it. A
 * refresh through invalidate copies preset to controls, while a value change in a control runs the
 * other way: it saves the whole page, then reloads it from the preset. Both directions share
 * m_bUpdating, which is set while the controls are being filled so that a change event or refresh
 * arriving then is ignored. Without a bank neither direction does anything.
 */
#include "src/pm/GUI/PresetPropertyPage_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

#include <cstring>

namespace QZ::PM::GUI {

namespace {

constexpr char kPropertyNameMark = 0x1F;

// A name with its mark shown as a blank (names of one character as they are).
std::string propertyShownName(const std::string& name)
{
    // Only the first mark is replaced, so "Bass" followed by 0x1F shows as "Bass " with a trailing
    // blank. A name that is just the mark comes back unchanged.
    std::string shown = name;
    if (shown.size() > 1)
        if (const size_t mark = shown.find(kPropertyNameMark); mark != std::string::npos)
            shown[mark] = ' ';
    return shown;
}

} // namespace

PresetPropertyPage::PresetPropertyPage() { setSelectable(true); }

uint32_t PresetPropertyPage::categoryID(int index) const
{
    // Any index other than 0 and 1 yields the third category, so callers keep to 0 to 2.
    return index == 0 ? getCat1ID() : index == 1 ? getCat2ID() : getCat3ID();
}

void PresetPropertyPage::onInit(QZ::XGL::Form* form)
{
    BrowserSubForm::onInit(form);
    if (auto* info = getSub<QZ::XGL::TextEditControl>(getInfoID()))
        info->setMultiLine(true);
}

void PresetPropertyPage::initCategoryMenus()
{
    for (int index = 0; index < 3; ++index)
        fillMenu(categoryID(index), "---", categoryItems(index));
}

std::string PresetPropertyPage::getDateString(long time)
{
    const std::time_t stored = std::time_t(time);
    std::tm local{};
    if (localtime_r(&stored, &local) == nullptr)
        return std::string();
    // asctime_r needs room for at least 26 characters and ends its text with a newline, which
    // stays in the returned string.
    char text[64];
    if (asctime_r(&local, text) == nullptr)
        return std::string();
    return text;
}

void PresetPropertyPage::resetPage()
{
    setFieldText(getNameID(), "<no preset>");
    for (int index = 0; index < 3; ++index)
        setMenuIndex(categoryID(index), 0);
    setFieldText(getAuthorID(), "<none>");
    setSwitchValue(getIsFavouriteID(), 0);
    setFieldText(getLastChangeID(), "<none>");
    setFieldText(getInfoID(), "");
}

void PresetPropertyPage::updateControlValues()
{
    MGR::PresetCollection* bank = getBank();
    if (bank == nullptr)
        return;
    MGR::Preset* preset = bank->getSelectedPreset();
    // Must be set before the first control is written; otherwise a change event from a half-filled
    // page would save stale fields into the preset.
    m_bUpdating = true;
    if (preset == nullptr) {
        resetPage();
    } else {
        setFieldText(getNameID(), propertyShownName(preset->getName()));
        for (int index = 0; index < 3; ++index)
            setupButtonMenuValue(categoryID(index), preset->getCategory(index));
        setFieldText(getAuthorID(), preset->getAuthor());
        setSwitchValue(getIsFavouriteID(), preset->getIsFavourite() ? 1 : 0);
        setFieldText(getLastChangeID(), getDateString(long(preset->getLastChange())));
        setFieldText(getInfoID(), preset->getInfo());
    }
    m_bUpdating = false;
}

void PresetPropertyPage::invalidate(uint32_t aspects)
{
    BrowserSubForm::invalidate(aspects);
    if (!m_bUpdating)
        updateControlValues();
}

void PresetPropertyPage::saveValuesToPreset(MGR::Preset* preset)
{
    MGR::PresetCollection* bank = getBank();
    if (bank == nullptr)
        return;
    // Null stands for the selected preset, which is how onControlEvent calls this.
    if (preset == nullptr)
        preset = bank->getSelectedPreset();
    if (preset == nullptr)
        return;
    bank->changePresetProperties(preset, [this](MGR::Preset& target) {
        const std::string field = getFieldText(getNameID());
        // The field holds the shown form, so the stored name is converted before comparing. An
        // untouched "Bass " matches and keeps its name; an edit to "Lead" is stored as "Lead" plus
        // the mark.
        if (getSubControl(getNameID()) != nullptr && propertyShownName(target.getName()) != field)
            target.setName(field + kPropertyNameMark);
        for (int index = 0; index < 3; ++index) {
            int selected = -1;
            std::string text;
            // A category whose menu gives no value keeps what the preset already has.
            if (getButtonMenuValue(categoryID(index), selected, text))
                target.setCategory(index, text);
        }
        // A page lacking this control must leave the author alone rather than overwrite it with
        // the text of a missing field.
        if (getSubControl(getAuthorID()) != nullptr)
            target.setAuthor(getFieldText(getAuthorID()));
        if (getSubControl(getIsFavouriteID()) != nullptr)
            target.setIsFavourite(getSwitchValue(getIsFavouriteID()) != 0);
        target.setLastChangeDate();
        if (getSubControl(getInfoID()) != nullptr)
            target.setInfo(getFieldText(getInfoID()));
    });
}

bool PresetPropertyPage::onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged || m_bUpdating)
        return false;
    MGR::PresetCollection* bank = getBank();
    if (bank != nullptr && bank->getSelectedPreset() != nullptr) {
        saveValuesToPreset(nullptr);
        updateControlValues();
    }
    // Checked after the save, so closing also stores the page's values. The kNone test keeps a
    // page without a close control from matching an event that carries that id.
    if (id == getCloseID() && getCloseID() != kNone) {
        if (PresetManagerForm* form = getPresetManagerForm())
            form->setViewMode(1, true);
        return true;
    }
    return false;
}

} // namespace QZ::PM::GUI
