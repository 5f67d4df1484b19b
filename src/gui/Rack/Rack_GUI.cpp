/*
 * Keeps one frame per visible rack component, stacked from top to bottom, and scrolls over them. A
 * change of what is shown does not rearrange at once: requestRebuild disconnects the panels and
 * raises a counter, and onEventHandlerFinished later runs one rebuild, which removes the controls
 * and lets reArrange create and place them again. Scrolls go through setOrigin, which records them
 * for undo unless recording is switched off, as it is during a rebuild. Walks over the component
 * list run under view blocks, which may nest. The lookups at the end match components with their
 * frames and also serve the drag code.
 */
#include "src/gui/Rack/Rack_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Rack/PictureClip_GUI.h"
#include "src/gui/Rack/RackFrame_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "src/pm/Undo/UndoCommand_PM.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace QZ::VANE::GUI {

namespace {

// One scroll of the rack view. Each traversal swaps the view's origin with
// the stored one, so undo and redo of a series of scrolls move the view
// between where the series began and where it ended. The view may close
// while the undo history lives on: the command then does nothing.
class ScrollRack : public PM::UndoCommand {
public:
    // The shared cell reads null once the view is destroyed, which a plain pointer could not show.
    ScrollRack(std::shared_ptr<Rack*> rack, const GP::Point& origin, bool unclamped)
        : m_pRack(std::move(rack)), m_origin(origin), m_bUnclamped(unclamped)
    {
        setName(Rack::kScrollName);
    }
    // The direction is ignored because each run is a swap: a command made for -100 while the view
    // is at 0 moves it to -100 and keeps 0; the next run moves it back to 0 and keeps -100.
    bool traverseCommand(bool, eCommand) override
    {
        Rack* rack = *m_pRack;
        if (rack == nullptr)
            return true;
        const GP::Point current = rack->getOrigin();
        rack->moveOrigin(m_origin, m_bUnclamped);
        m_origin = current;
        return true;
    }
    bool isPartOfSequence() const override { return true; }
    int32_t getSequenceID() const override { return Rack::kScrollSequenceID; }
    // Both the ID and the name must match, so a command of another kind ends the series.
    bool isPartOfSameSequence(const PM::UndoCommand* other) const override
    {
        return other != nullptr && other->getSequenceID() == Rack::kScrollSequenceID &&
               other->getName() == Rack::kScrollName;
    }

private:
    std::shared_ptr<Rack*> m_pRack;
    GP::Point m_origin;
    bool m_bUnclamped;
};

} // namespace

// Only the outermost block of a view blocks the audio rack; nested ones just raise the depth, so
// methods that block can call each other. The const_cast lets const lookups block as well.
Rack::ViewBlock::ViewBlock(const Rack& rack) : m_rDepth(const_cast<Rack&>(rack).m_iViewBlocks)
{
    DB::Rack* model = rack.getDBRack();
    // The depth is raised even without a model, because the increment is evaluated before the null
    // test.
    if (m_rDepth++ == 0 && model != nullptr)
        model->getAudioRack().block(m_aBlocker, eRackViewAccess);
}

// Creates the cell that scroll commands share with the view.
Rack::Rack() : m_pSelf(std::make_shared<Rack*>(this)) {}

// Clears the shared cell first, so scroll commands that outlive the view find null, then gives
// back what the view still holds. releasePanePictures does nothing when deInit has already run.
Rack::~Rack()
{
    *m_pSelf = nullptr;
    releasePanePictures();
    releasePreview();
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->deActivateDNDShadow();
}

// ---- the database

DB::Rack* Rack::getDBRack() const
{
    // Looked up on each call; callers must expect null while the database or its sound database is
    // missing.
    DB::Database* database = getDatabasePtr();
    return database != nullptr && database->getSoundDatabase() != nullptr ? database->getSoundDatabase()->getRack()
                                                                          : nullptr;
}

DB::UIDatabaseKV* Rack::getUIDatabase() const
{
    DB::Database* database = getDatabasePtr();
    // Also null when the UI database is of another type.
    return database != nullptr ? dynamic_cast<DB::UIDatabaseKV*>(database->getUIDatabase()) : nullptr;
}

KorvaneFormManagerKV* Rack::getKVFormManager() const
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    return ui != nullptr ? dynamic_cast<KorvaneFormManagerKV*>(ui->getFormManager()) : nullptr;
}

// ---- the form

// The scroll pane's pictures: which panel, which picture of the skin.
namespace {
using PaneSetter = void (XGL::DETAIL::ScrollablePane::*)(UIA::Picture*, XGL::PictureManager*);
// Allocation and release walk the same table, so a picture added here is handled by both.
struct PanePicture {
    PaneSetter set;
    uint32_t id;
};
using Pane = XGL::DETAIL::ScrollablePane;
const PanePicture kPanePictures[] = {
    {&Pane::setHorzScrollbarFGExternalPicture, Rack::kHorzHandlePicture},
    {&Pane::setHorzScrollbarBGExternalPicture, Rack::kHorzTrackPicture},
    {&Pane::setVertScrollbarFGExternalPicture, Rack::kVertHandlePicture},
    {&Pane::setVertScrollbarBGExternalPicture, Rack::kVertTrackPicture},
    {&Pane::setVertZISUBtnExternalPicture, Rack::kUpButtonPicture},
    {&Pane::setVertZOSDBtnExternalPicture, Rack::kDownButtonPicture},
};
} // namespace

bool Rack::init()
{
    // The setters share one signature, so a single loop gives all of these parts the same draw
    // mode.
    for (auto setMode : {&Rack::setHorzScrollbarFGDrawMode, &Rack::setHorzScrollbarBGDrawMode,
                         &Rack::setVertScrollbarFGDrawMode, &Rack::setVertScrollbarBGDrawMode,
                         &Rack::setVertZISUBtnDrawMode, &Rack::setVertZOSDBtnDrawMode})
        (this->*setMode)(XGL::eDrawMode(3));
    setScrollbarWidth(kScrollBarWidth);
    setVertScrollbarVisibility(eVisibleAlways);
    setHorzScrollbarVisibility(eVisibleNever);
    // The left and right borders also fix the widths of the rails drawn in onDrawBackground.
    setPaneBorderLeft(22);
    setPaneBorderRight(21);
    setPaneBorderTop(23);
    setPaneBorderBottom(22);
    setSBHandleOffset(GP::Point(0, 0));
    const bool ok = EasyScrollableForm::init();
    allocPanePictures();
    // No frames are built here; the raised counter makes onEventHandlerFinished do it once the
    // database is initialised.
    ++m_iPendingRebuilds;
    invalidate(0);
    return ok;
}

void Rack::deInit()
{
    releasePanePictures();
    EasyScrollableForm::deInit();
}

// The pane keeps only picture IDs: the view takes the pictures from the
// picture manager itself and gives them back when it is de-initialised.
void Rack::allocPanePictures()
{
    XGL::PictureManager* manager = getPictureManager();
    // The flag keeps a second call from allocating the pictures again; releasePanePictures clears
    // it.
    if (manager == nullptr || m_bPanePictures)
        return;
    for (const PanePicture& pane : kPanePictures) {
        (this->*pane.set)(manager->allocResource(pane.id, getForceOriginalSkin()), manager);
    }
    m_bPanePictures = true;
}

void Rack::releasePanePictures()
{
    XGL::PictureManager* manager = getPictureManager();
    if (manager == nullptr || !m_bPanePictures)
        return;
    for (const PanePicture& pane : kPanePictures) {
        (this->*pane.set)(nullptr, manager);
        // The pane has let go of the picture just before, so it does not point at a released one.
        manager->releaseResource(pane.id);
    }
    m_bPanePictures = false;
}

bool Rack::onEvent(uint32_t event, UIA::EventData* data)
{
    // The cast relies on the mouse events having consecutive IDs from button to leave.
    if (data != nullptr && event >= UIA::eEvtMouseButton && event <= UIA::eEvtMouseLeave) {
        // The frames take most mouse events; the view still knows where the
        // pointer is, for the grab offset of a drag.
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        setLastMousePosition(GP::Point(mouse->x, mouse->y));
    }
    if (event != UIA::eEvtMouseWheel)
        return EasyScrollableForm::onEvent(event, data);
    try {
        auto* wheel = static_cast<UIA::MouseWheelEventData*>(data);
        if (wheel == nullptr)
            return false;
        // A knob, fader or value field under the pointer turns; elsewhere
        // the rack scrolls.
        if (offerToContent(event, wheel))
            return true;
        const float step = (wheel->modifiers & kWheelCommandBit) != 0 ? float(kWheelCommandStep) : float(kWheelStep);
        const GP::Point origin = getOrigin();
        // A whole wheel unit moves the origin by one step, half a unit by half a step. A positive
        // delta raises the origin and so moves the content down.
        const float y =
            float(origin.y) + float(wheel->delta) / float(UIA::MouseWheelEventData::getDeltaUnit()) * step;
        setOrigin(GP::Point(origin.x, int(y)), false);
        return true;
    } catch (...) {
        // An exception from the panels or from the scroll stops here, and the event counts as not
        // handled.
        return false;
    }
}

void Rack::getTotalSize(int& width, int& height) const
{
    // Both values date from the last reArrange and do not change in between.
    width = m_iTotalWidth;
    height = m_iTotalHeight;
}

bool Rack::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    ViewBlock block(*this);
    const GP::Point size = getVisibleSize();
    for (const GP::Rect& rect : update)
        onDrawBackground(picture, GP::Rect(0, 0, size.x, size.y), rect);
    // The background stays fixed behind the scrolling frames.
    m_bDrawBackground = false;
    // While the flag is down, onDrawBackground returns at once, so the base class adds no second
    // background over the one just drawn. It has to be raised again for the next draw.
    const bool drawn = ScrollableForm::onDraw(picture, update);
    m_bDrawBackground = true;
    return drawn;
}

void Rack::onDrawBackground(UIA::Picture& picture, const GP::Rect& background, const GP::Rect& clip)
{
    if (!m_bDrawBackground)
        return;
    XGL::Form::onDrawBackground(picture, background, clip);
    const PictureClip clipped(picture, clip);
    // The rails sit in the pane's side borders; the scroll bar runs inside
    // the right one.
    const GP::Rect& borders = getPaneBorders();
    // The border rectangle holds four widths, not two corners: x1 is the left border and x2 the
    // right one, 22 and 21 as set in init.
    drawRail(picture, GP::Rect(background.x1, background.y1, background.x1 + borders.x1, background.y2));
    drawRail(picture, GP::Rect(background.x2 - borders.x2, background.y1, background.x2, background.y2));
}

// A brushed steel rail with a mounting hole every rack unit.
void Rack::drawRail(UIA::Picture& picture, const GP::Rect& rail)
{
    const int w = rail.getWidth();
    // This also keeps w - 1 above zero for the division below.
    if (w <= 4)
        return;
    for (int x = 0; x < w; ++x) {
        // Lit from the left: a bright ridge a third of the way in.
        const float t = float(x) / float(w - 1);
        const float ridge = 1.0f - std::min(1.0f, std::abs(t - 0.33f) * 2.2f);
        // The level stays between 70 and 150, so the largest channel is 160 and none spills into
        // its neighbour. On a rail 22 wide, column 0 gives 91, column 7 the peak of 149 and column
        // 21 gives 70.
        const uint32_t level = uint32_t(70.0f + 80.0f * ridge);
        picture.fillArea(rail.x1 + x, rail.y1, 1, rail.getHeight(),
                         0xFF000000u | (level << 16) | ((level + 4) << 8) | (level + 10));
    }
    picture.drawLineV(rail.x1, rail.y1, rail.getHeight(), kRailEdge);
    picture.drawLineV(rail.x2 - 1, rail.y1, rail.getHeight(), kRailEdge);
    // A rail 22 wide gets holes 10 wide that start at column 6; a narrow rail still gets 4.
    const int holeW = std::max(4, w / 2 - 1);
    const int holeX = rail.x1 + (w - holeW) / 2;
    // The first hole is centred half a rack unit below the top of the rail.
    for (int y = rail.y1 + kRackUnit / 2 - kHoleHeight / 2; y < rail.y2; y += kRackUnit) {
        picture.fillArea(holeX, y, holeW, kHoleHeight, kHoleColour);
        picture.drawLineH(holeX, y + kHoleHeight, holeW, kHoleLight);
    }
}

bool Rack::onTimer(unsigned int)
{
    // The timer keeps the scroll going while the pointer rests near an edge.
    doAutoScroll();
    return true;
}

// Ends the view's part in a drag and disconnects the panels. As rebuild calls it first, a drag
// under way at that moment loses its drop position and grab offset.
void Rack::shutDown()
{
    EasyScrollableForm::shutDown();
    m_pDropBefore = nullptr;
    m_pDraggedComponent = nullptr;
    m_grabOffset = GP::Point();
    m_dragPoint = GP::Point();
    m_bAutoScroll = false;
    m_bDragOver = false;
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->deActivateDNDShadow();
    if (hasMouseCapture())
        releaseMouseCapture();
    disconnectComponents();
}

void Rack::removeEverything()
{
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->deActivateDNDShadow();
    removeAllControls();
}

// ---- scrolling

void Rack::setOrigin(GP::Point origin, bool unclamped)
{
    // An unchanged origin must not add an empty undo step.
    if (origin == getOrigin())
        return;
    PM::UndoBuffer* buffer = getUndoBuffer();
    // With redos waiting the view moves without a command, so scrolling after an undo leaves the
    // redo list as it is.
    if (buffer == nullptr || buffer->getNumRedos() > 0 || !m_bRecordScrolls) {
        moveOrigin(origin, unclamped);
        return;
    }
    addTheCommand(new ScrollRack(m_pSelf, origin, unclamped), eRackParameterEdit);
}

// Brings a component and its group into view, or remembers it: a deferred request, or a component
// that is not in the rack yet, becomes m_pScrollTarget, which reArrange takes up once the frames
// exist.
void Rack::scrollToComponent(COMP::Component* component, bool deferred)
{
    DB::Rack* rack = getDBRack();
    if (deferred || rack == nullptr || !rack->isComponentInRack(component)) {
        m_pScrollTarget = component;
        return;
    }
    const RackFrame* frame = getFrameFor(component);
    if (frame == nullptr)
        return;
    const int top = frame->getPosition().y1;
    const int bottom = frameBottomOfGroup(component, *frame);
    const GP::Rect& view = getWorkArea();
    const GP::Point origin = getOrigin();
    // The visible content runs from view.y1 - origin.y to view.y2 - origin.y. For a view from 23
    // to 423 and an origin of -200 that is 223 to 623: a top at 100 gives the origin 23 - 100 =
    // -77, a bottom at 700 gives 423 - 700 = -277.
    if (top < view.y1 - origin.y)
        setOrigin(GP::Point(0, view.y1 - top), false);
    else if (bottom > view.y2 - origin.y)
        setOrigin(GP::Point(0, view.y2 - bottom), false);
    // Reached only when there is a frame; without one an earlier target is kept for a later
    // rebuild.
    m_pScrollTarget = nullptr;
}

// The bottom of the component's frame, or of the frame of its last implicit
// sub-component when that has one.
int Rack::frameBottomOfGroup(const COMP::Component* component, const RackFrame& frame) const
{
    const int count = component->getNumImplicitSubComponents();
    const RackFrame* last = count > 0 ? getFrameFor(component->getImplicitSubComponent(count - 1)) : nullptr;
    return last != nullptr ? last->getPosition().y2 : frame.getPosition().y2;
}

void Rack::doAutoScroll()
{
    if (!m_bAutoScroll)
        return;
    const GP::Point size = getVisibleSize();
    const int w = size.x;
    const int h = size.y;
    const GP::Point p = m_dragPoint;
    GP::Point origin = getOrigin();
    const bool inWidth = p.x >= 0 && p.x < w;
    const bool inHeight = p.y >= 0 && p.y < h;
    // The bands are tested in the order top, bottom, left, right, so in a corner the view scrolls
    // vertically. Raising the origin shows what lies above; a pointer outside the view scrolls
    // nothing.
    if (w > 0 && inWidth && p.y >= 0 && p.y < kAutoScrollBand)
        origin.y += kAutoScrollStep;
    else if (w > 0 && inWidth && p.y >= h - kAutoScrollBand && p.y < h)
        origin.y -= kAutoScrollStep;
    else if (h > 0 && inHeight && p.x >= 0 && p.x < kAutoScrollBand)
        origin.x += kAutoScrollStep;
    else if (h > 0 && inHeight && p.x >= w - kAutoScrollBand && p.x < w)
        origin.x -= kAutoScrollStep;
    setOrigin(origin, false);
}

// ---- rebuild

void Rack::requestRebuild()
{
    // Counted, never waited for: a request made while a rebuild runs (from
    // inside it) leaves a rebuild due after the next event.
    disconnectComponents();
    ++m_iPendingRebuilds;
}

void Rack::setFullReArrange() { requestRebuild(); }

void Rack::disconnectComponents()
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return;
    ViewBlock block(*this);
    for (COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext()) {
        // Components without a current panel are passed over, as there is nothing to disconnect.
        if (c->isComponentVisible() && c->hasCurrentUI())
            c->getCurrentUI()->disconnect();
    }
}

void Rack::disableComponentUI(unsigned long uiID)
{
    ViewBlock block(*this);
    // A frame's ID is the component's UI ID plus kBaseID, as given in reArrange. Without such a
    // frame nothing on the view changes, so no rebuild is due.
    if (getControl(uint32_t(uiID + kBaseID)) != nullptr)
        requestRebuild();
}

void Rack::switchComponentVisible(COMP::Component* component)
{
    if (component == nullptr)
        return;
    component->setComponentVisible(!component->isComponentVisible());
    requestRebuild();
}

// Runs one rebuild however many requests have piled up. While the database is not initialised, or
// a rebuild is running, the requests stay pending.
void Rack::onEventHandlerFinished()
{
    DB::Database* database = getDatabasePtr();
    if (m_iPendingRebuilds == 0 || m_iRebuildsRunning > 0 || database == nullptr || !database->isInitialized())
        return;
    ViewBlock block(*this);
    ++m_iRebuildsRunning;
    // Reset before the rebuild, not after it, or requests made while it runs would be lost.
    m_iPendingRebuilds = 0;
    const bool record = m_bRecordScrolls;
    m_bRecordScrolls = false;
    rebuild();
    m_bRecordScrolls = record;
    --m_iRebuildsRunning;
}

// The order matters: shutDown disconnects the panels before their frames are removed, and the UI
// database is told about the controller assignments only after the new frames are in place.
void Rack::rebuild()
{
    shutDown();
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (ui != nullptr)
        ui->deActivateDNDShadow();
    removeAllControls();
    reArrange();
    if (DB::Database* database = getDatabasePtr())
        database->getUIDatabase()->onControllerAssignmentChanged();
    ++m_iRebuildCount;
}

// Stacks the frames in rack order and measures the content. The first starts at the top of the
// work area: with a top of 23 and a height of 40 it ends at 63, and the next starts at 63 plus
// getSpaceBetween.
void Rack::reArrange()
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return;
    ViewBlock block(*this);
    const GP::Rect& view = getWorkArea();
    m_iTotalWidth = 0;
    int height = 0;
    for (COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext()) {
        if (!c->isComponentVisible())
            continue;
        const uint32_t id = uint32_t(c->getComponentUIID() + kBaseID);
        // An existing frame with this ID is used again; after rebuild has removed the controls,
        // new ones are made.
        XGL::Control* frame = getControl(id);
        if (frame == nullptr) {
            auto* made = new RackFrame();
            made->setID(id);
            made->setComponent(c);
            addControl(made);
            frame = made;
        }
        // A frame brings its own width and height; only its place is decided here.
        const GP::Rect& r = frame->getPosition();
        frame->setPosition(GP::Rect(view.x1, view.y1 + height, view.x1 + r.getWidth(), view.y1 + height + r.getHeight()));
        m_iTotalWidth = std::max(m_iTotalWidth, r.getWidth());
        // The gap is added after the last frame too, so the total height includes it.
        height += frame->getPosition().getHeight() + getSpaceBetween();
        // getFrameFor passes over disabled or invisible frames, so both settings must be made
        // before the scroll target is looked up below.
        frame->setEnable(true);
        frame->setVisible(true);
    }
    m_iTotalHeight = height;
    // The view follows what the user's last step brought (a component
    // inserted, a tool shown) and keeps its origin within the new content:
    // that step stays the one to undo, the view's moves are no steps of
    // their own.
    const bool record = m_bRecordScrolls;
    m_bRecordScrolls = false;
    if (m_pScrollTarget != nullptr)
        scrollToComponent(m_pScrollTarget, false);
    recalcLayout();
    m_bRecordScrolls = record;
}

// ---- tools

namespace {
// A tool the rack does not have counts as visible, and the getters below answer the same while
// there is no rack.
bool visibleOr(const COMP::Component* tool) { return tool == nullptr || tool->isComponentVisible(); }
} // namespace

bool Rack::getTunerVisibility() const { return getDBRack() == nullptr || visibleOr(getDBRack()->getTuner()); }
bool Rack::getMetronomVisibility() const { return getDBRack() == nullptr || visibleOr(getDBRack()->getMetronom()); }
bool Rack::getPlayerVisibility() const { return getDBRack() == nullptr || visibleOr(getDBRack()->getPlayer()); }
bool Rack::getSecondPlayerVisibility() const
{
    return getDBRack() == nullptr || visibleOr(getDBRack()->getSecondPlayer());
}

void Rack::invalidateToolBar()
{
    if (KorvaneFormManagerKV* forms = getKVFormManager())
        forms->getToolBar()->invalidate(0);
}

void Rack::switchTunerVisibility()
{
    COMP::Component* tuner = getDBRack() != nullptr ? getDBRack()->getTuner() : nullptr;
    if (tuner == nullptr)
        return;
    // The tuner shows exactly while it runs.
    if (tuner->isComponentVisible()) {
        // Suspending takes the place of setComponentVisible here, as resuming does in the other
        // branch.
        tuner->suspend();
    } else {
        tuner->resume();
        // A hidden tuner has no frame before the rebuild, so the scroll is left to reArrange.
        scrollToComponent(tuner, true);
    }
    invalidateToolBar();
    requestRebuild();
}

void Rack::switchMetronomVisibility()
{
    COMP::Component* metronome = getDBRack() != nullptr ? getDBRack()->getMetronom() : nullptr;
    if (metronome == nullptr)
        return;
    const bool show = !metronome->isComponentVisible();
    metronome->setComponentVisible(show);
    // A metronome that is being put away does not become the scroll target.
    if (show)
        scrollToComponent(metronome, true);
    invalidateToolBar();
    requestRebuild();
}

void Rack::switchPlayerVisibility() { switchDeckVisibility(getDBRack() != nullptr ? getDBRack()->getPlayer() : nullptr); }

void Rack::switchSecondPlayerVisibility()
{
    switchDeckVisibility(getDBRack() != nullptr ? getDBRack()->getSecondPlayer() : nullptr);
}

// A tape deck shown or put away; it becomes the scroll target either way and
// stays one until it has a frame.
void Rack::switchDeckVisibility(COMP::Component* deck)
{
    if (deck == nullptr)
        return;
    // This already requests a rebuild; the request at the end only raises the counter again, and
    // one rebuild serves both.
    switchComponentVisible(deck);
    invalidateToolBar();
    scrollToComponent(deck, true);
    requestRebuild();
}

void Rack::minimizeAll()
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return;
    {
        ViewBlock block(*this);
        for (COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext()) {
            // A second minimise-all stores only the panels opened since.
            if (!m_bAllMinimized || c->getViewMode() != COMP::Component::eSmall) {
                // The first pass also stores the mode of panels that are small already, so
                // restoreAll can give each one back what it had. If one is then opened big, a
                // second pass stores big for it and leaves the other stored modes alone.
                c->storeViewMode();
                c->setViewMode(COMP::Component::eSmall);
            }
        }
    }
    m_bAllMinimized = true;
    requestRebuild();
}

// Clearing the flag makes the next minimise-all store the modes of all components again.
void Rack::restoreAll()
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return;
    {
        ViewBlock block(*this);
        for (COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext())
            c->restoreViewMode();
    }
    m_bAllMinimized = false;
    requestRebuild();
}

// ---- lookups

RackFrame* Rack::getFrameFor(const COMP::Component* component) const
{
    if (component == nullptr || getDBRack() == nullptr)
        return nullptr;
    ViewBlock block(*this);
    for (XGL::Control* control : getControls()) {
        auto* frame = dynamic_cast<RackFrame*>(control);
        // A disabled or invisible frame is treated as if it did not exist, so callers must expect
        // null for a component that is in the rack.
        if (frame != nullptr && frame->isEnabled() && frame->isVisible() && frame->getComponent() == component)
            return frame;
    }
    return nullptr;
}

// Only the height counts, so a point beside a frame still finds it. The point is in view
// coordinates. Both edges are left out: with an origin of 0, a frame from 23 to 63 answers to 24
// up to 62.
RackFrame* Rack::getRackFrameAt(const GP::Point& point) const
{
    const int y = point.y - getOrigin().y;
    for (XGL::Control* control : getControls()) {
        auto* frame = dynamic_cast<RackFrame*>(control);
        if (frame != nullptr && frame->isEnabled() && frame->isVisible() && frame->getPosition().y1 < y &&
            y < frame->getPosition().y2)
            return frame;
    }
    return nullptr;
}

// Goes by the largest bottom edge, not by the order of the controls. When no frame is enabled and
// visible, the first control is taken, which gives null if it is not a RackFrame.
RackFrame* Rack::getDeepestRackFrame() const
{
    RackFrame* deepest = nullptr;
    for (XGL::Control* control : getControls()) {
        auto* frame = dynamic_cast<RackFrame*>(control);
        if (frame != nullptr && frame->isEnabled() && frame->isVisible() &&
            (deepest == nullptr || frame->getPosition().y2 > deepest->getPosition().y2))
            deepest = frame;
    }
    if (deepest == nullptr && !getControls().empty())
        deepest = dynamic_cast<RackFrame*>(getControls().front());
    return deepest;
}

// A visible component is its own result; a caller that wants a real predecessor has to step back
// first, as getDropAfterFrame does.
COMP::Component* Rack::getPrevVisibleComponent(const COMP::Component* component) const
{
    DB::Rack* rack = getDBRack();
    auto* c = const_cast<COMP::Component*>(component);
    // Without a rack the walk does not start, and the component comes back as given, even a hidden
    // one.
    while (rack != nullptr && c != nullptr && !c->isComponentVisible())
        c = rack->getPrevComponent(c, false);
    return c;
}

// Follows the components' own links, so it needs no rack; the result is null when everything from
// here on is hidden.
COMP::Component* Rack::getNextVisibleComponent(const COMP::Component* component) const
{
    auto* c = const_cast<COMP::Component*>(component);
    while (c != nullptr && !c->isComponentVisible())
        c = c->getNext();
    return c;
}

} // namespace QZ::VANE::GUI
