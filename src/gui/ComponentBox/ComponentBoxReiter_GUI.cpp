/*
 * Turns a change of one of the category switches into the category shown by the component box.
 * init registers the form as listener of its controls; onControlEvent then lights the changed tab
 * alone, looks up its category in the components database and passes it to the box. The switches
 * exclude each other only through this code, which turns them all off before it turns one on.
 */
#include "src/gui/ComponentBox/ComponentBoxReiter_GUI.h"

#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/gui/ComponentBox/ComponentBoxForm_GUI.h"
#include "src/gui/ComponentBox/ComponentBox_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::GUI {

// The rows run by category index, not by switch ID: switch 8 stands for category 2 and switch 5
// for category 3. The index therefore has to be looked up here and cannot be computed from the ID.
const ComponentBoxReiter::tTab ComponentBoxReiter::kTabs[8] = {
    {3, 0, "Show Amplifiers and Cabinets"}, {4, 1, "Show Distortion Effects"},
    {8, 2, "Show Modulation Effects"},      {5, 3, "Show Filter Effects and EQ"},
    {7, 4, "Show Dynamic and Volume Effects"}, {6, 5, "Show Reverbs and Delays"},
    {9, 6, "Show Tools"},                   {10, 7, "Show Modifiers"},
};

bool ComponentBoxReiter::init()
{
    // The guard keeps a repeated init from adding the listeners again and from putting the first
    // tab back on; the hints are set each time.
    if (!isInitialized()) {
        if (!QZ::XGL::Form::init())
            return false;
        for (QZ::XGL::Control* control : getControls())
            control->addEventListener(this);
        unsetButtonValues();
        setButtonValue(kFirstTab, true);
    }
    for (const tTab& tab : kTabs)
        if (auto* button = dynamic_cast<HintSwitch*>(getControl(tab.switchID)))
            button->setHintText(tab.hint);
    return true;
}

void ComponentBoxReiter::onDatabaseSet()
{
    unsetButtonValues();
    setButtonValue(kFirstTab, true);
}

void ComponentBoxReiter::setButtonValue(uint32_t id, bool on)
{
    if (auto* button = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(id)))
        button->setValue(on ? 1 : 0);
}

void ComponentBoxReiter::unsetButtonValues()
{
    for (const tTab& tab : kTabs)
        setButtonValue(tab.switchID, false);
}

ComponentBox* ComponentBoxReiter::getComponentBox() const
{
    // Each cast yields null when the bar is embedded somewhere else, so the method then finds no
    // box instead of failing.
    const auto* holder = dynamic_cast<const QZ::XGL::SubFormControl*>(getFormContainer());
    const auto* frame = holder != nullptr ? dynamic_cast<const ComponentBoxForm*>(holder->getForm()) : nullptr;
    return frame != nullptr ? frame->getComponentBox() : nullptr;
}

bool ComponentBoxReiter::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    // Clearing all tabs and lighting the changed one again also keeps a tab on when the user
    // clicks it while it is already lit.
    unsetButtonValues();
    uint32_t index = 0;
    for (const tTab& tab : kTabs) {
        if (tab.switchID == controlID) {
            setButtonValue(controlID, true);
            index = tab.categoryIndex;
        }
    }
    DB::ComponentsDatabase* components =
        m_pDatabase != nullptr ? m_pDatabase->getComponentsDatabase() : nullptr;
    ComponentBox* box = getComponentBox();
    if (components == nullptr || box == nullptr)
        return false;
    const auto& categories = components->getCategoriesList();
    const auto category = categories.find(index);
    if (category == categories.end())
        return false;
    box->setCategory(category->second);
    return true;
}

} // namespace QZ::VANE::GUI
