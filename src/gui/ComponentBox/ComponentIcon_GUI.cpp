/*
 * Builds an icon's looks as skin forms in one stack and switches between them.
 * onCreateEmbeddedForm makes and loads the forms; showLook then selects one by its form ID and
 * fits the control around it. Until the stack exists, showLook only remembers the look.
 */
#include "src/gui/ComponentBox/ComponentIcon_GUI.h"

#include "xgl/src/Forms/StackedForm_XGL.h"

namespace QZ::VANE::GUI {

ComponentIcon::ComponentIcon(int32_t normalFormID, int32_t highlightFormID, int32_t pressedFormID)
    : m_iNormalFormID(normalFormID), m_iHighlightFormID(highlightFormID), m_iPressedFormID(pressedFormID)
{
}

ComponentIcon::~ComponentIcon() = default;

int32_t ComponentIcon::getFormID(eLook look) const
{
    switch (look) {
    case eHighlighted:
        return m_iHighlightFormID;
    case ePressed:
        return m_iPressedFormID;
    default:
        return m_iNormalFormID;
    }
}

QZ::XGL::Form* ComponentIcon::onCreateEmbeddedForm()
{
    m_pStack = new QZ::XGL::StackedForm();
    // The stack is told to own the forms, since nothing here keeps or deletes them.
    m_pStack->setOwnsForms(true);
    QZ::XGL::ResourceManager* resources = getForm() != nullptr ? getForm()->getResourceManager() : nullptr;
    QZ::GP::Point highlighted;
    for (eLook look : {eNormal, eHighlighted, ePressed}) {
        auto* form = new QZ::XGL::Form();
        form->setResourceManager(resources);
        m_pStack->addForm(form, look == eNormal);
        form->create(static_cast<uint32_t>(getFormID(look)));
        // The size is read after create has loaded the form. Stack and control both start at the
        // highlighted look's size, although the normal look is the one added as selected.
        if (look == eHighlighted)
            highlighted = form->getVisibleSize();
    }
    m_pStack->resize(highlighted);
    // The stack is made here; the sub-form control loads no resource.
    setFormResourceID(0);
    const QZ::GP::Rect& rect = getPosition();
    // Naming Control binds the call to that version, so no override of setPosition runs while the
    // embedded form is still being made.
    QZ::XGL::Control::setPosition(QZ::GP::Rect(rect.x1, rect.y1, rect.x1 + highlighted.x, rect.y1 + highlighted.y));
    return m_pStack;
}

void ComponentIcon::showLook(eLook look)
{
    m_eLook = look;
    if (m_pStack == nullptr)
        return;
    m_pStack->selectForm(static_cast<uint32_t>(getFormID(look)));
    const QZ::XGL::Form* shown = m_pStack->getSelectedForm();
    if (shown != nullptr) {
        const QZ::GP::Point size = shown->getVisibleSize();
        m_pStack->resize(size);
        const QZ::GP::Rect& rect = getPosition();
        // Skipped when the size already fits. With the corner at (10, 20), a 32 by 40 look gives
        // (10, 20, 42, 60).
        if (rect.getWidth() != size.x || rect.getHeight() != size.y)
            setPosition(QZ::GP::Rect(rect.x1, rect.y1, rect.x1 + size.x, rect.y1 + size.y));
    }
    invalidate(0);
}

} // namespace QZ::VANE::GUI
