/*
 * Shows one rack component by embedding its panel and painting the rack's own decoration over it.
 * setComponent chooses the form or a bare strip, and onCreateEmbeddedForm supplies the panel,
 * making a plain one when the component has none. Presses are reported to the surrounding form
 * before the panel handles them. A redraw paints the panel first, then the decoration inside each
 * updated rectangle. Whether marks and outline appear is asked afresh from the rack view and the
 * database's selection, so the frame stores no copy of that state.
 */
#include "src/gui/Rack/RackFrame_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackSelection_DB.h"
#include "src/gui/Rack/PictureClip_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

namespace {

constexpr uint32_t kMouseRelease = 2;

// Negative values become 0, since converting a float such as -2.0 to unsigned is undefined.
// Fractions are cut off: 127.5 gives 127.
uint32_t alphaOf(float value) { return uint32_t(std::max(0.0f, value)); }

// Expects an alpha of at most 255; higher bits would be shifted out of the 32-bit colour.
uint32_t whiteWithAlpha(uint32_t alpha) { return (alpha << 24) + 0xFFFFFFu; }

} // namespace

RackFrame::~RackFrame() = default;

// Fades downwards: row 0 gives 255, row 1 gives 236 and row 13 gives 18.
uint32_t RackFrame::dropBeforeAlpha(int row) { return alphaOf((1.0f - float(row) * 0.071428575f) * 255.0f); }
// Rises from 0 in row 0 to 236 in row 13, so that it meets the 255 of dropBeforeAlpha at the seam.
uint32_t RackFrame::dropAfterAlpha(int row) { return alphaOf(float(row) * 18.214287f); }
// Ring 0 is opaque, ring 3 gives 127 and ring 6 is fully transparent.
uint32_t RackFrame::outlineAlpha(int ring) { return alphaOf((1.0f - float(ring) * 0.16666667f) * 255.0f); }

void RackFrame::setComponent(COMP::Component* component)
{
    m_pComponent = component;
    const uint32_t form = component != nullptr ? component->getCurrentUIID() : 0;
    setFormResourceID(form);
    // A type without a form of its own gets a plain strip of panel width.
    if (form == 0) {
        const GP::Rect& r = getPosition();
        setPosition(GP::Rect(r.x1, r.y1, r.x1 + kBareWidth, r.y1 + kBareHeight));
    }
}

XGL::Form* RackFrame::onCreateEmbeddedForm()
{
    if (m_pComponent == nullptr)
        return nullptr;
    if (COMP::ComponentUI* panel = m_pComponent->getCurrentUI())
        return panel;
    // No panel classes for this type (yet): the panel base on the view's form.
    auto* panel = new COMP::ComponentUI();
    panel->setBackgroundDrawMode(XGL::eDrawColor);
    panel->setBackgroundColor(kBareColour);
    // The plain panel is stored in the component under its current view mode; a mode other than
    // small or big uses the mid slot.
    switch (m_pComponent->getViewMode()) {
    case COMP::Component::eSmall:
        m_pComponent->setSmallUI(panel);
        break;
    case COMP::Component::eBig:
        m_pComponent->setBigUI(panel);
        break;
    default:
        m_pComponent->setMidUI(panel);
        break;
    }
    return panel;
}

COMP::ComponentUI* RackFrame::getComponentUI() const { return dynamic_cast<COMP::ComponentUI*>(getEmbeddedForm()); }

Rack* RackFrame::getRack() const { return dynamic_cast<Rack*>(getForm()); }

void RackFrame::onInit(XGL::Form* form)
{
    SubFormControl::onInit(form);
    setSelectable(true);
}

void RackFrame::onDestroy() { SubFormControl::onDestroy(); }

bool RackFrame::onEvent(uint32_t event, UIA::EventData* data)
{
    // The cast holds only because the event ID is tested first. Any action but a release selects
    // the frame.
    if (event == UIA::eEvtMouseButton && data != nullptr && getForm() != nullptr &&
        static_cast<UIA::MouseButtonEventData*>(data)->action != kMouseRelease)
        getForm()->onControlSelected(*this, isSelectable());
    return SubFormControl::onEvent(event, data);
}

bool RackFrame::onDraw(UIA::Picture& picture, const GP::Region& update)
{
    const bool drawn = SubFormControl::onDraw(picture, update);
    for (const GP::Rect& rect : update) {
        // Destroyed at the end of each pass, so the old clipping returns only after endLineBunch.
        const PictureClip clipped(picture, rect);
        picture.beginLineBunch();
        drawUnitEdges(picture);
        drawMarks(picture);
        drawOutline(picture);
        picture.endLineBunch();
    }
    return drawn;
}

void RackFrame::drawUnitEdges(UIA::Picture& picture) const
{
    if (m_pComponent == nullptr)
        return;
    // Each unit of gear shows its edges; the members of a group read as one.
    const GP::Rect& r = getPosition();
    const COMP::Component* master = m_pComponent->getMasterForImplictComponent();
    // A component without a master, the head of a group and the members of a group that is no
    // unity get the lit top row; the other members of a unity group do not.
    const bool unitTop = master == nullptr || master == m_pComponent || !m_pComponent->isUnityWithImplictComponents();
    const bool unitBottom = m_pComponent->getNumImplicitSubComponents() == 0 ||
                            !m_pComponent->isUnityWithImplictComponents();
    if (unitTop)
        picture.drawLineH(r.x1, r.y1, r.getWidth(), kUnitLight);
    if (unitBottom) {
        picture.drawLineH(r.x1, r.y2 - 1, r.getWidth(), kUnitShadow);
        picture.drawLineH(r.x1, r.y2 - 2, r.getWidth(), kUnitShade);
    }
}

void RackFrame::drawMarks(UIA::Picture& picture) const
{
    const Rack* rack = getRack();
    if (rack == nullptr)
        return;
    const GP::Rect& r = getPosition();
    // One drop mark spans two frames: the lower frame paints its first rows, the upper one its
    // last rows, brightest where they meet.
    if (rack->getDropBeforeFrame() == this) {
        for (int i = 0; i < kMarkLines; ++i)
            picture.drawLineH(r.x1, r.y1 + i, r.getWidth(), whiteWithAlpha(dropBeforeAlpha(i)));
    }
    if (rack->getDropAfterFrame() == this) {
        for (int i = 0; i < kMarkLines; ++i)
            picture.drawLineH(r.x1, r.y2 - kMarkLines + i, r.getWidth(), whiteWithAlpha(dropAfterAlpha(i)));
    }
}

bool RackFrame::isOutlined() const
{
    const Rack* rack = getRack();
    DB::Database* database = rack != nullptr ? rack->getDatabasePtr() : nullptr;
    if (database == nullptr || m_pComponent == nullptr)
        return false;
    DB::RackSelection& selection = database->getRackSelection();
    auto* master = const_cast<COMP::Component*>(m_pComponent->getMasterForImplictComponent());
    // A member also counts as selected through its master, so the whole group is outlined. A
    // single selection gets no outline, as two independent components are needed.
    const bool selected = selection.getComponentSelected(m_pComponent) ||
                          (master != nullptr && selection.getComponentSelected(master));
    return selected && selection.getNumSelectedIndependentComponents() >= 2;
}

void RackFrame::drawOutline(UIA::Picture& picture) const
{
    if (!isOutlined())
        return;
    // A unity group is outlined as one block: no lines between its members.
    bool top = true;
    bool bottom = true;
    // For a master M with the members A and B, M gets the top line, A only the sides and B the
    // bottom line. Once isMaster is false, master cannot be null, which the calls on it below rely
    // on.
    if (m_pComponent->isUnityWithImplictComponents()) {
        const COMP::Component* master = m_pComponent->getMasterForImplictComponent();
        const bool isMaster = master == nullptr || master == m_pComponent;
        top = isMaster;
        if (m_pComponent->getNumImplicitSubComponents() > 0)
            bottom = false;
        else if (!isMaster && master->getNumImplicitSubComponents() > 0 &&
                 master->getImplicitSubComponent(master->getNumImplicitSubComponents() - 1) != m_pComponent)
            bottom = false;
    }
    // The frame's last row and column are y2 - 1 and x2 - 1.
    const GP::Rect& r = getPosition();
    for (int i = 0; i < kOutlineRings; ++i) {
        const uint32_t colour = whiteWithAlpha(outlineAlpha(i));
        if (top)
            picture.drawLineH(r.x1, r.y1 + i, r.getWidth(), colour);
        if (bottom)
            picture.drawLineH(r.x1, r.y2 - 1 - i, r.getWidth(), colour);
        picture.drawLineV(r.x1 + i, r.y1, r.getHeight(), colour);
        picture.drawLineV(r.x2 - 1 - i, r.y1, r.getHeight(), colour);
    }
}

} // namespace QZ::VANE::GUI
