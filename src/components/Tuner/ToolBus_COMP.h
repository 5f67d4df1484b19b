// The audio rack's tool bus: the block the tuner's tone and the metronome's
// clicks are added into and that Audio Out adds after the user's chain.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

// The bus of the database's rack; null without one.
inline QZ::AB::AudioBlock* toolBusOf(DB::Database* database)
{
    DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    return rack != nullptr ? &rack->getAudioRack().getAuxBus() : nullptr;
}

} // namespace QZ::VANE::COMP
