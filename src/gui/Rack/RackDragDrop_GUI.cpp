// The rack view's side of component drags: starting a drag from a panel,
// the drop position and its validity, the shadow, the drop marks and the
// drop itself.
#include "src/gui/Rack/Rack_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/DragDropComponent_GUI.h"
#include "src/gui/Rack/RackFrame_GUI.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"

#include <string>

namespace QZ::VANE::GUI {

namespace {

// Data carried by the event wins when it really is a DragDropComponent; otherwise the UI
// database's own record is used. The result is null when that is missing too.
DragDropComponent* dragDataOf(UIA::DragDropEventData* event, DB::UIDatabaseKV* ui)
{
    if (auto* data = dynamic_cast<DragDropComponent*>(event != nullptr ? event->data : nullptr))
        return data;
    return ui != nullptr ? &ui->getDNDComponentData() : nullptr;
}

} // namespace

// Fills the UI database's drag record before the drag manager takes over. The component is what
// moves; grabbed, when given, only supplies the frame from which the horizontal grab offset is
// measured.
void Rack::startDragNDrop(COMP::Component* component, COMP::Component* grabbed)
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (component == nullptr || ui == nullptr)
        return;
    UIA::DragDropManager::DragProcessDescr descr = ui->getDNDComponentDescriptor(this);
    {
        // The block covers just the reads of the rack and its frames and ends before
        // startDragProcess, so it is not held across that call.
        ViewBlock block(*this);
        const COMP::Component* reference = grabbed != nullptr ? grabbed : component;
        DragDropComponent& data = ui->getDNDComponentData();
        data.m_pComponent = component;
        // A component pointer with the ID -1 marks a move; a new component has a null pointer and
        // its table ID instead.
        data.m_iComponentID = -1;
        m_pDraggedComponent = component;
        const RackFrame* referenceFrame = getFrameFor(reference);
        const RackFrame* componentFrame = getFrameFor(component);
        if (referenceFrame != nullptr && componentFrame != nullptr) {
            const GP::Point& mouse = getLastMousePosition();
            const GP::Point origin = getOrigin();
            const GP::Rect& r = referenceFrame->getPosition();
            // In y the value r.y1 cancels out, which leaves the pointer's distance from the top of
            // the dragged component's frame: with the mouse at 150, an origin of -100 and that
            // frame at 200 the offset is 150 + 100 - 200 = 50.
            m_grabOffset = GP::Point(mouse.x - r.x1 - origin.x,
                                     mouse.y - r.y1 - origin.y + r.y1 - componentFrame->getPosition().y1);
        }
        descr.data = &data;
        // The record belongs to the UI database and serves later drags as well, so the drag
        // process must not take it over.
        descr.ownsData = false;
    }
    UIA::DragDropManager::startDragProcess(descr);
}

// The rack becomes the target only for the rack component format, and each accepted request moves
// the shadow and the drop position through onDrag.
bool Rack::onDragDropRequest(UIA::DragDropRequestEventData* event)
{
    if (event == nullptr)
        return false;
    const GP::Point point(event->x, event->y);
    if (event->format != DB::UIDatabaseKV::getComponentDDFormat()) {
        // A drag of another kind still scrolls the rack near its edges.
        event->target = nullptr;
        m_bAutoScroll = true;
        m_dragPoint = point;
        return false;
    }
    DragDropComponent* data = dragDataOf(event, getUIDatabase());
    // A new component is known only by its table ID so far, so a preview stands in for it; a move
    // keeps the pointer set by startDragNDrop.
    if (data != nullptr && data->m_pComponent == nullptr && data->m_iComponentID != -1)
        m_pDraggedComponent = previewFor(data->m_iComponentID);
    event->target = this;
    onDrag(point);
    return true;
}

// One preview per drag and type: the drop rules ask a component of the
// dragged type; it never enters the rack.
COMP::Component* Rack::previewFor(int32_t tableID)
{
    if (m_pPreviewComponent != nullptr && int32_t(m_pPreviewComponent->getComponentsTableID()) == tableID)
        return m_pPreviewComponent;
    // The old preview has to go first, since the field holds a single one and the new pointer
    // would overwrite it.
    releasePreview();
    DB::Database* database = getDatabasePtr();
    if (database != nullptr && database->getComponentsDatabase() != nullptr)
        m_pPreviewComponent = database->getComponentsDatabase()->createComponent(tableID);
    return m_pPreviewComponent;
}

void Rack::releasePreview()
{
    if (m_pPreviewComponent == nullptr)
        return;
    // The drag pointer may refer to the preview, so it is cleared before the deletion and does not
    // dangle.
    if (m_pDraggedComponent == m_pPreviewComponent)
        m_pDraggedComponent = nullptr;
    DB::Database* database = getDatabasePtr();
    if (database != nullptr && database->getComponentsDatabase() != nullptr)
        database->getComponentsDatabase()->deleteComponent(m_pPreviewComponent, true, false);
    m_pPreviewComponent = nullptr;
}

// Takes the pointer in view coordinates. A component already in the rack keeps its grab offset and
// gets a shadow as tall as its group; a new one, known by its preview, gets the fixed height and
// grab offset.
void Rack::onDrag(const GP::Point& point)
{
    m_bDragOver = true;
    int height = kNewShadowHeight;
    {
        ViewBlock block(*this);
        setMouseCapture();
        setDropPosition(point);
        const RackFrame* frame = m_pDraggedComponent != nullptr && m_pDraggedComponent != m_pPreviewComponent
                                     ? getFrameFor(m_pDraggedComponent)
                                     : nullptr;
        if (frame != nullptr)
            height = frameBottomOfGroup(m_pDraggedComponent, *frame) - frame->getPosition().y1;
        else
            m_grabOffset = GP::Point(kNewShadowGrab, kNewShadowGrab);
    }
    const GP::Point origin = getOrigin();
    // The top is in content coordinates: with the pointer at 300, an origin of -100 and a grab
    // offset of 50 it is 300 + 100 - 50 = 350. The left edge follows the work area, not the
    // pointer.
    GP::Point topLeft(getWorkArea().x1 - origin.x, point.y - origin.y - m_grabOffset.y);
    translatePointToWindow(topLeft);
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->activateDNDShadow(topLeft, GP::Point(m_iTotalWidth, height), 0);
    m_bAutoScroll = true;
    invalidate(0);
}

// Stores in m_pDropBefore the component before which a drop would land, or null when no position
// is found. The pointer picks a frame, the half it is in picks the side, and the rules of the
// neighbours then confirm, shift or reject that choice.
void Rack::setDropPosition(const GP::Point& point)
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return;
    ViewBlock block(*this);
    const int y = point.y - getOrigin().y;
    const RackFrame* frame = getRackFrameAt(point);
    // getRackFrameAt leaves out a frame's edges, so a point on a seam finds nothing. Looking 10
    // pixels higher finds the frame above, also for a point just under the last one.
    if (frame == nullptr)
        frame = getRackFrameAt(GP::Point(point.x, point.y - 10));
    COMP::Component* position = nullptr;
    if (frame != nullptr && frame->getComponent() != nullptr) {
        COMP::Component* c = frame->getComponent();
        const auto* master = const_cast<COMP::Component*>(c->getMasterForImplictComponent());
        // Members and head both count as grouped: a member has another component as its master,
        // the head has implicit sub-components.
        const bool grouped = (master != nullptr && master != c) || c->getNumImplicitSubComponents() > 0;
        if (grouped && c->isUnityWithImplictComponents()) {
            // The group is one block: before its master or after its last member.
            auto* head = const_cast<COMP::Component*>(master != nullptr ? master : c);
            const RackFrame* headFrame = getFrameFor(head);
            const int count = head->getNumImplicitSubComponents();
            COMP::Component* last = count > 0 ? head->getImplicitSubComponent(count - 1) : head;
            const int top = headFrame != nullptr ? headFrame->getPosition().y1 : frame->getPosition().y1;
            const int bottom = headFrame != nullptr ? frameBottomOfGroup(head, *headFrame) : frame->getPosition().y2;
            // For a group from 100 to 300 the middle is 200: a pointer at 220 gives the component
            // after the last member, one at 150 gives the head.
            position = y > (top + bottom) / 2 ? last->getNext() : head;
        } else {
            const GP::Rect& r = frame->getPosition();
            position = y > (r.y1 + r.y2) / 2 ? rack->getNextComponent(c, false) : c;
        }
    }
    // Either no frame was under the pointer or nothing follows the chosen one; the component of
    // the lowest frame is tried instead.
    if (position == nullptr) {
        const RackFrame* deepest = getDeepestRackFrame();
        position = deepest != nullptr ? deepest->getComponent() : nullptr;
    }
    if (position != nullptr) {
        // Sets the search direction for a component that is not in the rack: down if the position
        // would take it as its next, otherwise up. The search stops at the first valid position or
        // at null.
        const bool accepts = position->acceptsAsNextComponent(m_pDraggedComponent);
        if (m_pDraggedComponent != nullptr && rack->isComponentInRack(m_pDraggedComponent)) {
            // A move gets no search: an invalid position is none.
            if (!isDroppingPossibe(position, m_pDraggedComponent))
                position = nullptr;
        } else if (accepts) {
            while (position != nullptr && !isDroppingPossibe(position, m_pDraggedComponent))
                position = rack->getNextComponent(position, false);
        } else {
            while (position != nullptr && !isDroppingPossibe(position, m_pDraggedComponent))
                position = rack->getPrevComponent(position, false);
        }
    }
    m_pDropBefore = position;
    m_dragPoint = point;
}

// Three components must agree: the one after the gap, the one before it and the dragged one. A
// position without a previous component is refused, and a null position is decided by the dragged
// component alone.
bool Rack::isDroppingPossibe(COMP::Component* before, COMP::Component* dragged) const
{
    DB::Rack* rack = getDBRack();
    if (rack == nullptr)
        return false;
    ViewBlock block(*this);
    if (before == nullptr)
        return dragged == nullptr || dragged->canBeDroppedBefore(nullptr);
    COMP::Component* previous = rack->getPrevComponent(before, false);
    return before->acceptsAsPrevComponent(dragged) && previous != nullptr &&
           previous->acceptsAsNextComponent(dragged) && (dragged == nullptr || dragged->canBeDroppedBefore(before));
}

bool Rack::onDragDropReceive(UIA::DragDropReceiveEventData* event)
{
    DB::Rack* rack = getDBRack();
    DB::UIDatabaseKV* ui = getUIDatabase();
    DragDropComponent* data = dragDataOf(event, ui);
    DB::Database* database = getDatabasePtr();
    if (rack == nullptr || data == nullptr || database == nullptr || database->getComponentsDatabase() == nullptr)
        return false;
    COMP::Component* component = data->m_pComponent;
    // The pointer dates from the start of the drag; a component that has left the rack since then
    // is not inserted.
    if (component != nullptr && !rack->isComponentInRack(component))
        return false;
    const bool isNew = component == nullptr;
    // What enters the rack is a fresh component, not the preview that was used to find the
    // position.
    if (isNew)
        component = database->getComponentsDatabase()->createComponent(data->m_iComponentID);
    bool dropped = false;
    // The position was found with the preview, so the rules are asked again with the component
    // that is really inserted.
    if (component != nullptr && isDroppingPossibe(m_pDropBefore, component)) {
        insertDropped(component, isNew);
        dropped = true;
    } else if (isNew && component != nullptr) {
        // A refused new component is in no rack, so it has to be deleted here.
        database->getComponentsDatabase()->deleteComponent(component, true, false);
    }
    if (ui != nullptr)
        ui->getDNDComponentData().reset();
    return dropped;
}

// One transaction and one compilation: the component (or the moved group)
// and, for a new component, its automatic followers in order after it.
void Rack::insertDropped(COMP::Component* component, bool isNew)
{
    DB::Rack* rack = getDBRack();
    DB::ComponentsDatabase* components = getDatabasePtr()->getComponentsDatabase();
    const std::string name = "Drag'n Drop " + component->getComponentName();
    PM::TransactionHelper transaction(this, name.c_str());
    // Recompilation stays suppressed across all insertions. An early return added in between would
    // leave it suppressed.
    rack->suppressRecompilation(true);
    rack->insertComponent(component, m_pDropBefore, true, true, true);
    if (isNew && component->wantsAutoFollowingComponents()) {
        for (int i = 0; i < component->getNumAutoFollowingComponents(); ++i) {
            COMP::Component* follower = components->createComponent(int(component->getAutoFollowingComponentID(i)));
            if (follower == nullptr)
                continue;
            // The follower is not in the rack yet, so this only makes it the scroll target for a
            // later rebuild; with several followers the last one wins.
            scrollToComponent(follower, false);
            // Followers all go before the same component, so each lands behind the one inserted
            // earlier: N with followers A and B dropped before X gives N, A, B, X.
            rack->insertComponent(follower, m_pDropBefore, true, true, true);
            component->initAutoFollowingComponent(i, follower);
        }
    }
    rack->suppressRecompilation(false);
}

// Ends what the view shows of a drag. The dragged component and its preview are kept, because a
// drag that has left can come back; onDragDropFinished lets go of them.
void Rack::onDrop()
{
    ViewBlock block(*this);
    m_bDragOver = false;
    m_bAutoScroll = false;
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->deActivateDNDShadow();
    m_pDropBefore = nullptr;
    if (hasMouseCapture())
        releaseMouseCapture();
}

bool Rack::onDragDropLeaved(UIA::DragDropLeavedEventData*)
{
    if (getDBRack() == nullptr)
        return false;
    onDrop();
    invalidate(0);
    return true;
}

bool Rack::onDragDropFinished(UIA::DragDropFinishedEventData*)
{
    if (getDBRack() == nullptr)
        return false;
    onDrop();
    m_pDraggedComponent = nullptr;
    releasePreview();
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->getDNDComponentData().reset();
    invalidate(0);
    return true;
}

bool Rack::onDragDropGetData(UIA::DragDropGetDataEventData* event)
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (event == nullptr || ui == nullptr)
        return false;
    // Hands out the same record that startDragNDrop fills, still owned by the UI database.
    event->data = &ui->getDNDComponentData();
    event->carry = false;
    return true;
}

// The component before the drop position when the dragged component may
// land between the two; null otherwise.
COMP::Component* Rack::markedPrevious() const
{
    DB::Rack* rack = getDBRack();
    if (!m_bDragOver || m_pDropBefore == nullptr || rack == nullptr)
        return nullptr;
    ViewBlock block(*this);
    // These are the rules of isDroppingPossibe, asked one by one because the previous component
    // itself is the result.
    if (!m_pDropBefore->acceptsAsPrevComponent(m_pDraggedComponent))
        return nullptr;
    COMP::Component* previous = rack->getPrevComponent(m_pDropBefore, false);
    if (previous == nullptr || !previous->acceptsAsNextComponent(m_pDraggedComponent))
        return nullptr;
    if (m_pDraggedComponent != nullptr && !m_pDraggedComponent->canBeDroppedBefore(m_pDropBefore))
        return nullptr;
    return previous;
}

// Hidden components have no frame, so the mark moves on to the next visible one below the gap;
// getDropAfterFrame does the same upwards.
RackFrame* Rack::getDropBeforeFrame() const
{
    return markedPrevious() != nullptr ? getFrameFor(getNextVisibleComponent(m_pDropBefore)) : nullptr;
}

RackFrame* Rack::getDropAfterFrame() const
{
    COMP::Component* previous = markedPrevious();
    return previous != nullptr ? getFrameFor(getPrevVisibleComponent(previous)) : nullptr;
}

} // namespace QZ::VANE::GUI
