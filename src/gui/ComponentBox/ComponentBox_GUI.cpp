/*
 * Shows the components of one category as a grid of icons that scrolls sideways, and lets the user
 * select, insert and drag them. setCategory rebuilds the icons together with the pages of the info
 * pane, and the grid follows from the number of components, the icon size and the view. The mouse
 * handlers share the hovered, pressed and selected table IDs, where -1 means none; an icon's
 * control ID is its table ID plus a base. Drags go through one data record in the UI database, and
 * a rack component dropped on the box is removed from the rack.
 */
#include "src/gui/ComponentBox/ComponentBox_GUI.h"

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/ComponentBox/ComponentBoxInfo_GUI.h"
#include "src/gui/ComponentBox/ComponentIcon_GUI.h"
#include "src/gui/DragDropComponent_GUI.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

namespace {

// The scroll pane's pictures: handle and track of the horizontal bar, and
// its scroll-left and scroll-right buttons, all stretched.
constexpr uint32_t kScrollHandlePicture = 9;
constexpr uint32_t kScrollTrackPicture = 56;
constexpr uint32_t kScrollLeftPicture = 280;
constexpr uint32_t kScrollRightPicture = 281;
constexpr int kScrollBarWidth = 17;

} // namespace

// init and releasePanePictures both walk this table, so each picture taken is also given back; a
// new row needs a case in init's switch and a reset in releasePanePictures.
const ComponentBox::tPanePicture ComponentBox::kPanePictures[4] = {
    {QZ::XGL::DETAIL::ScrollablePane::eHorzHandle, kScrollHandlePicture},
    {QZ::XGL::DETAIL::ScrollablePane::eHorzTrack, kScrollTrackPicture},
    {QZ::XGL::DETAIL::ScrollablePane::eHorzLeftButton, kScrollLeftPicture},
    {QZ::XGL::DETAIL::ScrollablePane::eHorzRightButton, kScrollRightPicture},
};

// The pictures go back here because the setters that releasePanePictures calls belong to the base
// class, which is still alive at this point.
ComponentBox::~ComponentBox() { releasePanePictures(); }

bool ComponentBox::init()
{
    const bool ok = EasyScrollableForm::init();
    setHorzScrollbarFGDrawMode(QZ::XGL::eDrawStretched);
    setHorzScrollbarBGDrawMode(QZ::XGL::eDrawStretched);
    setHorzZISLBtnDrawMode(QZ::XGL::eDrawStretched);
    setHorzZOSRBtnDrawMode(QZ::XGL::eDrawStretched);
    // The toolkit's pane keeps picture IDs without loading them: the box
    // takes its pictures from the form's picture manager itself and hands
    // them to the pane, keeping them until it goes.
    releasePanePictures();
    // Because the earlier pictures have just been released, running init again does not take them
    // twice.
    if (QZ::XGL::PictureManager* pictures = getPictureManager()) {
        // The manager is remembered so that the pictures return to the one they came from.
        m_pPanePictures = pictures;
        for (const tPanePicture& pane : kPanePictures) {
            QZ::UIA::Picture* picture = pictures->allocResource(pane.pictureID, true);
            switch (pane.panel) {
            case eHorzHandle: setHorzScrollbarFGExternalPicture(picture, pictures); break;
            case eHorzTrack: setHorzScrollbarBGExternalPicture(picture, pictures); break;
            case eHorzLeftButton: setHorzZISLBtnExternalPicture(picture, pictures); break;
            default: setHorzZOSRBtnExternalPicture(picture, pictures); break;
            }
        }
    }
    setScrollbarWidth(kScrollBarWidth);
    setSBHandleOffset(QZ::GP::Point(0, 0));
    // The box scrolls sideways only: its content is exactly as high as the
    // view.
    setVertScrollbarVisibility(eVisibleNever);
    setHorzScrollbarVisibility(eVisibleWhenNeeded);
    return ok;
}

void ComponentBox::releasePanePictures()
{
    if (m_pPanePictures == nullptr)
        return;
    // The pane lets go of its picture pointers before the manager releases the pictures, so it
    // never holds one that has been released.
    setHorzScrollbarFGExternalPicture(nullptr, m_pPanePictures);
    setHorzScrollbarBGExternalPicture(nullptr, m_pPanePictures);
    setHorzZISLBtnExternalPicture(nullptr, m_pPanePictures);
    setHorzZOSRBtnExternalPicture(nullptr, m_pPanePictures);
    for (const tPanePicture& pane : kPanePictures)
        m_pPanePictures->releaseResource(pane.pictureID);
    // The null pointer marks that nothing is held, and a further call returns at once.
    m_pPanePictures = nullptr;
}

void ComponentBox::onDatabaseSet()
{
    // The pane needs the database before setCategory runs: setCategory makes it read the info
    // texts, and without a database readInfoText refuses and the pages would show the fallback
    // text.
    if (ComponentBoxInfo* info = getInfoControl())
        announceDatabase(info);
    DB::ComponentsDatabase* components = getComponentsDatabase();
    if (components != nullptr && !components->getCategoriesList().empty())
        setCategory(components->getCategoriesList().begin()->second);
    resizeToContent();
}

void ComponentBox::resizeToContent()
{
    // Form::getVisibleSize gives the size of the content here, while the box's own getVisibleSize
    // gives the view.
    const QZ::GP::Point size = Form::getVisibleSize();
    if (size.x != getTotalWidth())
        resize(QZ::GP::Point(getTotalWidth(), size.y));
    // The view height is read only after the width is set, because the horizontal scrollbar comes
    // and goes with the content's width.
    const int viewHeight = getVisibleSize().y;
    if (Form::getVisibleSize().y != viewHeight)
        resize(QZ::GP::Point(Form::getVisibleSize().x, viewHeight));
}

// ---- category and icons

void ComponentBox::setCategory(const std::string& name)
{
    // The three IDs are cleared before the icons go, so that no handler asks for the look of an
    // icon from the old category.
    m_iSelectedID = -1;
    m_iPressedID = -1;
    m_iHoveredID = -1;
    m_category = name;
    removeAllControls();
    addIcons();
    DB::ComponentsDatabase* components = getComponentsDatabase();
    ComponentBoxInfo* info = getInfoControl();
    if (components == nullptr || info == nullptr)
        return;
    // The category's page has to be added after addIcons, which empties the stack. Being shown
    // last, it also replaces the page of the first component; with a form ID of -1 that
    // component's page stays.
    const int formID = components->getCategoryInfoFormID(name);
    if (formID != -1) {
        info->addForm(static_cast<uint32_t>(formID), components->getCategoryInfoCID(name));
        info->showForm(static_cast<uint32_t>(formID));
    }
}

void ComponentBox::addIcons()
{
    DB::ComponentsDatabase* components = getComponentsDatabase();
    if (components == nullptr)
        return;
    ComponentBoxInfo* info = getInfoControl();
    // The pages of the previous category are dropped before those of the new one are added.
    if (info != nullptr)
        info->resetForms();
    int n = 0;
    for (const COMP::ComponentDescriptor* type : components->getOrderedComponentList()) {
        // getIconCount uses the same test, and both must stay alike: the grid is computed from
        // that count while the icons are placed by their running number.
        if (type->getCategory() != m_category)
            continue;
        auto* icon = new ComponentIcon(static_cast<int32_t>(type->getIconForm(0)),
                                       static_cast<int32_t>(type->getIconForm(1)),
                                       static_cast<int32_t>(type->getIconForm(2)));
        // The offset gives each icon a control ID derived from its component. With a base of 100,
        // table ID 7 becomes control 107; getIcon adds the base again and getComponentIDAt
        // subtracts it.
        icon->setID(static_cast<uint32_t>(type->getTableID()) + getIconsBaseID());
        addControl(icon);
        icon->showLook(ComponentIcon::eNormal);
        // The cell is as large as the largest icon met so far. The maxima are not reset for a new
        // category, so they can only grow.
        m_iIconWidth = std::max(m_iIconWidth, icon->getPosition().getWidth());
        m_iIconHeight = std::max(m_iIconHeight, icon->getPosition().getHeight());
        if (info != nullptr) {
            info->addForm(type->getInfoForm(), type->getInfoFile());
            // The first component's page is shown for the time being, until setCategory shows the
            // category's own page.
            if (n == 0)
                info->showForm(type->getInfoForm());
        }
        // This place is provisional: a later, larger icon widens the cells, so arrangeIcons goes
        // over all icons once more after the loop.
        const QZ::GP::Point at = getElementsPosition(n);
        const QZ::GP::Rect& rect = icon->getPosition();
        icon->setPosition(QZ::GP::Rect(at.x, at.y, at.x + rect.getWidth(), at.y + rect.getHeight()));
        ++n;
    }
    arrangeIcons();
}

void ComponentBox::removeIcons()
{
    m_iPressedID = -1;
    m_iHoveredID = -1;
    removeAllControls();
}

void ComponentBox::arrangeIcons()
{
    int index = 0;
    for (QZ::XGL::Control* icon : getControls()) {
        // The position in the control list serves as the grid index, so the icons must stay in the
        // order in which addIcons added them.
        const QZ::GP::Point at = getElementsPosition(index++);
        const QZ::GP::Rect& rect = icon->getPosition();
        if (rect.x1 != at.x || rect.y1 != at.y)
            icon->setPosition(QZ::GP::Rect(at.x, at.y, at.x + rect.getWidth(), at.y + rect.getHeight()));
    }
    resizeToContent();
}

ComponentIcon* ComponentBox::getIcon(int tableID) const
{
    // A negative ID gives null, which lets callers pass -1 for "none" without a test of their own.
    return tableID < 0 ? nullptr : dynamic_cast<ComponentIcon*>(getControl(static_cast<uint32_t>(tableID + getIconsBaseID())));
}

void ComponentBox::showLook(int tableID, int look)
{
    if (ComponentIcon* icon = getIcon(tableID))
        icon->showLook(static_cast<ComponentIcon::eLook>(look));
}

// ---- grid geometry

int ComponentBox::getNumRows() const
{
    const int height = Form::getVisibleSize().y;
    // With cells of 50, a height of 201 gives 4 rows but a height of 200 only 3, because an exact
    // multiple leaves no pixel over for the gap.
    const int cell = m_iIconHeight + getSpaceBetween();
    // The cells that fit below a one-pixel top gap.
    const int fit = height % cell == 0 ? height / cell - 1 : height / cell;
    // Where the whole category fits into the columns the view shows, the
    // fewest rows that hold it: a pane taller than the category needs shows
    // its icons across its width, not down one column.
    const int columns = m_iIconWidth > 0 ? getWorkArea().getWidth() / (m_iIconWidth + getSpaceBetween()) : 0;
    const int count = getIconCount();
    // With 6 rows that fit, 5 columns and 12 icons, the 12 are within 30, and (12 + 4) / 5 rounds
    // up to 3 rows. With 40 icons the test fails, all 6 rows are used and the rest lies to the
    // right.
    if (fit > 0 && columns > 0 && count > 0 && count <= fit * columns)
        return std::min(fit, (count + columns - 1) / columns);
    return fit;
}

int ComponentBox::getIconCount() const
{
    // The count comes from the database, not from the controls, because the grid is already needed
    // in addIcons while icons are still being added.
    DB::ComponentsDatabase* components = getComponentsDatabase();
    if (components == nullptr)
        return 0;
    int count = 0;
    for (const COMP::ComponentDescriptor* type : components->getOrderedComponentList())
        count += type->getCategory() == m_category ? 1 : 0;
    return count;
}

int ComponentBox::getCol(int index) const
{
    // The grid fills column by column: with 3 rows, index 7 lands in column 7 / 3 = 2 and row 7 %
    // 3 = 1. The test for rows keeps the division from a zero.
    const int rows = getNumRows();
    return rows <= 0 ? index : index / rows;
}

int ComponentBox::getRow(int index) const
{
    const int rows = getNumRows();
    return rows <= 0 ? index : index % rows;
}

QZ::GP::Point ComponentBox::getElementsPosition(int index) const
{
    const QZ::GP::Rect& work = getWorkArea();
    // For icons of 60 by 40, a gap of 1, a work area at (0, 0) and 3 rows, index 7 lies at x = 1 +
    // 61 * 2 = 123 and y = 1 + 41 = 42.
    return {work.x1 + getSpaceBetween() + (m_iIconWidth + getSpaceBetween()) * getCol(index),
            work.y1 + getSpaceBetween() + (m_iIconHeight + getSpaceBetween()) * getRow(index)};
}

int ComponentBox::getTotalWidth() const
{
    if (getComponentsDatabase() == nullptr)
        return 0;
    // Columns fill from the left, so the last icon is in the rightmost one. With 8 icons of the
    // example above, index 7 starts at 123 and the width is 123 + 60 + 1 = 184.
    return getElementsPosition(getIconCount() - 1).x + m_iIconWidth + getSpaceBetween();
}

int ComponentBox::getTotalHeight() const { return getVisibleSize().y; }

void ComponentBox::getTotalSize(int& width, int& height) const
{
    width = getTotalWidth();
    height = getTotalHeight();
}

int ComponentBox::getComponentIDAt(const QZ::GP::Point& point) const
{
    // Icon positions lie in the content and the point in the view, so the scroll origin is taken
    // off; only x needs it, since the box does not scroll vertically.
    const int x = point.x - getOrigin().x;
    for (const QZ::XGL::Control* icon : getControls())
        if (icon->isEnabled() && icon->isVisible() && icon->getPosition().contains(x, point.y))
            return static_cast<int>(icon->getID()) - getIconsBaseID();
    return -1;
}

// ---- info pane

ComponentBoxInfo* ComponentBox::getInfoControl() const
{
    // The box sits in a sub-form control of the frame form.
    const auto* holder = dynamic_cast<const QZ::XGL::SubFormControl*>(getFormContainer());
    const QZ::XGL::Form* frame = holder != nullptr ? holder->getForm() : nullptr;
    return frame != nullptr ? dynamic_cast<ComponentBoxInfo*>(frame->getControl(kInfoControlID)) : nullptr;
}

void ComponentBox::setExplaination(int tableID)
{
    DB::ComponentsDatabase* components = getComponentsDatabase();
    // An ID without a descriptor leaves the page that is showing.
    const COMP::ComponentDescriptor* type =
        components != nullptr ? components->getDescriptor(static_cast<unsigned long>(tableID)) : nullptr;
    ComponentBoxInfo* info = getInfoControl();
    if (type != nullptr && info != nullptr)
        info->showForm(type->getInfoForm());
}

// ---- mouse

bool ComponentBox::onMouseMove(QZ::GP::Point, QZ::GP::Point now, unsigned long)
{
    const int id = getComponentIDAt(now);
    // Moves within the same icon, or within the same empty space, end here, so looks and info page
    // change only at a border.
    if (id == m_iHoveredID)
        return true;
    // The selected icon is left out, so it stays marked when the pointer moves away.
    if (m_iHoveredID != -1 && m_iHoveredID != m_iSelectedID)
        showLook(m_iHoveredID, ComponentIcon::eNormal);
    m_iHoveredID = id;
    if (id != -1) {
        showLook(id, ComponentIcon::eHighlighted);
        // Hovering changes the info page only while nothing is selected; after a selection the
        // pane stays with the selected component.
        if (m_iSelectedID == -1)
            setExplaination(id);
    }
    return true;
}

bool ComponentBox::onMouseLDown(QZ::GP::Point point, unsigned long)
{
    m_iPressedID = getComponentIDAt(point);
    // onDrag needs this point to work out where inside the icon it was grabbed.
    m_mouseDownPoint = point;
    if (m_iPressedID != -1) {
        setExplaination(m_iPressedID);
        // The old selection is reset before the new look is set. When the same icon is pressed
        // again, the pressed look must come last or it would be lost.
        if (m_iSelectedID != -1)
            showLook(m_iSelectedID, ComponentIcon::eNormal);
        m_iSelectedID = m_iPressedID;
        showLook(m_iPressedID, ComponentIcon::ePressed);
    }
    return true;
}

bool ComponentBox::onMouseLUp(QZ::GP::Point point, unsigned long)
{
    // Without a pressed icon, for instance after onDrop has cleared the ID, getIcon gives null and
    // the event is not handled.
    ComponentIcon* pressed = getIcon(m_iPressedID);
    if (pressed == nullptr)
        return false;
    pressed->releaseMouseCapture();
    if (getComponentIDAt(point) == m_iPressedID)
        pressed->showLook(ComponentIcon::eHighlighted);
    else if (m_iPressedID != m_iSelectedID)
        pressed->showLook(ComponentIcon::eNormal);
    return true;
}

bool ComponentBox::onMouseLDblClick(QZ::GP::Point point, unsigned long)
{
    const int id = getComponentIDAt(point);
    if (id != -1)
        insertComponent(id);
    releaseMouseCapture();
    return true;
}

void ComponentBox::insertComponent(int tableID)
{
    DB::ComponentsDatabase* components = getComponentsDatabase();
    DB::Rack* rack = getRack();
    // The component is created only once both the database and the rack are known, so none is made
    // without a place to go.
    COMP::Component* component = components != nullptr && rack != nullptr ? components->createComponent(tableID) : nullptr;
    if (component == nullptr)
        return;
    // The rack view scrolls to the component and then to each follower: a
    // component not yet in the rack is scrolled to after the rebuild.
    DB::UIDatabaseKV* ui = getUIDatabase();
    // The transaction opens only when there is a component to insert. It lives to the end of the
    // method, so the component and its followers fall within it.
    QZ::PM::TransactionHelper transaction(rack, ("Insert " + component->getComponentName()).c_str());
    // One compile for the component and what it brings.
    rack->suppressRecompilation(true);
    if (ui != nullptr)
        ui->scrollRackToComponent(component, false);
    // The component goes in before its followers, which are appended after it in the order of
    // their index.
    rack->appendComponent(component, true, true);
    if (component->wantsAutoFollowingComponents()) {
        for (int i = 0; i < component->getNumAutoFollowingComponents(); ++i) {
            COMP::Component* follower =
                components->createComponent(static_cast<int>(component->getAutoFollowingComponentID(i)));
            // A follower that cannot be created is passed over, and the remaining ones are still
            // added.
            if (follower == nullptr)
                continue;
            if (ui != nullptr)
                ui->scrollRackToComponent(follower, false);
            rack->appendComponent(follower, true, true);
            // The follower is initialized by its leading component only once it is in the rack.
            component->initAutoFollowingComponent(i, follower);
        }
    }
    // Recompilation must be allowed again on each way out; nothing returns between the two calls,
    // and an early return added there would leave it suppressed.
    rack->suppressRecompilation(false);
}

bool ComponentBox::onMouseLDrag(QZ::GP::Point, QZ::GP::Point, unsigned long)
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (m_iPressedID == -1 || ui == nullptr)
        return true;
    DragDropComponent& data = ui->getDNDComponentData();
    // A component from the box does not exist yet and travels as a table ID only. The null pointer
    // also keeps a drop back onto the box from removing anything, as onDragDropReceive refuses it.
    data.m_pComponent = nullptr;
    data.m_iComponentID = m_iPressedID;
    // The data reaches the target through the box's get-data handler.
    QZ::UIA::DragDropManager::startDragProcess(ui->getDNDComponentDescriptor(this));
    return true;
}

bool ComponentBox::onTimer(unsigned int)
{
    KorvaneFormManagerBase* manager = nullptr;
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        manager = ui->getFormManager();
    if (manager == nullptr || m_iHoveredID == -1)
        return false;
    // The mouse sends no more moves once it has left the box.
    const QZ::GP::Point topLeft = viewToWindow(QZ::GP::Point(0, 0));
    const QZ::GP::Point& mouse = manager->getLastRecognizedMousePosition();
    // The mouse position is in window coordinates, so the box's corner is subtracted: a mouse at
    // (500, 300) and a corner at (480, 100) give (20, 200) in the view.
    const int id = getComponentIDAt(QZ::GP::Point(mouse.x - topLeft.x, mouse.y - topLeft.y));
    // This only takes back a highlight. An icon the pointer has newly reached is left to the next
    // mouse move, and the selected icon keeps its look.
    if (id != m_iHoveredID && m_iHoveredID != m_iSelectedID) {
        showLook(m_iHoveredID, ComponentIcon::eNormal);
        m_iHoveredID = -1;
    }
    return false;
}

// ---- drag and drop

DB::ComponentsDatabase* ComponentBox::getComponentsDatabase() const
{
    return m_pDatabase != nullptr ? m_pDatabase->getComponentsDatabase() : nullptr;
}

DB::Rack* ComponentBox::getRack() const
{
    return m_pDatabase != nullptr && m_pDatabase->getSoundDatabase() != nullptr
               ? m_pDatabase->getSoundDatabase()->getRack()
               : nullptr;
}

DB::UIDatabaseKV* ComponentBox::getUIDatabase() const
{
    return m_pDatabase != nullptr ? dynamic_cast<DB::UIDatabaseKV*>(m_pDatabase->getUIDatabase()) : nullptr;
}

QZ::GP::Point ComponentBox::viewToWindow(QZ::GP::Point point) const
{
    // The form's own translation, without the scroll origin: the point is
    // where it is seen, not where it lies in the content.
    Form::translatePointToWindow(point);
    return point;
}

bool ComponentBox::onDragDropRequest(QZ::UIA::DragDropRequestEventData* event)
{
    // Data of another format clears the target, so the box does not stand as the receiver of
    // something it cannot take.
    if (event == nullptr || event->format != DB::UIDatabaseKV::getComponentDDFormat()) {
        if (event != nullptr)
            event->target = nullptr;
        return false;
    }
    event->target = this;
    auto* data = dynamic_cast<DragDropComponent*>(event->data);
    // The request also moves the shadow along. The component is null when the drag began in the
    // box, and onDrag then goes by the pressed icon.
    onDrag(QZ::GP::Point(event->x, event->y), data != nullptr ? data->m_pComponent : nullptr);
    return true;
}

void ComponentBox::onDrag(const QZ::GP::Point& point, COMP::Component* component)
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (ui == nullptr)
        return;
    const QZ::GP::Point at = viewToWindow(point);
    const QZ::GP::Point size(m_iIconWidth, m_iIconHeight);
    // A pressed icon means that the drag began here, so its own picture is used; otherwise the
    // component must come from the rack. This relies on onDrop clearing the pressed ID after each
    // drag.
    if (ComponentIcon* pressed = getIcon(m_iPressedID)) {
        // The icon stays under the pointer where it was grabbed.
        const QZ::GP::Rect& rect = pressed->getPosition();
        // An icon at (123, 42) pressed at (130, 50) in an unscrolled box gives a grab offset of
        // (7, 8). With the pointer at (300, 200) in the window, the shadow is drawn at (293, 192).
        const QZ::GP::Point grab(m_mouseDownPoint.x - getOrigin().x - rect.x1, m_mouseDownPoint.y - rect.y1);
        ui->activateDNDShadow(QZ::GP::Point(at.x - grab.x, at.y - grab.y), size,
                              static_cast<uint32_t>(pressed->getFormID(ComponentIcon::ePressed)));
        return;
    }
    DB::Rack* rack = getRack();
    if (component == nullptr || rack == nullptr || !rack->isComponentInRack(component) ||
        component->getComponentsTableID() == 0)
        return;
    const COMP::ComponentDescriptor* type = getComponentsDatabase()->getDescriptor(component->getComponentsTableID());
    if (type != nullptr)
        ui->activateDNDShadow(at, size, type->getIconForm(ComponentIcon::ePressed));
}

bool ComponentBox::onDragDropReceive(QZ::UIA::DragDropReceiveEventData* event)
{
    if (event == nullptr || event->format != DB::UIDatabaseKV::getComponentDDFormat())
        return false;
    auto* data = dynamic_cast<DragDropComponent*>(event->data);
    DB::Rack* rack = getRack();
    // The record carries a plain pointer, so the rack is asked whether it holds the component
    // before anything is removed.
    if (data == nullptr || data->m_pComponent == nullptr || rack == nullptr ||
        !rack->isComponentInRack(data->m_pComponent))
        return false;
    rack->removeComponent(data->m_pComponent, true);
    return true;
}

bool ComponentBox::onDragDropGetData(QZ::UIA::DragDropGetDataEventData* event)
{
    DB::UIDatabaseKV* ui = getUIDatabase();
    if (event == nullptr || ui == nullptr)
        return false;
    // The event gets the address of the UI database's own record, the one onMouseLDrag filled in,
    // so the receiver must not free it.
    event->data = &ui->getDNDComponentData();
    event->carry = false;
    return true;
}

bool ComponentBox::onDragDropLeaved(QZ::UIA::DragDropLeavedEventData*)
{
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->deActivateDNDShadow();
    return true;
}

bool ComponentBox::onDragDropFinished(QZ::UIA::DragDropFinishedEventData*)
{
    onDrop();
    // The record is shared by all drags, so it is reset once this one is over.
    if (DB::UIDatabaseKV* ui = getUIDatabase())
        ui->getDNDComponentData().reset();
    invalidate(0);
    releaseMouseCapture();
    return true;
}

void ComponentBox::onDrop()
{
    if (ComponentIcon* pressed = getIcon(m_iPressedID)) {
        pressed->releaseMouseCapture();
        pressed->showLook(m_iPressedID == m_iSelectedID ? ComponentIcon::eHighlighted : ComponentIcon::eNormal);
    }
    // With the ID cleared, a following mouse release finds no icon, and onDrag no longer takes a
    // component from the rack for one grabbed in the box.
    m_iPressedID = -1;
}

} // namespace QZ::VANE::GUI
