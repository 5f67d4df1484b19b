#include "xgl/src/Windows/PopupMenuTracker_XGL.h"

#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Windows/Window_XGL.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace QZ::XGL {

using UIA::DETAIL::PlatformMenu;

namespace {

constexpr uint32_t kTrackerStyleNoFrame = 0x80;
constexpr uint32_t kTrackerCreateFlags = UIA::WindowBase::CreateData::eParentGiven |
                                         UIA::WindowBase::CreateData::ePositionGiven |
                                         UIA::WindowBase::CreateData::eSizeGiven |
                                         UIA::WindowBase::CreateData::eClientSize |
                                         UIA::WindowBase::CreateData::eClientPosition;
// The window layer's key code of Escape (modifier bits masked off).
constexpr uint32_t kTrackerEscapeKey = 1;
constexpr uint32_t kTrackerKeyMask = 0xFFFF;
constexpr uint32_t kTrackerPress = 1;
constexpr uint32_t kTrackerRelease = 2;
constexpr uint32_t kTrackerDoubleClick = 3;
constexpr uint8_t kTrackerCheckMark = 0xA5;
constexpr char kTrackerSeparatorText[] = "-";

} // namespace

// Named, not anonymous: the open menu of the tracker holds them.
namespace DETAIL {

// One tracked menu: the entry chosen, and the end of the nested run (track)
// or the call that takes the menu down (open) once the menu closes or its
// window goes.
class TrackerSession : public ControlListener {
public:
    PopupMenuTracker::tMenuOrigins origins;
    uint32_t word = 0;
    std::function<void()> whenFinished;

    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        if (event == eCtlValueChanged) {
            const auto* chosen = static_cast<PopupMenuEventData*>(data);
            word = PopupMenuTracker::getMenuWord(origins, chosen->menu, chosen->index);
        } else if (event == eCtlClassEvents) {
            finish();
        }
        return true;
    }

    // Runs the main loop until finish; nothing when already finished.
    void run()
    {
        if (m_bFinished)
            return;
        UIA::DETAIL::MainLoopPosix& loop = UIA::DETAIL::MainLoopPosix::getMain();
        m_iRunDepth = loop.getRunDepth() + 1;
        loop.run();
        m_iRunDepth = 0;
    }

    void finish()
    {
        const bool first = !m_bFinished;
        m_bFinished = true;
        if (m_iRunDepth > 0)
            UIA::DETAIL::MainLoopPosix::getMain().quitRunAt(m_iRunDepth);
        if (first && whenFinished)
            whenFinished();
    }

private:
    bool m_bFinished = false;
    int m_iRunDepth = 0;
};

// The frameless window of a tracked menu: Escape dismisses the menu, and
// the run ends when the window goes.
class TrackerWindow : public Window<UIA::PopupWindow> {
public:
    TrackerWindow(PopupMenu& menu, TrackerSession& session) : m_menu(menu), m_session(session) {}

    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        if (event == UIA::eEvtKeyDown && m_menu.isOpen()
            && (static_cast<UIA::KeyEventData*>(data)->key & kTrackerKeyMask) == kTrackerEscapeKey) {
            m_menu.closeMenu(false);
            return true;
        }
        if (event == UIA::eEvtMouseButton && onMouseButton(*static_cast<UIA::MouseButtonEventData*>(data)))
            return true;
        const bool handled = Window<UIA::PopupWindow>::onEvent(event, data);
        if (event == UIA::eEvtWindowDestroyed)
            m_session.finish();
        return handled;
    }

private:
    // The window layer reports no press outside a window: the release of a
    // click outside, once the release of the opening click is past,
    // dismisses the menu. A menu takes the second press of a double click
    // as a press, so that a click soon after the one that opened it counts.
    bool onMouseButton(UIA::MouseButtonEventData& mouse)
    {
        if (mouse.action == kTrackerDoubleClick)
            mouse.action = kTrackerPress;
        const GP::Point size = getSize(true);
        const bool outside = mouse.x < 0 || mouse.y < 0 || mouse.x >= size.x || mouse.y >= size.y;
        if (mouse.action != kTrackerRelease || !outside || !m_menu.isOpen() || m_menu.getReleaseCountdown() > 0)
            return false;
        m_menu.closeMenu(false);
        return true;
    }

    PopupMenu& m_menu;
    TrackerSession& m_session;
};

} // namespace DETAIL

namespace {

using DETAIL::TrackerSession;
using DETAIL::TrackerWindow;

void fillTrackerMenu(PopupMenu& shown, const PlatformMenu& menu, PopupMenuTracker::tMenuOrigins& origins, int depth)
{
    origins.push_back({&shown, menu.getId()});
    for (const UIA::DETAIL::PlatformMenuItem& item : menu.getItems()) {
        if (item.text == kTrackerSeparatorText && item.subMenuId == 0) {
            shown.addSeparator();
            continue;
        }
        const int32_t index = shown.addEntry(item.text.c_str(), item.text.c_str(), item.commandId);
        shown.disableEntry(index, !item.enabled);
        if (item.mark == kTrackerCheckMark)
            shown.setState(index, 1);
        const PlatformMenu* sub = item.subMenuId != 0 ? PlatformMenu::find(item.subMenuId) : nullptr;
        if (sub && depth < PopupMenuTracker::kMaxMenuDepth) {
            auto* subShown = new PopupMenu;
            shown.setSubMenu(index, subShown);
            fillTrackerMenu(*subShown, *sub, origins, depth + 1);
        }
    }
}

void extendTrackerCascade(const PopupMenu& menu, GP::Point topLeft, GP::Point& extent)
{
    int width = 0;
    int height = 0;
    menu.getContentSize(width, height);
    const int32_t extra = menu.getShadowWidth() + 2 * menu.getMargin();
    const GP::Point size(width + extra, height + extra);
    extent.x = std::max(extent.x, topLeft.x + size.x);
    extent.y = std::max(extent.y, topLeft.y + size.y);
    for (int32_t row = 0; row < menu.getEntryCount(); ++row)
        if (const PopupMenu* sub = menu.getEntry(row)->subMenu)
            extendTrackerCascade(*sub,
                                 GP::Point(topLeft.x + size.x + 1,
                                           topLeft.y + menu.getMargin() + row * menu.getLineHeight()),
                                 extent);
}

} // namespace

void PopupMenuTracker::fillMenu(PopupMenu& shown, const PlatformMenu& menu, tMenuOrigins& origins)
{
    fillTrackerMenu(shown, menu, origins, 0);
}

uint32_t PopupMenuTracker::getMenuWord(const tMenuOrigins& origins, const PopupMenu* chosenIn, int32_t index)
{
    const auto origin = std::find_if(origins.begin(), origins.end(),
                                     [chosenIn](const tMenuOrigin& o) { return o.shown == chosenIn; });
    if (origin == origins.end())
        return 0;
    const PlatformMenu* menu = PlatformMenu::find(origin->menuId);
    return menu && isChoosable(*menu, index) ? makeMenuWord(origin->menuId, index) : 0;
}

GP::Point PopupMenuTracker::getCascadeExtent(const PopupMenu& menu)
{
    GP::Point extent(1, 1);
    extendTrackerCascade(menu, GP::Point(0, 0), extent);
    return extent;
}

// A menu on the screen: its form and frameless window, the toolkit menu
// that shows the platform menu tree, and the session that hears its end.
struct PopupMenuTracker::OpenMenu {
    TrackerSession session;
    Form form;
    PopupMenu* shown = nullptr; // owned by the form once it holds it
    bool held = false;
    std::unique_ptr<TrackerWindow> popup;
    tDone done;
    uint32_t ticket = 0;
    UIA::DETAIL::MainLoopPosix::Id finishTimer = 0;

    bool show(const PlatformMenu& menu, UIA::WindowBase& window, const GP::Point* screenPosition)
    {
        // The menu owns its sub-menus; the form owns the menu once it holds it.
        auto owned = std::make_unique<PopupMenu>();
        shown = owned.get();
        shown->setPopupMode(PopupMenu::eOpenNever);
        fillMenu(*shown, menu, session.origins);

        // The window covers the room of the whole cascade, inside the screen.
        const GP::Point screen = UIA::Window::getMaxClientRectSize();
        GP::Point extent = getCascadeExtent(*shown);
        extent = GP::Point(std::clamp(extent.x, 1, std::max(screen.x, 1)),
                           std::clamp(extent.y, 1, std::max(screen.y, 1)));
        GP::Point at = screenPosition ? *screenPosition : window.getPosition(true);
        at = GP::Point(std::clamp(at.x, 0, std::max(screen.x - extent.x, 0)),
                       std::clamp(at.y, 0, std::max(screen.y - extent.y, 0)));

        form.resize(extent);
        form.setBackgroundDrawMode(eDrawColor);
        form.setBackgroundColor(shown->getBackgroundColor());
        form.init();

        popup = std::make_unique<TrackerWindow>(*shown, session);
        UIA::WindowBase::CreateData data;
        data.m_uFlags = kTrackerCreateFlags;
        data.m_uStyle = kTrackerStyleNoFrame;
        data.m_rect = GP::Rect(at.x, at.y, at.x + extent.x, at.y + extent.y);
        data.m_pParent = &window;
        if (!popup->create(data))
            return false;
        popup->getFormManager()->addForm(&form, true);
        // On a form in a window, so that the menu's timer runs.
        form.addControl(owned.release());
        held = true;
        shown->addEventListener(&session);
        popup->show(true);
        popup->setKeyFocus();
        shown->popup(GP::Point(0, 0), &form, false, true);
        return true;
    }

    void takeDown()
    {
        // The window's going ends the session once more: nothing follows.
        session.whenFinished = nullptr;
        if (finishTimer != 0)
            UIA::DETAIL::MainLoopPosix::getMain().removeTimer(finishTimer);
        finishTimer = 0;
        if (!popup)
            return;
        if (held) {
            held = false;
            shown->removeEventListener(&session);
            if (shown->isOpen())
                PopupMenu::closeCascade();
        }
        if (!popup->isNull())
            popup->destroy();
        if (FormManager* manager = popup->getFormManager())
            manager->removeForm(&form);
        popup.reset();
    }

    ~OpenMenu() { takeDown(); }
};

PopupMenuTracker::PopupMenuTracker() = default;

PopupMenuTracker::~PopupMenuTracker() = default;

void PopupMenuTracker::endOpen()
{
    if (m_pOpen)
        finish(m_pOpen->ticket, false);
}

uint32_t PopupMenuTracker::track(PlatformMenu& menu, UIA::WindowBase& window, const GP::Point* screenPosition)
{
    OpenMenu tracked;
    if (!tracked.show(menu, window, screenPosition))
        return 0;
    tracked.session.run();
    tracked.takeDown();
    return tracked.session.word;
}

uint32_t PopupMenuTracker::open(PlatformMenu& menu, UIA::WindowBase& window, const GP::Point* screenPosition,
                                tDone done)
{
    if (m_pOpen)
        finish(m_pOpen->ticket, true);
    auto opened = std::make_unique<OpenMenu>();
    const uint32_t ticket = ++m_uLastTicket == 0 ? ++m_uLastTicket : m_uLastTicket;
    opened->ticket = ticket;
    // The end comes from inside the menu's or its window's event: the
    // window goes at the loop's next round.
    OpenMenu* raw = opened.get();
    opened->session.whenFinished = [this, raw, ticket] {
        raw->finishTimer = UIA::DETAIL::MainLoopPosix::getMain().addTimer(0, 0, [this, raw, ticket] {
            raw->finishTimer = 0;
            finish(ticket, true);
        });
    };
    if (!opened->show(menu, window, screenPosition))
        return 0;
    opened->done = std::move(done);
    m_pOpen = std::move(opened);
    return ticket;
}

void PopupMenuTracker::end(uint32_t ticket) { finish(ticket, false); }

void PopupMenuTracker::finish(uint32_t ticket, bool answer)
{
    if (!m_pOpen || m_pOpen->ticket != ticket)
        return;
    std::unique_ptr<OpenMenu> ended = std::move(m_pOpen);
    const tDone done = answer ? std::move(ended->done) : tDone();
    ended->takeDown();
    const uint32_t word = ended->session.word;
    ended.reset();
    if (done)
        done(word);
}

} // namespace QZ::XGL
