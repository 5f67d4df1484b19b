// The scrollable form base's dispatch: which handler each window event
// reaches, with which point and word, and when the form holds the capture.
#include "gp/src/Common/Region_GP.h"
#include "src/gui/EasyScrollableForm_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace EasyScrollableForm_test {

using QZ::GP::Point;
using QZ::VANE::GUI::EasyScrollableForm;
namespace UIA = QZ::UIA;

namespace {

// Records every handler call as text; presses are accepted when `grab`.
struct Recorder : EasyScrollableForm {
    // Handlers append here in call order. Tests compare the whole list or its length, so an extra
    // call fails just as a missing one does.
    std::vector<std::string> calls;
    // Both press handlers return this. The form takes the mouse capture when the answer is true
    // and leaves it alone when it is false.
    bool grab = true;
    void log(const std::string& what, Point p) { calls.push_back(what + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    bool onMouseLDown(Point p, unsigned long) override { log("LDown", p); return grab; }
    bool onMouseRDown(Point p, unsigned long) override { log("RDown", p); return grab; }
    bool onMouseLUp(Point p, unsigned long) override { log("LUp", p); return true; }
    bool onMouseRUp(Point p, unsigned long) override { log("RUp", p); return true; }
    bool onMouseLDblClick(Point p, unsigned long) override { log("LDbl", p); return true; }
    // Only the second of the two points is logged; the tests expect it to be the position the
    // event carries.
    bool onMouseMove(Point, Point p, unsigned long) override { log("Move", p); return true; }
    bool onMouseLDrag(Point, Point p, unsigned long) override { log("LDrag", p); return true; }
    bool onMouseWheel(int amount) override { calls.push_back("Wheel " + std::to_string(amount)); return true; }
    bool onKeyDown(unsigned long key) override { calls.push_back("KeyDown " + std::to_string(key)); return true; }
    bool onKeyChar(char c) override { calls.push_back(std::string("Char ") + c); return true; }
    bool onTimer(unsigned int id) override { calls.push_back("Timer " + std::to_string(id)); return true; }
    bool onDragDropFinished(UIA::DragDropFinishedEventData*) override { calls.push_back("DragFinished"); return true; }
};

struct Dispatch : ::testing::Test {
    Dispatch() { QZ::GP::Region::init(); }
    ~Dispatch() override { QZ::GP::Region::deInit(); }
    // Builds one button event and returns the form's own answer. In the calls below, which is 1
    // for left, 2 for right and 4 for middle, and action is 1 for press, 2 for release and 3 for a
    // double click.
    bool button(uint32_t which, uint32_t action, int x, int y)
    {
        UIA::MouseButtonEventData e;
        e.x = x;
        e.y = y;
        e.button = which;
        e.action = action;
        return form.onEvent(UIA::eEvtMouseButton, &e);
    }
    bool move(int x, int y)
    {
        UIA::MouseMoveEventData e;
        e.x = x;
        e.y = y;
        return form.onEvent(UIA::eEvtMouseMove, &e);
    }
    Recorder form;
};

} // namespace

TEST_F(Dispatch, PressesReleasesAndMovesReachTheirHandlers)
{
    struct Step {
        const char* what;
        std::function<bool(Dispatch&)> act;
        bool grab;
        // The answer of onEvent itself: false for a refused press, for a release without capture
        // and for the middle button.
        bool result;
        const char* call; // nullptr: no handler call
        bool captured;
    };
    // The steps run in order on one form, so each starts from the capture state the previous one
    // left. The fourth needs the refused press before it: with no capture taken, its release must
    // be dropped. Moving or removing a row can change what later rows mean.
    const Step steps[] = {
        {"accepted left press captures", [](Dispatch& d) { return d.button(1, 1, 5, 6); }, true, true, "LDown 5,6", true},
        {"its release ends the capture", [](Dispatch& d) { return d.button(1, 2, 7, 8); }, true, true, "LUp 7,8", false},
        {"refused press takes no capture", [](Dispatch& d) { return d.button(1, 1, 1, 1); }, false, false, "LDown 1,1", false},
        {"release without capture reaches nobody", [](Dispatch& d) { return d.button(1, 2, 2, 2); }, false, false, nullptr, false},
        {"right press", [](Dispatch& d) { return d.button(2, 1, 3, 3); }, true, true, "RDown 3,3", true},
        {"right release", [](Dispatch& d) { return d.button(2, 2, 4, 4); }, true, true, "RUp 4,4", false},
        {"middle button is nobody's", [](Dispatch& d) { return d.button(4, 1, 4, 4); }, true, false, nullptr, false},
        {"double click", [](Dispatch& d) { return d.button(1, 3, 9, 9); }, true, true, "LDbl 9,9", false},
        {"a move after it is a move", [](Dispatch& d) { return d.move(10, 11); }, true, true, "Move 10,11", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Set before the event is sent, because the press handler returns it during the call.
        form.grab = s.grab;
        form.calls.clear();
        EXPECT_EQ(s.act(*this), s.result);
        if (s.call != nullptr) {
            // An assertion that stops the test, since the next line reads element 0 and the list
            // may be empty.
            ASSERT_EQ(form.calls.size(), 1u);
            EXPECT_EQ(form.calls[0], s.call);
        } else {
            EXPECT_TRUE(form.calls.empty());
        }
        EXPECT_EQ(form.hasMouseCapture(), s.captured);
    }
    // The position comes from the closing move to 10,11. That this step logged Move and not LDrag
    // also shows that a double click does not leave the left button counted as held.
    EXPECT_EQ(form.getLastMousePosition(), Point(10, 11));
}

TEST_F(Dispatch, WheelKeysAndTicks)
{
    // The wheel handler gets the event's delta times 30, sign included: 1 becomes 30 and -2
    // becomes -60.
    UIA::MouseWheelEventData wheel;
    wheel.delta = 1;
    form.onEvent(UIA::eEvtMouseWheel, &wheel);
    wheel.delta = -2;
    form.onEvent(UIA::eEvtMouseWheel, &wheel);
    UIA::KeyDownEventData key;
    key.key = 0x20000000u | 36u; // the modifier bits are not part of the code
    form.onEvent(UIA::eEvtKeyDown, &key);
    UIA::CharEventData c;
    c.character = 'x';
    form.onEvent(UIA::eEvtChar, &c);
    // No id is set on the event, and the handler is expected to see 0.
    UIA::TimerEventData tick;
    EXPECT_TRUE(form.onEvent(UIA::eEvtTimer, &tick));
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Wheel 30", "Wheel -60", "KeyDown 36", "Char x", "Timer 0"}));
}

TEST_F(Dispatch, AFinishedDragDeliversTheSwallowedLeftRelease)
{
    // Accepted because grab starts as true, so the form now holds the capture and remembers 20,30
    // as the mouse position.
    button(1, 1, 20, 30); // captured
    form.calls.clear();
    UIA::DragDropFinishedEventData finished;
    EXPECT_TRUE(form.onEvent(UIA::eEvtDragFinished, &finished));
    // The finished event is given no position here, so the release carries the point of the press,
    // 20,30. The order matters too: the drag handler runs first, then the release.
    EXPECT_EQ(form.calls, (std::vector<std::string>{"DragFinished", "LUp 20,30"}));
    EXPECT_FALSE(form.hasMouseCapture());
    EXPECT_FALSE(form.isButtonHeld());
}

TEST_F(Dispatch, TheCaptureLostNoticeOnlyReleasesTheCapture)
{
    // The left press takes the capture, which gives the notice something to release.
    button(1, 1, 1, 1);
    form.calls.clear();
    UIA::EventData empty;
    EXPECT_TRUE(form.onEvent(QZ::XGL::eTkCaptureLost, &empty));
    EXPECT_FALSE(form.hasMouseCapture());
    // In contrast to a finished drag, no button release is made up for the handlers.
    EXPECT_TRUE(form.calls.empty());
}

}  // namespace EasyScrollableForm_test
