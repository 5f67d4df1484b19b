// Category "Distortion" of the component registry: the distortion and boost pedals.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"
#include "src/components/Cat/Cat_COMP.h"
#include "src/components/Demon/Demon_COMP.h"
#include "src/components/Distortion/Distortion_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/GainBooster/GainBooster_COMP.h"
#include "src/components/MeZone/MeZone_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/components/TrebleBooster/TrebleBooster_COMP.h"
#include "src/components/Zedavedo/Zedavedo_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerDist()
{
    add<COMP::FuzzAce>(COMP::FuzzAce::getName(), 41000, 62, 63, 57, 64, "Distortion", "Fuzz.cid");
    add<COMP::BigFuzzPsi>(COMP::BigFuzzPsi::getName(), 43000, 135, 136, 131, 137, "Distortion", "Big Fuzz.cid");
    add<COMP::Cat>(COMP::Cat::getName(), 42000, 97, 99, 82, 101, "Distortion", "Cat.cid");
    add<COMP::Zedavedo>("Zedavedo", 15000, 121, 122, 120, 73, "Distortion", "Zedavedo.cid");
    add<COMP::Distortion>("Distortion", 17000, 86, 296, 98, 83, "Distortion", "Distortion.cid");
    add<COMP::MeZone>(COMP::MeZone::getName(), 46000, 313, 314, 312, 315, "Distortion", "MeZone.cid");
    add<COMP::Demon>(COMP::Demon::getName(), 44000, 161, 165, 158, 170, "Distortion", "Demon.cid");
    add<COMP::SansAmp>(COMP::SansAmp::getName(), 45000, 191, 194, 72, 230, "Distortion", "AmpVitamin.cid");
    add<COMP::TrebleBooster>("Treble Booster", 40000, 26, 29, 23, 30, "Distortion", "Treble_Booster.cid");
    add<COMP::GainBooster>(COMP::GainBooster::getName(), 65000, 402, 403, 401, 404, "Distortion", "GainBooster.cid");
}

} // namespace QZ::VANE::DB
