/*
 * Looks up the amp analyser through the database and reads its first modulator, with read building
 * on findAnalyser. A missing link anywhere in the chain ends in null or 0, so callers see a closed
 * trigger and need no checks of their own.
 */
#include "src/components/Modulators/InputTrigger_COMP.h"

#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

Component* InputTrigger::findAnalyser(const ComponentAudioData& data)
{
    QZ::VANE::DB::Database* database = data.getDatabasePtr();
    if (database == nullptr || database->getSoundDatabase() == nullptr)
        return nullptr;
    QZ::VANE::DB::Rack* rack = database->getSoundDatabase()->getRack();
    return rack != nullptr ? rack->getAmpAnalyser() : nullptr;
}

float InputTrigger::read(const ComponentAudioData& data)
{
    Component* analyser = findAnalyser(data);
    if (analyser == nullptr || analyser->getAudio() == nullptr || analyser->getAudio()->getModulators().empty())
        return 0.0f;
    const Modulator* trigger = analyser->getAudio()->getModulators().front();
    const Component* owner = trigger->getOwnerComponent();
    // A switched-off owner reads as 0 whatever value its modulator still holds, so that value
    // cannot open the trigger.
    if (owner != nullptr && owner->isSuspended())
        return 0.0f;
    return trigger->getValue();
}

} // namespace QZ::VANE::COMP
