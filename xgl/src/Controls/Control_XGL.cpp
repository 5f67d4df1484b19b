/*
 * Connects a control on a form to the events, drawing and services around it. Setters change the
 * stored state first, then tell the form if there is one, and mark aspects invalid for the redraw
 * to collect; between onInit and onDestroy the form pointer is set, and without it the service
 * forwards reach no form. User actions come in through onEvent and go out through notifyListeners,
 * which selection changes, reflected events and edit gestures share. Drawing runs the control's
 * own onDraw once per update rectangle and then the automation frame in a second pass. The class
 * registry creates controls by name, and read and write carry the base part of their records.
 */
#include "xgl/src/Controls/Control_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Detail/InvalidationStamp_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <algorithm>
#include <memory>

namespace QZ::XGL {

// Stands in for an aspect argument of 0 in invalidate. It is shared by all controls and looked up
// at each call, so a change affects later calls and leaves aspects already pending alone.
uint32_t Control::s_uDefaultInvalidAspects = 0xFFFF;
Control::tAutomationDrawCallback Control::m_pAutomationDrawCallback = nullptr;
DETAIL::ClassRegistry<Control> Control::m_collControlClasses;

namespace {

// Layers above the last one a setter may choose become this one.
constexpr uint32_t kLayerCount = 8;
// Layer 7 is still taken as it is; 8 or 20 becomes 6.
constexpr uint32_t kClampedLayer = 6;

// Draws through `draw` once per rectangle of the region, each time clipped to
// that rectangle (cut to a clip already set), and restores the picture's
// origin and clip afterwards, also when the drawing throws.
template <class Draw>
void forEachClippedRect(UIA::Picture& picture, const GP::Region& region, Draw draw)
{
    for (const GP::Rect& r : region) {
        // Origin and clip are saved afresh for each rectangle and put back at the end of each
        // pass, so the next rectangle is cut against the caller's clip and not against the
        // previous rectangle.
        const GP::Point origin = picture.getOrigin();
        const bool clipping = picture.isClipping();
        const GP::Rect clip = picture.getClipRect();
        struct Restore {
            UIA::Picture& p;
            GP::Point origin;
            bool clipping;
            GP::Rect clip;
            ~Restore()
            {
                p.setOrigin(origin);
                if (clipping)
                    p.setClipRect(clip);
                else
                    p.resetClipRect();
            }
        } restore{picture, origin, clipping, clip};
        // With a caller's clip of x 0 to 50 and an update rectangle of x 30 to 80, drawing is
        // limited to x 30 to 50. A rectangle that misses the clip still leads to a draw call, with
        // a default rectangle as its clip.
        GP::Rect part = r;
        if (clipping) {
            part = r.intersection(clip);
            if (part.isEmpty())
                part = GP::Rect();
        }
        picture.setClipRect(part);
        draw();
    }
}

} // namespace

// A new control has no form, is disabled, hidden and transparent, and sits on layer 3; whoever
// creates it has to enable and show it.
Control::Control() = default;
Control::~Control() = default;

// --- Identity and placement -------------------------------------------------

void Control::setID(uint32_t id) { m_uID = id; }

void Control::setFormLayer(uint32_t layer)
{
    if (layer >= kLayerCount)
        layer = kClampedLayer;
    if (layer == m_uFormLayer)
        return;
    // Stored before the form is told, so that the form finds the new layer when it asks the
    // control.
    m_uFormLayer = layer;
    if (m_pForm)
        m_pForm->onControlLayerChanged(*this);
}

void Control::frontOfLayer()
{
    if (m_pForm)
        m_pForm->frontControl(this);
}

void Control::setPosition(const GP::Rect& rect)
{
    if (rect == m_rect)
        return;
    if (m_pForm) {
        // The form repaints only what the control no longer covers. Moving from x 0 to 100 to x 50
        // to 150 at the same height uncovers x 0 to 50; an empty new rectangle uncovers the whole
        // old one.
        GP::Region uncovered;
        if (!m_rect.isEmpty())
            uncovered = m_rect;
        m_rect = rect;
        if (!rect.isEmpty())
            GP::Region::sub(uncovered, uncovered, GP::Region(rect));
        m_pForm->invalidateRegion(uncovered);
        m_pForm->setOptDataDirty();
    } else {
        m_rect = rect;
    }
    // The area at the new place is the control's own to redraw, so it is invalidated here and not
    // through the form.
    invalidate(0);
}

bool Control::isTransparent() const { return m_bTransparent; }

// False means the control promises no opaque area and leaves the region untouched. True with an
// empty region means an opaque control without area, so callers must check the result before using
// the region.
bool Control::getOpaqueRegion(GP::Region& region) const
{
    if (isTransparent())
        return false;
    if (m_rect.isEmpty())
        region.clear();
    else
        region = m_rect;
    return true;
}

void Control::setEnable(bool enable)
{
    if (enable == m_bEnabled)
        return;
    m_bEnabled = enable;
    if (m_pForm)
        m_pForm->onControlEnableChanged(*this);
}

void Control::setVisible(bool visible)
{
    if (visible == m_bVisible)
        return;
    m_bVisible = visible;
    if (m_pForm)
        m_pForm->onControlVisibleChanged(*this);
    // Only showing invalidates the control; when it is hidden, the form's handler above is the
    // only one told.
    if (visible)
        invalidate(0);
}

// There is no comparison with the current state: setting the same value again redraws and notifies
// again, unlike the selection event in onEvent. A listener that calls this from its selection
// handler must therefore stop the recursion itself.
void Control::setSelected(bool selected)
{
    if (!m_bSelectable)
        return;
    m_bSelected = selected;
    invalidate(0);
    notifySelection(selected);
}

void Control::notifySelection(bool selected)
{
    ControlSelectionEventData data;
    data.selected = selected;
    notifyListeners(eCtlSelectionChanged, &data, false);
}

void Control::setClientData(void*) {}

FormContainer* Control::castToFormContainer() { return nullptr; }

// --- Automation -------------------------------------------------------------

bool Control::getAutomatable() const { return getAutomationID(uint32_t(0)) >= 0; }

// Goes through the virtual index overload, so a class with a single ID of its own needs to
// override only that one.
int32_t Control::getAutomationID(GP::Point) const { return getAutomationID(uint32_t(0)); }

int32_t Control::getAutomationID(uint32_t index) const { return index == 0 ? m_iAutomationID : -1; }

bool Control::getSupportsAutomationID(int32_t id) const
{
    const int32_t own = getAutomationID(uint32_t(0));
    // The test for 0 or more keeps a control without an ID from matching a query for -1.
    return own >= 0 && own == id;
}

void Control::setAutomationID(int32_t id) { m_iAutomationID = id; }

// The base keeps one state for the whole control and ignores the ID; a control with several IDs
// has to override this and getAutomationState.
void Control::setAutomationState(int32_t, eAutomationState state)
{
    if (state == m_eAutomationState)
        return;
    m_eAutomationState = state;
    invalidate(0);
}

Control::eAutomationState Control::getAutomationState(int32_t) const { return m_eAutomationState; }

void Control::setAutomationDrawCallback(tAutomationDrawCallback callback) { m_pAutomationDrawCallback = callback; }

void Control::useDefaultAutomationDrawCallback(bool on)
{
    m_pAutomationDrawCallback = on ? &Control::defaultAutomationDrawCallback : nullptr;
}

void Control::defaultAutomationDrawCallback(UIA::Picture& picture, const Control& control)
{
    // The -1 names no particular parameter; the base getAutomationState ignores it.
    const eAutomationState state = control.getAutomationState(-1);
    if (state != eAutomationNone)
        drawAutomationState(picture, state, control.getPosition());
}

// Both red states share one colour. The result 0 doubles as the sign for drawAutomationState to
// draw nothing.
uint32_t Control::getAutomationColor(eAutomationState state)
{
    switch (state) {
    case eAutomationRed:
    case eAutomationHostRed:
        return 0x99FF0000;
    case eAutomationGreen:
        return 0x9900FF00;
    case eAutomationYellow:
        return 0x99FFFF00;
    case eAutomationBlue:
        return 0x990000FF;
    default:
        return 0;
    }
}

Control::eAutomationState Control::getAutomationStateForHostCode(int32_t code)
{
    switch (code) {
    case 1:
        return eAutomationYellow;
    case 2:
        return eAutomationGreen;
    case 3:
        return eAutomationHostRed;
    case 4:
        return eAutomationBlue;
    default:
        return eAutomationNone;
    }
}

// Not a full inverse of getAutomationStateForHostCode: eAutomationHostRed gives 3 and comes back,
// but eAutomationRed gives 0, which comes back as eAutomationNone.
int32_t Control::getHostCodeForAutomationState(eAutomationState state)
{
    switch (state) {
    case eAutomationGreen:
        return 2;
    case eAutomationHostRed:
        return 3;
    case eAutomationYellow:
        return 1;
    case eAutomationBlue:
        return 4;
    default:
        return 0;
    }
}

void Control::drawAutomationState(UIA::Picture& picture, eAutomationState state, const GP::Rect& rect)
{
    const uint32_t colour = getAutomationColor(state);
    if (colour != 0)
        picture.drawRectangle(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), colour);
}

// --- Invalidation and drawing -------------------------------------------------

void Control::invalidate(uint32_t aspects)
{
    // Requests add up until the redraw takes them: 0x1 followed by 0x4 leaves 0x5 pending.
    m_uInvalidAspects |= aspects ? aspects : s_uDefaultInvalidAspects;
    DETAIL::InvalidationStamp::note(!m_bAmbient);
}

// Taking and clearing go together, so an invalidation made during the drawing that follows stays
// pending for the next redraw.
uint32_t Control::getAndClearInvalidAspects()
{
    const uint32_t aspects = m_uInvalidAspects;
    m_uInvalidAspects = 0;
    return aspects;
}

bool Control::getInvalidRegion(GP::Region& region, uint32_t aspects)
{
    // The aspects are the ones the caller passes, not the pending set. The base does not tell them
    // apart: any nonzero value yields the whole rectangle, and 0 leaves the region untouched.
    if (aspects == 0)
        return false;
    if (m_rect.isEmpty())
        region.clear();
    else
        region = m_rect;
    return true;
}

void Control::resetInvalidAspects() { m_uInvalidAspects = 0; }

bool Control::onDraw(UIA::Picture& picture, const GP::Region& region)
{
    forEachClippedRect(picture, region, [&] { onDraw(picture); });
    // A second pass over the region puts the frame on top of the control's drawing. The base
    // onDrawAutomationState calls the callback without a check, so this test has to come first.
    if (getAutomatable() && m_pAutomationDrawCallback)
        onDrawAutomationState(picture, region);
    return true;
}

void Control::onDraw(UIA::Picture&) {}

void Control::onDrawAutomationState(UIA::Picture& picture, const GP::Region& region)
{
    forEachClippedRect(picture, region, [&] { m_pAutomationDrawCallback(picture, *this); });
}

// --- Life cycle and events ----------------------------------------------------

void Control::onInit(Form* form) { m_pForm = form; }
// From here on the managers are null and releasePicture does nothing, so an override must release
// its pictures and fonts and delete its timers before calling this.
void Control::onDestroy() { m_pForm = nullptr; }
void Control::onFormChanged() {}
void Control::onReleaseKeyFocus() {}

bool Control::onEvent(uint32_t event, UIA::EventData* data)
{
    switch (event) {
    // These numbers equal some control event numbers, but those go to listeners through
    // onControlEvent; the two kinds must not be passed to each other's handler.
    case eTkKeyFocusLost:
        onReleaseKeyFocus();
        return true;
    case eTkSelectedChanged:
        if (m_bSelectable) {
            const auto* change = static_cast<SelectedControlEventData*>(data);
            // Each control finds its own state by comparing itself with the newly selected one; a
            // null record counts as nothing selected. Listeners hear only of a real change.
            const bool selected = change && change->control == this;
            if (selected != m_bSelected) {
                m_bSelected = selected;
                invalidate(0);
                notifySelection(selected);
            }
        }
        return true;
    case UIA::eEvtMouseButton: {
        const auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        // The form is told of non-selectable controls too, with the flag saying which kind it is.
        // The event still counts as unhandled.
        if (m_pForm && mouse && mouse->button == 1 && mouse->action != 2)
            m_pForm->onControlSelected(*this, m_bSelectable);
        return false;
    }
    default:
        return false;
    }
}

// --- Listeners ----------------------------------------------------------------

void Control::addEventListener(ControlListener* listener) { m_collListeners.push_back(listener); }

void Control::removeEventListener(ControlListener* listener)
{
    // Removes one entry only. Adding does not look for duplicates, so a listener added twice needs
    // two removals. The list does not own its listeners: each must be removed before it is
    // destroyed.
    const auto it = std::find(m_collListeners.begin(), m_collListeners.end(), listener);
    if (it != m_collListeners.end())
        m_collListeners.erase(it);
}

bool Control::notifyListeners(uint32_t event, ControlEventData* data, bool stopAtFirstTrue)
{
    // Listeners may add or remove listeners during the call: the walk goes
    // over the listeners present when it began, skips those removed since,
    // and calls none twice and none added meanwhile.
    const std::vector<ControlListener*> present = m_collListeners;
    bool result = false;
    for (ControlListener* listener : present) {
        // Looked up again before each call because an earlier listener may have removed this one
        // and destroyed it; the search compares the pointer without following it.
        if (std::find(m_collListeners.begin(), m_collListeners.end(), listener) == m_collListeners.end())
            continue;
        if (listener->onControlEvent(m_uID, event, data)) {
            result = true;
            if (stopAtFirstTrue)
                return true;
        }
    }
    return result;
}

bool Control::reflectEvent(uint32_t event, UIA::EventData* data)
{
    ControlEventData reflected{event, data};
    return notifyListeners(eCtlReflected, &reflected, false);
}

// --- Edit gestures ------------------------------------------------------------

void Control::startEdit(uint32_t uiaEvent, UIA::EventData* data)
{
    // Gestures nest: start, start, end, end sends one begin at the first start and one end at the
    // last end. The count is already raised when the listeners run, so a start made by one of them
    // sends no second begin.
    if (m_iEditCount++ == 0) {
        ControlEventData record{uiaEvent, data};
        notifyListeners(eCtlEditBegin, &record, false);
    }
}

void Control::endEdit(uint32_t uiaEvent, UIA::EventData* data)
{
    // A surplus end is ignored, which also covers the ends still to come after cancelEdit has
    // closed the gesture.
    if (m_iEditCount == 0)
        return;
    if (--m_iEditCount == 0) {
        ControlEventData record{uiaEvent, data};
        notifyListeners(eCtlEditEnd, &record, false);
    }
}

void Control::cancelEdit(uint32_t uiaEvent, UIA::EventData* data)
{
    if (m_iEditCount == 0)
        return;
    // Drops all levels at once: at depth 3, listeners get a single end. It has the same number as
    // a normal end, so they cannot tell a cancelled gesture by it.
    m_iEditCount = 0;
    ControlEventData record{uiaEvent, data};
    notifyListeners(eCtlEditEnd, &record, false);
}

// --- Form services ------------------------------------------------------------

void Control::setTimer(uint32_t timerID, uint32_t period)
{
    if (m_pForm)
        m_pForm->addTimerListener(this, timerID, period);
}

void Control::deleteTimer(uint32_t timerID)
{
    if (m_pForm)
        m_pForm->removeTimerListener(this, timerID);
}

void Control::setMouseCapture()
{
    if (m_pForm)
        m_pForm->setMouseCapture(*this);
}

// Answers true with or without a form. The form is not told which control asks; hasMouseCapture
// shows whether this one holds the capture.
bool Control::releaseMouseCapture()
{
    if (m_pForm)
        m_pForm->releaseMouseCapture();
    return true;
}

bool Control::hasMouseCapture() const { return m_pForm && m_pForm->getCaptureControl() == this; }

void Control::setCursor(void* cursor)
{
    if (m_pForm)
        m_pForm->setCursor(*this, cursor);
}

void Control::resetCursor()
{
    if (m_pForm)
        m_pForm->resetCursor();
}

void Control::setKeyFocus()
{
    if (!m_pForm)
        return;
    // Selection comes before key focus, and true is passed whatever the control's selectable flag
    // says, unlike on a mouse press.
    m_pForm->onControlSelected(*this, true);
    m_pForm->onControlKeyFocusChanged(*this, true);
}

void Control::releaseKeyFocus()
{
    if (m_pForm)
        m_pForm->onControlKeyFocusChanged(*this, false);
}

void Control::translatePointToScreen(GP::Point& point) const
{
    if (m_pForm)
        m_pForm->translatePointToScreen(point);
}

void Control::translatePointToWindow(GP::Point& point) const
{
    if (m_pForm)
        m_pForm->translatePointToWindow(point);
}

void Control::translateRectToScreen(GP::Rect& rect) const
{
    if (m_pForm)
        m_pForm->translateRectToScreen(rect);
}

void Control::translateRectToWindow(GP::Rect& rect) const
{
    if (m_pForm)
        m_pForm->translateRectToWindow(rect);
}

PictureManager* Control::getPictureManager() const { return m_pForm ? m_pForm->getPictureManager() : nullptr; }

FontManager* Control::getFontManager() const { return m_pForm ? m_pForm->getFontManager() : nullptr; }

// --- Pictures, fonts and items ------------------------------------------------------

bool Control::forceOriginalSkin() const { return m_pForm && m_pForm->getForceOriginalSkin(); }

UIA::Picture* Control::allocPicture(uint32_t pictureID)
{
    PictureManager* manager = getPictureManager();
    return manager ? manager->allocResource(pictureID, forceOriginalSkin()) : nullptr;
}

void Control::releasePicture(uint32_t pictureID)
{
    if (PictureManager* manager = getPictureManager())
        manager->releaseResource(pictureID);
}

bool Control::initPanelItem(DETAIL::PanelItem& item)
{
    // Without a form the item is not touched at all, so the caller must not take a false result
    // for an initialised item.
    return m_pForm && item.init(getPictureManager(), forceOriginalSkin());
}

bool Control::initTextItem(DETAIL::TextItem& item)
{
    return m_pForm && item.init(getFontManager(), forceOriginalSkin());
}

bool Control::initTextPanelItem(DETAIL::TextPanelItem& item)
{
    return m_pForm && item.init(getPictureManager(), getFontManager(), forceOriginalSkin());
}

bool Control::initSelectableTextPanelItem(DETAIL::SelectableTextPanelItem& item)
{
    return m_pForm && item.init(getPictureManager(), getFontManager(), forceOriginalSkin());
}

// Unlike the init calls, the four deInit forwards reach the item even without a form, which then
// gets null managers.
void Control::deInitPanelItem(DETAIL::PanelItem& item) { item.deInit(getPictureManager()); }

void Control::deInitTextItem(DETAIL::TextItem& item) { item.deInit(getFontManager()); }

void Control::deInitTextPanelItem(DETAIL::TextPanelItem& item) { item.deInit(getPictureManager(), getFontManager()); }

void Control::deInitSelectableTextPanelItem(DETAIL::SelectableTextPanelItem& item)
{
    item.deInit(getPictureManager(), getFontManager());
}

bool Control::setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t id)
{
    return item.setPictureID(id, getPictureManager(), forceOriginalSkin());
}

bool Control::setTextItemFontID(DETAIL::TextItem& item, uint32_t id)
{
    return item.setFontID(id, getFontManager(), forceOriginalSkin());
}

// --- Record -------------------------------------------------------------------

bool Control::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    // Checked before the version is judged, since a failed read gives no usable version.
    if (!stream.isOk())
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "Control"))
        return false;
    if (version == kRecordVersion) {
        GP::Rect rect;
        rect.x1 = int32_t(stream.readU32());
        rect.y1 = int32_t(stream.readU32());
        rect.x2 = int32_t(stream.readU32());
        rect.y2 = int32_t(stream.readU32());
        m_bTransparent = stream.readBoolean();
        m_uLayoutMode = stream.readU32();
        m_uFormLayer = stream.readU32();
        if (!stream.isOk())
            return false;
        // Applied only after the whole record has been read, because setPosition is virtual and
        // informs the form.
        setPosition(rect);
        return stream.isOk();
    }
    // Older records: the legacy class path (the form reader uses it), then
    // a few words of which only transparency and layout mode are kept.
    std::unique_ptr<char[]> legacyPath(stream.readShortCString());
    // After the path, versions 0 and 1 hold one skipped word and version 2 two. Version 3 has a
    // skipped word, transparency and another skipped word; version 4 a skipped word and
    // transparency; version 5 adds the layout mode to these. Versions below 3 leave transparency
    // as it was, and none of them carries a position or layer.
    if (version >= 2)
        stream.readU32();
    if (version >= 3)
        m_bTransparent = stream.readU32() != 0;
    if (version <= 3)
        stream.readU32();
    m_uLayoutMode = version == 5 ? stream.readU32() : 0;
    return stream.isOk();
}

bool Control::write(GP::Stream& stream)
{
    stream.writeU32(kRecordVersion);
    // The order and widths must match the version 6 branch of read; a change needs a new version
    // number. Negative coordinates survive the casts: -1 is written as 0xFFFFFFFF and read back as
    // -1.
    stream.writeU32(uint32_t(m_rect.x1));
    stream.writeU32(uint32_t(m_rect.y1));
    stream.writeU32(uint32_t(m_rect.x2));
    stream.writeU32(uint32_t(m_rect.y2));
    stream.writeBoolean(m_bTransparent);
    stream.writeU32(m_uLayoutMode);
    stream.writeU32(m_uFormLayer);
    return stream.isOk();
}

// --- Class registry -----------------------------------------------------------

void Control::addControlClass(const char* name, tFactory create) { m_collControlClasses.add(name, create); }

void Control::addControlClass(tClassName getName, tFactory create) { addControlClass(getName(), create); }

Control* Control::createObject(const char* name)
{
    const ControlClassEntry* entry = m_collControlClasses.find(name);
    if (!entry)
        return nullptr;
    Control* control = entry->factory();
    // Set after construction, so a control's constructor still sees an empty class ID. The factory
    // must not return null. The new control is not kept here; it belongs to the caller, who gets
    // null for an unknown name.
    control->m_strClassID = entry->name;
    return control;
}

void Control::unregisterAllControlClasses() { m_collControlClasses.clear(); }

} // namespace QZ::XGL
