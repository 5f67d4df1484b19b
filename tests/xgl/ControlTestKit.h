// Pieces shared by the tests of the simple controls: picture strips drawn
// in code with one colour per frame (so one pixel tells the frame shown),
// a form on a surface that the tests draw whole and read pixels from, and
// mouse, key and timer records to inject.
#pragma once

#include "XglTestSupport.h"

#include "uia/src/Events/EventData_UIA.h"

#include <memory>

namespace xgl_test {

// The colour of frame i of a test strip: opaque, a different red and blue
// per frame.
constexpr uint32_t frameColor(uint32_t frame) { return 0xFF000000u | ((frame + 1) * 0x10u) << 16 | (frame * 7u); }
// The form background: what shows where no control draws.
constexpr uint32_t kSurfaceColor = 0xFF202020;

// A strip of `frames` frames of w x h stacked top to bottom, each filled with
// frameColor(frame).
inline std::unique_ptr<Picture> makeStrip(int32_t w, int32_t h, uint32_t frames)
{
    auto strip = std::make_unique<Picture>();
    strip->setSize(w, h * int32_t(frames), true);
    strip->setAnimationOrientation(QZ::UIA::PictureProperties::eFramesStacked);
    strip->setNumAnimations(frames);
    for (uint32_t f = 0; f < frames; ++f)
        strip->fillArea(0, h * int32_t(f), w, h, frameColor(f));
    return strip;
}

// A form of 200 x 150 with its controls, drawn whole into a surface.
struct FormSurface : RegionPool {
    FormSurface()
    {
        form.resize(Point(200, 150));
        form.setBackgroundDrawMode(eDrawColor);
        form.setBackgroundColor(kSurfaceColor);
        form.init();
        surface.setSize(200, 150, true);
    }
    template <class T>
    T* place(T* control, uint32_t id = 1)
    {
        control->setID(id);
        form.addControl(control);
        return control;
    }
    void draw()
    {
        surface.clear(kSurfaceColor);
        form.onDraw(surface, Region(Rect(0, 0, 200, 150)));
    }
    uint32_t pixel(int32_t x, int32_t y) const { return surface.getPixel(x, y); }

    Form form;
    Picture surface;
};

inline QZ::UIA::MouseButtonEventData mouseButton(int32_t x, int32_t y, uint32_t action, uint32_t button = 1,
                                                 uint32_t modifiers = 0)
{
    QZ::UIA::MouseButtonEventData data;
    data.x = x;
    data.y = y;
    data.action = action;
    data.button = button;
    data.modifiers = modifiers;
    return data;
}

constexpr uint32_t kPress = 1;
constexpr uint32_t kRelease = 2;
constexpr uint32_t kDoubleClick = 3;

// Sends a button event to the target and answers its result.
inline bool click(QZ::UIA::EventTarget& target, int32_t x, int32_t y, uint32_t action, uint32_t button = 1,
                  uint32_t modifiers = 0)
{
    QZ::UIA::MouseButtonEventData data = mouseButton(x, y, action, button, modifiers);
    return target.sendEvent(QZ::UIA::eEvtMouseButton, &data);
}

inline bool moveTo(QZ::UIA::EventTarget& target, int32_t x, int32_t y, uint32_t modifiers = 0)
{
    QZ::UIA::MouseMoveEventData data;
    data.x = x;
    data.y = y;
    data.modifiers = modifiers;
    return target.sendEvent(QZ::UIA::eEvtMouseMove, &data);
}

inline bool tick(QZ::UIA::EventTarget& target)
{
    QZ::UIA::TimerEventData data;
    return target.sendEvent(QZ::UIA::eEvtTimer, &data);
}

// Records every control event with the UIA event that caused it and, for
// value reports (100001), the record's fields as the control's event type.
template <class Report>
struct ReportLog : ControlListener {
    struct Entry {
        uint32_t event;
        uint32_t uiaEvent;
        Report report;
    };
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        Report report{};
        if (event == eCtlValueChanged)
            report = *static_cast<Report*>(data);
        log.push_back({event, data ? data->uiaEvent : 0, report});
        return answer;
    }
    std::vector<uint32_t> events() const
    {
        std::vector<uint32_t> out;
        for (const Entry& e : log)
            out.push_back(e.event);
        return out;
    }
    std::vector<Report> reports() const
    {
        std::vector<Report> out;
        for (const Entry& e : log)
            if (e.event == eCtlValueChanged)
                out.push_back(e.report);
        return out;
    }
    bool answer = false;
    std::vector<Entry> log;
};

} // namespace xgl_test
