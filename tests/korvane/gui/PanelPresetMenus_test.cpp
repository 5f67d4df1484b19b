// The local preset controls of the component panels on the built skin. Every
// panel of every component type of the product that names a preset name
// field or a preset button menu finds both on its form, a text edit and a
// button menu, the menu right of the field in the same row; and on the
// panels of an amplifier, a drive pedal and an effect the user opens the
// menu, stores the panel's settings under the name typed into the field and
// recalls them later from the menu.
#include "SkinPanelRig.h"

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/database/Rack_DB.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

namespace PanelPresetMenus_test {

using namespace skin_panel_test;
using QZ::GP::Registry;
using QZ::VANE::DB::ComponentsTable;
using QZ::VANE::DB::LocalPresetsDB;
using QZ::XGL::ButtonMenuControl;
using QZ::XGL::TextEditControl;

namespace {

// Local presets are stored in a folder of this process's temporary folder.
struct PanelPresetMenus : SkinPanelTest {
    PanelPresetMenus()
    {
        EXPECT_TRUE(QZ::GP::FileTypeManager::init());
        registration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Local presets database", "Local presets database", "lpd",
                                              QZ::GP::makeMacMagic("aLPD"));
        QZ::GP::FileTypeManager::endRegister(registration);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        Registry::set(LocalPresetsDB::kFolderKey, QZ::GP::FileName::POSIX2HFSPath(root.string()) + ":",
                      Registry::eSetApplication);
    }
    ~PanelPresetMenus() override
    {
        panel.reset();
        db.reset();
        Registry::remove(LocalPresetsDB::kFolderKey, Registry::eSetApplication);
        QZ::GP::FileTypeManager::unregister(registration);
        std::filesystem::remove_all(root);
    }
    Component* append(unsigned long tableID)
    {
        Component* component = db->getComponentsDatabase()->createComponent(int(tableID));
        EXPECT_NE(component, nullptr) << tableID;
        if (component != nullptr)
            rack().appendComponent(component, true, true);
        return component;
    }
    // The panel's preset controls: both or neither, of their classes, the
    // menu right of the field and level with it.
    static void expectPresetControls(const ComponentUI& ui)
    {
        const int nameID = ui.getPresetNameTextEditID();
        const int menuID = ui.getPresetButtonMenuID();
        EXPECT_EQ(nameID >= 0, menuID >= 0) << "name field " << nameID << ", menu " << menuID;
        if (nameID < 0 || menuID < 0)
            return;
        auto* name = dynamic_cast<TextEditControl*>(ui.getControl(unsigned(nameID)));
        auto* menu = dynamic_cast<ButtonMenuControl*>(ui.getControl(unsigned(menuID)));
        ASSERT_NE(name, nullptr) << "name field " << nameID;
        ASSERT_NE(menu, nullptr) << "menu " << menuID;
        const QZ::GP::Rect field = name->getPosition();
        const QZ::GP::Rect button = menu->getPosition();
        EXPECT_GE(button.x1, field.x2) << "menu " << menuID;
        EXPECT_LT(button.y1, field.y2) << "menu " << menuID;
        EXPECT_GT(button.y2, field.y1) << "menu " << menuID;
    }

    const std::filesystem::path root = std::filesystem::path(std::getenv("TMPDIR")) / "panel-presets";
    QZ::GP::FileTypeManager::RegistrationHandle registration{};
};

// What the panel's preset menu lists: "name=user data" entries, "|" for a
// separator.
std::string entries(ButtonMenuControl& menu)
{
    std::string out;
    const QZ::XGL::PopupMenu& popup = menu.getPopupMenu();
    for (int i = 0; i < popup.getEntryCount(); ++i) {
        const auto* e = popup.getEntry(i);
        out += (out.empty() ? "" : " ") + (e->isSeparator() ? std::string("|") : e->text + "=" + std::to_string(e->userData));
    }
    return out;
}

} // namespace

// One view of every second component type (the even or the odd places of
// the component list) at a time.
struct EveryViewPresetControls : PanelPresetMenus,
                                 testing::WithParamInterface<std::tuple<Component::eViewMode, size_t>> {};

TEST_P(EveryViewPresetControls, EveryPanelsPresetNameIsATextEditWithItsButtonMenuBesideIt)
{
    const auto [view, half] = GetParam();
    const auto& types = db->getComponentsDatabase()->getOrderedComponentList();
    for (size_t i = half; i < types.size(); i += 2)
        append(types[i]->getTableID());
    // Every component in the rack: the fixed ones, and the parts and
    // sub-components the types brought along (a split's other parts, an
    // amplifier's cabinet head and its cabinets).
    Component* first = rack().getAudioIn();
    while (Component* before = rack().getPrevComponent(first, false))
        first = before;
    int withMenus = 0;
    for (Component* c = first; c != nullptr; c = rack().getNextComponent(c, false)) {
        SCOPED_TRACE(c->getComponentName());
        ComponentUI* ui = open(c, view);
        if (ui == nullptr)
            continue;
        expectPresetControls(*ui);
        withMenus += ui->getPresetButtonMenuID() >= 0 ? 1 : 0;
    }
    // Mid and big panels have them: amplifiers, pedals, effects, modifiers.
    if (view != Component::eSmall) {
        EXPECT_GT(withMenus, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ViewsAndHalves, EveryViewPresetControls,
                         testing::Combine(testing::Values(Component::eSmall, Component::eMid, Component::eBig),
                                          testing::Values(size_t(0), size_t(1))));

// On the panels of an amplifier, a drive pedal and an effect: the menu
// opens saying nothing is stored, with "save as..." for an empty field and
// "save" for a valid name; "save" stores the settings under the field's
// name; the stored preset, chosen later, brings them back and shows its
// name in the field.
TEST_F(PanelPresetMenus, TheMenuStoresAndRecallsThePanelsSettings)
{
    const struct {
        unsigned long type;
        Component::eViewMode view;
        const char* parameter;
    } cases[] = {{QZ::VANE::COMP::Zeruz::c_uTableID, Component::eMid, "Bass"},
                 {QZ::VANE::COMP::FuzzAce::c_uTableID, Component::eBig, "Fuzz"},
                 {QZ::VANE::COMP::Tremolo::c_uTableID, Component::eBig, "Rate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " view " << int(c.view));
        Component* component = append(c.type);
        ASSERT_NE(component, nullptr);
        ComponentUI* ui = open(component, c.view);
        ASSERT_NE(ui, nullptr);
        const unsigned menuID = unsigned(ui->getPresetButtonMenuID());
        auto* menu = dynamic_cast<ButtonMenuControl*>(ui->getControl(menuID));
        ASSERT_NE(menu, nullptr);
        QZ::VANE::COMP::ParameterBase* parameter = component->getAudio()->findParameterByName(c.parameter);
        ASSERT_NE(parameter, nullptr);
        // The user opens the menu (the form's controls report to the
        // component, which hands the events to its panel) and picks an entry.
        auto openMenu = [&] { component->onControlEvent(menuID, QZ::XGL::eCtlClassEvents, nullptr); };
        auto choose = [&](int index) {
            openMenu();
            menu->getPopupMenu().setSelectedIndex(index);
            EXPECT_TRUE(component->onControlEvent(menuID, QZ::XGL::eCtlValueChanged, nullptr));
        };

        ui->setTextEditText(unsigned(ui->getPresetNameTextEditID()), "");
        openMenu();
        EXPECT_EQ(entries(*menu), "no presets stored=-12 | save as...=-16");
        ui->setTextEditText(unsigned(ui->getPresetNameTextEditID()), "Crunch");
        openMenu();
        EXPECT_EQ(entries(*menu), "no presets stored=-12 | save=-15");

        parameter->setNormedValue(0.25f);
        choose(2); // save
        LocalPresetsDB& presets = *db->getComponentsDatabase()->getLocalPresetsDB();
        const auto table = ComponentsTable(c.type);
        ASSERT_EQ(presets.getNumPresets(table), 1);
        EXPECT_EQ(presets.getPreset(table, 0)->m_sName, "Crunch");
        openMenu();
        EXPECT_EQ(entries(*menu), "Crunch=0 | save=-15");

        parameter->setNormedValue(0.75f);
        ui->setTextEditText(unsigned(ui->getPresetNameTextEditID()), "");
        choose(0); // Crunch
        EXPECT_NEAR(parameter->getNormedValue(), 0.25f, 1e-4f);
        EXPECT_EQ(ui->getTextEditText(), "Crunch");
        EXPECT_EQ(component->getLastSelectedPresetNumber(), 0u);
        openMenu();
        EXPECT_EQ(entries(*menu), "Crunch=0 | save=-15 overwrite=-14 delete=-13");

        // "save as..." with the field emptied: the field proposes the next
        // free name of the type, selected for typing; its Return stores the
        // settings under what was typed; Escape stores nothing.
        ui->setTextEditText(unsigned(ui->getPresetNameTextEditID()), "");
        openMenu();
        EXPECT_EQ(entries(*menu), "Crunch=0 | save as...=-16");
        auto* field = dynamic_cast<TextEditControl*>(ui->getControl(unsigned(ui->getPresetNameTextEditID())));
        ASSERT_NE(field, nullptr);
        for (const bool commit : {false, true}) {
            choose(2); // save as...
            EXPECT_EQ(field->getText(), component->getComponentName() + " 1");
            for (const char typed : std::string("Warm")) { // over the selected proposal
                QZ::UIA::CharEventData key;
                key.character = typed;
                field->sendEvent(QZ::UIA::eEvtChar, &key);
            }
            if (commit)
                field->endEditMode(QZ::UIA::eEvtKeyDown, nullptr);
            else
                field->cancelEditMode();
            EXPECT_EQ(presets.getNumPresets(table), commit ? 2 : 1) << "committed " << commit;
            if (!commit) {
                EXPECT_EQ(field->getText(), "") << "Escape gives the field back what it showed";
            }
        }
        EXPECT_EQ(presets.getPreset(table, 1)->m_sName, "Warm");
    }
}

}  // namespace PanelPresetMenus_test
