/*
 * Draws and edits a skinned list on top of the cell-grid engine, asking a subclass for cell
 * values, header texts and cell types. Row, header and background looks live in three panel items;
 * drawing paints the background first, then lets the engine call back for each cell. onInit
 * prepares these items, creates two hidden editors and loads the icons, and onDestroy undoes this,
 * so drawing and editing belong between the two calls. Editing moves one of the editors over the
 * cell and hides it again afterwards. The settings travel through a versioned record whose read
 * and write routines must keep the same field order.
 */
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <algorithm>
#include <cstring>

namespace QZ::XGL::DETAIL {

namespace {

// The text editor of the list's cells: a text edit control of its own kind.
class ListTextEditControl : public TextEditControl {
public:
    ~ListTextEditControl() override = default;
};

// A picture that is not loaded counts as 0 pixels wide, and 0 high below, so the layout code can
// add up or compare icon sizes without null checks.
int listFrameWidth(const UIA::Picture* picture) { return picture ? picture->getAnimationWidth() : 0; }
int listFrameHeight(const UIA::Picture* picture) { return picture ? picture->getAnimationHeight() : 0; }

} // namespace

ListControlDefImpl::ListControlDefImpl()
{
    m_header.setDrawMode(eDrawColor);
    m_list.setDrawMode(eDrawColor);
    m_background.setDrawMode(eDrawColor);
    // The default look first, so that the list's own borders stay.
    applyStaticDefaultSetup();
    setPaneBordersAll(kPaneBorder);
}

// Releases neither icons nor editors: the inner form owns the editors, and the icon pictures are
// given back in onDestroy.
ListControlDefImpl::~ListControlDefImpl() = default;

// --- Geometry hooks --------------------------------------------------------------------

int ListControlDefImpl::getLineHeight() const
{
    // The tallest of the row item and the two icons decides. With an item height of 14, icons of
    // 16 and 12 and a spacing of 2 the result is 18, and updateStandardRowHeight takes the spacing
    // off again to store 16.
    return getLineSpacing() + std::max({m_list.getItemHeight(), listFrameHeight(m_pIcon1), listFrameHeight(m_pIcon2)});
}

int ListControlDefImpl::getHeaderHeight() const { return m_header.getItemHeight(); }

// Measures the text of every row in the column, so the cost grows with the number of rows. The
// minimum column width is the lower limit and also the result when the list has no font. With a
// minimum of 20, a longest text of 45 and borders of 3 on each side the result is 51.
int ListControlDefImpl::getOptimalColumnWidth(int col)
{
    int best = getMinColumnWidth(col);
    const Font* font = getListFont();
    if (!font)
        return best;
    for (int row = 0, rows = getNumRows(); row < rows; ++row) {
        const std::string text = cellText(row, col);
        best = std::max(best, font->getStringWidth(text.c_str(), int(text.size())) + m_list.getTextBorderLeft() +
                                  m_list.getTextBorderRight());
    }
    return best;
}

// Works on the view column, before any mapping to data columns. An icon needs both a frame index
// other than -1 and a loaded picture. Since the index getters return 0 by default, loading a
// picture is enough to turn the first column of all rows into icon cells unless a subclass
// overrides them.
bool ListControlDefImpl::isIconCell(int row, int col) const
{
    return col == 0 && ((getIcon1Index(row) != -1 && m_pIcon1) || (getIcon2Index(row) != -1 && m_pIcon2));
}

bool ListControlDefImpl::highlightCellIfSelected(int row, int col) { return !isIconCell(row, col); }

bool ListControlDefImpl::isCellDragSource(int, int col) const
{
    // A numeric cell in a slider-mode editor is dragged to change its value.
    if (getCellType(getDataColumn(col)) == eCellNumeric)
        return m_pValueEditor && m_pValueEditor->getSliderMode() == ValueEditControl::eSliderModeNone;
    return m_bDragSource;
}

// --- Settings --------------------------------------------------------------------------------

ListControlDefImpl& ListControlDefImpl::setSelectionMode(eSelectionMode mode)
{
    // Only stores the mode: rows that are already selected stay selected. None of the setters that
    // return the list asks for a repaint.
    m_eSelectionMode = mode;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setGrid(bool on)
{
    m_bGrid = on;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setColumnSort(bool on)
{
    m_bColumnSort = on;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::enableDragSource(bool on)
{
    m_bDragSource = on;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::enableDropTarget(bool on)
{
    m_bDropTarget = on;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setGridColor(uint32_t colour)
{
    m_uGridColor = colour;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setIconSpacing(int spacing)
{
    m_iIconSpacing = spacing;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setIcon1PictureID(uint32_t id)
{
    // Stores the ID alone. The picture itself is loaded in onInit, so the ID has to be set or read
    // from a record before that.
    m_uIcon1PictureID = id;
    return *this;
}

ListControlDefImpl& ListControlDefImpl::setIcon2PictureID(uint32_t id)
{
    m_uIcon2PictureID = id;
    return *this;
}

void ListControlDefImpl::setHideHeader(bool hide)
{
    m_bHeaderShown = !hide;
    invalidate(0);
}

void ListControlDefImpl::setLineSpacing(int spacing)
{
    // The standard row height leaves the spacing out, so a new spacing needs a repaint but no new
    // row height.
    m_iLineSpacing = spacing;
    invalidate(0);
}

void ListControlDefImpl::setColumnSpacing(int spacing)
{
    m_iColumnSpacing = spacing;
    invalidate(0);
}

// --- Other operations ------------------------------------------------------------------------

int ListControlDefImpl::getColumnSortDirection(int col) const
{
    // Translates the engine's sort order into 1, -1 and 0, the same numbers that
    // setColumnSortDirection takes.
    switch (getCurrentSortDirection(col)) {
    case eSortAscending:
        return 1;
    case eSortDescending:
        return -1;
    default:
        return 0;
    }
}

// Any direction other than 1 and -1 means unsorted, so 2 has the same effect as 0.
void ListControlDefImpl::setColumnSortDirection(int col, int direction)
{
    sortColumn(col, direction == 1 ? eSortAscending : direction == -1 ? eSortDescending : eSortNone);
}

// Calls selectRow only on a real change, so repeating a call with the same state sends no second
// notification. The last parameter is ignored.
void ListControlDefImpl::setSelection(int row, bool select, bool notify, bool)
{
    if (getRowSelected(row) != select)
        selectRow(row, select, notify);
}

// Gives -1 both for no selection and for several selected rows. For exactly one, the row is taken
// from the anchor cell rather than searched for.
int ListControlDefImpl::getSelectedEntry() const
{
    return getNumSelectedRows() == 1 ? getAnchorCell().first : -1;
}

// The result is true whatever the cell, so it does not tell whether anything moved. The last
// parameter is ignored.
bool ListControlDefImpl::scrollToView(int row, int col, bool)
{
    scrollToCell(row, col);
    return true;
}

int ListControlDefImpl::getIconHeight() const { return std::max(listFrameHeight(m_pIcon1), listFrameHeight(m_pIcon2)); }

// Each loaded icon adds its frame width and one spacing, so there is a spacing after the last icon
// too. Icons of 16 and 12 with a spacing of 1 give 30.
int ListControlDefImpl::getIconsWidth() const
{
    int width = 0;
    for (const UIA::Picture* icon : {m_pIcon1, m_pIcon2})
        if (icon)
            width += listFrameWidth(icon) + m_iIconSpacing;
    return width;
}

// Cuts in up to two steps, because '~' can be wider than the character it replaces. If 6 of 10
// characters fit, 5 characters and '~' remain; if that is still too wide, 4 characters and '~'.
// When only one fits, the text becomes '~' or, if that is too wide, empty. Empty text or a null
// font leaves the string as it is.
void ListControlDefImpl::shrinkString(std::string& text, int width, const Font* font)
{
    if (text.empty() || !font)
        return;
    const int n = font->getCharPos(text.c_str(), width, true);
    if (n >= int(text.size()))
        return;
    text.resize(size_t(std::max(n, 0)));
    if (n >= 1)
        text.back() = '~';
    if (font->getStringWidth(text.c_str(), int(text.size())) <= width)
        return;
    text.resize(size_t(std::max(n - 1, 0)));
    if (n >= 2)
        text.back() = '~';
}

// Takes a view column and maps it to the data column itself, so callers must not map it
// beforehand.
std::string ListControlDefImpl::cellText(int row, int col)
{
    AlphaNumericalValue value;
    getCellValue(row, getDataColumn(col), value);
    return value.getString();
}

// --- Drawing ------------------------------------------------------------------------------------

bool ListControlDefImpl::onDraw(UIA::Picture& picture, const GP::Region& region)
{
    const GP::Rect& r = getPosition();
    // The background is painted only inside the parts to be redrawn, and before the base class,
    // whose cells would otherwise be covered by it.
    for (const GP::Rect& rect : region)
        m_background.draw(picture, r, 0, rect.intersection(r));
    return ListControlBase::onDraw(picture, region);
}

void ListControlDefImpl::drawListCell(UIA::Picture& picture, int row, int col, const GP::Rect& rect)
{
    drawListCellTextLen(picture, row, col, rect, rect.getWidth());
}

void ListControlDefImpl::drawListCellTextLen(UIA::Picture& picture, int row, int col, const GP::Rect& rect, int width)
{
    // An icon cell shows no text: its string stays empty, so the row item draws just the panel and
    // the icons go on top of it.
    const bool icons = isIconCell(row, col);
    std::string text;
    if (!icons) {
        text = cellText(row, col);
        shrinkString(text, width, getListFont());
    }
    m_list.draw(picture, rect, rect, text.c_str(), getRowSelected(row), !getRowEnabled(row));
    if (!icons)
        return;
    if (m_pIcon1 && getIcon1Index(row) != -1)
        picture.putPicture(rect.x1, rect.y1, *m_pIcon1, uint32_t(getIcon1Index(row)), nullptr);
    // The offset counts the first picture's width even in a row that shows no first icon, so
    // second icons line up in all rows. With a first picture 16 wide and a spacing of 1 it starts
    // at x1 + 17; with no first picture loaded, at x1 + 1.
    if (m_pIcon2 && getIcon2Index(row) != -1)
        picture.putPicture(rect.x1 + m_iIconSpacing + listFrameWidth(m_pIcon1), rect.y1, *m_pIcon2,
                           uint32_t(getIcon2Index(row)), nullptr);
}

void ListControlDefImpl::drawHeaderCell(UIA::Picture& picture, int col, const GP::Rect& rect)
{
    std::string text = getHeaderText(getDataColumn(col));
    // The text may use only the space between the borders: a cell 80 wide with borders of 4 on
    // both sides leaves 72.
    shrinkString(text, rect.getWidth() - m_header.getTextBorderLeft() - m_header.getTextBorderRight(), getHeaderFont());
    m_header.draw(picture, rect, 0, rect);
    m_header.drawText(picture, rect, rect, text.c_str());
}

// --- Life cycle ---------------------------------------------------------------------------------

void ListControlDefImpl::onInit(Form* form)
{
    ListControlBase::onInit(form);
    initTextPanelItem(m_header);
    initSelectableTextPanelItem(m_list);
    initPanelItem(m_background);
    // No icon is loaded yet, so this height comes from the row item alone. The second call at the
    // end takes the icon heights in.
    updateStandardRowHeight();
    createEditors();
    if (m_uIcon1PictureID != 0)
        m_pIcon1 = allocPicture(m_uIcon1PictureID);
    if (m_uIcon2PictureID != 0)
        m_pIcon2 = allocPicture(m_uIcon2PictureID);
    updateStandardRowHeight();
}

// Undoes onInit while the base class is still up, which is why the base call comes last. Only
// pictures that were really loaded are released.
void ListControlDefImpl::onDestroy()
{
    if (m_pIcon1)
        releasePicture(m_uIcon1PictureID);
    if (m_pIcon2)
        releasePicture(m_uIcon2PictureID);
    m_pIcon1 = m_pIcon2 = nullptr;
    removeEditors();
    deInitPanelItem(m_background);
    deInitSelectableTextPanelItem(m_list);
    deInitTextPanelItem(m_header);
    ListControlBase::onDestroy();
}

// --- Record -------------------------------------------------------------------------------------

bool ListControlDefImpl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    // The version decides the layout of all that follows, so it is checked before any list field
    // is changed. This call gets only the upper limit; the lower one is tested next.
    if (!stream.isOk() || !isKnownRecordVersion(version, kNewestVersion, "List"))
        return false;
    if (version < kOldestVersion)
        return false;
    // Version 12 has its own layout; 9, 10 and 11 share the old one.
    const bool done = version == kNewestVersion ? readNewLayout(stream) : readOldLayout(stream, version);
    // Repaints even after a failed read, since some fields may already hold new values.
    invalidate(0);
    return done;
}

bool ListControlDefImpl::readOldLayout(GP::Stream& stream, uint32_t version)
{
    m_header.read(stream);
    // Versions 9 and 10 hold only the text panel part of the row item; the
    // selected and disabled looks stay as they are.
    if (version == kOldLayoutVersion)
        m_list.read(stream);
    else
        m_list.TextPanelItem::read(stream);
    m_eSelectionMode = eSelectionMode(stream.readS32());
    m_iColumnSpacing = stream.readS32();
    m_iLineSpacing = stream.readS32();
    m_iIconSpacing = stream.readS32();
    const uint32_t background = stream.readU32();
    m_background.setColor(background);
    // A colour whose top byte is zero means no background: 0x00FFFFFF switches drawing off,
    // 0x01000000 does not.
    if (background < 0x01000000)
        m_background.setDrawMode(eDrawNothing);
    setScrollbarFGColor(stream.readU32());
    m_list.setSelectedColor(stream.readU32());
    stream.readU32(); // reserved
    stream.readU32(); // reserved
    m_bGrid = stream.readBoolean();
    m_uGridColor = stream.readU32();
    m_uIcon1PictureID = stream.readU32();
    m_uIcon2PictureID = stream.readU32();
    // The flag goes to a virtual hook, not to m_bColumnSort, so a subclass that wants it must
    // override the hook.
    setSortColumns(stream.readBoolean());
    m_list.setDrawSelectedOnTop(stream.readBoolean());
    // Old records carry no row height, so it is worked out from the row item just read and the
    // icons loaded so far. The new layout stores the height instead.
    updateStandardRowHeight();
    return stream.isOk();
}

// The fields have no tags or lengths, so their order and types must match writeNewLayout exactly.
// The scroll pane's own part comes last.
bool ListControlDefImpl::readNewLayout(GP::Stream& stream)
{
    m_header.read(stream);
    m_bHeaderShown = stream.readBoolean();
    m_list.read(stream);
    m_bGrid = stream.readBoolean();
    m_uGridColor = stream.readU32();
    m_background.read(stream);
    m_eSelectionMode = eSelectionMode(stream.readS32());
    setStandardColumnWidth(stream.readS32());
    m_iColumnSpacing = stream.readS32();
    m_bColumnSort = stream.readBoolean();
    setStandardRowHeight(stream.readS32());
    m_iLineSpacing = stream.readS32();
    m_uIcon1PictureID = stream.readU32();
    m_uIcon2PictureID = stream.readU32();
    m_iIconSpacing = stream.readS32();
    ScrollablePane::read(stream);
    return stream.isOk();
}

bool ListControlDefImpl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    // The toolkit-wide write version picks the layout, so the same list can be saved in either
    // form.
    switch (Lib::getWriteVersion()) {
    case Lib::eWriteVersion3000000:
    case Lib::eWriteVersion3000004:
    case Lib::eWriteVersion3000005:
        writeOldLayout(stream);
        break;
    default:
        writeNewLayout(stream);
        break;
    }
    return stream.isOk();
}

// Must mirror readOldLayout field by field. This layout has no place for the header-shown flag,
// the standard column width and row height or the scroll pane's part, and it keeps only the colour
// of the background.
void ListControlDefImpl::writeOldLayout(GP::Stream& stream)
{
    stream.writeU32(kOldLayoutVersion);
    m_header.write(stream);
    m_list.write(stream);
    stream.writeS32(m_eSelectionMode);
    stream.writeS32(m_iColumnSpacing);
    stream.writeS32(m_iLineSpacing);
    stream.writeS32(m_iIconSpacing);
    stream.writeU32(m_background.getColor());
    stream.writeU32(getVertScrollbarFGColor());
    stream.writeU32(m_list.getSelectedColor());
    stream.writeU32(kReservedWord);
    stream.writeU32(kReservedWord);
    stream.writeBoolean(m_bGrid);
    stream.writeU32(m_uGridColor);
    stream.writeU32(m_uIcon1PictureID);
    stream.writeU32(m_uIcon2PictureID);
    // One flag stands for the whole list, so the answer for column 0 is written for all columns.
    stream.writeBoolean(isColumnSortable(0));
    stream.writeBoolean(m_list.getDrawSelectedOnTop());
}

void ListControlDefImpl::writeNewLayout(GP::Stream& stream)
{
    stream.writeU32(kNewestVersion);
    m_header.write(stream);
    stream.writeBoolean(m_bHeaderShown);
    m_list.write(stream);
    stream.writeBoolean(m_bGrid);
    stream.writeU32(m_uGridColor);
    m_background.write(stream);
    stream.writeS32(m_eSelectionMode);
    stream.writeS32(getStandardColumnWidth());
    stream.writeS32(m_iColumnSpacing);
    stream.writeBoolean(m_bColumnSort);
    stream.writeS32(getStandardRowHeight());
    stream.writeS32(m_iLineSpacing);
    stream.writeU32(m_uIcon1PictureID);
    stream.writeU32(m_uIcon2PictureID);
    stream.writeS32(m_iIconSpacing);
    ScrollablePane::write(stream);
}

// Without a form the flag counts as off, so the font setters can be called before the list is on a
// form.
bool ListControlDefImpl::forcesOriginalSkin() const
{
    const Form* form = getForm();
    return form && form->getForceOriginalSkin();
}

// --- Editing -----------------------------------------------------------------------------------

void ListControlDefImpl::createEditors()
{
    Form* inner = getEmbeddedForm();
    // The editors are created as a pair, so testing one pointer is enough to keep a second call
    // from adding them twice.
    if (!inner || m_pTextEditor)
        return;
    m_pTextEditor = new ListTextEditControl;
    m_pValueEditor = new ValueEditControl;
    m_pValueEditor->setSliderMode(ValueEditControl::eSliderModeLinear);
    const std::pair<Control*, uint32_t> editors[] = {{m_pTextEditor, kTextEditorID}, {m_pValueEditor, kValueEditorID}};
    for (const auto& [editor, id] : editors) {
        // The ID is set before the editor joins the form because removeEditors finds it by that
        // ID. The list starts listening last, after the editor has been hidden.
        editor->setID(id);
        inner->addControl(editor);
        editor->setVisible(false);
        editor->addEventListener(this);
    }
    m_pTextEditor->setFontID(m_list.getFontID());
    m_pValueEditor->setFontID(m_list.getFontID());
}

// The pointers are cleared even when there is no inner form. The editing code tests them for null,
// and createEditors can then build a new pair.
void ListControlDefImpl::removeEditors()
{
    if (Form* inner = getEmbeddedForm()) {
        inner->removeControl(kTextEditorID);
        inner->removeControl(kValueEditorID);
    }
    m_pTextEditor = nullptr;
    m_pValueEditor = nullptr;
}

// Copies the look on every start of editing, so changes made to the row item since the last edit
// show up. A template, because the setters are called on the concrete editor type.
template <class Editor> void ListControlDefImpl::placeEditor(Editor& editor, int row, int col)
{
    editor.setPosition(getCellPos(row, col));
    editor.setVisible(true);
    editor.setEnable(true);
    if (editor.getPictureID() != m_list.getPictureID())
        editor.setPictureID(m_list.getPictureID());
    editor.setDrawMode(m_list.getDrawMode());
    editor.setColor(m_list.getColor());
    if (editor.getFontID() != m_list.getFontID())
        editor.setFontID(m_list.getFontID());
    editor.setHorzAlignment(m_list.getHorzAlignment());
    editor.setVertAlignment(m_list.getVertAlignment());
    editor.setTextBorderTop(m_list.getTextBorderTop());
    editor.setTextBorderBottom(m_list.getTextBorderBottom());
    editor.setTextBorderLeft(m_list.getTextBorderLeft());
    editor.setTextBorderRight(m_list.getTextBorderRight());
}

void ListControlDefImpl::onSetupValueEditControl(ValueEditControl* editor, int row, int col)
{
    placeEditor(*editor, row, col);
    AlphaNumericalValue value;
    getCellValue(row, getDataColumn(col), value);
    editor->setTextEntry(true);
    editor->setValueMode(value.getMode());
    // The limits depend on the value's mode, so mode and range are in place before the value is
    // set.
    editor->setValueMin(Value::getMin(value.getMode()));
    editor->setValueMax(Value::getMax(value.getMode()));
    editor->setValue(value.getNumericalValue(), false, 0, nullptr, true);
}

// The base class decides first; if it refuses, no editor is touched. A cell type without an editor
// still sends the event, with a null editor, and still returns true.
bool ListControlDefImpl::startEditMode(int row, int col)
{
    if (!ListControlBase::startEditMode(row, col))
        return false;
    const int type = getCellType(getDataColumn(col));
    EditorEventData setUp;
    setUp.setRow(row).setCol(col);
    if (type == eCellText && m_pTextEditor) {
        placeEditor(*m_pTextEditor, row, col);
        m_pTextEditor->setText(cellText(row, col));
        setUp.editor = m_pTextEditor;
    } else if (type == eCellNumeric && m_pValueEditor) {
        onSetupValueEditControl(m_pValueEditor, row, col);
        setUp.editor = m_pValueEditor;
    }
    // Sent after the editor has been placed and filled but before it starts, so a handler can
    // still adjust it. The editor field is read again afterwards: a handler that sets it to null
    // keeps both editors from starting.
    fireEvent(kEditorSetUp, &setUp);
    const GP::Rect cell = getCellPos(row, col);
    // The editor is started at the middle of the cell: x from 10 to 50 gives 30.
    const GP::Point centre((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2);
    // The value editor is started only when its slider mode is off. createEditors sets a linear
    // slider, so by default it is just shown over the cell.
    if (setUp.editor == m_pTextEditor && m_pTextEditor)
        m_pTextEditor->startEditMode(centre);
    else if (setUp.editor && m_pValueEditor->getSliderMode() == ValueEditControl::eSliderModeNone)
        m_pValueEditor->startEditMode(centre);
    return true;
}

// Puts both editors away, whichever was in use, and then lets the base class finish. Returns false
// when no edit is running.
bool ListControlDefImpl::leaveEditMode(bool accept, uint32_t event, UIA::EventData* data)
{
    if (!isInEditMode())
        return false;
    for (Control* editor : {static_cast<Control*>(m_pTextEditor), static_cast<Control*>(m_pValueEditor)}) {
        if (!editor)
            continue;
        // Quietly: nothing of the hiding reaches the list.
        editor->removeEventListener(this);
        const GP::Rect& r = editor->getPosition();
        // Moves the editor to the corner but keeps its size: one 40 by 16 at (100, 50) ends up as
        // 40 by 16 at (0, 0).
        editor->setPosition(GP::Rect(0, 0, r.getWidth(), r.getHeight()));
        editor->setVisible(false);
        editor->setEnable(false);
        editor->addEventListener(this);
    }
    return ListControlBase::leaveEditMode(accept, event, data);
}

bool ListControlDefImpl::onEvent(uint32_t event, UIA::EventData* data)
{
    // Taken before the base class handles the event, because that call may start editing.
    // Comparing the state before and after finds the mouse event that opened the editor; later
    // clicks inside it must not select the whole text again.
    const bool wasEditing = isInEditMode();
    const bool handled = ListControlBase::onEvent(event, data);
    if (event != UIA::eEvtMouseButton || !data || wasEditing || !isInEditMode() || !m_pTextEditor)
        return handled;
    // The cast relies on the event code tested above, which says what type the data has.
    const auto* mouse = static_cast<const UIA::MouseButtonEventData*>(data);
    if (mouse->button == 1 && mouse->action != 2 && m_pTextEditor->isVisible() && m_pTextEditor->isEnabled() &&
        m_pTextEditor->getEditState() != TextEditControl::eIdle)
        m_pTextEditor->selectAll();
    return handled;
}

// --- List looks ---------------------------------------------------------------------------------

void ListControlDefImpl::setListSelectedFontID(uint32_t id)
{
    // Repaints without asking whether the value changed, as do the setters below, unlike those
    // that go through repaintIf.
    m_list.setSelectedFontID(id, getFontManager(), forcesOriginalSkin());
    invalidate(0);
}

void ListControlDefImpl::setListDisabledFontID(uint32_t id)
{
    m_list.setDisabledFontID(id, getFontManager(), forcesOriginalSkin());
    invalidate(0);
}

void ListControlDefImpl::setListSelectionColor(uint32_t colour)
{
    m_list.setSelectedColor(colour);
    invalidate(0);
}

void ListControlDefImpl::setListDisabledColor(uint32_t colour)
{
    m_list.setDisabledColor(colour);
    invalidate(0);
}

void ListControlDefImpl::setListDrawSelectedOnTop(bool on)
{
    m_list.setDrawSelectedOnTop(on);
    invalidate(0);
}

void ListControlDefImpl::setListDrawDisabledOnTop(bool on)
{
    m_list.setDrawDisabledOnTop(on);
    invalidate(0);
}

void ListControlDefImpl::setListDrawSelectionUsingSelectionFont(bool on)
{
    m_list.setDrawSelectionUsingSelectionFont(on);
    invalidate(0);
}

void ListControlDefImpl::setListSelectableTextPanelPropertiesFrom(const SelectableTextPanelItem& from)
{
    m_list.setSelectableTextPanelPropertiesFrom(from);
    invalidate(0);
}

} // namespace QZ::XGL::DETAIL
