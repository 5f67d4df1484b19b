// The skinned list on the cell-grid engine: a background panel, a header
// panel with text, a row panel that draws text in normal, selected and
// disabled looks, up to two icons in the first column, sortable columns, a
// selection mode and two cell editors on the inner form (a text editor for
// text cells, a value editor for numeric cells). It holds no cell data: the
// values, header texts, cell types and the row selection come from a
// subclass. The menu levels of the skinned popup menus derive from it.
#pragma once

#include "xgl/src/Controls/AlphaNumericalValue_XGL.h"
#include "xgl/src/Detail/ListControlBase_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {

class Font;
class TextEditControl;
class ValueEditControl;

enum eSelectionMode : int32_t {
    eSelectionNone = 0,
    eSelectionSingle = 1,
    eSelectionMultiple = 2,
};

namespace DETAIL {

// The setters and getters of a panel of the list, named after it.
#define QZ_XGL_LIST_PANEL_ACCESSORS(Name, item)                                                                   \
    void set##Name##DrawMode(eDrawMode mode) { repaintIf(item.setDrawMode(mode)); }                               \
    void set##Name##PictureID(uint32_t id) { repaintIf(setPanelItemPictureID(item, id)); }                        \
    void set##Name##Color(uint32_t colour) { repaintIf(item.setColor(colour)); }                                  \
    void set##Name##ExternalPicture(UIA::Picture* picture, PictureManager*)                                       \
    {                                                                                                             \
        item.setExternalPicture(picture);                                                                         \
        repaintIf(true);                                                                                          \
    }                                                                                                             \
    void set##Name##PanelPropertiesFrom(const PanelItem& from) { repaintIf(item.setPanelPropertiesFrom(from)); } \
    eDrawMode get##Name##DrawMode() const { return item.getDrawMode(); }                                          \
    uint32_t get##Name##PictureID() const { return item.getPictureID(); }                                         \
    uint32_t get##Name##Color() const { return item.getColor(); }                                                 \
    UIA::Picture* get##Name##Picture() const { return item.getPicture(); }

// The text setters and getters of a text panel of the list, named after it.
#define QZ_XGL_LIST_TEXT_ACCESSORS(Name, item)                                                                    \
    void set##Name##FontID(uint32_t id) { repaintIf(setTextItemFontID(item, id)); }                                        \
    void set##Name##HorzAlignment(eAlignment a) { repaintIf(item.setHorzAlignment(a)); }                          \
    void set##Name##VertAlignment(eAlignment a) { repaintIf(item.setVertAlignment(a)); }                          \
    void set##Name##Text(const char* text) { repaintIf(item.setText(text)); }                                     \
    void set##Name##Text(const std::string& text) { repaintIf(item.setText(text)); }                              \
    void set##Name##TextPropertiesFrom(const TextItem& from) { repaintIf(item.setTextPropertiesFrom(from)); }     \
    void set##Name##TextBorderTop(int v) { item.setTextBorderTop(v), invalidate(0); }                             \
    void set##Name##TextBorderBottom(int v) { item.setTextBorderBottom(v), invalidate(0); }                       \
    void set##Name##TextBorderLeft(int v) { item.setTextBorderLeft(v), invalidate(0); }                           \
    void set##Name##TextBorderRight(int v) { item.setTextBorderRight(v), invalidate(0); }                         \
    void set##Name##TextPanelPropertiesFrom(const TextPanelItem& from)                                            \
    {                                                                                                             \
        item.setTextPanelPropertiesFrom(from), invalidate(0);                                                      \
    }                                                                                                             \
    uint32_t get##Name##FontID() const { return item.getFontID(); }                                               \
    eAlignment get##Name##HorzAlignment() const { return item.getHorzAlignment(); }                               \
    eAlignment get##Name##VertAlignment() const { return item.getVertAlignment(); }                               \
    const std::string& get##Name##Text() const { return item.getText(); }                                         \
    int get##Name##TextBorderTop() const { return item.getTextBorderTop(); }                                      \
    int get##Name##TextBorderBottom() const { return item.getTextBorderBottom(); }                                \
    int get##Name##TextBorderLeft() const { return item.getTextBorderLeft(); }                                    \
    int get##Name##TextBorderRight() const { return item.getTextBorderRight(); }

class ListControlDefImpl : public ListControlBase {
public:
    // Cell types of getCellType.
    enum eCellType : int32_t { eCellText = 2, eCellNumeric = 3 };
    // The control event sent when an editor was set up over a cell.
    static constexpr uint32_t kEditorSetUp = 100201;
    // The IDs of the two editors on the inner form.
    static constexpr uint32_t kTextEditorID = 123;
    static constexpr uint32_t kValueEditorID = 124;
    static constexpr uint32_t kGridColor = 0xFF808080;
    static constexpr uint32_t kReservedWord = 0xFF000000;
    static constexpr int32_t kPaneBorder = 3;
    static constexpr uint32_t kNewestVersion = 12;
    static constexpr uint32_t kOldestVersion = 9;
    // Version written for the old toolkit write versions.
    static constexpr uint32_t kOldLayoutVersion = 11;

    // Sent with 100201: the list's event data and the editor set up over the
    // cell, null for a cell type without editor.
    struct EditorEventData : ListControlEventData {
        EditorEventData() : ListControlEventData(0, nullptr) {}
        Control* editor = nullptr;
    };

    ListControlDefImpl();
    ~ListControlDefImpl() override;

    // --- Engine overrides -------------------------------------------------------
    int getLineHeight() const override;
    void onInit(Form* form) override;
    bool onDraw(UIA::Picture& picture, const GP::Region& region) override;
    using ListControlBase::onDraw;
    void onDestroy() override;
    int getOptimalColumnWidth(int col) override;
    bool highlightCellIfSelected(int row, int col) override;
    bool hasHeader() const override { return m_bHeaderShown; }
    bool isColResizable(int) const override { return true; }
    bool isRowResizable(int) const override { return false; }
    int getHeaderHeight() const override;
    bool isColumnSortable(int) const override { return m_bColumnSort; }
    bool isCellEditable(int, int) const override { return false; }
    bool startEditMode(int row, int col) override;
    bool leaveEditMode(bool accept, uint32_t event, UIA::EventData* data) override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool isCellDragSource(int row, int col) const override;
    bool isCellDropTarget(int, int) const override { return m_bDropTarget; }
    void drawListCell(UIA::Picture& picture, int row, int col, const GP::Rect& rect) override;
    void drawHeaderCell(UIA::Picture& picture, int col, const GP::Rect& rect) override;
    int getLineSpacing() const override { return m_iLineSpacing; }
    int getColumnSpacing() const override { return m_iColumnSpacing; }
    bool isMultipleSelectionAllowed() const override { return m_eSelectionMode == eSelectionMultiple; }
    // The control record, then the list's: versions 9 to 12 are read; 12 is
    // written, 11 for the old toolkit write versions.
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;
    bool isSelectionAllowed() const override { return m_eSelectionMode != eSelectionNone; }

    // --- The subclass's data ----------------------------------------------------
    virtual int getViewColumn(int dataColumn) const { return dataColumn; }
    virtual int getDataColumn(int viewColumn) const { return viewColumn; }
    virtual void getCellValue(int row, int dataColumn, AlphaNumericalValue& value) = 0;
    virtual std::string getHeaderText(int dataColumn) = 0;
    virtual int getCellType(int dataColumn) const = 0;
    // Frame of the icon in the row, -1 for none.
    virtual int getIcon1Index(int) const { return 0; }
    virtual int getIcon2Index(int) const { return 0; }
    // Receives the column-sort flag of old records; keeps nothing here.
    virtual void setSortColumns(bool) {}
    virtual bool getRowEnabled(int) const { return true; }
    // Places the value editor over the cell with the row look and the
    // cell's value, typed entry on.
    virtual void onSetupValueEditControl(ValueEditControl* editor, int row, int col);
    virtual void setIcon1Index(int, int) {}
    virtual void setIcon2Index(int, int) {}

    // --- Behaviour settings -------------------------------------------------------
    ListControlDefImpl& setSelectionMode(eSelectionMode mode);
    ListControlDefImpl& setGrid(bool on);
    ListControlDefImpl& setColumnSort(bool on);
    ListControlDefImpl& enableDragSource(bool on);
    ListControlDefImpl& enableDropTarget(bool on);
    ListControlDefImpl& setGridColor(uint32_t colour);
    ListControlDefImpl& setIconSpacing(int spacing);
    ListControlDefImpl& setIcon1PictureID(uint32_t id);
    ListControlDefImpl& setIcon2PictureID(uint32_t id);
    eSelectionMode getSelectionMode() const { return m_eSelectionMode; }
    bool getGrid() const { return m_bGrid; }
    bool getColumnSort() const { return m_bColumnSort; }
    bool getDragSource() const { return m_bDragSource; }
    bool getDropTarget() const { return m_bDropTarget; }
    uint32_t getGridColor() const { return m_uGridColor; }
    int getIconSpacing() const { return m_iIconSpacing; }
    uint32_t getIcon1PictureID() const { return m_uIcon1PictureID; }
    uint32_t getIcon2PictureID() const { return m_uIcon2PictureID; }
    void setHideHeader(bool hide);
    bool getHideHeader() const { return !m_bHeaderShown; }
    void setLineSpacing(int spacing);
    void setColumnSpacing(int spacing);

    // --- Looks ----------------------------------------------------------------------
    QZ_XGL_LIST_PANEL_ACCESSORS(Header, m_header)
    QZ_XGL_LIST_PANEL_ACCESSORS(List, m_list)
    QZ_XGL_LIST_PANEL_ACCESSORS(Background, m_background)
    QZ_XGL_LIST_TEXT_ACCESSORS(Header, m_header)
    QZ_XGL_LIST_TEXT_ACCESSORS(List, m_list)
    Font* getHeaderFont() const { return m_header.getFont(); }
    Font* getListFont() const { return m_list.getFont(); }
    void setListSelectedFontID(uint32_t id);
    void setListDisabledFontID(uint32_t id);
    void setListSelectionColor(uint32_t colour);
    void setListDisabledColor(uint32_t colour);
    void setListDrawSelectedOnTop(bool on);
    void setListDrawDisabledOnTop(bool on);
    void setListDrawSelectionUsingSelectionFont(bool on);
    void setListSelectableTextPanelPropertiesFrom(const SelectableTextPanelItem& from);
    uint32_t getListSelectedFontID() const { return m_list.getSelectedFontID(); }
    uint32_t getListDisabledFontID() const { return m_list.getDisabledFontID(); }
    uint32_t getListSelectionColor() const { return m_list.getSelectedColor(); }
    uint32_t getListDisabledColor() const { return m_list.getDisabledColor(); }
    bool getListDrawSelectedOnTop() const { return m_list.getDrawSelectedOnTop(); }
    bool getListDrawDisabledOnTop() const { return m_list.getDrawDisabledOnTop(); }
    bool getListDrawSelectionUsingSelectionFont() const { return m_list.getDrawSelectionUsingSelectionFont(); }
    const TextPanelItem& getHeaderItem() const { return m_header; }
    const SelectableTextPanelItem& getListItem() const { return m_list; }
    const PanelItem& getBackgroundItem() const { return m_background; }

    // --- Other operations -------------------------------------------------------------
    void sortByColumn(int col) { sortColumn(col, getCurrentSortDirection(col)); }
    int getColumnSortDirection(int col) const;
    void setColumnSortDirection(int col, int direction);
    bool isSelected(int row) const { return getRowSelected(row); }
    void setSelection(int row, bool select, bool notify, bool);
    void clearSelection(bool notify) { clearSelections(notify); }
    int getSelectedEntry() const;
    void cancelEditMode() { endEditMode(true); }
    bool scrollToView(int row, int col, bool);
    int getIconHeight() const;
    int getIconsWidth() const;
    TextEditControl* getTextEditor() const { return m_pTextEditor; }
    ValueEditControl* getValueEditor() const { return m_pValueEditor; }
    UIA::Picture* getIcon1Picture() const { return m_pIcon1; }
    UIA::Picture* getIcon2Picture() const { return m_pIcon2; }
    // Cuts the text so that it fits into width pixels in the font, its last
    // character replaced by '~' when it was cut.
    static void shrinkString(std::string& text, int width, const Font* font);
    void drawListCellTextLen(UIA::Picture& picture, int row, int col, const GP::Rect& rect, int width);

protected:
    // Repaints when the setter changed something.
    void repaintIf(bool changed)
    {
        if (changed)
            invalidate(0);
    }
    // Column 0 of a row that shows an icon.
    bool isIconCell(int row, int col) const;
    std::string cellText(int row, int col);
    void updateStandardRowHeight() { setStandardRowHeight(getLineHeight() - getLineSpacing()); }

private:
    bool readOldLayout(GP::Stream& stream, uint32_t version);
    bool readNewLayout(GP::Stream& stream);
    void writeOldLayout(GP::Stream& stream);
    void writeNewLayout(GP::Stream& stream);
    // Over the cell, shown, enabled and with the look of the row item.
    template <class Editor> void placeEditor(Editor& editor, int row, int col);
    void createEditors();
    void removeEditors();
    // The form's flag that loads pictures and fonts of the original skin.
    bool forcesOriginalSkin() const;

    TextPanelItem m_header;
    SelectableTextPanelItem m_list;
    PanelItem m_background;
    eSelectionMode m_eSelectionMode = eSelectionSingle;
    int32_t m_iColumnSpacing = 2;
    int32_t m_iLineSpacing = 2;
    uint32_t m_uGridColor = kGridColor;
    bool m_bGrid = false;
    bool m_bColumnSort = true;
    bool m_bHeaderShown = true;
    bool m_bDragSource = false;
    bool m_bDropTarget = false;
    int32_t m_iIconSpacing = 1;
    uint32_t m_uIcon1PictureID = 0;
    UIA::Picture* m_pIcon1 = nullptr;
    UIA::Picture* m_pIcon2 = nullptr;
    uint32_t m_uIcon2PictureID = 0;
    TextEditControl* m_pTextEditor = nullptr;   // on the inner form, which owns it
    ValueEditControl* m_pValueEditor = nullptr; // on the inner form, which owns it
};

#undef QZ_XGL_LIST_PANEL_ACCESSORS
#undef QZ_XGL_LIST_TEXT_ACCESSORS

} // namespace DETAIL
} // namespace QZ::XGL
