/*
 * Registers Audio Out's five parameters, keeps its audio data aimed at the rack's click bus and
 * forwards the buffer and control-rate calls to that data. Parameter values travel through the
 * adaptors into the audio data. A recompilation can bring new audio data, so onRecompile hands
 * over the click bus again and resends the preset volume. Code that reaches the data through
 * audioData takes a RackBlocker first and accepts a null result.
 */
#include "src/components/AudioOut/AudioOutComponentAU_COMP.h"

#include "src/components/AudioOut/AudioOutConv_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {

// The level at which the master law gives exactly 1: 20 log10(1.0061582) dB
// on the -38.1697 dB .. +6 dB range.
const float kAudioOutUnityMaster = static_cast<float>((20.0 * std::log10(1.0061582) + 38.1697) / 44.1697);
// Added 2005-03-02 16:47.
constexpr uint32_t kLearnVolumeStamp = 503021647;

} // namespace

void AudioOutComponentAU::registerParameters()
{
    registerParameter<bool>(&m_aLimiterAdaptor, "Limiter On/Off", "LP", CONV::on_off, true, false)->setFlags(0x105);
    registerParameter<float>(&m_aPresetVolumeAdaptor, "Preset Volume", "PV", AUDIOOUT::preset_volume, true, false)
        ->setFlags(0x144);
    registerParameter<float>(&m_aMasterAdaptor, "Master Volume", "MV", AUDIOOUT::local_master_volume, true, false)
        ->setFlags(0x144);
    registerParameter<float>(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, true, false)->setFlags(0x101);
    ParameterBase* learn = registerParameter<bool>(&m_aLearnVolumeAdaptor, "Learn Volume", "LL", CONV::on_off, true, false);
    learn->setFlags(0x181);
    learn->setVersionStamp(kLearnVolumeStamp);
}

void AudioOutComponentAU::initParameters()
{
    // About 0.865, from (0.0533 + 38.1697) / 44.1697, so a new Audio Out starts at a master gain
    // of 1.
    findParameterByID("MV")->setDefaultValue(kAudioOutUnityMaster);
    findParameterByID("LP")->setDefaultValue(true);
}

void AudioOutComponentAU::connectClickBus(D& data)
{
    DB::Database* database = getDatabasePtr();
    DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    if (rack == nullptr) {
        // If a link from database to rack is missing, the pointers are cleared, so that the data
        // keeps none from an earlier rack.
        data.setClickBus(nullptr, nullptr);
        return;
    }
    // The data receives plain channel pointers and does not own the bus, so the connection has to
    // be made again whenever the rack or the data changes.
    QZ::AB::AudioBlock& bus = rack->getAudioRack().getAuxBus();
    data.setClickBus(bus.getChannel(0), bus.getChannel(1));
}

void AudioOutComponentAU::onDatabaseSet()
{
    DSPWrappingAU::onDatabaseSet();
    connectClickBus(m_aInternalCopy);
}

void AudioOutComponentAU::onRecompile()
{
    DSPWrappingAU::onRecompile();
    {
        // The blocker's scope ends before the preset volume is sent below, so it is not held
        // during that call.
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            connectClickBus(*d);
    }
    // The preset-volume component's new audio data gets the preset volume.
    if (ParameterBase* presetVolume = findParameterByID("PV"))
        presetVolume->sendValueToAudioEngine();
}

void AudioOutComponentAU::setSampleRate(float sampleRate, int controlPeriod)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker))
        d->setSampleRate(sampleRate, controlPeriod);
}

void AudioOutComponentAU::resume()
{
    ComponentAudio::resume();
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    if (d == nullptr)
        return;
    // Limit -0.0008 dB, hold 0.1 s, release 1 per second.
    d->m_aKernel.setParamLimit(0.49999f);
    // These arguments are normalized parameter values, not seconds or rates: 0 selects the 0.1 s
    // hold and 0.5 the release of 1 per second.
    d->m_aKernel.setParamHold(0.0f);
    d->m_aKernel.setParamRelease(0.5f);
    d->m_aKernel.resume();
    // Otherwise the first blocks after resuming would still glide from the gain at which the ramp
    // had stopped.
    d->landMasterGain();
}

int AudioOutComponentAU::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    // The cast is unchecked: data must be the AudioOutAudioData belonging to this unit.
    static_cast<D*>(data)->process(system, frames);
    return frames;
}

void AudioOutComponentAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->onControlRate();
}

} // namespace QZ::VANE::COMP
