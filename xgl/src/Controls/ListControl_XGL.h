// The toolkit's self-contained multi-column list ("List"): a scrollable
// pane with an optional header line, up to 48 columns, rows of texts with up
// to two icons in front of the first column, a per-row selection and
// highlight, column resizing by dragging header splits, sorting by header
// click, a rubber band, and drag and drop of rows. It reports what the user
// does through the control events 100101 to 100112 with a
// ListControlEventData record.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/ScrollablePaneControl_XGL.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include <memory>
#include <string>
#include <vector>

namespace QZ::XGL {

class TextEditControl;

class ListControl : public ScrollablePaneControl, public ControlListener {
public:
    static constexpr int kMaxColumns = 48;
    // Version 0 is refused; 5 to 7 carry one unused word.
    static constexpr uint32_t kRecordVersion = 9;
    static constexpr size_t kMaxFittedText = 255;
    static constexpr uint32_t kDropMarkerColor = 0x80FF0000;
    static constexpr int32_t kDropMarkerHeight = 3;
    // A drag closer than this to the row area's top or bottom scrolls it.
    static constexpr int32_t kDragScrollZone = 16;
    static constexpr int32_t kDragScrollMaxSpeed = 20;
    // The inner cell editor's ID is the list's with this bit set.
    static constexpr uint32_t kEditorIDBit = 0x80000000;

    enum eSelectionMode : int32_t { eSelectNone = 0, eSelectSingle = 1, eSelectMultiple = 2 };
    enum eListEvent : uint32_t {
        eLstMouseButton = 100101,
        eLstStartDrag = 100102,
        eLstGetDragData = 100103,
        eLstDragOver = 100104,
        eLstDrop = 100105,
        eLstSelected = 100106,
        eLstDeselected = 100107,
        eLstActivated = 100108,
        eLstEditAccepted = 100109,
        eLstEditCancelled = 100110,
        eLstColumnResized = 100111,
        eLstSorted = 100112,
    };
    enum eCursorKind : int32_t { eCursorDefault, eCursorArrow, eCursorResize, eCursorHand, eCursorCross, eCursorKinds };

    struct ListControlEventData : ControlEventData {
        int32_t row = -1;
        int32_t column = -1;
        bool onHeader = false;
        bool onIcon = false;
    };

    struct Entry {
        std::string texts[kMaxColumns];
        std::string sortTexts[kMaxColumns];
        int32_t userData = 0;
        bool selected = false;
        bool highlighted = false;
        int32_t selectionOrder = 0; // the selection counter when selected, 0 when not
        int32_t icon1Frame = -1;    // -1: no icon
        int32_t icon2Frame = -1;
    };

    struct Column {
        int32_t width = -1; // negative: the column is absent
        int32_t minWidth = 0;
        int32_t sortDirection = 1; // +1 ascending, -1 descending
        std::string headerText;
        bool editable = false;
    };

    ListControl();
    ~ListControl() override;

    static const char* getClassID() { return "List"; }
    static Control* createControl();
    static void doRegister();

    // --- Rows -------------------------------------------------------------
    int addEntry();
    // A row outside the list is left alone.
    void removeEntry(int row);
    void resize(int count, bool unused);
    void clear();
    int getEntryCount() const { return int(m_collEntries.size()); }
    Entry* getEntry(int row) const;
    int getListIndex(const Entry* entry) const;
    bool setString(int row, int column, const char* text, const char* sortText);
    bool setUserData(int row, int value);
    bool setIcon1Index(int row, int frame);
    bool setIcon2Index(int row, int frame);
    int findFromUserData(int value) const;

    // --- Selection and highlight ------------------------------------------
    void setSelection(int row, bool select, bool notify, bool onIcon);
    void clearSelection(bool notify);
    int getSelectedEntry() const;
    void getSelectedEntrys(std::vector<const Entry*>& out) const;
    // A row outside the list is left alone.
    void setHighlighted(int row, bool highlighted);
    void clearHighlighted();
    int getNextSelectionOrder() { return ++m_iSelectionCounter; }
    void resetSelectionOrder() { m_iSelectionCounter = 0; }
    int getAnchorRow() const { return m_iAnchorRow; }

    // --- View -------------------------------------------------------------
    bool scrollToView(int row, int column, bool center);
    int getTopEntryVisible() const;
    int getNumEntriesVisible() const;
    GP::Rect getCellPos(int row, int column) const;
    void sortByColumn(int column);

    // --- Cell editing -----------------------------------------------------
    // Opens the inner editor over the cell; whether it started.
    bool startEditMode(int row, int column);
    // Hides the editor; with accept a running edit is committed first and
    // 100109 goes out.
    void leaveEditMode(bool accept, uint32_t uiaEvent, UIA::EventData* data);
    // 100110, then the edit is left without acceptance (its text restored).
    void cancelEditMode();
    bool isInEditMode() const;
    TextEditControl* getEditor() const { return m_pEditor; }
    int getEditRow() const { return m_iEditRow; }
    int getEditColumn() const { return m_iEditColumn; }
    int findHeader(GP::Point point) const;
    int findHeaderSplit(GP::Point point) const;
    int findFromClick(GP::Point point, int& column, bool& onIcon, bool& onHeader) const;
    int getDropMarkerRow() const { return m_iDropMarkerRow; }
    bool isRubberBandActive() const { return m_bRubberBand; }
    eCursorKind getCursorKind() const { return m_eCursorKind; }

    // --- Columns and flags ------------------------------------------------
    // Width and minimum width repaint and re-lay the scroll bars.
    void setColumnWidth(int column, int width);
    int getColumnWidth(int column) const;
    void setColumnMinWidth(int column, int width);
    void setColumnSortDirection(int column, int direction);
    int getColumnSortDirection(int column) const;
    void setColumnHeaderText(int column, const char* text);
    void setColumnEditable(int column, bool editable);
    const Column* getColumn(int column) const;
    void setHeaderHidden(bool hidden);
    bool isHeaderHidden() const { return m_bHeaderHidden; }
    void setDragSource(bool on) { m_bDragSource = on; }
    void setDragAndDrop(bool on) { m_bDragAndDrop = on; }

    // --- Look -------------------------------------------------------------
    int32_t getSelectionMode() const { return m_iSelectionMode; }
    void setSelectionMode(int32_t mode) { m_iSelectionMode = mode; }
    int32_t getColumnSpacing() const { return m_iColumnSpacing; }
    void setColumnSpacing(int32_t pixels);
    int32_t getLineSpacing() const { return m_iLineSpacing; }
    void setLineSpacing(int32_t pixels);
    int32_t getIconSpacing() const { return m_iIconSpacing; }
    void setIconSpacing(int32_t pixels);
    uint32_t getSelectionColor() const { return m_uSelectionColor; }
    void setSelectionColor(uint32_t colour) { setAndRepaint(m_uSelectionColor, colour); }
    uint32_t getHighlightColor() const { return m_uHighlightColor; }
    void setHighlightColor(uint32_t colour) { setAndRepaint(m_uHighlightColor, colour); }
    uint32_t getRubberBandColor() const { return m_uRubberBandColor; }
    void setRubberBandColor(uint32_t colour) { setAndRepaint(m_uRubberBandColor, colour); }
    bool getGrid() const { return m_bGrid; }
    void setGrid(bool on) { setAndRepaint(m_bGrid, on); }
    uint32_t getGridColor() const { return m_uGridColor; }
    void setGridColor(uint32_t colour) { setAndRepaint(m_uGridColor, colour); }
    bool getSortable() const { return m_bSortable; }
    void setSortable(bool on) { m_bSortable = on; }
    bool getMarksUnder() const { return m_bMarksUnder; }
    void setMarksUnder(bool on) { setAndRepaint(m_bMarksUnder, on); }
    uint32_t getIcon1PictureID() const { return m_uIcon1PictureID; }
    uint32_t getIcon2PictureID() const { return m_uIcon2PictureID; }
    void setIcon1PictureID(uint32_t id) { m_uIcon1PictureID = id; }
    void setIcon2PictureID(uint32_t id) { m_uIcon2PictureID = id; }
    UIA::Picture* getIcon1Picture() const { return m_pIcon1; }
    UIA::Picture* getIcon2Picture() const { return m_pIcon2; }
    // Icon pictures the caller owns, shown instead of those of the IDs.
    void setIcon1ExternalPicture(UIA::Picture* picture);
    void setIcon2ExternalPicture(UIA::Picture* picture);

    DETAIL::TextPanelItem& getHeaderItem() { return m_header; }
    DETAIL::TextPanelItem& getListItem() { return m_list; }
    // The header's and the list's panel and text: each repaints when the
    // item reports a change (borders and whole-item copies always repaint).
    void setHeaderDrawMode(eDrawMode mode) { repaintIf(m_header.setDrawMode(mode)); }
    void setListDrawMode(eDrawMode mode) { repaintIf(m_list.setDrawMode(mode)); }
    void setHeaderColor(uint32_t colour) { repaintIf(m_header.setColor(colour)); }
    void setListColor(uint32_t colour) { repaintIf(m_list.setColor(colour)); }
    void setHeaderFontID(uint32_t id) { textChanged(setTextItemFontID(m_header, id)); }
    void setListFontID(uint32_t id) { textChanged(setTextItemFontID(m_list, id)); }
    void setHeaderHorzAlignment(eAlignment a) { repaintIf(m_header.setHorzAlignment(a)); }
    void setListHorzAlignment(eAlignment a) { repaintIf(m_list.setHorzAlignment(a)); }
    void setHeaderVertAlignment(eAlignment a) { repaintIf(m_header.setVertAlignment(a)); }
    void setListVertAlignment(eAlignment a) { repaintIf(m_list.setVertAlignment(a)); }
    void setHeaderTextBorders(int left, int top, int right, int bottom);
    void setListTextBorders(int left, int top, int right, int bottom);
    void setHeaderTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item);
    void setListTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item);

    // --- Geometry ---------------------------------------------------------
    void getTotalSize(int& width, int& height) override;
    // At least 1, whatever the record's spacing.
    int getLineHeight() const override;
    virtual int getLineWidth() const;
    virtual int getIconHeight() const;
    virtual int getIconsWidth() const;

    // --- Control ----------------------------------------------------------
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    using Control::onDraw;
    void onDraw(UIA::Picture& picture) override;
    bool read(GP::Stream& stream) override;
    // Always version 9.
    bool write(GP::Stream& stream) override;
    bool onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data) override;

    virtual void drawLine(UIA::Picture& picture, int x, int y, int row, const GP::Rect& bounds);
    virtual void drawCell(UIA::Picture& picture, int row, int column, const GP::Rect& cell, const char* text,
                          bool marked);

    // Copies text into out, cut to 255 characters, and when it is wider
    // than width ends it in a tilde, dropping characters until it fits or
    // only the tilde is left.
    static void fitText(const DETAIL::TextItem& item, const char* text, int width, char (&out)[kMaxFittedText + 1]);
    // -1, 0 or +1 times the first difference of the upper-cased keys; an
    // empty key or a key that begins the other compares equal.
    static int compareKeys(const std::string& a, const std::string& b);

private:
    bool isRow(int row) const { return row >= 0 && row < getEntryCount(); }
    bool isColumn(int column) const { return column >= 0 && column < kMaxColumns; }
    bool isHeaderShown() const { return !m_bHeaderHidden; }
    int headerLineHeight() const { return isHeaderShown() ? getLineHeight() : 0; }
    GP::Rect getRowArea() const;
    int rowTop(int row) const;
    void contentChanged();
    void repaintIf(bool changed)
    {
        if (changed)
            invalidate(0);
    }
    void textChanged(bool changed);
    template <class T> void setAndRepaint(T& field, T value)
    {
        if (field != value) {
            field = value;
            invalidate(0);
        }
    }
    bool notify(uint32_t event, uint32_t uiaEvent, UIA::EventData* data, int row, int column, bool onHeader = false,
                bool onIcon = false);
    void drawHeader(UIA::Picture& picture, const GP::Rect& bounds);
    void drawRubberBand(UIA::Picture& picture) const;
    void drawMarks(UIA::Picture& picture, int x, int y, int h, const Entry& entry) const;
    void putIcons(UIA::Picture& picture, int x, int y, const Entry& entry) const;
    void fillLine(UIA::Picture& picture, int x, int y, int h, uint32_t colour) const;
    int compareRows(const Entry& a, const Entry& b, int column) const;

    bool onMouseButton(UIA::MouseButtonEventData& mouse);
    bool onButtonUp(int row);
    void onButtonDown(UIA::MouseButtonEventData& mouse, int row, bool onIcon, bool shift, bool command);
    bool onHeaderPress(UIA::MouseButtonEventData& mouse, int column);
    void onPressOffRows(UIA::MouseButtonEventData& mouse, bool shift);
    void onShiftPress(int row, bool onIcon, bool command);
    bool onPlainPress(UIA::MouseButtonEventData& mouse, int row, int column, bool onIcon);
    bool onMouseMove(const UIA::MouseMoveEventData& mouse);
    void setCursorKind(eCursorKind kind);
    void updateRubberBandSelection(bool shift);
    void scrollTowards(GP::Point point);
    void moveScrollOffset(int dx, int dy);
    bool onDragOver(UIA::DragDropRequestEventData& drag);
    void setDropMarker(int row);
    bool endCaptureGesture();
    bool filterWhileEditing(uint32_t event, UIA::EventData* data);
    void createEditor(Form& form);

    DETAIL::TextPanelItem m_header;
    DETAIL::TextPanelItem m_list;
    int32_t m_iSelectionMode = eSelectSingle;
    int32_t m_iColumnSpacing = 3;
    int32_t m_iLineSpacing = 2;
    int32_t m_iIconSpacing = 1;
    uint32_t m_uIcon1PictureID = 0;
    uint32_t m_uIcon2PictureID = 0;
    UIA::Picture* m_pIcon1 = nullptr;
    UIA::Picture* m_pIcon2 = nullptr;
    bool m_bIcon1Managed = false; // loaded from the picture manager, to be given back
    bool m_bIcon2Managed = false;
    uint32_t m_uSelectionColor = 0x80FFFFFF;
    uint32_t m_uHighlightColor = 0x80000080;
    uint32_t m_uRubberBandColor = 0xC0000000;
    bool m_bGrid = false;
    uint32_t m_uGridColor = 0xFF808080;
    bool m_bSortable = true;
    bool m_bMarksUnder = false;
    bool m_bHeaderHidden = false;
    bool m_bDragSource = false;
    bool m_bDragAndDrop = false;

    Column m_columns[kMaxColumns];
    std::vector<std::unique_ptr<Entry>> m_collEntries;

    int32_t m_iSelectionCounter = 0;
    int32_t m_iAnchorRow = -1;
    int32_t m_iDropMarkerRow = -1;
    int32_t m_iPendingDropRow = -1;
    int32_t m_iSplitColumn = -1; // the header split being dragged
    int32_t m_iSplitStartX = 0;
    int32_t m_iSplitStartWidth = 0;
    bool m_bRubberBand = false;
    GP::Point m_rubberFrom, m_rubberTo;
    bool m_bDragArmed = false;
    int32_t m_iDragScrollSpeed = 0;
    eCursorKind m_eCursorKind = eCursorDefault;
    void* m_cursors[eCursorKinds] = {};
    TextEditControl* m_pEditor = nullptr; // owned by the form it is added to
    int32_t m_iEditRow = -1;
    int32_t m_iEditColumn = -1;
};

} // namespace QZ::XGL
