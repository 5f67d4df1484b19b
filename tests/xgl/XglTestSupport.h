// Shared pieces of the toolkit's tests: the region item pool for a test's
// scope, a control that fills its rectangle with its own colour and records
// what it was asked to draw and which events it got, and a listener that
// records control events.
#pragma once

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace xgl_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;
using namespace QZ::XGL;
using QZ::UIA::EventData;
using QZ::UIA::Picture;

// The region item pool is prepared by the toolkit's start; tests that use
// regions without it prepare it themselves.
struct RegionPool : ::testing::Test {
    RegionPool() { Region::init(); }
    ~RegionPool() override { Region::deInit(); }
};

// The rectangles of a region, in order.
inline std::vector<Rect> rectsOf(const Region& region) { return {region.begin(), region.end()}; }

// Fills its rectangle with `colour` and records the clip of each drawing,
// the events it got and answers those listed in `handled`.
struct TestControl : Control {
    explicit TestControl(const Rect& rect = Rect(), uint32_t colour = 0xFF336699, uint32_t id = 0)
        : colour(colour)
    {
        setPosition(rect);
        setID(id);
    }
    using Control::onDraw;
    void onDraw(Picture& picture) override
    {
        clips.push_back(picture.getClipRect());
        const Rect& r = getPosition();
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), colour);
    }
    bool onEvent(uint32_t event, EventData* data) override
    {
        events.push_back(event);
        if (onSeen)
            onSeen(event, data);
        const bool base = Control::onEvent(event, data);
        return handled.count(event) > 0 || base;
    }
    void makeOpaque() { setTransparent(false); }
    void makeSelectable() { setSelectable(true); }
    // Events seen, leaving out frame ticks.
    std::vector<uint32_t> seen(uint32_t leaveOut = QZ::UIA::eEvtTimer) const
    {
        std::vector<uint32_t> out;
        for (uint32_t e : events)
            if (e != leaveOut)
                out.push_back(e);
        return out;
    }

    uint32_t colour;
    std::vector<Rect> clips;
    std::vector<uint32_t> events;
    std::set<uint32_t> handled;
    std::function<void(uint32_t, EventData*)> onSeen;
};

// A record written by a test: write into `out`, then read it back through
// `in()`, which holds exactly the bytes written (a read past them fails).
struct Record {
    Record() { out.init(QZ::GP::IStorage::eReadWrite, 0, 256); }
    QZ::GP::MemoryStream& in()
    {
        const auto* storage = static_cast<QZ::GP::MemoryStorage*>(out.getStorage());
        bytes.assign(storage->getBuffer(), storage->getBuffer() + storage->getPos());
        reader.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        return reader;
    }
    QZ::GP::MemoryStream out;
    std::vector<uint8_t> bytes;
    QZ::GP::MemoryStream reader;
};

struct SeenControlEvent {
    uint32_t id;
    uint32_t event;
    uint32_t uiaEvent;
    bool selected;
};

struct RecordingListener : ControlListener {
    explicit RecordingListener(bool answer = false) : answer(answer) {}
    bool onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data) override
    {
        const bool selected = event == eCtlSelectionChanged && static_cast<ControlSelectionEventData*>(data)->selected;
        seen.push_back({controlID, event, data ? data->uiaEvent : 0, selected});
        if (onSeen)
            onSeen();
        return answer;
    }
    std::vector<uint32_t> events() const
    {
        std::vector<uint32_t> out;
        for (const SeenControlEvent& s : seen)
            out.push_back(s.event);
        return out;
    }
    bool answer;
    std::vector<SeenControlEvent> seen;
    std::function<void()> onSeen;
};

// One event as a form saw it, with the point of mouse records.
struct SeenFormEvent {
    uint32_t event;
    Point point;
    bool operator==(const SeenFormEvent&) const = default;
};

// A form that records its events (mouse points included) before handling
// them, and answers those listed in `handled`.
struct RecordingForm : Form {
    explicit RecordingForm(const Point& size = Point(300, 200)) { resize(size); }
    bool onEvent(uint32_t event, EventData* data) override
    {
        Point point;
        if (data && event >= QZ::UIA::eEvtMouseButton && event <= QZ::UIA::eEvtMouseLeave)
            point = Point(static_cast<QZ::UIA::MouseEventData*>(data)->x, static_cast<QZ::UIA::MouseEventData*>(data)->y);
        seen.push_back({event, point});
        if (onSeen)
            onSeen(event, data);
        const bool base = Form::onEvent(event, data);
        return handled.count(event) > 0 || base;
    }
    std::vector<uint32_t> events(uint32_t leaveOut = QZ::UIA::eEvtTimer) const
    {
        std::vector<uint32_t> out;
        for (const SeenFormEvent& s : seen)
            if (s.event != leaveOut)
                out.push_back(s.event);
        return out;
    }
    std::vector<SeenFormEvent> seen;
    std::set<uint32_t> handled;
    std::function<void(uint32_t, EventData*)> onSeen;
};

} // namespace xgl_test
