// The editor's tooltips: the delay in timer ticks, the owner rules, the
// preference, where the hint goes and when it hides.
#include "EditorTestKit.h"

#include "src/gui/HintOwner_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"

namespace EditorHints_test {

using namespace editor_test;
using QZ::VANE::GUI::HintOwner;
using QZ::VANE::GUI::KorvaneFormManagerBase;

namespace {

// The control belongs to the form it is added to.
struct Owner : HintOwner {
    // Made with new and held by reference, because the panel it is added to takes ownership. The
    // owner must not delete it, and must not use it once the panel is gone.
    QZ::XGL::Control& control = *new QZ::XGL::Control();
    std::string text = "Gain 3.2 dB";
    bool canShowHint() const override { return true; }
    bool getHintText(std::string& out) override
    {
        out = text;
        return true;
    }
    QZ::XGL::Control* getControlPointer() override { return &control; }
};

// Puts two hint owners on one panel, their controls one above the other at y 10 to 40 and 50 to
// 80, so a test picks an owner's control by moving the mouse. Time passes only through tick.
struct EditorHints : EditorLayout {
    Form panel;
    Owner owner;
    Owner other;
    EditorHints()
    {
        owner.control.setPosition(Rect(10, 10, 110, 40));
        other.control.setPosition(Rect(10, 50, 110, 80));
        panel.resize(Point(800, 600));
        panel.addControl(&owner.control);
        panel.addControl(&other.control);
        panel.init();
        manager->addForm(&panel, Rect(0, 0, 800, 600), true);
        // Places the mouse inside the first owner's control, where most tests need it before the
        // delay runs out.
        moveMouse(20, 20);
    }
    ~EditorHints() override
    {
        // The owners and the panel are members here and are destroyed before the base fixture and
        // its manager. The manager has to let go of both first, or it would keep pointers to
        // destroyed objects.
        manager->resetHintControl(nullptr, false);
        manager->removeForm(&panel);
    }
    void moveMouse(int32_t x, int32_t y)
    {
        QZ::UIA::MouseMoveEventData move;
        move.x = x;
        move.y = y;
        manager->onEvent(QZ::UIA::eEvtMouseMove, &move);
    }
    void tick(int times)
    {
        QZ::UIA::TimerEventData timer;
        for (int i = 0; i < times; ++i)
            manager->onEvent(QZ::UIA::eEvtTimer, &timer);
    }
};

} // namespace

TEST_F(EditorHints, ShowsAfterExactlyTwentyTicksAndTheSameOwnerDoesNotRestart)
{
    manager->setHintControl(&owner, true);
    tick(10);
    // Naming the same owner again after 10 ticks must not restart the count: 10 + 9 ticks still
    // show nothing, and the twentieth shows the hint.
    manager->setHintControl(&owner, true);
    tick(9);
    EXPECT_FALSE(manager->isHintShown());
    tick(1);
    EXPECT_TRUE(manager->isHintShown());
    EXPECT_EQ(manager->getHintControl().getText(), owner.text);
    EXPECT_EQ(manager->getHintControl().getPosition().y1, 40); // mouse y + 20
}

TEST_F(EditorHints, AnotherOwnerRestartsTheDelay)
{
    manager->setHintControl(&owner, true);
    tick(15);
    // The 15 ticks counted so far are dropped. If they were kept, the hint would appear after 5
    // more instead of 20.
    manager->setHintControl(&other, true);
    moveMouse(20, 60);
    tick(19);
    EXPECT_FALSE(manager->isHintShown());
    tick(1);
    EXPECT_TRUE(manager->isHintShown());
}

TEST_F(EditorHints, SwitchedOffTooltipsReArmTheDelay)
{
    Registry::set("ShowTooltips", 0, Registry::eSetApplication);
    manager->setHintControl(&owner, true);
    tick(20);
    EXPECT_FALSE(manager->isHintShown());
    // The delay ran out with tooltips off, so the count went back to 20 instead of staying at
    // zero. After switching them on, a full delay passes again.
    EXPECT_EQ(manager->getHintCountdown(), 20);
    Registry::set("ShowTooltips", 1, Registry::eSetApplication);
    tick(20);
    EXPECT_TRUE(manager->isHintShown());
}

TEST_F(EditorHints, LeavingTheControlHidesTheHintUnlessItHoldsTheCapture)
{
    // With false there is no delay and the hint is shown at once.
    manager->setHintControl(&owner, false);
    ASSERT_TRUE(manager->isHintShown());
    moveMouse(300, 300);
    EXPECT_FALSE(manager->isHintShown());
    EXPECT_EQ(manager->getHintOwner(), &owner); // back inside, it shows again
    tick(1);
    EXPECT_FALSE(manager->isHintShown());
    moveMouse(20, 20);
    // One tick is enough on return, as the delay had already run out for this owner.
    tick(1);
    EXPECT_TRUE(manager->isHintShown());
    owner.control.setMouseCapture();
    moveMouse(300, 300);
    EXPECT_TRUE(manager->isHintShown());
    owner.control.releaseMouseCapture();
}

TEST(HintPlacement, RectangleRules)
{
    struct Case {
        const char* name;
        Rect current;
        bool shown;
        Point mouse;
        Point optimal;
        bool changed;
        Rect placed;
    };
    const Point window(800, 600);
    // A new hint starts 20 below the mouse and is 5 wider than the text: at 100,100 a text of 80 x
    // 20 gives 100 to 185 and 120 to 140. The text size is first held between 12 and 300. Fitting
    // into the window uses the width without the extra 5, so x becomes 800 - 80 = 720 and the
    // right edge 805. A hint already shown keeps its corner and ignores the mouse; a text of 76 in
    // a width of 85 is only 9 less, so nothing changes.
    const Case cases[] = {
        {"new hint below the mouse", Rect(), false, {100, 100}, {80, 20}, true, Rect(100, 120, 185, 140)},
        {"tiny text gets 12 x 12", Rect(), false, {100, 100}, {3, 4}, true, Rect(100, 120, 117, 132)},
        {"huge text is cut to 300", Rect(), false, {10, 10}, {900, 900}, true, Rect(10, 30, 315, 330)},
        {"kept inside at the right and bottom", Rect(), false, {780, 590}, {80, 20}, true, Rect(720, 580, 805, 600)},
        {"shrinking by up to 10 keeps the size", Rect(100, 120, 185, 140), true, {0, 0}, {76, 20}, false, Rect()},
        {"shrinking by more resizes", Rect(100, 120, 185, 140), true, {0, 0}, {60, 20}, true, Rect(100, 120, 165, 140)},
        {"growing adds 5", Rect(100, 120, 185, 140), true, {0, 0}, {90, 20}, true, Rect(100, 120, 195, 140)},
        {"same rectangle", Rect(100, 120, 180, 140), true, {0, 0}, {80, 20}, false, Rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect placed;
        EXPECT_EQ(KorvaneFormManagerBase::placeHint(c.current, c.shown, c.mouse, c.optimal, window, placed), c.changed);
        // On false the output rectangle is not checked, so the empty one in those rows is just a
        // filler.
        if (c.changed) {
            EXPECT_EQ(placed, c.placed);
        }
    }
}

}  // namespace EditorHints_test
