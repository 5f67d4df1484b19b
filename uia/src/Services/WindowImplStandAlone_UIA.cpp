/*
 * Creates, closes, saves and restores windows that the program owns, for both plain windows and
 * dialogs. A derived part calls makeNativeWindow() first and correctFrame() afterwards, since the
 * frame can be measured only on an existing window. The decorations stored at creation later
 * decide whether constrainToScreen() may shrink the window. getState() and restoreState() mirror
 * each other for visibility, frame position and client size.
 */
#include "uia/src/Services/WindowImplStandAlone_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/DialogImpl_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowState_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

// The frame of a window made without a size or position.
constexpr GP::Rect kDefaultBounds(100, 100, 400, 300);

} // namespace

template <class TImpl>
GP::Rect WindowImplStandAlone<TImpl>::boundsFromCreateData(const WindowBase::CreateData& data)
{
    // Position and size override the default independently: a position of (50, 60) alone gives
    // (50, 60, 350, 260), and a size of 640 x 480 with it gives (50, 60, 690, 540).
    GP::Rect bounds = kDefaultBounds;
    if (data.m_uFlags & WindowBase::CreateData::ePositionGiven)
        bounds.moveBy(data.m_rect.x1 - bounds.x1, data.m_rect.y1 - bounds.y1);
    if (data.m_uFlags & WindowBase::CreateData::eSizeGiven) {
        bounds.x2 = bounds.x1 + data.m_rect.getWidth();
        bounds.y2 = bounds.y1 + data.m_rect.getHeight();
    }
    return bounds;
}

template <class TImpl>
bool WindowImplStandAlone<TImpl>::makeNativeWindow(const WindowBase::CreateData& data, NativeWindowSpec spec)
{
    WindowSystem* system = WindowSystem::get();
    if (!system)
        return false;
    spec.clientRect = boundsFromCreateData(data);
    if (data.m_uFlags & WindowBase::CreateData::eTitleGiven)
        spec.title = GP::makePlatformString(data.getTitle(), GP::eStringEncodingMacRoman);
    spec.fullScreen = (data.m_uFlags & WindowBase::CreateData::eFullScreen) != 0;
    // Full screen overrides any place and size the creation data gave.
    if (spec.fullScreen)
        spec.clientRect = system->getScreenRect();
    // Kept because constrainToScreen() needs the resizable bit long after the specification is
    // gone.
    m_uDecorations = spec.decorations;
    this->adopt(system->createWindow(spec));
    return this->m_pNative != nullptr;
}

template <class TImpl>
void WindowImplStandAlone<TImpl>::correctFrame(const WindowBase::CreateData& data)
{
    // The native window was made with the given numbers as its client area. Reading them back and
    // applying them to the frame makes the whole window that large: a client width of 640 becomes
    // a frame width of 640, and the content shrinks by the borders.
    if (!(data.m_uFlags & WindowBase::CreateData::eClientSize))
        this->setSize(this->getSize(true), false);
    if (!(data.m_uFlags & WindowBase::CreateData::eClientPosition))
        this->setPosition(this->getPosition(true), false);
}

template <class TImpl>
bool WindowImplStandAlone<TImpl>::handleWindowEvent(const NativeEvent& event)
{
    if (event.kind != NativeEvent::eCloseRequest)
        return WindowImplBase<TImpl>::handleWindowEvent(event);
    // The answer is read from the data, not from the return value of sendEvent(). A refused
    // request still returns true, because it has been dealt with.
    BoolQueryEventData close;
    this->sendEvent(eEvtCloseQuery, &close, false);
    if (close.allowed)
        WindowImplBase<TImpl>::destroy();
    return true;
}

template <class TImpl>
void WindowImplStandAlone<TImpl>::getState(WindowState& state)
{
    if (!this->m_pNative)
        return;
    // Visibility is tested first, so a part that reports itself as not visible is saved as 0 even
    // when it is also minimised.
    state.show = !this->isVisible() ? 0 : (this->isMinimized() ? 2 : 1);
    GP::Rect frame;
    this->getRect(frame, false);
    state.x = frame.x1;
    state.y = frame.y1;
    const GP::Point size = this->getSize(true);
    state.width = size.x;
    state.height = size.y;
    state.level = this->getLevel();
    state.order = 0;
    if (!this->m_pSystem)
        return;
    // Counts the shown windows of the same level that were active more recently. With a floating
    // window, an ordinary window and then this ordinary one in the list, the order is 1. A part
    // that never had the focus is not in the list and counts all shown ones of its level.
    for (WindowPart* part : this->m_pSystem->getActivationOrder()) {
        if (part == this)
            break;
        NativeWindow* native = part->getNative();
        if (part->getLevel() == state.level && native && native->isShown())
            ++state.order;
    }
}

template <class TImpl>
void WindowImplStandAlone<TImpl>::restoreState(const WindowState& state)
{
    if (!this->m_pNative)
        return;
    bool placed = false;
    if (state.width >= 1 && state.height >= 1) {
        this->setSize(GP::Point(state.width, state.height), true);
        placed = true;
    }
    // Both coordinates must be above kUnknown, that is -9999 or more, so a position slightly left
    // of or above the screen still counts as known.
    if (state.x >= WindowState::kUnknown + 1 && state.y >= WindowState::kUnknown + 1) {
        this->setPosition(GP::Point(state.x, state.y), false);
        placed = true;
    }
    // A state with neither size nor position leaves the window where it is, even if that is partly
    // off the screen.
    if (placed)
        constrainToScreen();
    if (state.show != 0) {
        if (!this->isVisible())
            this->show(true);
        if (state.show == 2)
            this->minimize();
    } else {
        this->show(false);
    }
}

template <class TImpl>
void WindowImplStandAlone<TImpl>::constrainToScreen()
{
    if (!this->m_pSystem)
        return;
    const GP::Rect screen = this->m_pSystem->getScreenRect();
    GP::Rect frame;
    this->getRect(frame, false);
    // Shrinking comes before moving, so that the frame can fit at all. On a screen from 0 to 1920,
    // a frame from 100 to 2300 is cut to end at 2020, and the move then has 100 to make up. A
    // window of fixed size is only moved.
    if (m_uDecorations & NativeWindowSpec::eResizable) {
        frame.x2 = std::min(frame.x2, frame.x1 + screen.getWidth());
        frame.y2 = std::min(frame.y2, frame.y1 + screen.getHeight());
    }
    frame.moveBy(this->shiftIntoRange(frame.x1, frame.x2, screen.x1, screen.x2),
                 this->shiftIntoRange(frame.y1, frame.y2, screen.y1, screen.y2));
    this->applyRect(frame, false);
}

// The member bodies are in this source file, so other sources can link only against the variants
// instantiated here; a new base type needs its own line.
template class WindowImplStandAlone<WindowImpl>;
template class WindowImplStandAlone<DialogImpl>;

} // namespace QZ::UIA::DETAIL
