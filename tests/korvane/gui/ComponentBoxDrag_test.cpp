// The component box with the editor's form manager: the drag that starts on
// an icon, the shadow over the box, and the highlight reset once the mouse
// has left the box.
#include "ComponentBoxRig.h"

#include "../EditorTestKit.h"

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "uia/src/Events/DragDropManager_UIA.h"

namespace ComponentBoxDrag_test {

using namespace compbox_test;

namespace {

// Type ID of the component whose icon the drags start from. The box, the descriptor list and
// createComponent all take the same ID.
constexpr int kZeruz = 34000;

// Adds a form manager to the rig, working on the same database, for the parts of the box that need
// a window: the mouse position, the shadow and forms shown in it.
struct BoxInWindow : ComponentBoxRig {
    BoxInWindow()
    {
        manager = std::make_unique<editor_test::TestFormManager>();
        manager->setDatabase(&db);
    }
    ~BoxInWindow() override
    {
        // The shadow is switched off while the manager still exists. The manager then goes before
        // the rig's frame, skin and database, which are destroyed after this body.
        ui().deActivateDNDShadow();
        manager.reset();
    }
    // Where the manager last saw the mouse, in window coordinates.
    void mouseAt(Point window)
    {
        UIA::MouseMoveEventData move;
        move.x = window.x;
        move.y = window.y;
        manager->onEvent(UIA::eEvtMouseMove, &move);
    }
    Point toWindow(Point view)
    {
        // The point was passed by value and is translated in place. The explicit Form:: selects
        // that class's version, whatever the box itself declares under the name.
        box().XGL::Form::translatePointToWindow(view);
        return view;
    }
    std::unique_ptr<editor_test::TestFormManager> manager;
};

} // namespace

TEST_F(BoxInWindow, TheHighlightOfAnIconTheMouseLeftIsResetOnTheNextTick)
{
    const int a = box().getIcon(kZeruz) != nullptr ? kZeruz : -1;
    // centreOf follows the icon pointer unchecked, so a missing icon has to end the test here.
    ASSERT_NE(a, -1);
    box().onMouseMove(Point(), centreOf(a), 0);
    mouseAt(toWindow(centreOf(a)));
    box().onTimer(0);
    EXPECT_EQ(look(a), ComponentIcon::eHighlighted); // still under the mouse
    mouseAt(Point(5000, 5000));
    // Only the manager heard of the move to (5000, 5000), the box got no mouse event for it. The
    // timer tick is what compares the hovered icon with the manager's mouse position and resets
    // it.
    box().onTimer(0);
    EXPECT_EQ(look(a), ComponentIcon::eNormal);
    EXPECT_EQ(box().getHoveredID(), -1);

    // The selected icon keeps its look.
    box().onMouseLDown(centreOf(a), 0);
    // Press and release select the icon. The manager still has the mouse at (5000, 5000), so the
    // next tick would reset an icon that was merely hovered.
    box().onMouseLUp(centreOf(a), 0);
    box().onMouseMove(Point(), centreOf(a), 0);
    box().onTimer(0);
    EXPECT_EQ(look(a), ComponentIcon::eHighlighted);
}

TEST_F(BoxInWindow, ADragFromAnIconCarriesItsTypeAndShowsItsPressedLookWhereItWasGrabbed)
{
    const Point centre = centreOf(kZeruz);
    // Off the centre by different amounts in x and y, so that a shadow placed by the icon's
    // centre, or with the axes swapped, would fail the position check.
    const Point grab(centre.x + 3, centre.y + 4);
    box().onMouseLDown(grab, 0);
    EXPECT_TRUE(box().onMouseLDrag(grab, Point(grab.x + 6, grab.y), 0));
    // A drag out of the box carries a type, not an existing component: the pointer stays null and
    // the ID tells what to create.
    EXPECT_EQ(ui().getDNDComponentData().m_pComponent, nullptr);
    EXPECT_EQ(ui().getDNDComponentData().m_iComponentID, kZeruz);
    EXPECT_TRUE(UIA::DragDropManager::isInAppDragProcess());
    // The drag process is static state shared by the whole program, so it is ended by hand.
    UIA::DragDropManager::endDragProcess();

    const VANE::COMP::ComponentDescriptor& zeruz = *db.getComponentsDatabase()->getDescriptor(kZeruz);
    const GP::Rect& icon = box().getIcon(kZeruz)->getPosition();
    const Point to(30, 40);
    box().onDrag(to, nullptr);
    VANE::GUI::DNDShadowControl& shadow = ui().getDNDShadow();
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.getFormResourceID(), zeruz.getIconForm(ComponentIcon::ePressed));
    const Point window = toWindow(to);
    // The shadow's corner is the pointer minus the grab offset within the icon. The grab is in
    // view coordinates and the icon in the box's own, so the horizontal scroll origin is taken off
    // first. For an icon 56 by 56 the grab lies 28 + 3 and 28 + 4 from its corner, which puts the
    // shadow 31 left of and 32 above the pointer.
    const Point at(window.x - (grab.x - box().getOrigin().x - icon.x1), window.y - (grab.y - icon.y1));
    EXPECT_EQ(shadow.getPosition(), GP::Rect(at.x, at.y, at.x + 56, at.y + 56));
    box().onDragDropLeaved(nullptr);
    EXPECT_FALSE(shadow.isVisible());
}

TEST_F(BoxInWindow, ARackComponentOverTheBoxShowsItsTypesPressedLookAtThePointer)
{
    VANE::COMP::Component* amp = db.getComponentsDatabase()->createComponent(kZeruz);
    VANE::GUI::DNDShadowControl& shadow = ui().getDNDShadow();
    // Not in the rack yet: no shadow.
    box().onDrag(Point(10, 10), amp);
    EXPECT_FALSE(shadow.isVisible());
    korvane_test::insertIntoRack(db, amp);
    box().onDrag(Point(10, 10), amp);
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.getFormResourceID(), db.getComponentsDatabase()->getDescriptor(kZeruz)->getIconForm(2));
    const Point at = toWindow(Point(10, 10));
    // A component from the rack was not grabbed by a box icon, so there is no offset: the shadow's
    // corner sits at the pointer itself.
    EXPECT_EQ(shadow.getPosition(), GP::Rect(at.x, at.y, at.x + 56, at.y + 56));
}

TEST_F(BoxInWindow, AFrameShownInTheWindowTakesTheWindowsDatabase)
{
    ComponentBoxForm page;
    page.setResourceManager(&skin.resources);
    ASSERT_TRUE(page.create(41));
    manager->addForm(&page, false);
    manager->setVisible(page, true);
    // The page was never given a database directly. It took the one of the window it was shown in.
    EXPECT_EQ(page.getDatabasePtr(), &db);
    EXPECT_EQ(page.getComponentBox()->getCategory(), "Amps");
    EXPECT_EQ(page.getComponentBox()->getControls().size(), box().getControls().size());
    // The manager outlives this local page, so the page has to be taken out before it is
    // destroyed.
    manager->removeForm(&page);
}

TEST_F(BoxInWindow, AFrameInTheWindowLetsGoOfTheDatabaseTheWindowForgot)
{
    ComponentBoxForm page;
    page.setResourceManager(&skin.resources);
    ASSERT_TRUE(page.create(41));
    manager->addForm(&page, true);
    ASSERT_EQ(page.getComponentBox()->getDatabasePtr(), &db);
    ui().resetFormManager(); // the instance goes before the editor
    // The next event (a timer tick) reaches the box without the database.
    UIA::EventData tick;
    // The page does not notice the loss at once. Handling an event is what makes it, its box and
    // its info pane drop the pointer together.
    page.onEvent(UIA::eEvtTimer, &tick);
    EXPECT_EQ(page.getDatabasePtr(), nullptr);
    EXPECT_EQ(page.getComponentBox()->getDatabasePtr(), nullptr);
    EXPECT_EQ(page.getInfo()->getDatabasePtr(), nullptr);
    const GP::Rect& icon = page.getComponentBox()->getControls().front()->getPosition();
    // The icons are still there after the database has gone, and hovering one, here 5 pixels
    // inside its corner, must still be handled.
    EXPECT_TRUE(page.getComponentBox()->onMouseMove(Point(), Point(icon.x1 + 5, icon.y1 + 5), 0));
    manager->removeForm(&page);
}

}  // namespace ComponentBoxDrag_test
