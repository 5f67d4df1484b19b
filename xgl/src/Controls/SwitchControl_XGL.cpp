/*
 * Turns mouse and timer events into a switch value, a picture frame and reports to listeners. A
 * press enters through onEvent and onMouseButton to doPress, which may toggle, capture the mouse
 * and report; doReleaseMouseCapture ends it, on a real release, an emulated one or a lost capture.
 * The behaviour setting decides which of these steps change or report the value. Painting depends
 * on m_uNumStates, a cached count that has to be recomputed when the picture or the state flags
 * change.
 */
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {
constexpr uint32_t kActionPress = 1;
constexpr uint32_t kActionRelease = 2;
constexpr uint32_t kActionDoubleClick = 3;
constexpr uint32_t kLeftButton = 1;
constexpr uint32_t kSpinTimer = 0;
} // namespace

SwitchControl::SwitchControl() = default;
SwitchControl::~SwitchControl() = default;

// Both class names lead to the same creator, so records under either one produce this control.
void SwitchControl::doRegister()
{
    addControlClass(&SwitchControl::getClassID, &SwitchControl::createControl);
    addControlClass("switch.dll", &SwitchControl::createControl);
}

Control* SwitchControl::createControl() { return new SwitchControl; }

// The value is not limited to the number of states; getShowPicture limits the frame instead.
void SwitchControl::setValue(uint32_t value)
{
    if (value == m_uValue)
        return;
    m_uValue = value;
    invalidate(0);
}

// Counts instead of storing a flag, so two calls with true need two with false before the
// highlight goes. At zero a further false is ignored, as the unsigned count would wrap. setClicked
// works the same way.
void SwitchControl::setHotspot(bool on)
{
    if (on)
        ++m_uHotspotCount;
    else if (m_uHotspotCount > 0)
        --m_uHotspotCount;
    invalidate(0);
}

void SwitchControl::setClicked(bool on)
{
    if (on)
        ++m_uClickedCount;
    else if (m_uClickedCount > 0)
        --m_uClickedCount;
    invalidate(0);
}

void SwitchControl::setHasHotspotState(bool on)
{
    m_bHasHotspotState = on;
    m_uNumStates = calculateStates();
}

void SwitchControl::setHasClickedState(bool on)
{
    m_bHasClickedState = on;
    m_uNumStates = calculateStates();
}

void SwitchControl::setHasDisabledState(bool on)
{
    m_bHasDisabledState = on;
    m_uNumStates = calculateStates();
}

// Takes off the disabled frame and divides the rest by the frames each state needs. A strip of 13
// frames with all three extras has (13 - 1) / 3 = 4 states.
uint32_t SwitchControl::calculateStates() const
{
    const UIA::Picture* picture = getPicture();
    if (!picture || picture->getNumAnimations() <= 1)
        return 1;
    const uint32_t frames = picture->getNumAnimations() - (m_bHasDisabledState ? 1 : 0);
    const uint32_t perState = 1 + (m_bHasClickedState ? 1 : 0) + (m_bHasHotspotState ? 1 : 0);
    // A strip too short for its extra frames still shows one state.
    return std::max(frames / perState, 1u);
}

// Disabled wins over pressed, pressed over hot-spot. With 4 states, all extras and value 1, the
// frames are 1 normal, 5 pressed, 9 hot-spot and 12 disabled. Each group is capped at its last
// frame, so value 9 when pressed shows frame 7. Without a clicked state, the hot-spot group moves
// up to start at frame 4.
uint32_t SwitchControl::getShowPicture() const
{
    const UIA::Picture* picture = getPicture();
    if (!picture || picture->getNumAnimations() <= 1)
        return 0;
    const uint32_t n = m_uNumStates;
    if (!isEnabled() && m_bHasDisabledState)
        return picture->getNumAnimations() - 1;
    if (m_uClickedCount > 0 && m_bHasClickedState)
        return std::min(m_uValue + n, 2 * n - 1);
    if (m_uHotspotCount > 0 && m_bHasHotspotState)
        return m_bHasClickedState ? std::min(m_uValue + 2 * n, 3 * n - 1) : std::min(m_uValue + n, 2 * n - 1);
    return std::min(m_uValue, n - 1);
}

void SwitchControl::initPanel()
{
    if (getPicture())
        fitToPanel();
    m_uNumStates = calculateStates();
}

void SwitchControl::onPanelChanged()
{
    initPanel();
    invalidate(0);
}

void SwitchControl::stopAutoRepeat()
{
    if (m_bTimerRunning) {
        deleteTimer(kSpinTimer);
        m_bTimerRunning = false;
    }
}

// Clears the counts because a switch that changes while hovered or held may miss the matching
// leave or release.
void SwitchControl::setEnable(bool enable)
{
    if (enable == isEnabled())
        return;
    Control::setEnable(enable);
    m_uClickedCount = 0;
    m_uHotspotCount = 0;
    if (m_bPressed) {
        // Cleared before the capture is released, so a capture-lost event raised by that call
        // finds no press to end.
        m_bPressed = false;
        releaseMouseCapture();
        stopAutoRepeat();
    }
    invalidate(0);
}

// Wraps the current value with the event that caused it. The result tells whether a listener
// handled the report, which the link behaviour depends on.
bool SwitchControl::reportValue(uint32_t uiaEvent, UIA::EventData* data)
{
    SwitchEventData report;
    report.uiaEvent = uiaEvent;
    report.eventData = data;
    report.value = m_uValue;
    return notifyListeners(eCtlValueChanged, &report, false);
}

bool SwitchControl::onEvent(uint32_t event, UIA::EventData* data)
{
    // Ends the press without event data, so nothing is reported and no link opens. The base class
    // does not see this event.
    if (event == eTkCaptureLost) {
        doReleaseMouseCapture(0, nullptr);
        cancelEdit(eTkCaptureLost, data);
        return true;
    }
    const bool base = Control::onEvent(event, data);
    switch (event) {
    case UIA::eEvtMouseButton:
        return onMouseButton(static_cast<UIA::MouseButtonEventData*>(data));
    case UIA::eEvtMouseEnter:
    case UIA::eEvtMouseLeave:
        // A disabled switch (a lamp) is hovered for its hint, never lit hot.
        if (m_bHasHotspotState)
            setHotspot(event == UIA::eEvtMouseEnter && isEnabled());
        return true;
    case UIA::eEvtTimer:
        // The countdown swallows the first ticks of a held press: with a delay of 1, the first
        // tick is silent and the second reports. Ticks repeat the current value and do not change
        // it.
        if (m_eBehaviour == eAutoRepeat) {
            if (m_uSpinCountdown > 0)
                --m_uSpinCountdown;
            else if (!m_bSuppressNotifications)
                reportValue(UIA::eEvtTimer, data);
        }
        return true;
    default:
        // The other mouse events of this range count as unhandled, whatever the base class
        // answered.
        if (event > UIA::eEvtMouseButton && event < UIA::eEvtMouseButton + 100)
            return false;
        return base;
    }
}

bool SwitchControl::onMouseButton(UIA::MouseButtonEventData* data)
{
    // Handles the second click of a fast pair as a press, so quick clicking loses none. It works
    // on a copy, leaving the caller's record alone, and goes back through onEvent so that the base
    // class and overrides see a press too.
    if (data->action == kActionDoubleClick && m_bDblClickToClick) {
        UIA::MouseButtonEventData press = *data;
        press.action = kActionPress;
        return onEvent(UIA::eEvtMouseButton, &press);
    }
    // Report-only switches leave here, before any press state, capture or toggle.
    if (m_eBehaviour == eReportOnly) {
        if (m_bSuppressNotifications)
            return false;
        reportValue(UIA::eEvtMouseButton, data);
        return true;
    }
    bool handled = false;
    bool emulateRelease = false;
    if (data->action == kActionPress && (data->button == kLeftButton || !m_bLeftButtonOnly)) {
        emulateRelease = doPress(data);
        handled = true;
    }
    // An emulated release runs in the same call as its press, with the press event's own data.
    if (data->action == kActionRelease || emulateRelease) {
        const bool released = doReleaseMouseCapture(UIA::eEvtMouseButton, data);
        cancelEdit(UIA::eEvtMouseButton, data);
        return released;
    }
    return handled;
}

bool SwitchControl::doPress(UIA::MouseButtonEventData* data)
{
    m_bPressed = true;
    // Of the behaviours that get this far, just a link without a clicked state goes without
    // capture.
    const bool wantsCapture = m_eBehaviour == eActOnPress || m_eBehaviour == ePressAndRelease ||
                              m_eBehaviour == eAutoRepeat || m_eBehaviour == eActOnRelease || m_bHasClickedState;
    if (m_eBehaviour == eAutoRepeat) {
        m_uSpinCountdown = m_uSpinDelay;
        setTimer(kSpinTimer, m_uSpinSpeed);
        // Counted as running only on a form; stopAutoRepeat relies on this flag.
        m_bTimerRunning = getForm() != nullptr;
    }
    // The toggle comes before the report, so listeners get the new value. An act-on-release switch
    // with a clicked state waits, since doReleaseMouseCapture toggles it; without that state the
    // release does not toggle, so it happens here.
    if (m_bAutoOnOff && !(m_bHasClickedState && m_eBehaviour == eActOnRelease))
        toggleValue();
    if (wantsCapture && !hasMouseCapture()) {
        startEdit(UIA::eEvtMouseButton, data);
        if (m_bHasClickedState)
            ++m_uClickedCount;
        setMouseCapture();
    }
    if (m_eBehaviour != eActOnRelease && !m_bSuppressNotifications)
        reportValue(UIA::eEvtMouseButton, data);
    // Checked after the report, because a listener can take the capture away, for instance by
    // opening a dialog. The real release might then never arrive, so the caller is asked to finish
    // the press now.
    const bool emulate = wantsCapture && !hasMouseCapture() && getEmulateMouseUpOnLostMouseCapture();
    invalidate(0);
    return emulate;
}

// Only press-and-release and act-on-release switches look at the release point. For other
// behaviours, and for a lost capture with no data, the answer is true.
bool SwitchControl::isInside(uint32_t uiaEvent, UIA::EventData* data) const
{
    if ((m_eBehaviour != ePressAndRelease && m_eBehaviour != eActOnRelease) || uiaEvent != UIA::eEvtMouseButton || !data)
        return true;
    const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
    return getPosition().contains(mouse->x, mouse->y);
}

// A press-and-release switch with auto on/off and a clicked state goes 0 to 1 on the press and
// back to 0 on a release inside, with a report each time. Released outside, it neither toggles nor
// reports.
bool SwitchControl::doReleaseMouseCapture(uint32_t uiaEvent, UIA::EventData* data)
{
    if (!m_bPressed)
        return false;
    // Cleared first, so a nested call caused by releasing the capture returns at once instead of
    // ending the press twice.
    m_bPressed = false;
    releaseMouseCapture();
    const bool inside = isInside(uiaEvent, data);
    if (m_bHasClickedState) {
        if (m_bAutoOnOff && inside && m_eBehaviour != eActOnPress)
            toggleValue();
        if (m_uClickedCount > 0)
            --m_uClickedCount;
    }
    // Auto-repeat has already reported during the press and its ticks, so the release just stops
    // the timer.
    if (m_eBehaviour == eAutoRepeat) {
        stopAutoRepeat();
    } else if (inside && m_eBehaviour != eActOnPress) {
        bool handled = false;
        if (!m_bSuppressNotifications && data)
            handled = reportValue(uiaEvent, data);
        // Only a real release opens the link: a lost capture (no event)
        // ends the press quietly.
        if (m_eBehaviour == eLink && !handled && data && !openURL(m_strURL))
            GP::Message::show("Problems while starting the Internet browser!", GP::Message::eOK,
                              GP::Message::eButtonNone);
    }
    invalidate(0);
    return true;
}

// Without a current application module it returns false, which the caller shows as a browser
// problem.
bool SwitchControl::openURL(const std::string& url)
{
    UIA::AppModule* module = UIA::AppModule::getCurrentModule();
    return module && module->openURL(url.c_str());
}

// The panel is fitted after the base class has initialised, as the fitting needs the picture.
void SwitchControl::onInit(Form* form)
{
    TextPanelControl::onInit(form);
    initPanel();
}

void SwitchControl::onDestroy()
{
    stopAutoRepeat();
    m_uNumStates = 1;
    TextPanelControl::onDestroy();
}

void SwitchControl::onDraw(UIA::Picture& picture)
{
    // The caption moves while the switch is pressed.
    const int32_t left = m_item.getTextBorderLeft();
    const int32_t top = m_item.getTextBorderTop();
    const int32_t right = m_item.getTextBorderRight();
    const int32_t bottom = m_item.getTextBorderBottom();
    // Left and top grow by the offset while right and bottom shrink by it, so the caption shifts
    // without changing size: borders of 4 with offsets of 1 become 5, 5, 3 and 3. The old borders
    // are restored after drawing, or each repaint would shift it further and write could save the
    // shifted values.
    if (m_uClickedCount > 0) {
        m_item.setTextBorderLeft(left + m_iPressedTextOffsetX);
        m_item.setTextBorderTop(top + m_iPressedTextOffsetY);
        m_item.setTextBorderRight(right - m_iPressedTextOffsetX);
        m_item.setTextBorderBottom(bottom - m_iPressedTextOffsetY);
    }
    drawPanel(picture, getShowPicture());
    m_item.setTextBorderLeft(left);
    m_item.setTextBorderTop(top);
    m_item.setTextBorderRight(right);
    m_item.setTextBorderBottom(bottom);
}

bool SwitchControl::read(GP::Stream& stream)
{
    // Calls Control::read and not the text panel's, because records up to version 8 hold no panel
    // item; newer ones read it below.
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version < kOldestRecordVersion)
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "Switch control"))
        return false;
    if (version <= 8)
        return readOldRecord(stream, version);
    if (!m_item.read(stream))
        return false;
    m_uValue = stream.readU32();
    m_bAutoOnOff = stream.readBoolean();
    m_bHasHotspotState = stream.readBoolean();
    m_bHasClickedState = stream.readBoolean();
    m_bHasDisabledState = stream.readBoolean();
    m_bLeftButtonOnly = stream.readBoolean();
    m_eBehaviour = eBehaviour(stream.readU32());
    m_uSpinSpeed = stream.readU32();
    m_uSpinDelay = stream.readU32();
    m_bDblClickToClick = stream.readBoolean();
    // Version 9 records have no URL, so m_strURL keeps its current value.
    if (version >= 10)
        m_strURL = stream.readString();
    m_uNumStates = calculateStates();
    return stream.isOk();
}

// Versions 5 to 8 keep a picture ID instead of a text panel item; the
// panel then shows that picture.
bool SwitchControl::readOldRecord(GP::Stream& stream, uint32_t version)
{
    // Fields that are no longer used must still be read, or every later field would come from the
    // wrong place. Version 5 has one extra word here.
    if (version == 5)
        stream.readU32();
    m_uValue = stream.readU32();
    const uint32_t pictureID = stream.readU32();
    // Versions 5 and 6 store flags as 32-bit words, versions 7 and 8 as booleans; version 7 also
    // carries leftover fields that 8 dropped.
    if (version <= 6) {
        for (int i = 0; i < 4; ++i)
            stream.readU32();
        m_bAutoOnOff = stream.readU32() != 0;
        m_bHasHotspotState = stream.readU32() != 0;
        m_bHasClickedState = stream.readU32() != 0;
        m_bHasDisabledState = stream.readU32() != 0;
        stream.readU32();
        m_bLeftButtonOnly = stream.readU32() != 0;
    } else {
        if (version == 7) {
            for (int i = 0; i < 3; ++i)
                stream.readU32();
            stream.readBoolean();
        }
        m_bAutoOnOff = stream.readBoolean();
        m_bHasHotspotState = stream.readBoolean();
        m_bHasClickedState = stream.readBoolean();
        m_bHasDisabledState = stream.readBoolean();
        if (version == 7)
            stream.readBoolean();
        m_bLeftButtonOnly = stream.readBoolean();
    }
    m_eBehaviour = eBehaviour(stream.readU32());
    m_uSpinSpeed = stream.readU32();
    m_uSpinDelay = stream.readU32();
    if (version >= 7)
        m_bDblClickToClick = stream.readBoolean();
    // Checked before the picture is set, so a truncated record does not switch the panel to a
    // wrong picture ID.
    if (!stream.isOk())
        return false;
    setDrawMode(eDrawPicture);
    setPictureID(pictureID);
    // Has to follow setPictureID, because the count comes from that picture's frames.
    m_uNumStates = calculateStates();
    return true;
}

// Writes the newest layout whatever version was read, so an old record is converted on saving. The
// order must match the part of read for versions 9 and up.
bool SwitchControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    stream.writeU32(kRecordVersion);
    m_item.write(stream);
    stream.writeU32(m_uValue);
    stream.writeBoolean(m_bAutoOnOff);
    stream.writeBoolean(m_bHasHotspotState);
    stream.writeBoolean(m_bHasClickedState);
    stream.writeBoolean(m_bHasDisabledState);
    stream.writeBoolean(m_bLeftButtonOnly);
    stream.writeU32(uint32_t(m_eBehaviour));
    stream.writeU32(m_uSpinSpeed);
    stream.writeU32(m_uSpinDelay);
    stream.writeBoolean(m_bDblClickToClick);
    stream.writeString(m_strURL);
    return stream.isOk();
}

} // namespace QZ::XGL
