#include "src/database/RememberComponent_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"

namespace QZ::VANE::DB {

bool RememberComponent::implDeInit()
{
    // Done, the component stands in the rack (or another step owns it).
    if (!isUnDone() || m_pComponent == nullptr)
        return true;
    ComponentsDatabase::releaseComponent(m_pComponent);
    return true;
}

} // namespace QZ::VANE::DB
