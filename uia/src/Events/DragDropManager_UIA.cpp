/*
 * Carries one drag from start to end in static state: s_descr holds what the starter asked for,
 * s_record what the current position yields. startDragProcess sets up both; handleDragEvent then
 * turns the mouse events of kinds 1 to 3 into onDrag and, at the end, onDrop, onFinish and
 * endDragProcess. onDrag lets the window name an accepting target in s_record, and onDrop does
 * nothing without one.
 */
#include "uia/src/Events/DragDropManager_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"

namespace QZ::UIA {

bool DragDropManager::s_bInProgress = false;
bool DragDropManager::s_bInDropProcessing = false;
bool DragDropManager::s_bExtCancelled = false;
uint32_t DragDropManager::s_uFormats = 0;
WindowBase* DragDropManager::s_pLastWindow = nullptr;
void* DragDropManager::s_pDefaultDragCursor = nullptr;
void* DragDropManager::s_pDefaultDenyCursor = nullptr;
DragDropManager::DragProcessDescr DragDropManager::s_descr;
DragDropRequestEventData DragDropManager::s_record = [] {
    DragDropRequestEventData record;
    record.format = DragDropManager::eFileNames;
    return record;
}();

namespace {

bool usesSourceCapture(uint32_t kind)
{
    return kind == 2 || kind == 3;
}

bool hasPlatformPart(const WindowBase* window)
{
    return window && !window->isNull();
}

} // namespace

DragDropFormat DragDropManager::registerFormat(const char*)
{
    // Adds 1 to the mask of the formats taken so far: an empty mask gives 1, 2, 4, and one holding
    // just eFileNames gives 0x8001, 0x8002, 0x8004. The name is not looked at, so the same name
    // twice yields two formats.
    const DragDropFormat format = (s_uFormats & 0xFFFFFF) + 1;
    s_uFormats |= format;
    return format;
}

void DragDropManager::fillEvent(DragDropEventData& event)
{
    event.format = s_record.format;
    event.data = s_record.data;
    event.carry = false;
}

void DragDropManager::startDragProcess(const DragProcessDescr& descr)
{
    // Must run before s_descr is replaced, since both the finish events and the freeing of owned
    // data read the old description.
    if (s_bInProgress) {
        if (!s_bExtCancelled)
            sendFinished(s_pLastWindow ? s_pLastWindow : s_descr.sourceWindow);
        endDragProcess();
    }
    s_descr = descr;
    s_bInProgress = true;
    s_bInDropProcessing = false;
    s_bExtCancelled = false;

    if (!s_descr.dragCursor)
        s_descr.dragCursor =
            s_pDefaultDragCursor ? s_pDefaultDragCursor : CursorManager::s_hStdCursors[CursorManager::ePointingHand];
    if (!s_descr.denyCursor)
        s_descr.denyCursor =
            s_pDefaultDragCursor ? s_pDefaultDenyCursor : CursorManager::s_hStdCursors[CursorManager::eNotAllowed];

    s_record = DragDropRequestEventData();
    s_record.format = descr.format;
    s_record.data = descr.data;
    s_record.x = descr.startX;
    s_record.y = descr.startY;

    if (descr.kind != 0 && descr.sourceWindow) {
        descr.sourceWindow->setCursor(s_descr.dragCursor);
        if (usesSourceCapture(descr.kind))
            descr.sourceWindow->setMouseCapture();
    }
    s_pLastWindow = nullptr;
}

bool DragDropManager::handleDragEvent(WindowBase* window, uint32_t event, EventData* data)
{
    if (!window || !s_bInProgress || s_descr.kind == 0)
        return false;
    // In kinds 2 and 3 the source window captures the mouse, so events of other windows are not
    // taken as part of the drag.
    if (usesSourceCapture(s_descr.kind) && window != s_descr.sourceWindow)
        return false;
    if (!data)
        return false;
    if (event == eEvtMouseButton) {
        // The result of onDrop is not looked at: a drag that ends without a target still goes on
        // to onFinish. endDragProcess comes last because it frees owned data that the finish
        // events may point to.
        if (static_cast<MouseButtonEventData*>(data)->action == 2) {
            onDrop(window);
            onFinish(window);
            endDragProcess();
        }
        return true;
    }
    if (event == eEvtMouseMove) {
        const auto* move = static_cast<MouseMoveEventData*>(data);
        return onDrag(window, GP::Point(move->x, move->y));
    }
    return false;
}

bool DragDropManager::onDrag(WindowBase* window, const GP::Point& position)
{
    if (!hasPlatformPart(window))
        return false;
    EventTarget* previous = s_record.target;
    s_record.x = position.x;
    s_record.y = position.y;
    // Cleared so that only an answer to this drag-over counts, not the target of an earlier
    // position.
    s_record.target = nullptr;
    s_record.cursor = nullptr;
    const bool handled = window->sendEvent(eEvtDragOver, &s_record);
    // The old target is told after the new one has answered, and only on a change: going from A to
    // B sends the drag-over first and then the leave to A, while staying on A sends no leave.
    if (previous && previous != s_record.target) {
        DragDropLeavedEventData left;
        fillEvent(left);
        previous->sendEvent(eEvtDragLeft, &left);
    }
    void* cursor = s_descr.denyCursor;
    if (s_record.target)
        cursor = s_record.cursor ? s_record.cursor : s_descr.dragCursor;
    updateCursors(window, cursor);
    return handled;
}

void DragDropManager::onDragOutside()
{
    s_record.target = nullptr;
    updateCursors(s_descr.sourceWindow, s_descr.denyCursor);
}

bool DragDropManager::onDrop(WindowBase* window)
{
    if (!hasPlatformPart(window) || !s_record.target)
        return false;
    if (s_descr.dataProvider) {
        DragDropGetDataEventData request;
        // The request starts out with the current data, so a provider that sets no other leaves it
        // in use.
        fillEvent(request);
        s_descr.dataProvider->sendEvent(eEvtDragGetData, &request);
        s_record.data = request.data;
        s_record.carry = request.carry;
    }
    updateCursors(window, CursorManager::s_hStdCursors[CursorManager::eWatch]);
    if (usesSourceCapture(s_descr.kind) && hasPlatformPart(s_descr.sourceWindow))
        s_descr.sourceWindow->releaseMouseCapture();
    // Stays true after the drop event returns, until endDragProcess or the next start clears it.
    s_bInDropProcessing = true;
    DragDropReceiveEventData drop;
    drop.format = s_record.format;
    drop.data = s_record.data;
    drop.carry = s_record.carry;
    drop.x = s_record.x;
    drop.y = s_record.y;
    drop.target = s_record.target;
    s_record.target->sendEvent(eEvtDrop, &drop);
    return true;
}

bool DragDropManager::onFinish(WindowBase* window)
{
    if (s_bExtCancelled || !hasPlatformPart(window))
        return false;
    sendFinished(window);
    return true;
}

void DragDropManager::sendFinished(WindowBase* window)
{
    DragDropFinishedEventData finished;
    fillEvent(finished);
    if (hasPlatformPart(window))
        window->sendEvent(eEvtDragFinished, &finished);
    WindowBase* source = s_descr.sourceWindow;
    // The comparisons here and below keep an object that plays two roles from getting the event
    // twice.
    if (source && source != window)
        source->sendEvent(eEvtDragFinished, &finished);
    EventTarget* provider = s_descr.dataProvider;
    if (provider && provider != window && provider != source)
        provider->sendEvent(eEvtDragFinished, &finished);
}

void DragDropManager::endDragProcess()
{
    // A second call stops here, so the steps below run once for each process.
    if (!s_bInProgress)
        return;
    if (usesSourceCapture(s_descr.kind) && hasPlatformPart(s_descr.sourceWindow))
        s_descr.sourceWindow->releaseMouseCapture();
    s_bInProgress = false;
    s_bInDropProcessing = false;
    if (!s_bExtCancelled)
        updateCursors(s_descr.sourceWindow, nullptr);
    if (s_descr.ownsData && s_descr.data) {
        // The provider may have handed over other data for the drop; only
        // the data the description owns is freed, and no pointer to it stays.
        if (s_record.data == s_descr.data)
            s_record.data = nullptr;
        delete s_descr.data;
        s_descr.data = nullptr;
    }
}

void DragDropManager::updateCursors(WindowBase* window, void* cursor)
{
    if (s_bExtCancelled)
        return;
    WindowBase* previousLast = s_pLastWindow;
    // The source window is not remembered, so s_pLastWindow keeps the last other window, whose
    // cursor is reset once the drag moves to a different window or back to the source.
    if (window != s_descr.sourceWindow)
        s_pLastWindow = window;
    if (previousLast && previousLast != window && hasPlatformPart(previousLast))
        previousLast->resetCursor();
    if (!window)
        return;
    if (cursor)
        window->setCursor(cursor);
    else
        window->resetCursor();
}

void DragDropManager::cancelExtDragProcess()
{
    if (s_descr.sourceWindow)
        s_descr.sourceWindow->resetCursor();
    // The process itself stays in progress: endDragProcess must still run to free owned data.
    s_bExtCancelled = true;
}

void DragDropManager::setDefaultCursors(void* drag, void* deny)
{
    s_pDefaultDragCursor = drag;
    s_pDefaultDenyCursor = deny;
}

} // namespace QZ::UIA
