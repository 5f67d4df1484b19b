// Category "Distortion" of the component registry: the distortion and boost pedals.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A row whose component class is
// not built yet stays commented out ("not built yet"). When the class lands,
// include its header here and uncomment its row; nothing else changes. A
// class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerDist()
{
    // not built yet: add<COMP::FuzzAce>(COMP::FuzzAce::getName(), 41000, 62, 63, 57, 64, "Distortion", "Fuzz.cid");
    // not built yet: add<COMP::BigFuzzPsi>(COMP::BigFuzzPsi::getName(), 43000, 135, 136, 131, 137, "Distortion", "Big Fuzz.cid");
    // not built yet: add<COMP::Cat>(COMP::Cat::getName(), 42000, 97, 99, 82, 101, "Distortion", "Cat.cid");
    // not built yet: add<COMP::Zedavedo>("Zedavedo", 15000, 121, 122, 120, 73, "Distortion", "Zedavedo.cid");
    // not built yet: add<COMP::Distortion>("Distortion", 17000, 86, 296, 98, 83, "Distortion", "Distortion.cid");
    // not built yet: add<COMP::MeZone>(COMP::MeZone::getName(), 46000, 313, 314, 312, 315, "Distortion", "MeZone.cid");
    // not built yet: add<COMP::Demon>(COMP::Demon::getName(), 44000, 161, 165, 158, 170, "Distortion", "Demon.cid");
    // not built yet: add<COMP::SansAmp>(COMP::SansAmp::getName(), 45000, 191, 194, 72, 230, "Distortion", "AmpVitamin.cid");
    // not built yet: add<COMP::TrebleBooster>("Treble Booster", 40000, 26, 29, 23, 30, "Distortion", "Treble_Booster.cid");
    // not built yet: add<COMP::GainBooster>(COMP::GainBooster::getName(), 65000, 402, 403, 401, 404, "Distortion", "GainBooster.cid");
}

} // namespace QZ::VANE::DB
