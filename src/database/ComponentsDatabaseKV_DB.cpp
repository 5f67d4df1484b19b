/*
 * Registers the types through one call per category; swapping two calls would renumber their
 * categories.
 */
#include "src/database/ComponentsDatabaseKV_DB.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerComponents()
{
    registerAmps();
    registerDist();
    registerMod();
    registerEQ();
    registerVol();
    registerRev();
    registerTools();
    registerModifiers();
    registerHidden();
}

} // namespace QZ::VANE::DB
