/*
 * Keeps a list of controls over a background panel and stands between them and the container
 * above. A record read from a stream, or calls to addControl, fill the list, which is kept in
 * layer order from back to front: drawing walks it forwards, while events and hit tests walk it
 * backwards. The controls get their onInit at the first init after loading, and deInit withdraws
 * them from the container before they are deleted. Controls report their changes back here, and
 * the form then drops the capture, hover or cursor it held for them. Damage collects until
 * getInvalidRegion fetches it, and the opaque areas per layer are worked out again only when
 * marked dirty.
 */
#include "xgl/src/Forms/Form_XGL.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "gp/src/Common/IStorage_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Detail/InvalidationStamp_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>
#include <memory>

namespace QZ::XGL {

// The constructor copies this value, so a change reaches only the forms constructed afterwards.
Form::eORBMode Form::s_eDefaultORBMode = Form::eORBNone;
DETAIL::ClassRegistry<Form> Form::m_collFormClasses;

namespace {

// Form record versions: 1 names a background picture only, 3 adds the size,
// 4 the newer control entries, 5 the resizable flag.
constexpr uint32_t kFormPictureOnlyVersion = 1;
// A record older than this leaves m_iWidth and m_iHeight as they were before read.
constexpr uint32_t kFormSizeVersion = 3;
// Equal to kFormSizeVersion but a rule of its own: entries in records up to and including this
// version carry an ID and a rectangle, while later ones carry an ID and two class names.
constexpr uint32_t kFormOldEntryVersion = 3;
// read and write test for exactly this number, so a version added later must be let into both
// tests to keep the resizable fields.
constexpr uint32_t kFormResizableVersion = 5;
constexpr uint32_t kFormOlderWriteVersion = 4;
// Control records up to this version name their class by a legacy path.
constexpr uint32_t kControlPathVersion = 3;
// The highest layer with an opaque region of its own.
constexpr uint32_t kTopOpaqueLayer = 6;
// Mouse button, move and wheel: the events that hit-test and hover.
bool isPointerEvent(uint32_t event) { return event >= UIA::eEvtMouseButton && event <= UIA::eEvtMouseWheel; }

// The file-name part of a ':'-separated legacy class path ("Plug-Ins:switch.dll").
std::string legacyClassName(const char* path)
{
    // A null path counts as an empty string. The search is for the last colon, so "a:b:c.dll"
    // gives "c.dll", and a path without a colon comes back whole.
    const std::string s(path ? path : "");
    const size_t colon = s.rfind(':');
    return colon == std::string::npos ? s : s.substr(colon + 1);
}

GP::Rect sizeRect(const GP::Point& size)
{
    // A size below 1 in either direction gives the default rectangle instead of an inverted or
    // flat one.
    if (size.x < 1 || size.y < 1)
        return GP::Rect();
    return GP::Rect(0, 0, size.x, size.y);
}

// One anchor rule applied to an edge pair.
void applyAnchor(uint32_t rule, int32_t change, int32_t halfChange, int32_t& nearEdge, int32_t& farEdge)
{
    // Rule 1 stretches, rule 2 moves along with the far side and rule 3 moves by half. With edges
    // 10 and 50, a change of 20 and a half change of 10, they give 10 and 70, 30 and 70, and 20
    // and 60.
    switch (rule) {
    case 1:
        farEdge += change;
        break;
    case 2:
        nearEdge += change;
        farEdge += change;
        break;
    case 3:
        nearEdge += halfChange;
        farEdge += halfChange;
        break;
    default:
        break;
    }
}

// Other values leave the edges alone, so onLayoutControls can pass over a control that has no rule
// on either axis.
bool isAnchorRule(uint32_t rule) { return rule >= 1 && rule <= 3; }

} // namespace

Form::Form()
    : m_eORBMode(s_eDefaultORBMode)
{
    // With a colour background, init derives the transparency from the colour's alpha, unless a
    // record or a setter changes the mode first.
    m_background.setDrawMode(eDrawColor);
}

Form::~Form()
{
    // A container that outlives the form must not keep it in its list.
    if (FormContainer* container = m_pFormContainer) {
        // Cleared before the call, so that anything that comes back into this form, and the deInit
        // below, finds no container to report to.
        m_pFormContainer = nullptr;
        container->forgetForm(this);
    }
    // A form that goes tells no control the pointer left.
    m_pMouseOverControl = nullptr;
    m_pMouseOverCandidate = nullptr;
    // Called from a destructor this runs Form's own version, not an override, so a subclass that
    // needs its override to run has to call it in its own destructor. The controls must still
    // exist, because deInit asks each whether it is selected.
    deInit();
    while (!m_collControls.empty()) {
        Control* control = m_collControls.back();
        // Taken off the list before onDestroy, so that a lookup made from there no longer finds
        // the control.
        m_collControls.pop_back();
        control->onDestroy();
        delete control;
    }
}

// --- Life cycle and record ------------------------------------------------------

bool Form::create(uint32_t resourceID)
{
    // The resource's ID is set only once the record has been found. A missing resource manager or
    // resource therefore returns false with kNoID and an empty control list.
    m_uID = kNoID;
    // Subclasses unhook their controls in deInit, so it runs while the controls still exist.
    deInit();
    removeAllControls();
    if (!m_pResourceManager)
        return false;
    std::unique_ptr<GP::Stream> stream(
        m_pResourceManager->getResource(resourceID, ResourceManager::getFormResourceType()));
    if (!stream)
        return false;
    // A failed read does not fail create: the controls read before the bad entry stay, init still
    // runs and the result is true.
    if (!read(*stream))
        GP::DebugTrace::outputString("Form %u: record read failed; %zu controls kept\n", resourceID,
                                     m_collControls.size());
    // Set ahead of init, so that the controls' onInit already sees the form's ID.
    m_uID = resourceID;
    init();
    return true;
}

// The order of the reads is the layout of the record and must match write. Version 4 holds the
// background, the size, the count and the entries; version 5 puts the resizable flag, and the
// minimum size if the flag is set, before the count. A false result can leave the members partly
// changed.
bool Form::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kNewestVersion, "Form"))
        return false;
    if (version == kFormPictureOnlyVersion) {
        const uint32_t pictureID = stream.readU32();
        m_background.setDrawMode(eDrawPicture);
        m_background.setPictureID(pictureID);
    } else if (!m_background.read(stream)) {
        return false;
    }
    if (version >= kFormSizeVersion) {
        m_iWidth = stream.readS32();
        m_iHeight = stream.readS32();
    }
    if (version == kFormResizableVersion) {
        m_bResizable = stream.readU8() != 0;
        if (m_bResizable) {
            m_minimumSize.x = stream.readS32();
            m_minimumSize.y = stream.readS32();
            // The stored size of a resizable form is its optimal size. init leaves the optimal and
            // minimum sizes of such a form alone, while it sets both itself for a fixed form.
            m_optimalSize = GP::Point(m_iWidth, m_iHeight);
        }
    }
    // The count is signed: a negative one runs no loop and gives a form without controls.
    const int32_t count = stream.readS32();
    if (!stream.isOk())
        return false;
    // The old controls go only after the head of the record has been read, so a record refused for
    // its version or cut short before the count leaves them in place.
    removeAllControls();
    for (int32_t entry = 0; entry < count; ++entry) {
        if (!readControl(stream, version <= kFormOldEntryVersion)) {
            GP::DebugTrace::outputString("Form %u: control entry %d of %d could not be read\n", m_uID, entry,
                                         count);
            return false;
        }
    }
    return stream.isOk();
}

// The entry's head names the class, the control made from that name reads its own record from the
// stream, and the entry's ID and any rectangle are applied on top. On failure before addControl
// nothing is added, and the caller stops reading, since the start of the next entry is not known.
bool Form::readControl(GP::Stream& stream, bool oldHeader)
{
    uint32_t id = 0;
    GP::Rect rect;
    std::string className;
    std::string altClassName;
    if (oldHeader) {
        id = stream.readU32();
        // The edges are stored as unsigned words, and the cast brings negative ones back:
        // 0xFFFFFFFF becomes -1.
        rect.x1 = int32_t(stream.readU32());
        rect.y1 = int32_t(stream.readU32());
        rect.x2 = int32_t(stream.readU32());
        rect.y2 = int32_t(stream.readU32());
        // Peek at the control record's version and name, then rewind so that
        // the control reads its whole record.
        GP::IStorage* storage = stream.getStorage();
        // -1 stands for a stream without a storage. There would be no position to return to after
        // the peek, so the entry is refused below.
        const int64_t start = storage ? storage->getPos() : -1;
        const uint32_t controlVersion = stream.readU32();
        std::unique_ptr<char[]> name(stream.readShortCString());
        if (!stream.isOk() || start < 0)
            return false;
        className = controlVersion <= kControlPathVersion ? legacyClassName(name.get()) : std::string(name.get());
        // Without this the control would start reading behind its own version and name.
        storage->seek(start, GP::IStorage::eFromBegin);
    } else {
        stream.readU32(); // entry version, not checked
        id = stream.readU32();
        className = stream.readString();
        altClassName = stream.readString();
    }
    if (!stream.isOk())
        return false;
    // The alternate class is tried first, and the plain class name is used when there is none or
    // it cannot be created. The alternate name is kept on the control even then, so that write
    // puts it out again.
    Control* control = altClassName.empty() ? nullptr : Control::createObject(altClassName.c_str());
    if (!control)
        control = Control::createObject(className.c_str());
    if (!control) {
        GP::DebugTrace::outputString("Form: no control class \"%s\"\n", className.c_str());
        return false;
    }
    if (!control->read(stream)) {
        // Until addControl takes the control over it belongs to this method.
        delete control;
        return false;
    }
    if (!altClassName.empty())
        control->setAlternateClassID(altClassName);
    // Set after the control has read its record, so that the ID, and for an old entry the
    // rectangle, replace whatever that record may have set.
    control->setID(id);
    if (oldHeader)
        control->setPosition(rect);
    // addControl also enables and shows the control, whatever its record said. During create the
    // form does not count as initialised, so onInit waits for init.
    addControl(control);
    return stream.isOk();
}

bool Form::write(GP::Stream& stream)
{
    const uint32_t writeVersion = Lib::getWriteVersion();
    // Version 4 has no room for the resizable flag and the minimum size, so both are lost when
    // writing for one of these two library versions.
    const uint32_t version = (writeVersion == Lib::eWriteVersion3000000 || writeVersion == Lib::eWriteVersion3000004)
                                 ? kFormOlderWriteVersion
                                 : kFormResizableVersion;
    stream.writeU32(version);
    m_background.write(stream);
    stream.writeS32(m_iWidth);
    stream.writeS32(m_iHeight);
    if (version == kFormResizableVersion) {
        stream.writeU8(m_bResizable ? 1 : 0);
        if (m_bResizable) {
            stream.writeS32(m_minimumSize.x);
            stream.writeS32(m_minimumSize.y);
        }
    }
    // An ID with its top bit set, 0x80000000 or higher, turns negative in the cast and keeps its
    // control out of the record. The count and the loop must use the same test, or read would
    // expect a different number of entries.
    const auto written = [](const Control* c) { return int32_t(c->getID()) >= 0; };
    stream.writeS32(int32_t(std::count_if(m_collControls.begin(), m_collControls.end(), written)));
    for (Control* control : m_collControls) {
        if (!written(control))
            continue;
        // The entry version, which readControl reads and ignores.
        stream.writeU32(1);
        stream.writeU32(control->getID());
        stream.writeString(control->getObjectClassID());
        stream.writeString(control->getAlternateClassID());
        if (!control->write(stream))
            return false;
    }
    return stream.isOk();
}

// Can run many times: the background setters call it again to redo the picture, the transparency
// and the size, while the controls get onInit only on the first run after construction or deInit.
bool Form::init()
{
    m_background.init(getPictureManager(), m_bForceOriginalSkin);
    switch (m_background.getDrawMode()) {
    case eDrawNothing:
        m_bTransparent = true;
        break;
    case eDrawColor:
        // The top byte is the alpha, and only 0xFF counts as opaque: 0x80FFFFFF gives 0x80 and
        // makes the form transparent.
        m_bTransparent = (m_background.getColor() >> 24) != 0xFF;
        break;
    case eDrawPicture:
    case eDrawStretched:
        m_bTransparent = m_background.getPicture() && m_background.getPicture()->hasAlphaChannel();
        break;
    default:
        m_bTransparent = false;
        break;
    }
    GP::Rect fitted(0, 0, m_iWidth, m_iHeight);
    // The form takes on whatever size the background leaves in the rectangle, so a stored size is
    // a proposal here.
    m_background.adjustSize(fitted);
    m_iWidth = fitted.getWidth();
    m_iHeight = fitted.getHeight();
    // A fixed form has a single size, which therefore serves as its optimal and its minimum size
    // too.
    if (!m_bResizable) {
        m_optimalSize = GP::Point(m_iWidth, m_iHeight);
        m_minimumSize = m_optimalSize;
    }
    // Told once the size and the transparency are settled, but before the controls are initialised
    // on a first run.
    if (m_pFormContainer)
        m_pFormContainer->onFormChanged(*this);
    const bool wasInitialized = m_bInitialized;
    m_bInitialized = true;
    if (!wasInitialized)
        initControls();
    // Has to follow the transparency test above, since setOptDataDirty passes the news on to the
    // container only for a transparent form.
    setOptDataDirty();
    return true;
}

void Form::initControls()
{
    // A control's onInit may add controls (addControl initialises them, the
    // form counting as initialised already) or remove some: walk the controls
    // there were at the start, each once, skipping those gone meanwhile.
    const std::vector<Control*> controls = m_collControls;
    // The pointers in the copy are only compared until the live list confirms them, so a control
    // deleted meanwhile is not dereferenced.
    for (Control* control : controls)
        if (std::find(m_collControls.begin(), m_collControls.end(), control) != m_collControls.end())
            control->onInit(this);
}

// Withdraws the controls from the container without deleting them; after it, the next init calls
// their onInit again.
void Form::deInit()
{
    // The container above gives up the capture with the control: a capture
    // left there would keep every later mouse event on this form.
    releaseMouseCapture();
    // This can send a mouse leave to the hovered control. Callers about to destroy all controls
    // without that event have to clear the hover pointers first, as the destructor does.
    forgetHover();
    m_pCursorControl = nullptr;
    // An index with the size read anew each turn stays usable if a report to the container changes
    // the list, where an iterator could become invalid.
    for (size_t i = 0; i < m_collControls.size(); ++i) {
        if (m_collControls[i]->isSelected())
            onControlSelected(*m_collControls[i], false);
        if (m_pFormContainer)
            m_pFormContainer->forgetControl(*m_collControls[i]);
    }
    m_background.deInit(getPictureManager());
    m_bInitialized = false;
}

// --- Size and visibility ----------------------------------------------------------

void Form::resize(const GP::Point& size)
{
    // A fixed form takes the new size as it is and leaves its controls in place. A resizable one
    // is held to its minimum and lays its controls out again: with a minimum of 100 by 50, a
    // request for 80 by 200 gives 100 by 200.
    const GP::Point old(m_iWidth, m_iHeight);
    if (size == old)
        return;
    if (m_bResizable) {
        const GP::Point clamped(std::max(size.x, m_minimumSize.x), std::max(size.y, m_minimumSize.y));
        // A form already at its minimum that is asked to shrink further stops here, without a new
        // layout or repaint.
        if (clamped == old)
            return;
        m_iWidth = clamped.x;
        m_iHeight = clamped.y;
        // The members must hold the new size by now, because onLayoutControls gets only the old
        // one and takes the difference.
        onLayoutControls(old);
    } else {
        m_iWidth = size.x;
        m_iHeight = size.y;
    }
    invalidate(0);
    setOptDataDirty();
}

void Form::onLayoutControls(const GP::Point& oldSize)
{
    const int32_t dx = m_iWidth - oldSize.x;
    const int32_t dy = m_iHeight - oldSize.y;
    // Each size is halved before subtracting, so rounding does not add up over many small steps.
    // Going from 100 to 101 to 102 moves by 0 and then 1, the same as going to 102 at once;
    // halving each change of 1 would move by 0 twice.
    const int32_t cx = m_iWidth / 2 - oldSize.x / 2;
    const int32_t cy = m_iHeight / 2 - oldSize.y / 2;
    for (size_t i = 0; i < m_collControls.size(); ++i) {
        Control* control = m_collControls[i];
        // The low four bits hold the horizontal rule and the bits above them the vertical one:
        // 0x21 stretches the control in width and moves it along with the bottom edge.
        const uint32_t horizontal = control->getLayoutMode() & 0xF;
        const uint32_t vertical = control->getLayoutMode() >> 4;
        if (!isAnchorRule(horizontal) && !isAnchorRule(vertical))
            continue;
        GP::Rect r = control->getPosition();
        applyAnchor(horizontal, dx, cx, r.x1, r.x2);
        applyAnchor(vertical, dy, cy, r.y1, r.y2);
        control->setPosition(r);
    }
}

void Form::setResizable(bool resizable, const GP::Point& minimum)
{
    m_bResizable = resizable;
    // The minimum passed in is ignored for a fixed form. A resizable form that is smaller than its
    // new minimum keeps its size until a later resize clamps it.
    m_minimumSize = resizable ? minimum : GP::Point(m_iWidth, m_iHeight);
}

void Form::setVisible(bool visible)
{
    m_bVisible = visible;
    if (visible)
        return;
    releaseMouseCapture();
    resetCursor();
    forgetHover();
}

bool Form::getOpaqueRegion(GP::Region& out) const
{
    // An opaque background covers the whole form whatever the controls do; only a transparent form
    // has to ask them, in the way its mode sets. When the result is false, out holds nothing to
    // rely on.
    if (!isTransparent()) {
        out = sizeRect(GP::Point(m_iWidth, m_iHeight));
        return true;
    }
    switch (m_eORBMode) {
    case eORBCompute:
        return calcOpaqueControlRegion(out);
    case eORBCached:
        if (m_bOptDataDirty)
            const_cast<Form*>(this)->recalcOptData();
        // Region 0 takes in the layers above it as well, so it alone stands for the controls of
        // layers 0 to 6.
        if (m_layerRegions[0].isEmpty())
            return false;
        out = m_layerRegions[0];
        return true;
    default:
        return false;
    }
}

PictureManager* Form::getPictureManager() const
{
    return m_pResourceManager ? m_pResourceManager->getPictureManager() : nullptr;
}

FontManager* Form::getFontManager() const { return m_pResourceManager ? m_pResourceManager->getFontManager() : nullptr; }

// --- Background -------------------------------------------------------------------

void Form::setBackgroundDrawMode(eDrawMode mode)
{
    // The draw mode feeds into both the transparency and the fitted size, so init has to run again
    // before the repaint; the other background setters do the same.
    if (m_background.setDrawMode(mode)) {
        init();
        invalidate(0);
    }
}

void Form::setBackgroundColor(uint32_t color)
{
    if (m_background.setColor(color)) {
        init();
        invalidate(0);
    }
}

void Form::setBackgroundPictureID(uint32_t id)
{
    if (id == m_background.getPictureID())
        return;
    m_background.setPictureID(id, getPictureManager(), m_bForceOriginalSkin);
    init();
    invalidate(0);
}

void Form::setBackgroundPanelPropertiesFrom(const DETAIL::PanelItem& panel)
{
    // Compared before setPictureID makes the two IDs equal.
    const bool newPicture = panel.getPictureID() != m_background.getPictureID();
    if (newPicture)
        m_background.setPictureID(panel.getPictureID(), getPictureManager(), m_bForceOriginalSkin);
    // The order of the two operands matters: with newPicture first, the other panel properties
    // would not be copied whenever the picture changes.
    if (m_background.setPanelPropertiesFrom(panel) || newPicture) {
        init();
        invalidate(0);
    }
}

bool Form::setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t id)
{
    return item.setPictureID(id, getPictureManager(), m_bForceOriginalSkin);
}

void Form::setBackgroundExternalPicture(UIA::Picture* picture)
{
    m_background.setExternalPicture(picture);
    init();
    invalidate(0);
}

// --- Controls -----------------------------------------------------------------------

void Form::insertByLayer(Control* control)
{
    // The search stops at the first control of a higher layer, so the new one lands in front of
    // its own layer: adding layer 1 to layers 0, 0, 2 gives 0, 0, 1, 2. This needs a list already
    // in order, so a control whose layer changes must be taken out and put back through here.
    const uint32_t layer = control->getFormLayer();
    const auto after = std::find_if(m_collControls.begin(), m_collControls.end(),
                                    [layer](const Control* c) { return c->getFormLayer() > layer; });
    m_collControls.insert(after, control);
}

void Form::addControl(Control* control)
{
    // From here on the form owns the control and deletes it when it is removed or when the form
    // goes, unless detachControl hands it back.
    if (!control)
        return;
    control->setEnable(true);
    control->setVisible(true);
    insertByLayer(control);
    // Before init has run the control only joins the list, and initControls reaches it later.
    if (m_bInitialized)
        control->onInit(this);
    control->invalidate(0);
    setOptDataDirty();
}

void Form::frontControl(Control* control)
{
    // Brings the control to the front of its own layer, not above higher ones. The cached opaque
    // regions are sums over whole layers, so the new order leaves them valid and nothing is marked
    // dirty.
    const auto it = std::find(m_collControls.begin(), m_collControls.end(), control);
    // Nothing to do when it already is the last of its layer.
    if (it == m_collControls.end() || it + 1 == m_collControls.end()
        || (*(it + 1))->getFormLayer() != control->getFormLayer())
        return;
    m_collControls.erase(it);
    insertByLayer(control);
    m_bControlListChanged = true;
    control->invalidate(0);
}

// With duplicate IDs this finds the rearmost control and getControl the front one. detachControl
// and removeControl go by this one, so they need not take the control that getControl returns.
Control* Form::findBackMost(uint32_t id) const
{
    const auto it = std::find_if(m_collControls.begin(), m_collControls.end(),
                                 [id](const Control* c) { return c->getID() == id; });
    return it == m_collControls.end() ? nullptr : *it;
}

Control* Form::getControl(uint32_t id) const
{
    const auto it = std::find_if(m_collControls.rbegin(), m_collControls.rend(),
                                 [id](const Control* c) { return c->getID() == id; });
    return it == m_collControls.rend() ? nullptr : *it;
}

void Form::forgetHover(UIA::MouseEventData* data)
{
    // The control under the pointer hears that the pointer left, so that it
    // drops its hover face: a form hidden, a control hidden or removed, or
    // controls re-read never leave a stale hover look behind.
    Control* hovered = m_pMouseOverControl;
    // Both pointers are cleared before the event goes out, so a handler that hides or removes the
    // control comes back here to find nothing hovered, and the leave is not sent twice.
    m_pMouseOverControl = nullptr;
    m_pMouseOverCandidate = nullptr;
    if (hovered == nullptr)
        return;
    // Stands in when no mouse event caused the leave, so that the handler still gets event data.
    UIA::MouseEventData away;
    hovered->sendEvent(UIA::eEvtMouseLeave, data != nullptr ? data : &away);
}

void Form::unlinkControl(Control* control)
{
    // Everything that refers to the control is let go while it is alive and still in the list,
    // since the handlers and the container are given the control itself.
    if (m_pMouseOverControl == control || m_pMouseOverCandidate == control)
        forgetHover();
    if (m_pCaptureControl == control)
        releaseMouseCapture();
    if (m_pCursorControl == control)
        resetCursor();
    if (control->isSelected())
        onControlSelected(*control, false);
    if (m_pFormContainer)
        m_pFormContainer->forgetControl(*control);
    // Copied now, because the area is invalidated only after the control has been destroyed and
    // unlisted.
    const GP::Rect old = control->getPosition();
    control->onDestroy();
    // The control must be in the list, as erasing at end() is undefined; detachControl passes one
    // it has just found there.
    m_collControls.erase(std::find(m_collControls.begin(), m_collControls.end(), control));
    m_bControlListChanged = true;
    invalidateRect(old);
    setOptDataDirty();
}

Control* Form::detachControl(uint32_t id)
{
    // The caller owns the control that comes back, and gets null when no control has the ID.
    // removeControl simply deletes the result, which does nothing for null.
    Control* control = findBackMost(id);
    if (control)
        unlinkControl(control);
    return control;
}

void Form::removeControl(uint32_t id) { delete detachControl(id); }

void Form::removeAllControls()
{
    // Stands in for the area of each single control, which unlinkControl would invalidate one at a
    // time.
    invalidate(0);
    // The capture goes with its control, in the containers above as well:
    // otherwise they kept routing every mouse event here (a panel's close
    // box that took its panel away left the tool bar deaf).
    releaseMouseCapture();
    // Every control goes: none is told the pointer left.
    m_pMouseOverControl = nullptr;
    m_pMouseOverCandidate = nullptr;
    m_pCursorControl = nullptr;
    while (!m_collControls.empty()) {
        Control* control = m_collControls.back();
        if (control->isSelected())
            onControlSelected(*control, false);
        if (m_pFormContainer)
            m_pFormContainer->forgetControl(*control);
        control->onDestroy();
        m_collControls.pop_back();
        delete control;
    }
    // Tells a walk in progress in walkControls that its index no longer holds.
    m_bControlListChanged = true;
    setOptDataDirty();
}

bool Form::getControlVisible(uint32_t id) const
{
    // An ID that is not found reads as false, here and in getControlEnable.
    const Control* control = getControl(id);
    return control && control->isVisible();
}

bool Form::getControlEnable(uint32_t id) const
{
    const Control* control = getControl(id);
    return control && control->isEnabled();
}

void Form::setControlVisible(uint32_t id, bool visible)
{
    if (Control* control = getControl(id)) {
        control->setVisible(visible);
        control->invalidate(0);
        setOptDataDirty();
    }
}

void Form::setControlEnable(uint32_t id, bool enable)
{
    Control* control = getControl(id);
    if (control && control->isEnabled() != enable)
        control->setEnable(enable);
}

void Form::setControlPosition(uint32_t id, const GP::Rect& rect)
{
    if (Control* control = getControl(id)) {
        control->setPosition(rect);
        // The control now covers another area, so the opaque regions kept per layer are out of
        // date.
        setOptDataDirty();
    }
}

void Form::moveAllControlsBy(const GP::Point& offset)
{
    if (offset == GP::Point())
        return;
    for (size_t i = 0; i < m_collControls.size(); ++i) {
        GP::Rect r = m_collControls[i]->getPosition();
        r.moveBy(offset.x, offset.y);
        m_collControls[i]->setPosition(r);
    }
    setOptDataDirty();
}

GP::Rect Form::getControlArea() const
{
    if (m_collControls.empty())
        return GP::Rect();
    // Starts from a control's rectangle, as an empty one would pull the area to the origin.
    // Controls at 10,10 to 20,20 and 30,5 to 40,15 give 10,5 to 40,20, not 0,0 to 40,20. Hidden
    // controls count too.
    GP::Rect area = m_collControls.front()->getPosition();
    for (const Control* control : m_collControls) {
        const GP::Rect& r = control->getPosition();
        area = GP::Rect(std::min(area.x1, r.x1), std::min(area.y1, r.y1), std::max(area.x2, r.x2),
                        std::max(area.y2, r.y2));
    }
    return area;
}

// Searches from the front, so the topmost visible control wins where several overlap. Unless
// enabledOnly is set, a disabled control can be the answer and hides those behind it.
Control* Form::pointOverControl(const GP::Point& point, bool enabledOnly) const
{
    for (auto it = m_collControls.rbegin(); it != m_collControls.rend(); ++it) {
        const Control* c = *it;
        if (c->isVisible() && (!enabledOnly || c->isEnabled()) && c->getPosition().contains(point.x, point.y))
            return *it;
    }
    return nullptr;
}

// --- Reports from controls ------------------------------------------------------------

void Form::onControlLayerChanged(const Control& control)
{
    // The search yields the pointer that can be put back, as the argument is const, and drops
    // reports from a control that is not in the list.
    const auto it = std::find(m_collControls.begin(), m_collControls.end(), &control);
    if (it == m_collControls.end())
        return;
    Control* moving = *it;
    m_collControls.erase(it);
    insertByLayer(moving);
    m_bControlListChanged = true;
    setOptDataDirty();
}

void Form::updateControlVars(const Control& control)
{
    // Gives up whatever the form holds for a control that was disabled or hidden, the capture
    // above all, as it would go on sending pointer events there. A control that was only disabled
    // can be hovered again with the next pointer move.
    if (m_pCaptureControl == &control)
        releaseMouseCapture();
    if (m_pMouseOverControl == &control || m_pMouseOverCandidate == &control)
        forgetHover();
    if (m_pCursorControl == &control)
        resetCursor();
}

void Form::onControlEnableChanged(const Control& control)
{
    if (!control.isEnabled() || !control.isVisible())
        updateControlVars(control);
    if (m_pFormContainer)
        m_pFormContainer->onControlEnableChanged(control);
}

void Form::onControlVisibleChanged(const Control& control)
{
    if (!control.isEnabled() || !control.isVisible())
        updateControlVars(control);
    // Only visible controls count towards the opaque regions, so showing or hiding one outdates
    // them, while enabling does not.
    setOptDataDirty();
    // getInvalidRegion passes over hidden controls, so the form itself has to note the area that
    // the control uncovers.
    if (!control.isVisible())
        invalidateRect(control.getPosition());
    if (m_pFormContainer)
        m_pFormContainer->onControlVisibleChanged(control);
}

void Form::onControlSelected(const Control& control, bool selected)
{
    if (m_pFormContainer)
        m_pFormContainer->onControlSelected(control, *this, selected);
}

void Form::onControlKeyFocusChanged(const Control& control, bool focus)
{
    if (m_pFormContainer)
        m_pFormContainer->onControlKeyFocusChanged(control, focus);
}

void Form::setCursor(Control& control, void* cursor)
{
    m_pCursorControl = &control;
    if (m_pFormContainer)
        m_pFormContainer->setCursor(*this, cursor);
}

void Form::resetCursor()
{
    // Only a form with a control that set the cursor resets it; otherwise it could undo a cursor
    // set elsewhere.
    if (!m_pCursorControl)
        return;
    m_pCursorControl = nullptr;
    if (m_pFormContainer)
        m_pFormContainer->resetCursor();
}

void Form::setMouseCapture(Control& control)
{
    if (m_pCaptureControl == &control)
        return;
    // One control at most holds the capture, so the container sees the old one end before the new
    // one starts.
    releaseMouseCapture();
    m_pCaptureControl = &control;
    if (m_pFormContainer)
        m_pFormContainer->setMouseCapture(*this);
}

void Form::releaseMouseCapture()
{
    if (!m_pCaptureControl)
        return;
    // Cleared before the container is told, so that a call back into this method returns at once.
    m_pCaptureControl = nullptr;
    if (m_pFormContainer)
        m_pFormContainer->releaseMouseCapture();
}

void Form::onFormChanged()
{
    for (size_t i = 0; i < m_collControls.size(); ++i)
        m_collControls[i]->onFormChanged();
}

// --- Timers ---------------------------------------------------------------------------

void Form::addTimerListener(UIA::EventTarget* target, uint32_t timerID, uint32_t period)
{
    // The countdown starts out equal to the period. The same target and ID can be added twice;
    // they then fire separately, and each removal takes out one of them.
    m_collTimerListeners.push_back({target, timerID, period, period, false});
}

void Form::removeTimerListener(UIA::EventTarget* target, uint32_t timerID)
{
    // Entries already marked are passed over, so a second removal during the same tick reaches a
    // duplicate instead of marking the first one again.
    const auto it = std::find_if(m_collTimerListeners.begin(), m_collTimerListeners.end(), [&](const tTimerListener& l) {
        return !l.removed && l.target == target && l.timerID == timerID;
    });
    if (it == m_collTimerListeners.end())
        return;
    // During a tick the entry is only marked, so that the walk's indexes stay
    // valid; the walk drops marked entries when it ends.
    if (m_iTimerWalkDepth > 0)
        it->removed = true;
    else
        m_collTimerListeners.erase(it);
}

void Form::onTimerTick(UIA::EventData* data)
{
    // A depth and not a flag, because a handler may set off another tick inside this one; only the
    // outermost walk drops the marked entries.
    ++m_iTimerWalkDepth;
    // Listeners added by a handler start counting with the next tick.
    const size_t count = m_collTimerListeners.size();
    for (size_t i = 0; i < count; ++i) {
        tTimerListener& listener = m_collTimerListeners[i];
        if (listener.removed)
            continue;
        // With a period of 2, two ticks count from 2 to 1 and from 1 to 0, and the third one fires
        // and starts over. A period of 0 fires on each tick.
        if (listener.countdown != 0) {
            --listener.countdown;
            continue;
        }
        // Set before the event goes out, because a handler that adds a listener can make the
        // vector reallocate and leave this reference dangling. Nothing may use it after the call.
        listener.countdown = listener.period;
        listener.target->sendEvent(UIA::eEvtTimer, data);
    }
    if (--m_iTimerWalkDepth == 0)
        std::erase_if(m_collTimerListeners, [](const tTimerListener& l) { return l.removed; });
}

// --- Invalidation and opaque area -------------------------------------------------------

void Form::invalidate(uint32_t)
{
    // The flag overrides the collected region: getInvalidRegion then answers with the whole
    // visible size.
    m_bWholeFormInvalid = true;
    DETAIL::InvalidationStamp::note();
}

void Form::invalidateRegion(const GP::Region& region)
{
    GP::Region::add(m_invalidRegion, m_invalidRegion, region);
    DETAIL::InvalidationStamp::note();
}

void Form::invalidateRect(const GP::Rect& rect)
{
    if (rect.isEmpty())
        return;
    GP::Region::add(m_invalidRegion, m_invalidRegion, GP::Region(rect));
    DETAIL::InvalidationStamp::note();
}

bool Form::getInvalidRegion(GP::Region& out, uint32_t)
{
    // Fetching the damage also clears it, so a caller must repaint what it gets, as a second call
    // will not report it again.
    if (m_bWholeFormInvalid) {
        // Also drops the collected region and the aspects noted by the controls, hidden ones
        // included, since the whole form covers them all.
        resetInvalidRegion();
        out = sizeRect(getVisibleSize());
        return true;
    }
    out.clear();
    // out is emptied first, so the swap hands the collected region over and leaves the member
    // empty without a copy.
    out.swap(m_invalidRegion);
    GP::Region part;
    for (size_t i = 0; i < m_collControls.size(); ++i) {
        Control* control = m_collControls[i];
        // The aspects of a hidden control are not fetched here, so they stay pending.
        if (!control->isVisible())
            continue;
        if (control->getInvalidRegion(part, control->getAndClearInvalidAspects()))
            GP::Region::add(out, out, part);
    }
    return !out.isEmpty();
}

void Form::resetInvalidRegion()
{
    m_invalidRegion.clear();
    m_bWholeFormInvalid = false;
    for (Control* control : m_collControls)
        control->resetInvalidAspects();
}

void Form::setOptDataDirty()
{
    m_bOptDataDirty = true;
    // An opaque form reports its full rectangle whatever its controls do, so the container's own
    // data changes only when this form is transparent.
    if (m_pFormContainer && isTransparent())
        m_pFormContainer->onChildOptDataDirty();
}

void Form::setORBMode(eORBMode mode)
{
    if (m_eORBMode == eORBCached && mode == eORBCached)
        setOptDataDirty();
    m_eORBMode = mode;
}

bool Form::calcOpaqueControlRegion(GP::Region& out) const
{
    out.clear();
    bool any = false;
    GP::Region part;
    for (const Control* control : m_collControls) {
        if (control->isVisible() && control->getOpaqueRegion(part)) {
            GP::Region::add(out, out, part);
            any = true;
        }
    }
    return any;
}

// Goes from the front control down, each layer starting with a copy of the one above it. With
// opaque controls in layers 5 and 2 only, region 6 stays empty, region 5 holds the first control,
// 4 and 3 are copies of it, region 2 adds the second control, and 1 and 0 are copies of region 2.
void Form::recalcOptData()
{
    // Region L is the opaque area of the visible controls of layers L..6.
    auto it = m_collControls.rbegin();
    // Controls above the top layer take no part, and the layer order puts them all at the end of
    // the list.
    while (it != m_collControls.rend() && (*it)->getFormLayer() > kTopOpaqueLayer)
        ++it;
    uint32_t layer = kTopOpaqueLayer;
    m_layerRegions[layer].clear();
    GP::Region part;
    for (; it != m_collControls.rend(); ++it) {
        const Control* control = *it;
        // Relies on the layer order: a control of a higher layer turning up later would not match
        // on the way down, and the index would run below 0.
        while (control->getFormLayer() != layer) {
            m_layerRegions[layer - 1] = m_layerRegions[layer];
            --layer;
        }
        if (control->isVisible() && control->getOpaqueRegion(part))
            GP::Region::add(m_layerRegions[layer], m_layerRegions[layer], part);
    }
    for (; layer > 0; --layer)
        m_layerRegions[layer - 1] = m_layerRegions[layer];
    m_bOptDataDirty = false;
}

// --- Drawing ------------------------------------------------------------------------------

bool Form::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    // Has to come before the background is drawn, which uses region 0 as well.
    if (m_eORBMode == eORBCached && m_bOptDataDirty)
        recalcOptData();
    onDrawBackground(picture, update);
    GP::Region part;
    for (size_t i = 0; i < m_collControls.size(); ++i) {
        Control* control = m_collControls[i];
        const GP::Rect& r = control->getPosition();
        if (!control->isVisible() || update.testRect(r) == 1)
            continue;
        GP::Region::intersect(part, update, GP::Region(r));
        // From the top layer upwards there is no region of higher layers to take away.
        if (m_eORBMode == eORBCached && control->getFormLayer() < kTopOpaqueLayer) {
            // Takes away what opaque controls in higher layers will paint over: a control in layer
            // 2 loses region 3, the area of layers 3 to 6. Controls within one layer are not
            // clipped against each other.
            GP::Region::sub(part, part, m_layerRegions[control->getFormLayer() + 1]);
            if (part.isEmpty())
                continue;
        }
        control->onDraw(picture, part);
    }
    return true;
}

void Form::onDrawBackground(UIA::Picture& picture, const GP::Region& update)
{
    // Region 0 serves two modes: in the cached one recalcOptData has filled it, and in eORBCompute
    // it is worked out afresh for each draw.
    GP::Region& opaque = m_layerRegions[0];
    if (m_eORBMode == eORBCompute)
        calcOpaqueControlRegion(opaque);
    // In eORBNone whatever the region holds is ignored. Each update rectangle is either drawn in
    // full or left out; none is split.
    const bool skipOpaque = m_eORBMode != eORBNone && !opaque.isEmpty();
    const GP::Rect background = getBackgroundRect();
    for (const GP::Rect& r : update)
        if (!skipOpaque || opaque.testRect(r) != 0)
            onDrawBackground(picture, background, r);
}

void Form::onDrawBackground(UIA::Picture& picture, const GP::Rect& background, const GP::Rect& clip)
{
    m_background.draw(picture, background, 0, clip);
}

GP::Rect Form::getBackgroundRect() const
{
    // Takes the larger extent in each direction: a visible size of 300 by 100 and a form of 200 by
    // 150 give 300 by 150.
    const GP::Point visible = getVisibleSize();
    return GP::Rect(0, 0, std::max(visible.x, m_iWidth), std::max(visible.y, m_iHeight));
}

// --- Events ---------------------------------------------------------------------------------

template <class Filter>
bool Form::walkControls(uint32_t event, UIA::EventData* data, bool untilHandled, Filter filter)
{
    // Runs from the front control to the back one, so with untilHandled the front control has the
    // first say. The filter runs just before each send and so sees what earlier handlers have
    // changed.
    bool handled = false;
    ptrdiff_t i = ptrdiff_t(m_collControls.size()) - 1;
    while (i >= 0) {
        Control* control = m_collControls[size_t(i)];
        // Noted before the send as the place to resume. It is only compared with the list
        // afterwards, so it may have been deleted by then.
        Control* next = i > 0 ? m_collControls[size_t(i) - 1] : nullptr;
        if (filter(*control)) {
            m_bControlListChanged = false;
            if (control->sendEvent(event, data)) {
                handled = true;
                if (untilHandled)
                    return true;
            }
            if (m_bControlListChanged) {
                // The handler changed the list: go on with the control that
                // was next, wherever it is now.
                const auto it = std::find(m_collControls.begin(), m_collControls.end(), next);
                // With A, B, C in the list and C removed by its own handler, the walk goes on with
                // B. If the handler removes B too, the walk ends here and A does not get the
                // event.
                if (!next || it == m_collControls.end())
                    return handled;
                i = it - m_collControls.begin();
                // The index already stands on the next control, so the decrement below must be
                // skipped.
                continue;
            }
        }
        --i;
    }
    return handled;
}

// Input events go to visible, enabled controls and stop at the first that handles them. Events not
// picked out here go to all visible controls, disabled ones included, and the result tells whether
// any handled them. Timer events reach the registered listeners only.
bool Form::onEvent(uint32_t event, UIA::EventData* data)
{
    const auto shownAndEnabled = [](const Control& c) { return c.isVisible() && c.isEnabled(); };
    if (event == UIA::eEvtTimer) {
        onTimerTick(data);
        return true;
    }
    if (event >= UIA::eEvtMouseButton && event <= 1099)
        return onMouseEvent(event, static_cast<UIA::MouseEventData*>(data));
    if (event >= UIA::eEvtKeyDown && event <= 1199)
        return walkControls(event, data, true, shownAndEnabled);
    if (event == UIA::eEvtDragOver) {
        const auto* drag = static_cast<UIA::DragDropRequestEventData*>(data);
        return walkControls(event, data, true, [&](const Control& c) {
            return shownAndEnabled(c) && c.getPosition().contains(drag->x, drag->y);
        });
    }
    if (event == UIA::eEvtDrop)
        return false;
    if (event == eTkCaptureLost) {
        if (Control* capture = m_pCaptureControl) {
            capture->sendEvent(event, data);
            // The handler may have ended the capture itself or handed it to another control, so
            // only an unchanged one is released.
            if (m_pCaptureControl == capture)
                releaseMouseCapture();
        }
        return true;
    }
    if (event == eTkHintQuery) {
        const auto* hint = static_cast<HintQueryEventData*>(data);
        return walkControls(event, data, true, [&](const Control& c) {
            return shownAndEnabled(c) && c.getPosition().contains(hint->x, hint->y);
        });
    }
    return walkControls(event, data, false, [](const Control& c) { return c.isVisible(); });
}

bool Form::onMouseEvent(uint32_t event, UIA::MouseEventData* data)
{
    if (event == UIA::eEvtMouseLeave) {
        forgetHover(data);
        resetCursor();
        return false;
    }
    if (!isPointerEvent(event))
        return false;
    // The captured control gets the pointer events wherever the pointer is, with no hit test, and
    // the hover stays as it is until the capture ends.
    if (m_pCaptureControl) {
        const bool handled = m_pCaptureControl->sendEvent(event, data);
        // The capture ended (the button came up): the pointer may have left
        // the control it held, and no move told it so.
        if (!m_pCaptureControl)
            hover(findHoverControlAt(data->x, data->y), data);
        return handled;
    }
    // A member and not a local, so that a handler that removes or disables the control gets it
    // cleared through forgetHover, and hover below is not given a deleted control.
    m_pMouseOverCandidate = nullptr;
    const bool handled = walkControls(event, data, true, [&](const Control& c) {
        if (!c.isEnabled() || !c.getPosition().contains(data->x, data->y))
            return false;
        // The first match is the frontmost enabled control. It becomes the hovered one even if it
        // leaves the event to a control behind it.
        if (!m_pMouseOverCandidate)
            m_pMouseOverCandidate = const_cast<Control*>(&c);
        return true;
    });
    // A disabled control under the pointer (a lamp that shows a state) is
    // still hovered: it hears the pointer come and go, so it can show its
    // hint, but no move, button or wheel reaches it.
    Control* hovered = m_pMouseOverCandidate ? m_pMouseOverCandidate : findDisabledControlAt(data->x, data->y);
    m_pMouseOverCandidate = nullptr;
    hover(hovered, data);
    return handled;
}

void Form::hover(Control* control, UIA::MouseEventData* data)
{
    // A move within the same control sends neither enter nor leave.
    if (control == m_pMouseOverControl)
        return;
    if (m_pMouseOverControl) {
        m_pMouseOverControl->sendEvent(UIA::eEvtMouseLeave, data);
        // Falls between the leave and the enter, so that the old control's cursor goes and the new
        // control can set its own.
        resetCursor();
    }
    if (control)
        control->sendEvent(UIA::eEvtMouseEnter, data);
    m_pMouseOverControl = control;
}

// Makes the same choice as the walk in onMouseEvent without sending an event: an enabled control
// is preferred even when a disabled one lies in front of it.
Control* Form::findHoverControlAt(int32_t x, int32_t y) const
{
    for (auto it = m_collControls.rbegin(); it != m_collControls.rend(); ++it)
        if ((*it)->isEnabled() && (*it)->getPosition().contains(x, y))
            return *it;
    return findDisabledControlAt(x, y);
}

Control* Form::findDisabledControlAt(int32_t x, int32_t y) const
{
    for (auto it = m_collControls.rbegin(); it != m_collControls.rend(); ++it)
        if (!(*it)->isEnabled() && (*it)->isVisible() && (*it)->getPosition().contains(x, y))
            return *it;
    return nullptr;
}

// --- Coordinates and automation -------------------------------------------------------------

void Form::translatePointToScreen(GP::Point& point) const
{
    // Without a container the point stays in form coordinates; the other three translate methods
    // leave their argument unchanged in the same way.
    if (m_pFormContainer)
        m_pFormContainer->translatePointFormToScreen(*this, point);
}

void Form::translatePointToWindow(GP::Point& point) const
{
    if (m_pFormContainer)
        m_pFormContainer->translatePointFormToWindow(*this, point);
}

void Form::translateRectToScreen(GP::Rect& rect) const
{
    if (m_pFormContainer)
        m_pFormContainer->translateRectFormToScreen(*this, rect);
}

void Form::translateRectToWindow(GP::Rect& rect) const
{
    if (m_pFormContainer)
        m_pFormContainer->translateRectFormToWindow(*this, rect);
}

Control* Form::getAutomationControlUnderPoint(const GP::Point& point, int& automationID)
{
    for (auto it = m_collControls.rbegin(); it != m_collControls.rend(); ++it) {
        Control* control = *it;
        if (!control->isEnabled() || !control->getPosition().contains(point.x, point.y))
            continue;
        // An automatable control answers for itself and is not searched inside. Only one that is
        // not automatable but is a container passes the question on to its own forms.
        if (control->getAutomatable()) {
            const int32_t id = control->getAutomationID(point);
            // A negative ID means that the control offers nothing at this point, and the search
            // goes on behind it. automationID is not written here in that case.
            if (id >= 0) {
                automationID = id;
                return control;
            }
        } else if (FormContainer* inner = control->castToFormContainer()) {
            if (Control* found = inner->getAutomationControlUnderPoint(point, automationID))
                return found;
        }
    }
    return nullptr;
}

Control* Form::getControlWithAutomationID(int id)
{
    // -1 stands for no ID, so no control is asked about it.
    if (id == -1)
        return nullptr;
    for (auto it = m_collControls.rbegin(); it != m_collControls.rend(); ++it) {
        Control* control = *it;
        if (control->getAutomatable()) {
            if (control->getSupportsAutomationID(id))
                return control;
        } else if (FormContainer* inner = control->castToFormContainer()) {
            if (Control* found = inner->getControlWithAutomationID(id))
                return found;
        }
    }
    return nullptr;
}

// --- Form classes -----------------------------------------------------------------------------

void Form::addFormClass(const char* name, tFactory create) { m_collFormClasses.add(name, create); }

Form* Form::createObject(const char* name)
{
    // A name that was not registered gives null, so callers have to test the result.
    const FormClassEntry* entry = m_collFormClasses.find(name);
    return entry ? entry->factory() : nullptr;
}

// Afterwards createObject finds no class until addFormClass registers some again.
void Form::unregisterAllFormClasses() { m_collFormClasses.clear(); }

} // namespace QZ::XGL
