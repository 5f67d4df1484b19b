// The engine under the toolkit's cell-grid lists: a grid of rows and columns
// inside a skinned scroll pane, with an optional header row, one standard
// column width and row height plus per-column and per-row exceptions, a
// list of sort columns, single or multiple row selection, cell editing by
// controls on an inner form laid over the cell, and drag and drop of cells.
// It holds no cell data: the row and column counts, the row selection and
// the drawing of a cell come from a subclass. What happens is reported to
// the control's listeners as numbered control events (100101 and up).
//
// Coordinates: mouse points arrive in form coordinates; cell coordinates
// are relative to the control's top-left corner with nothing scrolled
// (content position plus the work area's offset in the control); the pane's
// origin (0 or negative) shifts the cells into view.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Detail/ScrollablePane_XGL.h"

#include <cstdint>
#include <list>
#include <map>
#include <utility>

namespace QZ::UIA {
struct MouseButtonEventData;
struct MouseMoveEventData;
struct KeyDownEventData;
struct DragDropEventData;
struct DragDropGetDataEventData;
struct DragDropReceiveEventData;
} // namespace QZ::UIA

namespace QZ::XGL::DETAIL {

// The control is the first base so that the pane is built over the
// control's rectangle once that exists.
class ListControlBase : public SubFormControl, public ControlListener, public ScrollablePane {
public:
    enum eMouseDragMode : uint32_t { eDragNone = 0, eDragColumnResize = 1, eDragRowResize = 2 };
    enum eSortDirection : uint32_t { eSortAscending = 0, eSortDescending = 1, eSortNone = 2 };

    // Control events of the list (the control event data below).
    enum eListEvent : uint32_t {
        eLstMousePress = 100101,     // a button went down over a cell
        eLstDragStart = 100102,      // a drag is about to start; handled suppresses the built-in one
        eLstDragGetData = 100103,    // the drop target asks this source list for its data
        eLstDragOver = 100104,       // a drag hovers over a target cell; handled accepts
        eLstDrop = 100105,           // a drop on a target cell; the answer is the drop's
        eLstDragFinished = 100106,   // the drag process ended
        eLstRowSelected = 100107,    // row, column 0
        eLstRowDeselected = 100108,  // row, column 0
        eLstEditRequest = 100109,    // before the edit checks
        eLstEditLeft = 100110,       // edit mode left with the accept flag
        eLstEditAccepted = 100111,   // endEditMode(true)
        eLstColumnWidthSet = 100112, // row -1
        eLstSortChanged = 100113,    // a header click changed the sort list; row 0
        eLstCurrentCell = 100114,    // the current cell moved
    };

    // Window-layer key codes the list handles.
    enum eListKey : uint32_t {
        eKeyReturn = 13,
        eKeyHome = 22,
        eKeyEnd = 23,
        eKeyPageUp = 24,
        eKeyPageDown = 25,
        eKeyUp = 129,
        eKeyDown = 130,
        eKeyLeft = 131,
        eKeyRight = 132,
        eKeyEnter = 159,
        eKeyF2 = 162,
    };

    struct ListControlEventData : ControlEventData {
        ListControlEventData(uint32_t event, UIA::EventData* data)
        {
            uiaEvent = event;
            eventData = data;
        }
        int getRow() const { return row; }
        int getCol() const { return col; }
        ListControlEventData& setRow(int r)
        {
            row = r;
            return *this;
        }
        ListControlEventData& setCol(int c)
        {
            col = c;
            return *this;
        }
        int32_t row = -1;
        int32_t col = -1;
    };

    using tSortList = std::list<std::pair<uint32_t, eSortDirection>>;
    using tSizeMap = std::map<int32_t, int32_t>;
    // (row, column)
    using tCell = std::pair<int, int>;

    static constexpr int32_t kMaxTotalSize = (1 << 30) - 1;
    static constexpr int32_t kDropMarkerHeight = 3;
    static constexpr uint32_t kDropMarkerColor = 0x80FF0000; // red at half opacity
    static constexpr int32_t kAutoScrollZone = 16;           // pixels from an edge that scroll a drag
    static constexpr int32_t kAutoScrollStep = 20;
    static constexpr int32_t kResizeZone = 2; // pixels either side of a column edge

    ListControlBase();
    ~ListControlBase() override;

    // The drag-and-drop format of dragged cells, registered by the first list.
    static UIA::DragDropFormat s_hDragDropFormat;

    // --- Pane hooks ---------------------------------------------------------
    void setMouseCapture() override;
    bool hasMouseCapture() const override;
    bool releaseMouseCapture() override;
    void setTimer(uint32_t timerID, uint32_t period) override;
    void deleteTimer(uint32_t timerID) override;
    void getTotalSize(int& width, int& height) const override;
    void recalcLayout() override;
    void invalidateScrollablePane() override;
    bool setPanelItemPictureID(PanelItem& item, uint32_t pictureID) override;
    using ScrollablePane::getColumnWidth;
    using SubFormControl::setMouseCapture;

    // --- Control ----------------------------------------------------------
    void onInit(Form* form) override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool onDraw(UIA::Picture& picture, const GP::Region& region) override;
    using Control::onDraw;
    void setPosition(const GP::Rect& rect) override;
    void onDestroy() override;
    bool getInvalidRegion(GP::Region& region, uint32_t aspects) override;
    void setVisible(bool visible) override;
    void invalidate(uint32_t aspects) override;
    Form* onCreateEmbeddedForm() override;
    // The list's own record is the control record alone; subclasses add theirs.
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

    // --- Geometry and behaviour hooks ---------------------------------------
    virtual int getColumnWidth(int col) const;
    virtual int getRowHeight(int row) const;
    virtual bool startEditMode(int row, int col);
    virtual bool endEditMode(bool accept);
    virtual bool leaveEditMode(bool accept, uint32_t event, UIA::EventData* data);
    virtual int getOptimalColumnWidth(int col);
    virtual int getNumCols() const { return 0; }
    virtual int getNumRows() const { return 0; }
    virtual bool highlightCellIfSelected(int, int) { return true; }
    virtual bool hasHeader() const { return true; }
    virtual bool isColResizable(int) const { return true; }
    virtual bool isRowResizable(int) const { return true; }
    virtual int getHeaderHeight() const { return m_iStdRowHeight; }
    virtual bool isColumnSortable(int) const { return false; }
    virtual int boundRowHeight(int, int height) const { return height; }
    virtual int boundColWidth(int col, int width) const;
    virtual bool isCellEditable(int, int) const { return true; }
    virtual void* getSIZENSCursor() const;
    virtual void* getSIZEWECursor() const;
    virtual void* getStandardCursor() const;
    virtual bool fireEvent(uint32_t event, ControlEventData* data);
    virtual bool isCellDragSource(int, int) const { return true; }
    virtual bool isCellDropTarget(int, int) const { return true; }
    virtual bool dragDropGetData(UIA::DragDropGetDataEventData* data);
    virtual bool dragDropReceiveData(UIA::DragDropReceiveEventData*) { return false; }
    virtual int getDragDropHysteresis() const { return 8; }
    virtual void cancelMouseDrag() { m_ptPress = {-1, -1}; }
    virtual void drawListRow(UIA::Picture& picture, int row, int firstCol, int lastCol);
    virtual void drawListCell(UIA::Picture&, int, int, const GP::Rect&) {}
    virtual void drawHeaderCell(UIA::Picture&, int, const GP::Rect&) {}
    virtual int getLineSpacing() const { return 5; }
    virtual int getColumnSpacing() const { return 5; }
    virtual bool getCallBaseOnEvent(uint32_t, UIA::EventData*) { return true; }
    virtual bool getReturnIfBaseClassHandled(uint32_t, UIA::EventData*) { return true; }
    bool onControlEvent(uint32_t id, uint32_t event, ControlEventData* data) override;
    virtual void setRowSelected(int row, bool selected) = 0;
    virtual bool getRowSelected(int row) const = 0;
    virtual bool isMultipleSelectionAllowed() const { return true; }
    virtual bool isSelectionAllowed() const { return true; }
    virtual void onSortRequest(const tSortList&) {}

    // --- Sizes ------------------------------------------------------------
    // Standard sizes below 1 become 1, so that every line has a size.
    int getStandardColumnWidth() const { return m_iStdColWidth; }
    void setStandardColumnWidth(int width);
    int getStandardRowHeight() const { return m_iStdRowHeight; }
    void setStandardRowHeight(int height);
    void setColumnWidth(int col, int width);
    void setRowHeight(int row, int height);
    void setMinColumnWidth(int col, int width) { m_collMinColWidths[col] = width; }
    int getMinColumnWidth(int col) const;
    int getMaxNumCols() const { return kMaxTotalSize / m_iStdColWidth; }
    int getMaxNumRows() const { return kMaxTotalSize / m_iStdRowHeight; }
    int getTotalWidth() const;
    int getTotalHeight() const;
    int getOptimalWidth();
    void setToOptimalSize(const GP::Point& maxSize);

    // --- Geometry -----------------------------------------------------------
    GP::Point getLeftTopOffsetToControlPosition() const;
    GP::Rect getHeaderRect() const;
    GP::Point getCellLeftTop(int row, int col) const;
    GP::Rect getCellPos(int row, int col) const;
    int getColAt(int x) const;
    int getRowAt(int y) const;
    static int getExceptionalLineNum(const tSizeMap& entries, int pos, int size, int spacing);
    tCell getCellUnderPoint(const GP::Point& point) const;

    // --- Scrolling ----------------------------------------------------------
    void scrollToRow(int row);
    void scrollToCell(int row, int col);
    ListControlBase& setAutoScrollToSelectedRow(bool on);
    ListControlBase& setAutoScrollToEditCell(bool on);
    ListControlBase& setMouseButtonMask(uint32_t mask);
    uint32_t getMouseButtonMask() const { return m_uMouseButtonMask; }

    // --- Counts, sorting, state -------------------------------------------
    void onNumRowsChanged();
    void onNumColumnsChanged();
    void sortColumn(int col, eSortDirection direction);
    eSortDirection getCurrentSortDirection(int col) const;
    void refreshSorting() { onSortRequest(m_collSortList); }
    const tSortList& getSortList() const { return m_collSortList; }
    bool isInEditMode() const { return m_bEditMode; }
    tCell getEditCell() const { return {m_editRow, m_editCol}; }
    tCell getCurrentCell() const { return {m_curRow, m_curCol}; }
    tCell getAnchorCell() const { return {m_anchorRow, m_anchorCol}; }
    int getDropMarkerRow() const { return m_iDropMarkerRow; }
    eMouseDragMode getMouseDragMode() const { return m_eMouseDragMode; }
    void setMouseDragMode(eMouseDragMode mode);

    // --- Interaction ----------------------------------------------------------
    bool onMouseButton(UIA::MouseButtonEventData* e);
    bool doSelectionOnMouseDown(UIA::MouseButtonEventData* e);
    bool doSelectionOnMouseUp(UIA::MouseButtonEventData* e);
    bool onMouseMove(UIA::MouseMoveEventData* e);
    bool onKeyDown(UIA::KeyDownEventData* e);
    bool onDragDropEvent(uint32_t event, UIA::DragDropEventData* data);
    bool onEnterRow(int row, int col, bool toggle, bool extend, bool edit);
    void selectRow(int row, bool select, bool notify);
    void clearSelections(bool notify);
    int getNumSelectedRows() const;
    bool areMultipleRowsSelected() const;
    bool startDragDrop(int row, int col);
    bool calcDragDropTargetCell(tCell& cell, const GP::Point& point) const;

    // --- Drawing --------------------------------------------------------------
    void drawArea(UIA::Picture& picture, const GP::Rect& rect);
    void drawHeadings(UIA::Picture& picture, const GP::Rect& rect);
    void drawCell(UIA::Picture& picture, int row, int col);

private:
    int fire(uint32_t event, int row, int col, uint32_t uiaEvent = 0, UIA::EventData* data = nullptr);
    bool cellInGrid(int row, int col) const;
    int headerOffset() const { return hasHeader() ? getHeaderHeight() : 0; }
    int clampCol(int col) const;
    int clampRow(int row) const;
    bool pointInHeaderStrip(const GP::Point& point) const;
    int resizeZoneAt(int x) const;
    void setDropMarkerRow(int row);
    void computeAutoScroll(const GP::Point& point);
    bool dragTarget(UIA::DragDropEventData* data, int x, int y, tCell& target);
    int keyTargetRow(uint32_t key, int row) const;

    tSortList m_collSortList;
    bool m_bEditMode = false;
    int32_t m_editCol = -1, m_editRow = -1;
    tSizeMap m_collColWidths;
    tSizeMap m_collRowHeights;
    int32_t m_iStdColWidth = 100;
    int32_t m_iStdRowHeight = 20;
    eMouseDragMode m_eMouseDragMode = eDragNone;
    int32_t m_iResizeIndex = 0;
    bool m_bButtonDown = false;
    bool m_bSelectedOnPress = false;
    int32_t m_anchorCol = 0, m_anchorRow = 0;
    int32_t m_curCol = 0, m_curRow = 0;
    int32_t m_iLastTargetRow = 0;
    GP::Point m_autoScroll;
    UIA::DragDropData m_dragPayload;
    tSizeMap m_collMinColWidths;
    bool m_bAutoScrollToSelectedRow = false;
    bool m_bAutoScrollToEditCell = true;
    int32_t m_iDropMarkerRow = -1;
    uint32_t m_uMouseButtonMask = 1;
    GP::Point m_ptPress{-1, -1};
};

} // namespace QZ::XGL::DETAIL
