// The table ID of a component type: a multiple of 1000, written before each
// saved component so that a reader can create the right type. The product's
// table (ComponentsDatabaseKV) names every type; these are the ones the
// engine itself looks for.
#pragma once

#include <cstdint>

namespace QZ::VANE::DB {

enum ComponentsTable : uint32_t {
    eAudioIn = 2000,
    eAudioOut = 3000,
    eTuner = 4000,
    eZOVuruziPanel = 6000,
    eMetronom = 12000,
    eLoopStation = 53000,
    ePresetVolume = 55000,
    eStompdesk2 = 63000,
    eAmpAnalyser = 66000,
    eTapeDeck1 = 69000,
    eTapeDeck2 = 70000,
};

} // namespace QZ::VANE::DB
