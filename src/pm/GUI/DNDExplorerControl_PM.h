// The explorer with dragging and dropping of cells inside the program. As
// a source, the first mouse move with the left button held on a captured
// control starts a drag of the selected and marked cells. As a target it
// works out from the pointer whether a drop replaces the cell under it
// (its middle), inserts before it (its upper part) or after it (its lower
// part, and up to five bands below the last cell's middle), draws that as
// a marker, scrolls while the pointer is within 50 pixels of an edge, and
// hands the payload to its subclass. Which formats it takes and what a
// drop does are virtual operations.
#pragma once

#include "src/pm/GUI/ExplorerControl_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"

#include <utility>

namespace QZ::UIA {
class DragDropData;
}

namespace QZ::PM::GUI {

class DNDExplorerControl : public ExplorerControl {
public:
    enum eDropMode : int32_t { eDropNone = 0, eDropReplace = 1, eDropBefore = 2, eDropAfter = 3 };
    static constexpr int kAutoScrollZone = 50;
    using tDropInfo = std::pair<int32_t, int32_t>; // drop cell, drop mode

    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using ExplorerControl::onDraw;

    bool onDragDropRequest(QZ::UIA::DragDropRequestEventData* data) override;
    bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData* data) override;
    bool onDragDropLeaved(QZ::UIA::DragDropLeavedEventData* data) override;
    bool onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data) override;
    bool onDragDropGetData(QZ::UIA::DragDropGetDataEventData* data) override;
    bool onTimer(int) override;
    bool onMouseLUp(const QZ::GP::Point& p, unsigned long flags) override;
    bool onMouseLDrag(const QZ::GP::Point& from, const QZ::GP::Point& to, unsigned long flags) override;

    virtual bool canElementsBeDropped(const QZ::UIA::DragDropFormat&) const { return false; }
    virtual bool canElementsBeDragged(const QZ::UIA::DragDropFormat&) const { return false; }
    virtual bool canElementsBeInserted(const QZ::UIA::DragDropFormat&, int) const { return false; }
    virtual bool canElementsBeReplaced(const QZ::UIA::DragDropFormat&, int) const { return false; }
    virtual bool canDNDCopy() const { return false; }
    virtual bool onStartDrag(const QZ::GP::Point&) { return false; }
    virtual QZ::UIA::DragDropData* onGetDragDropData(const QZ::UIA::DragDropFormat&) { return nullptr; }
    virtual void onSetDragDropData(const QZ::UIA::DragDropFormat&, QZ::UIA::DragDropData*) {}
    virtual uint32_t getDNDTargetColor() const { return 0xA0FF0000; }
    virtual uint32_t getDropShadowColor() const { return 0xA0FF0000; }
    virtual uint32_t getReplaceWarningColor() const { return 0xA0FF0000; }
    virtual void setupDropInfo(const QZ::GP::Point& p);

    tDropInfo& getDropInfo() { return m_aDropInfo; }
    const tDropInfo& getDropInfo() const { return m_aDropInfo; }
    bool isDragging() const { return m_bDragging; }
    QZ::UIA::DragDropFormat getCurrentDragFormat() const { return m_hCurrentFormat; }
    // One auto-scroll step towards the edge the pointer is near.
    void doAutoScroll();

protected:
    void setDragging(bool dragging) { m_bDragging = dragging; }
    // Ends a drag display: dragging off and a redraw.
    void endDragDisplay();
    void drawDragShadow(QZ::UIA::Picture& picture);
    void drawDropMarker(QZ::UIA::Picture& picture);
    // Where a cell before the first (-1) or any other cell stands.
    void getGapCellRect(int cell, QZ::GP::Rect& r) const;

private:
    tDropInfo m_aDropInfo{0, eDropNone};
    QZ::UIA::DragDropFormat m_hCurrentFormat = 0;
    bool m_bDragging = false;
};

} // namespace QZ::PM::GUI
