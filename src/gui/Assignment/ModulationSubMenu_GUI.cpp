/*
 * Paints connection rows by filling one cell form and drawing it at each row's place, and edits
 * them through a second copy of that form held in a sub-form control. The owning menu calls
 * startEditMode for a chosen row, which fills and shows the editor. Changes in the editor come
 * back to onControlEvent, which converts the value, has applyAmount write it, and refills the
 * editor so that slider and percent field agree. onInit has to run first, because it creates both
 * forms.
 */
#include "src/gui/Assignment/ModulationSubMenu_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/database/ModulationDatabase_DB.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

#include <cmath>

namespace QZ::VANE::GUI {

ModulationSubMenu::ModulationSubMenu(QZ::XGL::PopupMenuControlBase& owner, const QZ::XGL::DETAIL::tMenuIndexPath& path,
                                     int firstEntryOffset)
    : StandardMenuControl(owner, path, firstEntryOffset)
{
}

ModulationSubMenu::~ModulationSubMenu() = default;

// Dereferences without a test, so callers check m_pEditor first or run after onInit has set it.
QZ::XGL::Control& ModulationSubMenu::editor() const { return *m_pEditor; }

// Takes the root of the magnitude and puts the sign back: 0.25 gives 0.5 and -0.25 gives -0.5.
float ModulationSubMenu::amountToSlider(float amount)
{
    const double root = std::sqrt(std::fabs(double(amount)));
    return float(amount >= 0.0f ? root : -root);
}

float ModulationSubMenu::sliderToAmount(float slider)
{
    const double square = double(slider) * double(slider);
    return float(slider >= 0.0f ? square : -square);
}

ModulationSubMenu::Owner* ModulationSubMenu::owner() const { return dynamic_cast<Owner*>(&getOwner()); }

// Null for rows of other entry kinds; the other methods use that null to tell ordinary rows from
// connection rows.
ModulationSubMenu::ModMenuEntry* ModulationSubMenu::connectionAt(int row) const
{
    return dynamic_cast<ModMenuEntry*>(getMenuEntry(row));
}

void ModulationSubMenu::onInit(QZ::XGL::Form* form)
{
    StandardMenuControl::onInit(form);
    // Read before the cell form's height replaces it, so that the last row can get it back below.
    const int remembered = getStandardRowHeight();
    if (form != nullptr && form->getResourceManager() != nullptr) {
        m_aCellForm.setResourceManager(form->getResourceManager());
        m_bCellForm = m_aCellForm.create(kCellFormID);
        if (m_bCellForm) {
            m_aCellForm.init();
            const QZ::GP::Point cell = m_aCellForm.getVisibleSize();
            setStandardRowHeight(cell.y);
            setStandardColumnWidth(cell.x);
        }
    }
    m_pEditor = new QZ::XGL::SubFormControl();
    m_pEditor->setID(kEditorID);
    m_pEditor->setFormResourceID(kCellFormID);
    if (QZ::XGL::Form* inner = getEmbeddedForm())
        inner->addControl(m_pEditor);
    // The editor stays hidden and disabled until startEditMode has a row for it.
    editor().setVisible(false);
    editor().setEnable(false);
    // Only the editor's copy of the form is listened to. m_aCellForm gets no listener, so filling
    // it while drawing cannot write an amount.
    if (QZ::XGL::Form* editorForm = m_pEditor->getEmbeddedForm())
        for (uint32_t id : {eSlider, ePercent})
            if (QZ::XGL::Control* control = editorForm->getControl(id))
                control->addEventListener(static_cast<QZ::XGL::ControlListener*>(this));
    // The "Other..." row keeps the ordinary row height.
    if (getHasSubmenus() && getNumRows() > 0)
        setRowHeight(getNumRows() - 1, remembered);
}

int ModulationSubMenu::getOptimalColumnWidth(int column)
{
    return m_bCellForm ? m_aCellForm.getVisibleSize().x : StandardMenuControl::getOptimalColumnWidth(column);
}

bool ModulationSubMenu::isCellEditable(int row, int) const { return connectionAt(row) != nullptr; }

void ModulationSubMenu::getCellValue(int row, int column, QZ::XGL::AlphaNumericalValue& value)
{
    if (ModMenuEntry* entry = connectionAt(row))
        value = QZ::XGL::AlphaNumericalValue(entry->getAmount());
    else
        StandardMenuControl::getCellValue(row, column, value);
}

// Used for both the drawing form and the editor. An amount of 0.25 puts the slider at 0.5 and the
// percent field at 25; a control missing from the form is skipped.
void ModulationSubMenu::setupForm(QZ::XGL::Form& form, int row)
{
    ModMenuEntry* entry = connectionAt(row);
    if (entry == nullptr)
        return;
    const float amount = entry->getAmount();
    if (auto* slider = dynamic_cast<QZ::XGL::SelectorControl*>(form.getControl(eSlider)))
        slider->setValue(amountToSlider(amount));
    if (auto* percent = dynamic_cast<QZ::XGL::ValueEditControl*>(form.getControl(ePercent)))
        percent->setValue(QZ::XGL::Value(amount * 100.0f), false, 0, nullptr, true);
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(form.getControl(eName)))
        label->setText(entry->getText());
}

void ModulationSubMenu::drawListCell(QZ::UIA::Picture& picture, int row, int column, const QZ::GP::Rect& rect)
{
    if (connectionAt(row) == nullptr || !m_bCellForm) {
        StandardMenuControl::drawListCell(picture, row, column, rect);
        return;
    }
    // One form serves all rows, so it must be refilled and resized right before it draws each of
    // them.
    setupForm(m_aCellForm, row);
    m_aCellForm.resize(QZ::GP::Point(rect.getWidth(), rect.getHeight()));
    const QZ::GP::Region clip = rect.isEmpty() ? QZ::GP::Region() : QZ::GP::Region(rect);
    const QZ::GP::Point origin = picture.getOrigin();
    const bool clipping = picture.isClipping();
    const QZ::GP::Rect previous = picture.getClipRect();
    // The form draws from its own zero point, so the clip moves back by the cell's corner while
    // the origin moves forward by it. For a cell at (10, 40) and an origin of (5, 5), the origin
    // becomes (15, 45) and the clip starts at (0, 0).
    QZ::GP::Region local(clip);
    local.moveBy(-rect.x1, -rect.y1);
    picture.setOrigin(QZ::GP::Point(origin.x + rect.x1, origin.y + rect.y1));
    m_aCellForm.onDraw(picture, local);
    // The origin goes back first, so the clip rectangle is set under the same origin it was read
    // under. If nothing was clipped before, clipping is reset instead of the saved rectangle being
    // applied.
    picture.setOrigin(origin);
    if (clipping)
        picture.setClipRect(previous);
    else
        picture.resetClipRect();
}

// Ordinary rows that the base class accepts return true without the form being shown.
bool ModulationSubMenu::startEditMode(int row, int column)
{
    if (!StandardMenuControl::startEditMode(row, column))
        return false;
    if (connectionAt(row) == nullptr || m_pEditor == nullptr)
        return true;
    // Filled before it is shown, so the editor does not appear with the previous row's values.
    if (QZ::XGL::Form* form = m_pEditor->getEmbeddedForm())
        setupForm(*form, row);
    m_pEditor->setPosition(getCellPos(row, column));
    editor().setEnable(true);
    editor().setVisible(true);
    return true;
}

// Here accept only reaches the base class: amounts were written as they changed, so ending with
// false does not take them back.
bool ModulationSubMenu::endEditMode(bool accept)
{
    const bool ended = StandardMenuControl::endEditMode(accept);
    if (m_pEditor != nullptr) {
        editor().setEnable(false);
        editor().setVisible(false);
    }
    return ended;
}

// Both ends are looked up anew on each call. The menu's listsTargets decides which end is the
// source: when rows are parameters the fixed end is the modulator, otherwise the row is.
bool ModulationSubMenu::applyAmount(int row, float amount)
{
    ModMenuEntry* entry = connectionAt(row);
    Owner* menu = owner();
    if (entry == nullptr || menu == nullptr)
        return false;
    QZ::VANE::DB::Database* database = menu->getMenuDatabase();
    const ModulationEnd& fixed = menu->getFixedEnd();
    const ModulationEnd& row_end = entry->getEnd();
    const ModulationEnd& source = menu->listsTargets() ? fixed : row_end;
    const ModulationEnd& target = menu->listsTargets() ? row_end : fixed;
    QZ::VANE::COMP::Modulator* modulator = source.findModulator(database);
    QZ::VANE::COMP::ParameterBase* parameter = target.findParameter(database);
    QZ::VANE::DB::ModulationDatabase* modulation = modulationOf(database);
    if (modulator == nullptr || parameter == nullptr || modulation == nullptr)
        return false; // a stale row: its component left the rack
    modulation->setModulationConnection(modulator, parameter, amount);
    // The entry keeps its own copy of the amount for drawing, so it must follow the matrix; after
    // a failed lookup it keeps the old value.
    entry->setAmount(amount);
    return true;
}

bool ModulationSubMenu::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (event != QZ::XGL::eCtlValueChanged || data == nullptr)
        return false;
    float amount = 0.0f;
    // The control ID decides which event data type the pointer is cast to, so it has to be tested
    // first.
    if (controlID == eSlider)
        amount = sliderToAmount(static_cast<QZ::XGL::SelectorEventData*>(data)->value);
    else if (controlID == ePercent)
        amount = percentToAmount(static_cast<QZ::XGL::ValueEditControl::ValueEditEventData*>(data)->value.getFloat());
    else
        return false;
    const int row = getEditCell().first;
    // The result is not needed: the refill below reads the entry, so after a failed write the
    // controls show the old amount again. After a good one they agree, as with 25 percent, which
    // puts the slider at 0.5.
    applyAmount(row, amount);
    if (m_pEditor != nullptr && m_pEditor->getEmbeddedForm() != nullptr)
        setupForm(*m_pEditor->getEmbeddedForm(), row);
    return true;
}

} // namespace QZ::VANE::GUI
