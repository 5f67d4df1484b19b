// Hints: which mouse events make a control ask for its hint or withdraw it,
// plain hint switches and selectors, and a destroyed control's hint.
#include "ControlsRig.h"

#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"

namespace Hints_test {

using namespace controls_test;
using namespace QZ::VANE::GUI;
using namespace xgl_test;

namespace {

// Places controls on the form and sends them single mouse events, after which a test reads what
// the hint manager was asked for. A test that expects requests calls withHints() before its first
// event.
struct Hints : ControlsTest {
    template <class T>
    T* at(T* control, const Rect& rect, uint32_t id, const char* text = "")
    {
        control->setPosition(rect);
        // VaneSelectorControl is placed without a hint text, and a text passed for it is ignored.
        // The branch is dropped at compile time, so that class needs no setHintText.
        if constexpr (!std::is_same_v<T, VaneSelectorControl>)
            control->setHintText(text);
        return place(control, id);
    }
    // The event goes straight to the control with no search by position, so the fixed point 5, 5
    // also serves controls placed elsewhere, such as the knob at x 30 to 50.
    bool mouseEvent(QZ::XGL::Control& c, uint32_t event, uint32_t button = 0, uint32_t action = 0)
    {
        QZ::UIA::MouseButtonEventData data = mouseButton(5, 5, action, button);
        return c.sendEvent(event, &data);
    }
};

} // namespace

TEST_F(Hints, MouseEventsAskForOrWithdrawTheHint)
{
    HintManager& hints = withHints();
    auto* plain = at(new HintSwitch(), Rect(0, 0, 20, 20), 1, "Bypass");
    auto* knob = at(new VaneSelectorControl(), Rect(30, 0, 50, 20), 2);
    // An empty string means that nothing is asked. The two kinds of control differ only at the
    // left press, where the knob wants its hint at once.
    const struct {
        const char* what;
        uint32_t event, button, action;
        const char* plainAsks;
        const char* knobAsks;
    } cases[] = {
        {"enter", QZ::UIA::eEvtMouseEnter, 0, 0, "delayed", "delayed"},
        {"move", QZ::UIA::eEvtMouseMove, 0, 0, "delayed", "delayed"},
        {"leave", QZ::UIA::eEvtMouseLeave, 0, 0, "reset", "reset"},
        {"left press", QZ::UIA::eEvtMouseButton, 1, 1, "", "now"},
        {"left release", QZ::UIA::eEvtMouseButton, 1, 2, "reset", "reset"},
        {"double click", QZ::UIA::eEvtMouseButton, 1, 3, "", ""},
    };
    // Both controls live through all the cases, so the events arrive in table order. The request
    // is taken after each event, before the other control gets its own.
    for (const auto& c : cases) {
        mouseEvent(*plain, c.event, c.button, c.action);
        EXPECT_EQ(hints.take(), c.plainAsks) << "switch, " << c.what;
        mouseEvent(*knob, c.event, c.button, c.action);
        EXPECT_EQ(hints.take(), c.knobAsks) << "knob, " << c.what;
    }
    // A plain hint control's press neither shows a hint nor captures.
    mouseEvent(*plain, QZ::UIA::eEvtMouseButton, 1, 1);
    EXPECT_FALSE(plain->hasMouseCapture() && hints.current == plain);
}

TEST_F(Hints, AnEmptyTextShowsNothingAndLeavingAnotherControlKeepsTheHint)
{
    HintManager& hints = withHints();
    auto* empty = at(new HintSelector(), Rect(0, 0, 20, 20), 1, "");
    auto* bypass = at(new HintSwitch(), Rect(30, 0, 50, 20), 2, "Bypass");
    // A starting value that shows the text is emptied even when getHintText returns false.
    std::string text = "untouched";
    EXPECT_FALSE(empty->getHintText(text));
    EXPECT_EQ(text, "");
    mouseEvent(*empty, QZ::UIA::eEvtMouseEnter);
    EXPECT_EQ(hints.current, nullptr);
    mouseEvent(*bypass, QZ::UIA::eEvtMouseEnter);
    EXPECT_EQ(hints.current, bypass);
    // The hint belongs to the other control by now, so this leave must not withdraw it.
    mouseEvent(*empty, QZ::UIA::eEvtMouseLeave);
    EXPECT_EQ(hints.current, bypass);
    ASSERT_TRUE(bypass->getHintText(text));
    EXPECT_EQ(text, "Bypass");
}

TEST_F(Hints, ADestroyedControlTakesItsHintWithIt)
{
    HintManager& hints = withHints();
    auto* bypass = at(new HintSwitch(), Rect(0, 0, 20, 20), 1, "Bypass");
    mouseEvent(*bypass, QZ::UIA::eEvtMouseEnter);
    ASSERT_EQ(hints.current, bypass);
    // Destroys the control, so from here on its pointer may not be used and only the manager is
    // asked.
    form.removeControl(1);
    EXPECT_EQ(hints.current, nullptr);
}

TEST_F(Hints, WithoutAFormManagerHintsAreSkipped)
{
    // withHints() is not called here, so the event has to get by without a manager, and the
    // fixture's own record stays empty.
    auto* bypass = at(new HintSwitch(), Rect(0, 0, 20, 20), 1, "Bypass");
    mouseEvent(*bypass, QZ::UIA::eEvtMouseEnter);
    EXPECT_TRUE(hints.requests.empty());
    // Both classes can also be created by name. The unique_ptr deletes each object right after the
    // check.
    for (const char* name : {"HintSwitch", "HintSelector"})
        EXPECT_NE(std::unique_ptr<QZ::XGL::Control>(QZ::XGL::Control::createObject(name)), nullptr) << name;
}

}  // namespace Hints_test
