/*
 * Shows a message box as a dialog and brings the user's choice back into the MessageImpl. The run
 * method has the box compute its layout, then hands a copy of box and layout to a dialog, which
 * paints from them and feeds clicks and keys to its copy. With several buttons the dialog runs
 * modally and the copy is written back afterwards. With one button the dialog goes into m_open,
 * the caller's box is answered at once, and the window stays until the user ends it or closeAll
 * destroys it.
 */
#include "uia/src/Services/MessageBoxWindow_UIA.h"

#include "gp/src/Common/MessageImpl_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/DialogDrawing_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

using GP::DETAIL::MessageImpl;

GP::Rect toRect(const MessageImpl::tRect& r)
{
    return GP::Rect(r.left, r.top, r.right, r.bottom);
}

// The box's window, whose client coordinates are the layout's: draws the
// layout and turns clicks and keys into the box's choice, then ends itself.
class tMessageBoxDialog : public Dialog {
public:
    // Takes copies of box and layout, because a one-button dialog outlives the run call that made
    // it. The text is wrapped once here, and paint only draws the finished lines.
    tMessageBoxDialog(const MessageImpl& box, const MessageImpl::tLayout& layout, const std::string& text)
        : m_box(box)
        , m_layout(layout)
        , m_lines(DialogDrawing::wrapText(text, toRect(layout.text).getWidth()))
    {
    }

    bool onEvent(uint32_t event, EventData* data) override
    {
        switch (event) {
        case eEvtPaint:
            paint(*static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext());
            return true;
        case eEvtMouseButton:
            onMouse(*static_cast<MouseButtonEventData*>(data));
            return true;
        case eEvtKeyDown: {
            // The box takes Mac key codes, so the low 16 bits of the event's key go through the
            // key tables first. A key without a mapping reaches onKey as -1.
            const uint32_t macKey = Keys::UIAToMacOS(static_cast<KeyDownEventData*>(data)->key & 0xFFFF);
            if (m_box.onKey(int32_t(macKey)))
                endDialog();
            return true;
        }
        case eEvtCloseQuery:
        case eEvtDialogCloseQuery:
            // The result of onKey is not needed here: the close is allowed either way, so the
            // dialog isn't ended by hand.
            m_box.onKey(MessageImpl::eKeyEscape);
            static_cast<BoolQueryEventData*>(data)->allowed = true;
            return true;
        default:
            return Dialog::onEvent(event, data);
        }
    }

    const MessageImpl& getBox() const { return m_box; }

private:
    // The button under a point of the client area; -1 for none.
    int32_t buttonAt(int32_t x, int32_t y) const
    {
        // Button places and mouse positions are both in client coordinates, so they compare
        // directly.
        for (int32_t i = 0; i < m_layout.buttonCount; ++i)
            if (toRect(m_layout.buttons[i].rect).contains(x, y))
                return i;
        return -1;
    }

    void onMouse(const MouseButtonEventData& mouse)
    {
        const int32_t button = buttonAt(mouse.x, mouse.y);
        // Actions 1 and 3 note the button under the pointer, or -1 beside them all. Action 2
        // chooses only when it comes over that same button, so dragging off a button before
        // letting go cancels the click.
        if (mouse.action == 1 || mouse.action == 3) {
            m_nPressed = button;
        } else if (mouse.action == 2) {
            const int32_t pressed = m_nPressed;
            // Cleared before the choice is tested, so a cancelled click also repaints the button
            // as not pressed.
            m_nPressed = -1;
            if (pressed >= 0 && pressed == button &&
                m_box.onCommand(GP::Message::getCommandCode(m_layout.buttons[pressed].button))) {
                endDialog();
                return;
            }
        }
        invalidate();
    }

    void paint(DeviceContext& dc)
    {
        Picture* surface = dc.getSurface();
        if (!surface)
            return;
        surface->clear(DialogDrawing::getColours().background);
        DialogDrawing::drawCautionSign(*surface, toRect(m_layout.icon));
        const GP::Rect textRect = toRect(m_layout.text);
        int32_t y = textRect.y1;
        for (const std::string& line : m_lines) {
            // Clipped to the whole surface, not to the text rectangle.
            DialogDrawing::drawText(*surface, textRect.x1, y, line, DialogDrawing::getColours().text,
                                    GP::Rect(0, 0, surface->getWidth(), surface->getHeight()));
            y += DialogDrawing::getLineHeight();
        }
        for (int32_t i = 0; i < m_layout.buttonCount; ++i) {
            const MessageImpl::tButtonPlace& place = m_layout.buttons[i];
            DialogDrawing::drawButton(*surface, toRect(place.rect), GP::Message::getLabel(place.button),
                                      place.isDefault, i == m_nPressed);
        }
    }

    MessageImpl m_box;
    MessageImpl::tLayout m_layout;
    std::vector<std::string> m_lines;
    // Index into the layout's buttons of the one held down, -1 for none; paint draws it pressed.
    int32_t m_nPressed = -1;
};

} // namespace

MessageBoxWindow& MessageBoxWindow::instance()
{
    static MessageBoxWindow s_instance;
    return s_instance;
}

bool MessageBoxWindow::isAvailable() const
{
    const WindowSystem* system = WindowSystem::get();
    return system && !system->isHeadless();
}

MessageBoxWindow::MessageBoxWindow() = default;
MessageBoxWindow::~MessageBoxWindow() = default;

bool MessageBoxWindow::run(MessageImpl& box, const char* caption, const char* text)
{
    WindowSystem* system = WindowSystem::get();
    if (!system)
        return false;
    const std::string message = text ? text : "";
    const GP::Rect screen = system->getScreenRect();
    // The box asks for the text's height at a given width: the number of wrapped lines times the
    // line height. The dialog wraps with the same function, so three measured lines are also three
    // drawn lines at that width.
    const MessageImpl::tLayout layout = box.layout(
        message,
        [](const std::string& t, int32_t width) {
            return int32_t(DialogDrawing::wrapText(t, width).size()) * DialogDrawing::getLineHeight();
        },
        screen.getWidth(), screen.getHeight());

    WindowBase::CreateData data;
    data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                     WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
    data.m_rect = toRect(layout.window);
    // The layout knows only the screen's size, so the window is shifted by the screen's origin:
    // with a screen starting at x 100, a left edge of 300 becomes 400.
    data.m_rect.moveBy(screen.x1, screen.y1);
    data.setTitle(caption);
    if (layout.buttonCount == 1)
        return showWithoutRun(box, layout, message, data);
    tMessageBoxDialog dialog(box, layout, message);
    const bool shown = dialog.doDialog(data, Dialog::eModal);
    // The choice was made on the dialog's copy, so it has to be copied back for the caller to see
    // it.
    box = dialog.getBox();
    return shown;
}

bool MessageBoxWindow::showWithoutRun(MessageImpl& box, const MessageImpl::tLayout& layout,
                                      const std::string& message, const WindowBase::CreateData& data)
{
    // Boxes the user ended go; their windows went with the end.
    std::erase_if(m_open, [](const std::unique_ptr<Dialog>& shown) { return shown->isNull(); });
    // Owned locally until it is shown; if doDialog fails, the dialog is deleted on return and the
    // box stays unanswered.
    auto dialog = std::make_unique<tMessageBoxDialog>(box, layout, message);
    if (!dialog->doDialog(data, Dialog::eModal | Dialog::eWithoutRun))
        return false;
    // Keeps the dialog alive after the return. An ended one stays in the list until the next
    // one-button box or closeAll removes it.
    m_open.push_back(std::move(dialog));
    // Its only button is the answer, whenever the user presses it.
    box.onCommand(GP::Message::getCommandCode(layout.buttons[0].button));
    return true;
}

size_t MessageBoxWindow::getOpenCount() const
{
    // Ended dialogs may still be in the list, so its size would count too many.
    return size_t(std::count_if(m_open.begin(), m_open.end(),
                                [](const std::unique_ptr<Dialog>& shown) { return !shown->isNull(); }));
}

void MessageBoxWindow::closeAll()
{
    // Only windows still up are destroyed; the dialog objects go afterwards, when the list is
    // cleared.
    for (const std::unique_ptr<Dialog>& shown : m_open)
        if (!shown->isNull())
            shown->destroy();
    m_open.clear();
}

} // namespace QZ::UIA::DETAIL
