/*
 * Ties a window to the form manager behind it and fills gaps in window creation data from that
 * manager and the parent container. m_bOwnsFormManager decides whether the manager is deleted
 * here, both on replacement and at the end. The manager holds a pointer back to its container, set
 * whenever one is taken on.
 */
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::XGL {

ManagerContainer::ManagerContainer(ManagerContainer* parent, FormManager* formManager, bool owned)
    : m_pParent(parent)
    , m_pFormManager(formManager)
    , m_bOwnsFormManager(owned)
{
    if (!m_pFormManager) {
        m_pFormManager = new FormManager;
        // The caller holds no pointer to this new manager, so the owned argument is overruled.
        m_bOwnsFormManager = true;
    }
    m_pFormManager->setManagerContainer(this);
    // Copied once: a later setResourceManager on the parent does not reach this container.
    if (parent)
        m_pResourceManager = parent->getResourceManager();
}

ManagerContainer::~ManagerContainer()
{
    // The window this container was is gone by now: the form manager's
    // own ending (an open menu closed, the capture released) must not ask
    // for it.
    if (m_bOwnsFormManager && m_pFormManager) {
        m_pFormManager->setManagerContainer(nullptr);
        delete m_pFormManager;
    }
}

void ManagerContainer::setFormManager(FormManager* formManager, bool owned)
{
    // An owned manager is gone after this, so formManager must be a different object.
    if (m_bOwnsFormManager)
        delete m_pFormManager;
    m_pFormManager = formManager;
    m_bOwnsFormManager = owned;
    if (m_pFormManager)
        m_pFormManager->setManagerContainer(this);
}

void ManagerContainer::completeCreateData(const UIA::WindowBase::CreateData& data, UIA::WindowBase::CreateData& out,
                                          bool dialog)
{
    using CD = UIA::WindowBase::CreateData;
    // Style bits of a dialog: 0x01 keeps the style as given, 0x02 resizable.
    constexpr uint32_t kStyleKeep = 0x01;
    constexpr uint32_t kStyleResizable = 0x02;
    if (data.m_uFlags & CD::eTitleGiven)
        out.setTitle(data.getTitle());
    out.m_uFlags = data.m_uFlags;
    out.m_uStyle = data.m_uStyle;
    out.m_rect = data.m_rect;
    out.m_uReserved = data.m_uReserved;
    out.m_pParent = data.m_pParent;
    out.m_uDialogResource = data.m_uDialogResource;
    if (!(out.m_uFlags & CD::eParentGiven) && m_pParent && m_pParent->getWindowBase()) {
        out.m_pParent = m_pParent->getWindowBase();
        out.m_uFlags |= CD::eParentGiven;
    }
    if (!(out.m_uFlags & CD::eSizeGiven) && m_pFormManager) {
        // An x1 of 100 and a form width of 300 give an x2 of 400; eClientSize marks this as the
        // size of the client area.
        const GP::Point size = m_pFormManager->getSize();
        out.m_rect.x2 = out.m_rect.x1 + size.x;
        out.m_rect.y2 = out.m_rect.y1 + size.y;
        out.m_uFlags |= CD::eSizeGiven | CD::eClientSize;
    }
    if (dialog && !(out.m_uStyle & kStyleKeep) && m_pFormManager && m_pFormManager->getFormCount() == 1
        && m_pFormManager->getFormAtIndex(0)->isResizable())
        out.m_uStyle |= kStyleResizable;
}

} // namespace QZ::XGL
