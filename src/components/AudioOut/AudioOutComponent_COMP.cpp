/*
 * Creates Audio Out's panels and audio unit, and stores the part of it that belongs to a preset.
 * That part is the parameter with ID "PV" alone; the master volume and the limiter switch are not
 * written here.
 */
#include "src/components/AudioOut/AudioOutComponent_COMP.h"

#include "src/components/AudioOut/AudioOutCompMidUI_COMP.h"
#include "src/components/AudioOut/AudioOutCompSmallUI_COMP.h"
#include "src/components/AudioOut/AudioOutComponentAU_COMP.h"
#include "src/database/ChunkBlock_DB.h"

namespace QZ::VANE::COMP {

ComponentUI* AudioOutComponent::createSmallUI() { return new AudioOutCompSmallUI(); }
ComponentUI* AudioOutComponent::createMidUI() { return new AudioOutCompMidUI(); }

AudioOutComponent::AudioOutComponent()
{
    initViewMode(eMid);
    storeViewMode();
}

ComponentAudio* AudioOutComponent::createAudio() { return new AudioOutComponentAU(); }

// The block is written even when there is no audio unit or parameter, and is then empty. Loading
// likewise opens and closes its block in every case, so the two stay in step.
void AudioOutComponent::savePresetPartOfFixComponent(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    if (ComponentAudio* unit = getAudio()) {
        if (ParameterBase* presetVolume = unit->findParameterByID("PV"))
            presetVolume->save(stream);
    }
    block.endBlockWrite();
}

void AudioOutComponent::loadPresetPartOfFixComponent(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    if (ComponentAudio* unit = getAudio()) {
        if (ParameterBase* presetVolume = unit->findParameterByID("PV"))
            presetVolume->load(stream);
    }
    block.endBlockRead();
}

} // namespace QZ::VANE::COMP
