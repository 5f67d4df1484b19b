#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::XGL {

ManagerContainer::ManagerContainer(ManagerContainer* parent, FormManager* formManager, bool owned)
    : m_pParent(parent)
    , m_pFormManager(formManager)
    , m_bOwnsFormManager(owned)
{
    if (!m_pFormManager) {
        m_pFormManager = new FormManager;
        m_bOwnsFormManager = true;
    }
    m_pFormManager->setManagerContainer(this);
    if (parent)
        m_pResourceManager = parent->getResourceManager();
}

ManagerContainer::~ManagerContainer()
{
    if (m_bOwnsFormManager)
        delete m_pFormManager;
}

void ManagerContainer::setFormManager(FormManager* formManager, bool owned)
{
    if (m_bOwnsFormManager)
        delete m_pFormManager;
    m_pFormManager = formManager;
    m_bOwnsFormManager = owned;
    if (m_pFormManager)
        m_pFormManager->setManagerContainer(this);
}

} // namespace QZ::XGL
