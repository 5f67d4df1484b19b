// How the modulation menus name the ends of a connection: by the owning
// component's rack ID and the modulator's ID or the parameter's short ID,
// never by pointer. An end is resolved when it is used, so a component
// removed while a menu is open leaves a stale entry that does nothing.
#pragma once

#include <string>

namespace QZ::VANE::COMP {
class Modulator;
class ParameterBase;
}
namespace QZ::VANE::DB {
class Database;
class ModulationDatabase;
}

namespace QZ::VANE::GUI {

struct ModulationEnd {
    unsigned long componentID = 0; // 0: no owning component (a pedal's modulator)
    std::string id;
    bool valid = false;

    static ModulationEnd of(const QZ::VANE::COMP::Modulator* modulator);
    static ModulationEnd of(const QZ::VANE::COMP::ParameterBase* parameter);
    // Null when the end no longer exists.
    QZ::VANE::COMP::Modulator* findModulator(QZ::VANE::DB::Database* database) const;
    QZ::VANE::COMP::ParameterBase* findParameter(QZ::VANE::DB::Database* database) const;
};

QZ::VANE::DB::ModulationDatabase* modulationOf(QZ::VANE::DB::Database* database);

} // namespace QZ::VANE::GUI
