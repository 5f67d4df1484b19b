// Category "Hidden" of the component registry: the types the program creates
// itself and the user cannot pick (the fixed components of every rack, the
// B and Mix parts of the parallel paths, the cabinets of a cabinet head).
//
// How a type joins: every row below is one component type, in registration
// order. A new type adds its header here and its row; nothing else changes.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/AmpAnalyser/AmpAnalyser_COMP.h"
#include "src/components/AudioIn/AudioInComponent_COMP.h"
#include "src/components/AudioOut/AudioOutComponent_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CrossOver/CrossOverB_COMP.h"
#include "src/components/CrossOver/CrossOverMix_COMP.h"
#include "src/components/Metronom/Metronom_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponent_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMix_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2_COMP.h"
#include "src/components/Tuner/TunerComponent_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziPanel_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerHidden()
{
    addHidden<COMP::Cabinet>("Cabinet&Mic", 10000);
    addHidden<COMP::AudioInComponent>("Audio In", 2000);
    addHidden<COMP::AudioOutComponent>("Audio Out", 3000);
    addHidden<COMP::TunerComponent>("Tuner", 4000);
    addHidden<COMP::ZOVuruziPanel>("Stompdesk", 6000);
    addHidden<COMP::Stompdesk2>("Stompdesk 2", 63000);
    addHidden<COMP::SplitB>("Split B", 8000);
    addHidden<COMP::SplitMix>("Split Mix", 9000);
    addHidden<COMP::Metronom>("Metronome", 12000);
    addHidden<COMP::CrossOverB>("CrossOver B", 51000);
    addHidden<COMP::CrossOverMix>("CrossOver Mix", 52000);
    addHidden<COMP::PresetVolumeComponent>("PresetVolumeComponent", 55000);
    addHidden<COMP::AmpAnalyser>("AmpAnalyser", 66000);
    addHidden<COMP::TapeDeck1>("TapeDeck 1", 69000);
    addHidden<COMP::TapeDeck2>("TapeDeck 2", 70000);
}

} // namespace QZ::VANE::DB
