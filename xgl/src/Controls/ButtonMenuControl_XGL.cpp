/*
 * A button that opens a popup menu on a press and takes its value from the entry chosen there.
 * While the menu is open, mouse capture and moves are handed over to it, and its result comes back
 * through onControlEvent, which sets the value, reports it and closes the edit begun in openMenu.
 * Menu positions count separators but values do not, so valueOfPosition and positionOfValue
 * convert between the two.
 */
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Detail/MenuEventGuard_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include <algorithm>

namespace QZ::XGL {

// 0 opens the menu at the button's (x1, y1) corner and 1 at (x1, y2); the setting is shared by all
// buttons.
int32_t ButtonMenuControl::s_iDefaultPopupLocation = 0;
// Holds the result of getMenuItems for all buttons, so the returned reference is overwritten by
// the next call on any of them.
std::string ButtonMenuControl::s_strMenuItems;

namespace {
constexpr uint32_t kMenuButtonPress = 1;
constexpr uint32_t kMenuButtonRelease = 2;
constexpr uint32_t kMenuButtonLeft = 1;
// The window layer's key code of Escape (modifier bits masked off).
constexpr uint32_t kMenuButtonEscape = 1;
constexpr uint32_t kMenuButtonKeyMask = 0xFFFF;
constexpr char kMenuItemSeparator[] = "-";
} // namespace

ButtonMenuControl::ButtonMenuControl()
{
    setAutoOnOff(false);
    // The report of a new value is sent by onControlEvent itself, together with the event data
    // that came from the menu.
    setSuppressValueNotifications(true);
    m_popup.setPopupMode(PopupMenu::eOpenNever);
}

ButtonMenuControl::~ButtonMenuControl()
{
    // Never leave the menu on the overlay form when the button goes.
    if (m_popup.isOpen())
        m_popup.close(true);
}

void ButtonMenuControl::doRegister() { addControlClass(&ButtonMenuControl::getClassID, &ButtonMenuControl::createControl); }

Control* ButtonMenuControl::createControl() { return new ButtonMenuControl; }

// --- Entries and value ----------------------------------------------------------------------

void ButtonMenuControl::setMenuItems(const std::string& items)
{
    m_popup.clear();
    if (items.empty())
        return;
    int32_t number = 0;
    size_t start = 0;
    while (start < items.size()) {
        // Without a further comma, find returns npos and min turns it into the text's end, so the
        // last piece is taken whole.
        const size_t comma = std::min(items.find(',', start), items.size());
        const std::string piece = items.substr(start, comma - start);
        if (piece == kMenuItemSeparator)
            m_popup.addSeparator();
        else
            m_popup.addEntry(piece.c_str(), nullptr, number++);
        start = comma + 1;
    }
}

const std::string& ButtonMenuControl::getMenuItems() const
{
    s_strMenuItems.clear();
    for (int32_t i = 0; i < m_popup.getEntryCount(); ++i) {
        const PopupMenu::Entry& entry = *m_popup.getEntry(i);
        if (!s_strMenuItems.empty())
            s_strMenuItems += ',';
        s_strMenuItems += entry.isSeparator() ? kMenuItemSeparator : entry.text;
    }
    return s_strMenuItems;
}

void ButtonMenuControl::setUseMenuItemAsCaption(bool use)
{
    if (use == m_bUseMenuItemAsCaption)
        return;
    m_bUseMenuItemAsCaption = use;
    // Switching the option off changes no text: updateButtonText returns at once and the last
    // caption stays.
    updateButtonText();
    invalidate(0);
}

// Counts the entries before the position that are not separators: in "Low,-,High" position 2 gives
// value 1. The position must not exceed the entry count, as each entry before it is dereferenced.
int32_t ButtonMenuControl::valueOfPosition(const PopupMenu& menu, int32_t position)
{
    int32_t value = 0;
    for (int32_t i = 0; i < position; ++i)
        if (!menu.getEntry(i)->isSeparator())
            ++value;
    return value;
}

// The inverse of valueOfPosition for the top-level menu: value 1 in "Low,-,High" gives position 2.
// A value beyond the last entry gives -1.
int32_t ButtonMenuControl::positionOfValue(uint32_t value) const
{
    uint32_t seen = 0;
    for (int32_t i = 0; i < m_popup.getEntryCount(); ++i) {
        if (m_popup.getEntry(i)->isSeparator())
            continue;
        if (seen++ == value)
            return i;
    }
    return -1;
}

void ButtonMenuControl::setIndex(uint32_t index)
{
    SwitchControl::setIndex(index);
    m_popup.setSelectedIndex(positionOfValue(index));
    updateButtonText();
}

void ButtonMenuControl::setValue(uint32_t value) { setIndex(value); }

void ButtonMenuControl::updateButtonText()
{
    if (!m_bUseMenuItemAsCaption)
        return;
    // The choice may lie in a submenu, whose own selected index then applies. Without a selected
    // entry the button keeps its text.
    PopupMenu* selected = m_popup.getSelectedMenu();
    const PopupMenu& menu = selected ? *selected : m_popup;
    if (const PopupMenu::Entry* entry = menu.getEntry(menu.getSelectedIndex()))
        setText(entry->caption.empty() ? entry->text : entry->caption);
}

// --- Events ---------------------------------------------------------------------------------

bool ButtonMenuControl::onEvent(uint32_t event, UIA::EventData* data)
{
    return DETAIL::guardMenuEvent("ButtonMenu", event, [&] { return handleEvent(event, data); });
}

bool ButtonMenuControl::handleEvent(uint32_t event, UIA::EventData* data)
{
    if (event == UIA::eEvtMouseMove && m_popup.isOpen()) {
        // The button lets go of the capture before the menu takes it, and the same move is then
        // forwarded so that the menu can react to it without waiting for the next one.
        doReleaseMouseCapture(UIA::eEvtMouseMove, data);
        m_popup.setMouseCapture();
        forwardMove(data);
        return true;
    }
    // The mask drops the modifier bits, so a key value of 0x10001 still counts as Escape.
    if (event == UIA::eEvtKeyDown && m_popup.isOpen()
        && (static_cast<UIA::KeyEventData*>(data)->key & kMenuButtonKeyMask) == kMenuButtonEscape) {
        m_popup.closeSubMenus();
        m_popup.close(true);
        // Balances the startEdit made in openMenu, since no value was chosen.
        cancelEdit(UIA::eEvtKeyDown, data);
        return true;
    }
    if (event == UIA::eEvtMouseButton) {
        // Both branches go on to the base class, which still handles the press or release. A
        // release over an open menu hands it the capture, so the next click can choose an entry.
        if (isOpeningPress(data))
            openMenu(data);
        else if (m_popup.isOpen() && static_cast<UIA::MouseButtonEventData*>(data)->action == kMenuButtonRelease)
            m_popup.setMouseCapture();
    }
    return SwitchControl::onEvent(event, data);
}

bool ButtonMenuControl::isOpeningPress(const UIA::EventData* data) const
{
    const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
    return mouse->action == kMenuButtonPress && (mouse->button == kMenuButtonLeft || !getLeftButtonOnly());
}

void ButtonMenuControl::openMenu(UIA::EventData* data)
{
    // A listener may fill or change the menu before it opens.
    PopupMenuEventData opening;
    opening.uiaEvent = UIA::eEvtMouseButton;
    opening.eventData = data;
    opening.menu = &m_popup;
    notifyListeners(eCtlClassEvents, &opening, true);
    // The edit opens before the menu does, so that whatever ends the menu finds it open: a choice
    // ends it in onControlEvent, and Escape cancels it in handleEvent.
    startEdit(UIA::eEvtMouseButton, data);
    const GP::Rect& r = getPosition();
    if (s_iDefaultPopupLocation == 0)
        m_popup.popup(GP::Point(r.x1, r.y1), getForm(), true, false);
    else if (s_iDefaultPopupLocation == 1)
        m_popup.popup(GP::Point(r.x1, r.y2), getForm(), true, false);
}

void ButtonMenuControl::forwardMove(UIA::EventData* data)
{
    // Works on a copy, so the caller's event keeps its coordinates when they are translated for a
    // menu that sits on another form.
    UIA::MouseMoveEventData move = *static_cast<UIA::MouseMoveEventData*>(data);
    if (m_popup.getForm() != getForm()) {
        GP::Point point(move.x, move.y);
        translatePointToWindow(point);
        move.x = point.x;
        move.y = point.y;
    }
    m_popup.sendEvent(UIA::eEvtMouseMove, &move);
}

// Once the menu has the capture, the release need not reach the button, so the pressed state is
// undone here.
void ButtonMenuControl::endPress()
{
    if (getBehaviour() == eActOnPress)
        setClicked(false);
    releaseMouseCapture();
}

bool ButtonMenuControl::onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data)
{
    // The menu carries the button's own ID, given to it in onInit, so this lets its events through
    // and rejects those of other controls.
    if (controlID != getID())
        return false;
    if (event == eCtlValueChanged) {
        const auto* chosen = static_cast<PopupMenuEventData*>(data);
        if (chosen->index >= 0 && chosen->menu) {
            // Calls the base and not this class's setIndex, which would select a top-level
            // position in m_popup and so disturb a choice made in a submenu. The value counts
            // within the submenu that was chosen from.
            SwitchControl::setIndex(uint32_t(valueOfPosition(*chosen->menu, chosen->index)));
            SwitchEventData report;
            report.uiaEvent = eCtlValueChanged;
            report.eventData = chosen->eventData;
            report.value = getValue();
            // Listeners are told after the value is set and before endEdit, so the change falls
            // inside the edit. A choice with a negative index skips the report but still ends the
            // press and the edit.
            notifyListeners(eCtlValueChanged, &report, false);
            updateButtonText();
        }
        endPress();
        endEdit(eCtlValueChanged, chosen->eventData);
    } else if (event == eCtlClassEvents) {
        endPress();
        // The menu ended without a choice, so the edit is cancelled and the value stays as it was.
        cancelEdit(eCtlClassEvents, data->eventData);
    }
    return true;
}

// --- Life on a form -------------------------------------------------------------------------

void ButtonMenuControl::onInit(Form* form)
{
    SwitchControl::onInit(form);
    m_popup.setID(getID());
    // The flag keeps a repeated onInit from adding the listener twice.
    if (!m_bListening) {
        m_popup.addEventListener(this);
        m_bListening = true;
    }
    updateButtonText();
}

void ButtonMenuControl::onDestroy()
{
    // The menu is closed while this button still listens, so an event sent on closing can still
    // end the press and the edit.
    if (m_popup.isOpen())
        m_popup.close(true);
    if (m_bListening) {
        m_popup.removeEventListener(this);
        m_bListening = false;
    }
    SwitchControl::onDestroy();
}

// --- Record ---------------------------------------------------------------------------------

bool ButtonMenuControl::read(GP::Stream& stream)
{
    if (!SwitchControl::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "ButtonMenu control"))
        return false;
    // Version 1 records lack this byte, so the flag keeps its current value and the menu data
    // follows directly.
    if (version >= 2)
        m_bUseMenuItemAsCaption = stream.readU8() != 0;
    return m_popup.read(stream);
}

bool ButtonMenuControl::write(GP::Stream& stream)
{
    if (!SwitchControl::write(stream))
        return false;
    // The order must match read(): base record, version, caption flag, then the menu.
    stream.writeU32(kRecordVersion);
    stream.writeU8(m_bUseMenuItemAsCaption ? 1 : 0);
    return m_popup.write(stream);
}

} // namespace QZ::XGL
