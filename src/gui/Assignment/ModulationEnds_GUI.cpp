/*
 * Turns modulators and parameters into pairs of component ID and own ID, and finds the objects
 * again from such a pair. An end holds no pointer, so it can outlive its object; the find methods
 * search the given database at each call and return null when nothing matches. Both factories fill
 * the same fields, so the caller must know whether an end names a modulator or a parameter.
 */
#include "src/gui/Assignment/ModulationEnds_GUI.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::GUI {

namespace {
// Objects without a component get ID 0, both when an end is made and when modulators are compared.
unsigned long rackIDOf(const QZ::VANE::COMP::Component* component) { return component ? component->getID() : 0; }
} // namespace

QZ::VANE::DB::ModulationDatabase* modulationOf(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? control->getModulationDB() : nullptr;
}

ModulationEnd ModulationEnd::of(const QZ::VANE::COMP::Modulator* modulator)
{
    if (modulator == nullptr)
        return {};
    return {rackIDOf(modulator->getOwnerComponent()), modulator->getID(), true};
}

ModulationEnd ModulationEnd::of(const QZ::VANE::COMP::ParameterBase* parameter)
{
    if (parameter == nullptr)
        return {};
    // A missing short ID becomes an empty text, since a string must not be built from a null
    // pointer.
    return {rackIDOf(parameter->getComponent()), parameter->getShortID() ? parameter->getShortID() : "", true};
}

QZ::VANE::COMP::Modulator* ModulationEnd::findModulator(QZ::VANE::DB::Database* database) const
{
    QZ::VANE::DB::ModulationDatabase* modulation = modulationOf(database);
    if (!valid || modulation == nullptr)
        return nullptr;
    for (QZ::VANE::COMP::Modulator* modulator : modulation->getModulatorList())
        if (rackIDOf(modulator->getOwnerComponent()) == componentID && modulator->getID() == id)
            return modulator;
    return nullptr;
}

QZ::VANE::COMP::ParameterBase* ModulationEnd::findParameter(QZ::VANE::DB::Database* database) const
{
    QZ::VANE::DB::SoundDatabase* sound = database ? database->getSoundDatabase() : nullptr;
    QZ::VANE::DB::Rack* rack = sound ? sound->getRack() : nullptr;
    if (!valid || rack == nullptr)
        return nullptr;
    // The first component with the ID and an audio part decides: its answer is returned even if it
    // has no such parameter. A match without an audio part is passed over.
    for (QZ::VANE::COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext())
        if (c->getID() == componentID && c->getAudio() != nullptr)
            return c->getAudio()->findParameterByID(id.c_str());
    return nullptr;
}

} // namespace QZ::VANE::GUI
