// The editor's UI database opens the real-time control menu of a knob on a
// right press and closes it with the editor.
#include "RackRig.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/OverlayMenuLook_GUI.h"

namespace EditorMenus_test {

using namespace rack_test;
using QZ::VANE::COMP::ParameterBase;

TEST_F(RackTest, ARightPressOnABoundKnobOpensTheMenuUntilTheEditorGoes)
{
    auto* amp = add<AmpStandIn>();
    afterEvent();
    ParameterBase* gain = amp->getAudio()->findParameterByName("Gain");
    ASSERT_NE(gain, nullptr);
    gain->setFlag(ParameterBase::kAutomatable, true);
    QZ::VANE::COMP::ComponentUI* panel = amp->getCurrentUI();
    ASSERT_NE(panel, nullptr);
    auto* knob = new QZ::VANE::GUI::VaneSelectorControl();
    knob->setID(9999);
    knob->setPosition(Rect(0, 0, 20, 20));
    panel->addControl(knob);
    knob->setParameter(gain);
    knob->setIsRemoteTarget(true);

    EXPECT_FALSE(db.kv().isPopupMenuVisible());
    EXPECT_TRUE(xgl_test::click(*knob, 5, 5, xgl_test::kPress, 2));
    EXPECT_TRUE(db.kv().isPopupMenuVisible());
    // Dressed as every overlay menu: the overlay font is light, and only the
    // overlay background behind it makes the entries readable.
    const auto* level = db.kv().getRTControlMenus().getParameterMenu().findMenuControl({});
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getBackgroundPictureID(), QZ::VANE::GUI::kOverlayMenuPicture);
    knob->resetParameter();
    db.kv().resetFormManager();
    EXPECT_FALSE(db.kv().isPopupMenuVisible());
}

}  // namespace EditorMenus_test
