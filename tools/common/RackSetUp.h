// What the state tools share to set up a rack in process: a component of a
// table ID appended to the rack, and a parameter set by its ID.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace korvane_tools {

// The new component, appended to the rack; null when the registry has no
// component of that table ID.
inline QZ::VANE::COMP::Component* appendToRack(QZ::VANE::DB::Database& db, unsigned long tableID)
{
    QZ::VANE::COMP::Component* component = db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
    if (component != nullptr)
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
    return component;
}

// False when there is no component or it has no parameter of that ID.
inline bool setParameter(QZ::VANE::COMP::Component* component, const char* id, float value)
{
    QZ::VANE::COMP::ParameterBase* parameter =
        component != nullptr ? component->getAudio()->findParameterByID(id) : nullptr;
    if (parameter == nullptr)
        return false;
    parameter->setValue(value);
    return true;
}

} // namespace korvane_tools
