// The foot-controller panels' form switch (control 42) shows the
// foot-controller form and hides it again, through the editor's form
// manager that the panel's database knows.
#include "EditorTestKit.h"
#include "ProductEngine.h"

#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziMidUI_COMP.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <gtest/gtest.h>

#include <memory>

namespace FootControllerFormSwitch_test {

using namespace korvane_test;

namespace {

class FootControllerFormSwitch : public editor_test::EditorLayout {
protected:
    FootControllerFormSwitch()
    {
        manager->addPanels(90, 120);
        m_db.getUIDatabase()->setFormManager(manager.get());
    }
    ~FootControllerFormSwitch() override { m_db.getUIDatabase()->resetFormManager(); }

    // Two presses of the panel's control 42: the form shows, then hides.
    void pressTwice(QZ::VANE::COMP::FootControllerPanel& panel)
    {
        panel.setDatabase(&m_db);
        ASSERT_FALSE(manager->getStompdeskVisibility());
        panel.onEventControlData(QZ::VANE::COMP::FootControllerPanel::kSwitchForm, nullptr);
        EXPECT_TRUE(manager->getStompdeskVisibility());
        panel.onEventControlData(QZ::VANE::COMP::FootControllerPanel::kSwitchForm, nullptr);
        EXPECT_FALSE(manager->getStompdeskVisibility());
    }

    ProductDatabase m_db;
};

} // namespace

TEST_F(FootControllerFormSwitch, TheAudioSignalControllersPanelTogglesTheForm)
{
    QZ::VANE::COMP::ZOVuruziMidUI panel;
    pressTwice(panel);
}

TEST_F(FootControllerFormSwitch, TheStompdeskPanelTogglesTheForm)
{
    QZ::VANE::COMP::Stompdesk2MidUI panel;
    pressTwice(panel);
}

}  // namespace FootControllerFormSwitch_test
