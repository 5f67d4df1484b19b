/*
 * Builds the scrolling list in which controller assignments are edited: a row per entry of the
 * layer's pedal list, or of its preset and bank lists, with fixed headers and footers around them.
 * reArrange does the whole layout, dropping the rows and stacking new ones downwards from a
 * running y. It needs both an initialised form and a database, so init and onDatabaseSet each call
 * it, and whichever comes last builds the rows. Notices and resizes ask for a rebuild that the
 * timer event carries out. The lock is recursive because these methods call one another while
 * holding it.
 */
#include "src/gui/Assignment/AELEditor_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/gui/Assignment/EditorElement_GUI.h"
#include "src/gui/Assignment/AELElement_GUI.h"
#include "src/gui/Assignment/PresetElement_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
// The scroll pane's pictures: handle, track, up and down buttons.
constexpr uint32_t kHandlePicture = 743;
constexpr uint32_t kTrackPicture = 742;
constexpr uint32_t kUpPicture = 58;
constexpr uint32_t kDownPicture = 10;
constexpr int kScrollbarWidth = 18;
constexpr int kPaneBorder = 2;
} // namespace

AELEditor::AELEditor() = default;

// Unsubscribes first, so that no notice reaches an editor whose rows are already going.
AELEditor::~AELEditor()
{
    AssignmentNotice::unsubscribe(this);
    removeAllControls();
    // A learn started here ends with the editor.
    if (QZ::VANE::DB::AELayer* layer = getLayer())
        layer->stopLearning();
}

// Null without a database or its real-time control part; callers test for that before they use the
// layer.
QZ::VANE::DB::AELayer* AELEditor::getLayer() const
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? &control->getRemoteControlDB().getAELayer() : nullptr;
}

void AELEditor::onAssignmentNotice()
{
    scheduleReArrange();
    updateAssignments();
}

void AELEditor::onDatabaseGone()
{
    // The rows go before the pointer is cleared, so none stays behind that was told of the
    // departing database.
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    removeCustomControls();
    m_pDatabase = nullptr;
}

void AELEditor::onDatabaseSet()
{
    AssignmentNotice::subscribe(getDatabasePtr(), this);
    reArrange();
}

bool AELEditor::init()
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    // Pictures, borders and button listeners are set up once; a repeated init goes straight to the
    // layout.
    if (!isInitialized()) {
        setVertScrollbarFGPictureID(kHandlePicture);
        setVertScrollbarBGPictureID(kTrackPicture);
        setVertZISUBtnPictureID(kUpPicture);
        setVertZOSDBtnPictureID(kDownPicture);
        for (auto mode : {&AELEditor::setVertScrollbarFGDrawMode, &AELEditor::setVertScrollbarBGDrawMode,
                          &AELEditor::setVertZISUBtnDrawMode, &AELEditor::setVertZOSDBtnDrawMode})
            (this->*mode)(QZ::XGL::eDrawStretched);
        setSBHandleOffset(QZ::GP::Point(0, 0));
        setPaneBordersAll(kPaneBorder);
        setScrollbarWidth(kScrollbarWidth);
        setVertScrollbarVisibility(eVisibleAlways);
        setHorzScrollbarVisibility(eVisibleNever);
        for (uint32_t id : {uint32_t(eAddPedal), uint32_t(eAddPreset), uint32_t(eAddBank)})
            if (QZ::XGL::Control* button = getControl(id))
                button->addEventListener(this);
        if (!EasyScrollableForm::init())
            return false;
    }
    reArrange();
    return true;
}

void AELEditor::removeCustomControls()
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    // Removing a control changes the list being walked, so the scan starts afresh after each row
    // and ends when no ID from kBaseID upwards is left.
    for (;;) {
        QZ::XGL::Control* row = nullptr;
        for (QZ::XGL::Control* control : getControls())
            if (control->getID() >= kBaseID) {
                row = control;
                break;
            }
        if (row == nullptr)
            break;
        removeControl(row->getID());
    }
}

void AELEditor::showFixed(uint32_t id, bool show)
{
    if (QZ::XGL::Control* control = getControl(id)) {
        control->setVisible(show);
        control->setEnable(show);
    }
}

void AELEditor::moveTo(uint32_t id, int32_t x, int32_t y)
{
    QZ::XGL::Control* control = getControl(id);
    if (control == nullptr)
        return;
    const QZ::GP::Rect& r = control->getPosition();
    // Only the corner moves, the size is kept; a control already in place is left alone.
    if (r.x1 != x || r.y1 != y)
        control->setPosition(QZ::GP::Rect(x, y, x + r.getWidth(), y + r.getHeight()));
}

// A missing control counts as 0 high, so the layout closes up instead of leaving a gap.
int32_t AELEditor::heightOf(uint32_t id) const
{
    const QZ::XGL::Control* control = getControl(id);
    return control ? control->getPosition().getHeight() : 0;
}

void AELEditor::addFooter(uint32_t footer, uint32_t button, int32_t& y)
{
    // The button sits kButtonDY below the footer's top and adds nothing to y: with y at 200 and a
    // footer 50 high, the next item starts at 250.
    moveTo(footer, kTop, y);
    moveTo(button, kButtonX, y + kButtonDY);
    y += heightOf(footer);
}

QZ::XGL::SubFormControl* AELEditor::makeRow()
{
    auto* row = new QZ::XGL::SubFormControl();
    row->setFormClassName(m_bShowAEL ? AELElement::getName() : PresetElement::getName());
    row->setFormResourceID(m_bShowAEL ? kAELRowForm : kPresetRowForm);
    return row;
}

void AELEditor::addControl(int32_t x, QZ::XGL::SubFormControl* row, int32_t& y)
{
    // IDs follow the order of adding, so the third row gets kBaseID + 2. Removal and refresh tell
    // rows from fixed controls by this range.
    row->setID(kBaseID + uint32_t(m_iRowCount++));
    const QZ::GP::Rect& r = row->getPosition();
    row->setPosition(QZ::GP::Rect(x, y, x + r.getWidth(), y + r.getHeight()));
    // The qualification is needed: the addControl declared here hides the base's function of the
    // same name.
    QZ::XGL::Form::addControl(row);
    y += row->getPosition().getHeight();
}

void AELEditor::addElement(AbstractFingerprint abstract, int32_t& y)
{
    if (!m_bShowAEL && !m_bShowPresets)
        return;
    QZ::XGL::SubFormControl* row = makeRow();
    addControl(getIndent(), row, y);
    // The embedded form is fetched once the row has been added. It gets its fingerprint before the
    // database, so it knows its entry when the database is announced.
    if (auto* element = dynamic_cast<EditorElement*>(row->getEmbeddedForm())) {
        element->setAbstractFingerprint(abstract);
        announceDatabase(element);
    }
}

void AELEditor::addList(const QZ::VANE::DB::AELayer::tPotentialList& list, int32_t& y)
{
    for (const auto& entry : list)
        addElement(entry.first, y);
}

void AELEditor::reArrange()
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    QZ::VANE::DB::AELayer* layer = getLayer();
    if (layer == nullptr || !isInitialized())
        return;
    removeCustomControls();
    for (uint32_t id : {uint32_t(eAELHeader1), uint32_t(eAELHeader2), uint32_t(eAddPedal), uint32_t(eAELFooter)})
        showFixed(id, m_bShowAEL);
    for (uint32_t id : {uint32_t(eUnused1), uint32_t(eUnused2)})
        showFixed(id, false);
    for (uint32_t id : {uint32_t(ePresetFooter), uint32_t(eBankFooter), uint32_t(ePresetHeader), uint32_t(eAddBank),
                        uint32_t(eAddPreset)})
        showFixed(id, m_bShowPresets);
    int32_t y = kTop;
    // Restarting at 0 is possible because the old rows are gone; otherwise new rows would repeat
    // IDs still in use.
    m_iRowCount = 0;
    if (m_bShowAEL) {
        moveTo(eAELHeader1, kTop, kTop);
        y += heightOf(eAELHeader1);
        moveTo(eAELHeader2, kTop, y);
        y += heightOf(eAELHeader2);
    } else if (m_bShowPresets) {
        moveTo(ePresetHeader, kTop, kTop);
        y += heightOf(ePresetHeader);
    }
    if (m_bShowAEL) {
        addList(layer->getPedalList(), y);
        addFooter(eAELFooter, eAddPedal, y);
    }
    if (m_bShowPresets) {
        addList(layer->getPresetList(), y);
        addFooter(ePresetFooter, eAddPreset, y);
        addList(layer->getBankList(), y);
        addFooter(eBankFooter, eAddBank, y);
    }
    // After the last footer y is the height of the whole stack, which becomes the form's optimal
    // height; the width stays.
    const QZ::GP::Point size = QZ::XGL::Form::getOptimalSize();
    if (size.y != y)
        setOptimalSize(QZ::GP::Point(size.x, y));
}

void AELEditor::refreshRows()
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    for (QZ::XGL::Control* control : getControls())
        if (control->getID() >= kBaseID)
            if (auto* row = dynamic_cast<QZ::XGL::SubFormControl*>(control))
                if (QZ::XGL::Form* form = row->getEmbeddedForm())
                    form->invalidate(0);
}

bool AELEditor::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    const bool handled = EasyScrollableForm::onEvent(event, data);
    // The base sees the event first, and the pending work runs only on a timer event it did not
    // handle.
    if (!handled && event == QZ::UIA::eEvtTimer) {
        if (m_bReArrange.load()) {
            reArrange();
            m_bReArrange.store(false);
        }
        // Reading and clearing in one step keeps a change reported during the refresh for the next
        // timer event.
        if (m_bAssignmentsChanged.exchange(false))
            refreshRows();
    }
    return handled;
}

void AELEditor::resize(const QZ::GP::Point& size)
{
    EasyScrollableForm::resize(size);
    // Waiting for the timer lets several size changes between two ticks end in a single layout.
    scheduleReArrange();
}

bool AELEditor::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    const QZ::GP::Point visible = getVisibleSize();
    const QZ::GP::Rect area(0, 0, visible.x, visible.y);
    const QZ::GP::Rect bounds = update.getBounds();
    // The background is painted here over the visible area, then switched off so that the base's
    // drawing cannot paint it again through onDrawBackground. The flag must be set again
    // afterwards, or the next draw would have no background.
    onDrawBackground(picture, area, bounds);
    m_bBackgroundEnabled = false;
    const bool drawn = EasyScrollableForm::onDraw(picture, update);
    m_bBackgroundEnabled = true;
    return drawn;
}

void AELEditor::onDrawBackground(QZ::UIA::Picture& picture, const QZ::GP::Rect& background, const QZ::GP::Rect& clip)
{
    std::lock_guard<std::recursive_mutex> guard(m_aLock);
    if (m_bBackgroundEnabled)
        EasyScrollableForm::onDrawBackground(picture, background, clip);
}

bool AELEditor::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    QZ::VANE::DB::AELayer* layer = getLayer();
    if (layer != nullptr) {
        if (controlID == eAddPedal)
            layer->addPedal();
        else if (controlID == eAddPreset)
            layer->addPresetSelect();
        else if (controlID == eAddBank)
            layer->addBankSelect();
        // The new entry gets its row at once, without waiting for the timer.
        if (controlID == eAddPedal || controlID == eAddPreset || controlID == eAddBank)
            reArrange();
    }
    // A value change counts as handled even without a layer, when nothing is added.
    return true;
}

} // namespace QZ::VANE::GUI
