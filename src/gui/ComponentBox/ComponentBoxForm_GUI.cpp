/*
 * Keeps the component box's frame form laid out and tied to the database of the window it sits in.
 * The tabs and the box are forms inside sub-form controls and are reached through those holders,
 * while the info pane is itself a control. Events, showing and resizing each compare the owner's
 * database with the form's own and set it when they differ; onDatabaseSet hands it on to the
 * embedded forms. A resize works from the bottom up: first the pane, then the box above it, then
 * the frame around the box.
 */
#include "src/gui/ComponentBox/ComponentBoxForm_GUI.h"

#include "src/gui/ComponentBox/ComponentBoxInfo_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxReiter_GUI.h"
#include "src/gui/ComponentBox/ComponentBox_GUI.h"
#include "src/gui/Controls/WindowFormManager_GUI.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::VANE::GUI {

namespace {

// A null at any stage passes through the cast, so callers get null for a wrong kind of control as
// well as for an empty holder.
QZ::XGL::Form* embeddedIn(const QZ::XGL::Form& form, uint32_t id)
{
    const auto* holder = dynamic_cast<const QZ::XGL::SubFormControl*>(form.getControl(id));
    return holder != nullptr ? holder->getEmbeddedForm() : nullptr;
}

} // namespace

ComponentBox* ComponentBoxForm::getComponentBox() const { return dynamic_cast<ComponentBox*>(embeddedIn(*this, eBox)); }

ComponentBoxReiter* ComponentBoxForm::getReiter() const
{
    return dynamic_cast<ComponentBoxReiter*>(embeddedIn(*this, eTabs));
}

ComponentBoxInfo* ComponentBoxForm::getInfo() const { return dynamic_cast<ComponentBoxInfo*>(getControl(eInfo)); }

// The tabs light their first switch and the box shows the first category when the database
// changes, so both must be told for tab and icons to agree.
void ComponentBoxForm::onDatabaseSet()
{
    if (ComponentBoxReiter* tabs = getReiter())
        announceDatabase(tabs);
    if (ComponentBox* box = getComponentBox())
        announceDatabase(box);
}

void ComponentBoxForm::followWindowDatabase()
{
    // The form manager holds the frame form directly; through the window
    // otherwise.
    const auto* owner = dynamic_cast<const DB::DatabaseOwner*>(getFormContainer());
    if (owner == nullptr)
        owner = dynamic_cast<const DB::DatabaseOwner*>(getWindowFormManager(this));
    // The comparison matters because this runs on each event: setting the same database again
    // would throw the box back to its first category.
    if (owner != nullptr && owner->getDatabasePtr() != m_pDatabase)
        setDatabase(owner->getDatabasePtr());
}

bool ComponentBoxForm::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (isInitialized())
        followWindowDatabase();
    return QZ::XGL::Form::onEvent(event, data);
}

void ComponentBoxForm::setVisible(bool visible)
{
    QZ::XGL::Form::setVisible(visible);
    if (visible && isInitialized())
        followWindowDatabase();
}

void ComponentBoxForm::resize(const QZ::GP::Point& size)
{
    // With a height of 600 and a pane 100 high, the pane goes to 600 - 100 - 19 = 481 and the box
    // ends at 476. A box that starts at 40 is then 436 high and its frame 440.
    QZ::XGL::Form::resize(size);
    if (!isInitialized())
        return;
    // This comes before the positions are read, because a new database can show another info page,
    // and that changes the height of the pane.
    followWindowDatabase();
    QZ::XGL::Control* info = getControl(eInfo);
    QZ::XGL::Control* box = getControl(eBox);
    QZ::XGL::Control* frame = getControl(eFrame);
    if (info == nullptr || box == nullptr)
        return;
    // The info pane keeps its height, at the bottom.
    const QZ::GP::Rect paneBefore = info->getPosition();
    const int32_t paneTop = size.y - paneBefore.getHeight() - kBottomMargin;
    info->setPosition(QZ::GP::Rect(paneBefore.x1, paneTop, paneBefore.x2, paneTop + paneBefore.getHeight()));
    // The box takes the height above it.
    const QZ::GP::Rect boxBefore = box->getPosition();
    const QZ::GP::Rect boxRect(boxBefore.x1, boxBefore.y1, boxBefore.x2, paneTop - getDistanceBetween());
    box->setPosition(boxRect);
    if (frame != nullptr) {
        const QZ::GP::Rect frameBefore = frame->getPosition();
        const int32_t frameHeight = boxRect.getHeight() + kFrameExtra;
        if (frameBefore.getHeight() != frameHeight)
            frame->setPosition(
                QZ::GP::Rect(frameBefore.x1, frameBefore.y1, frameBefore.x2, frameBefore.y1 + frameHeight));
    }
    if (auto* pane = dynamic_cast<QZ::XGL::SubFormControl*>(info); pane != nullptr && pane->getEmbeddedForm() != nullptr)
        pane->getEmbeddedForm()->setVisibleSize(QZ::GP::Point(info->getPosition().getWidth(), info->getPosition().getHeight()));
    if (ComponentBox* embedded = getComponentBox()) {
        embedded->doLayout();
        embedded->setVisibleSize(QZ::GP::Point(boxRect.getWidth(), boxRect.getHeight()));
    }
}

} // namespace QZ::VANE::GUI
