// The loop marker focus control: a press brings the marker nearer to the
// pointer in front of the other, just behind the focus control, and every
// event still reaches the markers below.
#include "xgl/ControlTestKit.h"

#include "src/gui/Tools/LoopFocusManagerControl_GUI.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

#include <gtest/gtest.h>

namespace LoopFocusManager_test {

using namespace xgl_test;
using QZ::VANE::COMP::LoopFocusManagerControl;

namespace {

// A marker that counts the presses it receives and consumes them.
struct Marker : QZ::XGL::SelectorControl {
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override
    {
        if (event == QZ::UIA::eEvtMouseButton && static_cast<QZ::UIA::MouseButtonEventData*>(data)->action == kPress) {
            ++presses;
            return true;
        }
        return QZ::XGL::SelectorControl::onEvent(event, data);
    }
    int presses = 0;
};

// Markers and focus control over x = 0..100 of the form.
struct LoopFocus : FormSurface {
    LoopFocus()
    {
        start = marker(65, 0.1f);
        end = marker(61, 0.9f);
        focus = place(new LoopFocusManagerControl(), 2);
        focus->setPosition(Rect(0, 0, 100, 20));
        focus->setFormLayer(6);
    }
    Marker* marker(uint32_t id, float value)
    {
        auto* m = place(new Marker(), id);
        m->setPosition(Rect(0, 0, 100, 20));
        m->setSteps(1000);
        m->setValue(value);
        m->setFormLayer(3);
        return m;
    }
    // "start" or "end": the marker in front.
    std::string front() const
    {
        if (start->getFormLayer() == end->getFormLayer())
            return "same layer";
        return start->getFormLayer() > end->getFormLayer() ? "start" : "end";
    }
    Marker *start = nullptr, *end = nullptr;
    LoopFocusManagerControl* focus = nullptr;
};

} // namespace

TEST_F(LoopFocus, ThePressBringsTheNearerMarkerToTheFront)
{
    focus->setControls(start, end);
    const struct {
        int32_t x;
        float startValue, endValue;
        const char* front;
    } cases[] = {
        {0, 0.1f, 0.9f, "start"},  {99, 0.1f, 0.9f, "end"}, {45, 0.1f, 0.9f, "start"},
        {55, 0.1f, 0.9f, "end"},   {50, 0.5f, 0.5f, "end"}, {20, 0.1f, 0.5f, "start"},
        {40, 0.1f, 0.5f, "end"},
    };
    for (const auto& c : cases) {
        start->setValue(c.startValue);
        end->setValue(c.endValue);
        click(form, c.x, 10, kPress);
        EXPECT_EQ(front(), c.front) << c.x;
        EXPECT_EQ(std::max(start->getFormLayer(), end->getFormLayer()), 5u) << c.x;
        EXPECT_EQ(std::min(start->getFormLayer(), end->getFormLayer()), 4u) << c.x;
        click(form, c.x, 10, kRelease);
    }
}

TEST_F(LoopFocus, AReleaseOrAPressBeforeTheMarkersAreSetChangesNoLayer)
{
    click(form, 0, 10, kPress);
    click(form, 0, 10, kRelease);
    EXPECT_EQ(front(), "same layer");
    focus->setControls(start, end);
    click(form, 99, 10, kPress);
    EXPECT_EQ(front(), "end");
    click(form, 0, 10, kRelease);
    EXPECT_EQ(front(), "end") << "a release leaves the layers";
}

TEST_F(LoopFocus, ThePressGoesOnToTheMarkerInFront)
{
    focus->setControls(start, end);
    // The focus control does not consume the press: the form passes it on
    // to the marker now in front.
    click(form, 5, 10, kPress);
    EXPECT_EQ(front(), "start");
    EXPECT_EQ(start->presses, 1);
    EXPECT_EQ(end->presses, 0);
    click(form, 95, 10, kPress);
    EXPECT_EQ(front(), "end");
    EXPECT_EQ(start->presses, 1);
    EXPECT_EQ(end->presses, 1);
}

}  // namespace LoopFocusManager_test
