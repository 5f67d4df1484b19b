/*
 * Gives the browser's composite controls a common way to reach the bank manager and the controls
 * of the form embedded in them. Lookups run in chains: the owning form leads to the manager and on
 * to its selected bank, and an id leads through getSubControl to a control that getSub casts to
 * the wanted class. A null at one link is passed on, so the helpers then do nothing or return a
 * neutral value. Events from the embedded controls arrive only after onInit has registered this
 * object as their listener.
 */
#include "src/pm/GUI/BrowserSubForm_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::PM::GUI {

void BrowserSubForm::onInit(QZ::XGL::Form* form)
{
    SubFormControl::onInit(form);
    // Only the controls the embedded form holds at this moment get the listener; one added later
    // has to be registered separately.
    if (QZ::XGL::Form* inner = getEmbeddedForm())
        for (QZ::XGL::Control* control : inner->getControls())
            control->addEventListener(this);
}

// Null also when the owning form is of another class, which is why getBankManager tests the
// result.
PresetManagerForm* BrowserSubForm::getPresetManagerForm() const { return dynamic_cast<PresetManagerForm*>(getForm()); }

MGR::BankManager* BrowserSubForm::getBankManager() const
{
    PresetManagerForm* form = getPresetManagerForm();
    return form != nullptr ? form->getBankManager() : nullptr;
}

MGR::PresetCollection* BrowserSubForm::getBank() const
{
    MGR::BankManager* manager = getBankManager();
    return manager != nullptr ? manager->getSelectedBank() : nullptr;
}

QZ::XGL::Control* BrowserSubForm::getSubControl(uint32_t id) const
{
    QZ::XGL::Form* inner = getEmbeddedForm();
    return id == kNone || inner == nullptr ? nullptr : inner->getControl(id);
}

void BrowserSubForm::fillMenu(uint32_t id, const std::string& first, const std::vector<std::string>& entries)
{
    auto* menu = getSub<QZ::XGL::ButtonMenuControl>(id);
    if (menu == nullptr)
        return;
    QZ::XGL::PopupMenu& popup = menu->getPopupMenu();
    popup.clear();
    popup.addEntry(first.c_str(), first.c_str(), 0);
    // User values follow the entry positions: "first" has 0, and the texts "A" and "B" get 1 and
    // 2.
    int user = 1;
    for (const std::string& entry : entries)
        popup.addEntry(entry.c_str(), entry.c_str(), user++);
    menu->setIndex(0);
    menu->updateButtonText();
    menu->invalidate(0);
}

bool BrowserSubForm::getButtonMenuValue(uint32_t id, int& index, std::string& text) const
{
    auto* menu = getSub<QZ::XGL::ButtonMenuControl>(id);
    index = -1;
    // A value past the end counts as no selection: with 3 entries, value 2 gives index 2, while
    // value 3 leaves -1, the text "none" and a false result.
    if (menu != nullptr && int(menu->getValue()) < menu->getPopupMenu().getEntryCount())
        index = int(menu->getValue());
    const QZ::XGL::PopupMenu::Entry* entry = menu != nullptr ? menu->getPopupMenu().getEntry(index) : nullptr;
    text = entry != nullptr ? entry->text : "none";
    return index != -1;
}

void BrowserSubForm::setupButtonMenuValue(uint32_t id, const std::string& text)
{
    auto* menu = getSub<QZ::XGL::ButtonMenuControl>(id);
    if (menu == nullptr)
        return;
    // Entry 0 stays chosen when no text matches; with duplicate texts the break keeps the first
    // one.
    int found = 0;
    for (int i = 0; i < menu->getPopupMenu().getEntryCount(); ++i)
        if (menu->getPopupMenu().getEntry(i)->text == text) {
            found = i;
            break;
        }
    setMenuIndex(id, found);
}

void BrowserSubForm::setMenuIndex(uint32_t id, int index)
{
    if (auto* menu = getSub<QZ::XGL::ButtonMenuControl>(id)) {
        menu->setIndex(uint32_t(index));
        menu->updateButtonText();
        menu->invalidate(0);
    }
}

void BrowserSubForm::setFieldText(uint32_t id, const std::string& text)
{
    // An edit field is tried before a label. A control of another class keeps its content and is
    // only redrawn below.
    if (auto* edit = getSub<QZ::XGL::TextEditControl>(id))
        edit->setText(text);
    else if (auto* label = getSub<QZ::XGL::TextPanelControl>(id))
        label->setText(text);
    if (QZ::XGL::Control* control = getSubControl(id))
        control->invalidate(0);
}

std::string BrowserSubForm::getFieldText(uint32_t id) const
{
    auto* edit = getSub<QZ::XGL::TextEditControl>(id);
    return edit != nullptr ? edit->getText() : std::string();
}

void BrowserSubForm::setSwitchValue(uint32_t id, uint32_t value)
{
    // The switch draws itself again when its value changes, and only then.
    if (auto* button = getSub<QZ::XGL::SwitchControl>(id))
        button->setValue(value);
}

uint32_t BrowserSubForm::getSwitchValue(uint32_t id) const
{
    auto* button = getSub<QZ::XGL::SwitchControl>(id);
    return button != nullptr ? button->getValue() : 0;
}

void BrowserSubForm::showSubControl(uint32_t id, bool shown)
{
    if (QZ::XGL::Control* control = getSubControl(id)) {
        control->setVisible(shown);
        control->setEnable(shown);
        control->invalidate(0);
    }
}

std::vector<std::string> BrowserSubForm::categoryItems(int list) const
{
    std::vector<std::string> items;
    // The manager's order is kept, so after fillMenu item i stands at menu entry i + 1. Without a
    // manager the list is empty and the menu shows just its first entry.
    if (MGR::BankManager* manager = getBankManager())
        for (int i = 0; i < manager->getNumItemsInCategory(list); ++i)
            items.push_back(manager->getCategoryItem(list, i));
    return items;
}

} // namespace QZ::PM::GUI
