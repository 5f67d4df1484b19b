#include "src/database/RememberComponent_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"

namespace QZ::VANE::DB {

bool RememberComponent::implDeInit()
{
    // Done, the component stands in the rack (or another step owns it).
    if (!isUnDone() || m_pComponent == nullptr)
        return true;
    Database* database = m_pComponent->getDatabasePtr();
    ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    if (registry != nullptr)
        registry->deleteComponent(m_pComponent, false, false);
    else
        delete m_pComponent; // never compiled without a Database
    m_pComponent = nullptr;
    return true;
}

} // namespace QZ::VANE::DB
