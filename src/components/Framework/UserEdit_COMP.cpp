/*
 * Holds a host edit grab on one parameter for the object's lifetime: the constructor looks up the
 * host link through a database and the destructor closes the grab.
 */
#include "src/components/Framework/UserEdit_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"

namespace QZ::VANE::COMP {

UserEdit::UserEdit(ParameterBase* parameter) : m_pParameter(parameter)
{
    if (parameter == nullptr)
        return;
    // The component's database takes precedence; a parameter without a component supplies its own.
    DB::Database* database =
        parameter->getComponent() != nullptr ? parameter->getComponent()->getDatabasePtr() : parameter->getDatabasePtr();
    DatabaseLink* link = DatabaseLink::of(database);
    HostAutomationLink* automation = link != nullptr ? link->getHostAutomation() : nullptr;
    // A refused grab leaves m_pGrabbed null, so the destructor closes only what this object
    // opened.
    if (automation != nullptr && automation->openEditGrab(parameter))
        m_pGrabbed = automation;
}

UserEdit::~UserEdit()
{
    if (m_pGrabbed != nullptr)
        m_pGrabbed->closeEditGrab(m_pParameter);
}

} // namespace QZ::VANE::COMP
