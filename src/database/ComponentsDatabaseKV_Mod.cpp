// Category "Mod" of the component registry: the modulation and pitch effects.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/Dizuva/Dizuva_COMP.h"
#include "src/components/ElectricLady/ElectricLady_COMP.h"
#include "src/components/Ensemble/Ensemble_COMP.h"
#include "src/components/FlangerTC/FlangerTC_COMP.h"
#include "src/components/OrangePhaser/OrangePhaser_COMP.h"
#include "src/components/PhaserBT/PhaserBT_COMP.h"
#include "src/components/PicoSynth/PicoSynth_COMP.h"
#include "src/components/Rotator/Rotator_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"
#include "src/components/Vodoviv/Vodoviv_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerMod()
{
    add<COMP::Tremolo>("Tremolo", 13000, 124, 125, 123, 65, "Mod", "Tremolo.cid");
    add<COMP::Ensemble>("Ensemble", 29000, 127, 128, 126, 154, "Mod", "Ensemble.cid");
    add<COMP::FlangerTC>("Flanger", 28000, 219, 220, 218, 171, "Mod", "ChorusFlanger.cid");
    add<COMP::PhaserBT>("Phaser", 20000, 207, 208, 206, 198, "Mod", "Vozire Zariri.cid");
    add<COMP::Rotator>("Rotator", 31000, 210, 211, 209, 192, "Mod", "Rotator.cid");
    add<COMP::Vodoviv>("Vodoviv", 35000, 294, 108, 293, 295, "Mod", "Vodoviv.cid");
    add<COMP::Dizuva>("Pitch Pedal", 37000, 306, 307, 283, 308, "Mod", "Pitch Pedal.cid");
    add<COMP::ElectricLady>("Electric Lady", 74000, 448, 449, 446, 450, "Mod", "Electric Lady.cid");
    add<COMP::OrangePhaser>("Vizoda Rive", 75000, 455, 456, 454, 457, "Mod", "Vizoda Rive.cid");
    add<COMP::PicoSynth>("Harmonic Synthesizer", 76000, 461, 462, 460, 463, "Mod", "Harmonic Synthesizer.cid");
}

} // namespace QZ::VANE::DB
