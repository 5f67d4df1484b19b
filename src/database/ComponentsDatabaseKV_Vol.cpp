// Category "Vol" of the component registry: the dynamics and volume effects.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/Limiter/Limiter_COMP.h"
#include "src/components/NoiseGate/NoiseGate_COMP.h"
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/ComponentsDatabaseKV_DB.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerVol()
{
    add<COMP::VolumePedal>("Volume Pedal", 14000, 225, 226, 224, 70, "Vol", "Volume Pedal.cid");
    add<COMP::Limiter>("Limiter", 18000, 266, 267, 265, 100, "Vol", "Limiter.cid");
    add<COMP::NoiseGate>("Noise Gate", 19000, 115, 116, 114, 105, "Vol", "Noise Gate.cid");
    add<COMP::NoiseReduction>("Noise Reduction", 67000, 93, 242, 91, 243, "Vol", "Noise Reduction.cid");
    add<COMP::CompPedal>(COMP::CompPedal::getName(), 48000, 327, 328, 326, 329, "Vol", "CompPedal.cid");
    add<COMP::TubeCompressor>("Tube Compressor", 24000, 201, 202, 200, 153, "Vol", "Tube Compressor.cid");
}

} // namespace QZ::VANE::DB
