/*
 * Keeps each window as a record in a map under a made-up handle, and beside it a list of the views
 * on these records, so one window may have several views or none. Calls from a view or a driver
 * change the record at once, while the events that follow wait in a queue that a main-loop timer
 * empties. Injected input skips the queue and reaches the listeners during the call. Queued events
 * name their window by handle, so they can still be delivered after the record is gone.
 */
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"

#include "uia/src/Headless/NativeWindowHeadless_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

// The frame the headless window manager draws around a window.
NativeWindow::tFrameExtents headlessFrameFor(const NativeWindowSpec& spec)
{
    NativeWindow::tFrameExtents extents;
    if (spec.type == NativeWindowSpec::eChild)
        return extents;
    // The title bar's 22 replaces the top pixel and is not added to it: a titled window has 22 on
    // top and 1 on each other side.
    if (spec.decorations & (NativeWindowSpec::eTitleBar | NativeWindowSpec::eBorder))
        extents = {1, 1, 1, 1};
    if (spec.decorations & NativeWindowSpec::eTitleBar)
        extents.top = 22;
    return extents;
}

} // namespace

WindowSystemHeadless::WindowSystemHeadless() = default;

WindowSystemHeadless::~WindowSystemHeadless()
{
    // The timer's callback holds this object's address, so a pending one must not outlive it. The
    // loop pointer is set whenever the timer id is.
    if (m_flushTimer)
        m_pFlushLoop->removeTimer(m_flushTimer);
}

WindowSystemHeadless* WindowSystemHeadless::getHeadless()
{
    WindowSystem* system = WindowSystem::get();
    // The cast uses isHeadless() as its type test, so no other class may answer true there.
    return system && system->isHeadless() ? static_cast<WindowSystemHeadless*>(system) : nullptr;
}

void* WindowSystemHeadless::addWindow(const NativeWindowSpec& spec, bool foreign)
{
    // Counting up first makes the first handle 0x1001. Handles are not reused, so an event queued
    // for a destroyed window cannot reach a newer one.
    void* handle = reinterpret_cast<void*>(++m_uLastHandle);
    auto window = std::make_unique<tWindow>();
    window->spec = spec;
    window->clientRect = spec.clientRect;
    window->extents = headlessFrameFor(spec);
    window->parent = spec.type == NativeWindowSpec::eChild ? spec.parentHandle : nullptr;
    window->foreign = foreign;
    window->title = spec.title;
    // Only the surface size is clamped: a width of -5 gives a surface 0 wide, while clientRect
    // keeps the -5.
    window->surface.setSize(std::max(0, spec.clientRect.getWidth()), std::max(0, spec.clientRect.getHeight()), false);
    m_windows[handle] = std::move(window);
    return handle;
}

std::unique_ptr<NativeWindow> WindowSystemHeadless::makeView(void* handle, bool foreign)
{
    auto view = std::make_unique<NativeWindowHeadless>(*this, handle, foreign);
    // The list holds plain pointers and the caller owns the view, so forget() must run before a
    // view's memory goes.
    m_views.push_back(view.get());
    return view;
}

std::unique_ptr<NativeWindow> WindowSystemHeadless::createWindow(const NativeWindowSpec& spec)
{
    if (spec.type == NativeWindowSpec::eChild && !findWindow(spec.parentHandle))
        return nullptr;
    return makeView(addWindow(spec, false), false);
}

std::unique_ptr<NativeWindow> WindowSystemHeadless::adoptWindow(void* handle)
{
    // The view counts as foreign even if createWindow made the record; the record's own flag is
    // left alone.
    return findWindow(handle) ? makeView(handle, true) : nullptr;
}

void* WindowSystemHeadless::createForeignWindow(const GP::Rect& clientRect)
{
    NativeWindowSpec spec;
    spec.clientRect = clientRect;
    void* handle = addWindow(spec, true);
    // Set directly and not through setShown, so no exposure event is queued.
    m_windows[handle]->shown = true;
    return handle;
}

void WindowSystemHeadless::destroyWindow(void* handle)
{
    if (!findWindow(handle))
        return;
    // The children are collected first because each recursive call erases from m_windows, which
    // could invalidate the iterator of a running loop.
    std::vector<void*> children;
    for (const auto& [child, window] : m_windows)
        if (window->parent == handle)
            children.push_back(child);
    for (void* child : children)
        destroyWindow(child);
    m_windows.erase(handle);
    if (m_pFocus == handle)
        m_pFocus = nullptr;
    // Views are looked up by handle, so they still hear this, but findWindow already answers null
    // for the window. Children's events are queued before their parent's.
    queue(handle, NativeEvent(NativeEvent::eDestroyed));
}

WindowSystemHeadless::tWindow* WindowSystemHeadless::findWindow(void* handle)
{
    auto found = m_windows.find(handle);
    return found == m_windows.end() ? nullptr : found->second.get();
}

bool WindowSystemHeadless::inject(void* handle, const NativeEvent& event)
{
    return deliver(handle, event);
}

bool WindowSystemHeadless::deliver(void* handle, const NativeEvent& event)
{
    // Works on a copy because a listener may add or remove views during the call; a view added
    // meanwhile does not get this event.
    std::vector<NativeWindowHeadless*> views;
    for (NativeWindowHeadless* view : m_views)
        if (view->getHandle() == handle)
            views.push_back(view);
    bool handled = false;
    for (NativeWindowHeadless* view : views) {
        // A listener may have ended other views of the window meanwhile.
        if (std::find(m_views.begin(), m_views.end(), view) == m_views.end() || !view->getListener())
            continue;
        // The call stands left of the || so that every remaining view hears the event even after
        // one has handled it.
        handled = view->getListener()->onNativeEvent(*view, event) || handled;
    }
    return handled;
}

void WindowSystemHeadless::queue(void* handle, NativeEvent event)
{
    m_queue.emplace_back(handle, std::move(event));
    // One pending timer serves a whole burst: three events queued before the next round share one
    // flush.
    if (m_flushTimer)
        return;
    m_pFlushLoop = &MainLoopPosix::getMain();
    m_flushTimer = m_pFlushLoop->addTimer(0, 0, [this] {
        // The id is cleared first, so that an event queued by a listener during the flush can arm
        // a new timer.
        m_flushTimer = 0;
        flush();
    });
}

void WindowSystemHeadless::flush()
{
    while (!m_queue.empty()) {
        std::vector<std::pair<void*, NativeEvent>> pending;
        // Listeners may queue more while the batch is walked, which would invalidate iterators
        // into m_queue. Their events go out in a later pass of this same call.
        pending.swap(m_queue);
        for (const auto& [handle, event] : pending)
            deliver(handle, event);
    }
}

void WindowSystemHeadless::forget(NativeWindowHeadless& native)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), &native), m_views.end());
}

void WindowSystemHeadless::resize(void* handle, const GP::Rect& clientRect)
{
    tWindow* window = findWindow(handle);
    if (!window)
        return;
    // A pure move, such as a 100 by 50 window shifted by 10 pixels, only updates the rectangle:
    // the surface stays and no event follows.
    const bool sizeChanged = clientRect.getWidth() != window->clientRect.getWidth() ||
                             clientRect.getHeight() != window->clientRect.getHeight();
    window->clientRect = clientRect;
    if (!sizeChanged)
        return;
    window->surface.setSize(std::max(0, clientRect.getWidth()), std::max(0, clientRect.getHeight()), false);
    queue(handle, NativeEvent(NativeEvent::eResized));
}

void WindowSystemHeadless::setShown(void* handle, bool shown)
{
    tWindow* window = findWindow(handle);
    if (!window || window->shown == shown)
        return;
    window->shown = shown;
    if (shown) {
        NativeEvent exposed(NativeEvent::eExposed);
        exposed.area = GP::Rect(0, 0, window->clientRect.getWidth(), window->clientRect.getHeight());
        queue(handle, exposed);
    } else if (m_pFocus == handle) {
        // A hidden window may not keep the keyboard; this also queues its focus-out event.
        setFocus(nullptr);
    }
}

void WindowSystemHeadless::setFocus(void* handle)
{
    if (m_pFocus == handle)
        return;
    void* previous = m_pFocus;
    // The new owner is stored before the events are queued, so listeners already see it in
    // getFocusWindow(). Focus-out is queued ahead of focus-in.
    m_pFocus = handle;
    if (previous && findWindow(previous))
        queue(previous, NativeEvent(NativeEvent::eFocusOut));
    if (handle)
        queue(handle, NativeEvent(NativeEvent::eFocusIn));
}

} // namespace QZ::UIA::DETAIL
