/*
 * Publishes Audio In's parameters and keeps its audio data linked to the foot controller, whose
 * data holds the channel selection. The link is set in two places: in the unit's internal copy
 * when the database arrives, and in the live data after a recompile. Live data is reached from
 * here under a RackBlocker and may be null, while the two static callbacks receive it as an
 * argument and take no blocker.
 */
#include "src/components/AudioIn/AudioInComponentAU_COMP.h"

#include "src/components/AudioIn/AudioInConv_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

void AudioInComponentAU::registerParameters()
{
    // Final flag words: 0x01 switch, 0x04 saved, 0x40 host-automatable,
    // 0x80 never modulated, 0x100 modulatable.
    const auto reg = [this](auto* adaptor, const char* name, const char* id, ValueToTextFunction text,
                            uint32_t flags) {
        using T = std::remove_cvref_t<decltype(adaptor->getRealValue(nullptr))>;
        // T is the type of the adaptor's real value; decltype does not evaluate the call, so the
        // null pointer is never used. As an example of the flags, 0x144 is 0x100 + 0x40 + 0x04:
        // modulatable, automatable and saved, but no switch. Learn Volume's 0x181 lacks 0x04 and
        // 0x40, so it is neither saved nor automatable.
        registerParameter<T>(adaptor, name, id, text, true, false)->setFlags(flags);
    };
    reg(&m_aLeftAdaptor, "Left Channel", "LC", CONV::on_off, 0x1C5);
    reg(&m_aRightAdaptor, "Right Channel", "RC", CONV::on_off, 0x1C5);
    reg(&m_aBothAdaptor, "Both Channels", "BC", CONV::on_off, 0x1C5);
    reg(&m_aAutoAdaptor, "Auto Select Channels", "AS", CONV::on_off, 0x1C5);
    reg(&m_aStompdeskAdaptor, "Stompdesk On/Off", "DK", CONV::on_off, 0x1C5);
    reg(&m_aVolumeAdaptor, "Volume", "A", AUDIOIN::audioin_amp, 0x144);
    reg(&m_aGateAdaptor, "Gate", "G", CONV::on_off, 0x045);
    reg(&m_aLampAdaptor, "Lamp", "L", CONV::on_off, 0x101);
    reg(&m_aThresholdAdaptor, "Threshold", "T", AUDIOIN::threshold, 0x144);
    reg(&m_aLearnAdaptor, "Learn", "Lrn", CONV::on_off, 0x1C1);
    reg(&m_aLearnVolumeAdaptor, "Learn Volume", "LL", CONV::on_off, 0x181);
}

void AudioInComponentAU::initParameters()
{
    // The lookups are dereferenced unchecked, so registerParameters() must have run and the IDs
    // must match its own.
    findParameterByID("G")->setDefaultValue(true);
    // The middle of the range, 0 dB: (0.5 - 0.5) x 40.
    findParameterByID("A")->setDefaultValue(0.5f);
    findParameterByID("T")->setDefaultValue(0.1f);
    findParameterByID("DK")->setDefaultValue(true);
    findParameterByID("AS")->setDefaultValue(true);
    findParameterByID("LL")->setDefaultValue(false);
}

ComponentAudio* AudioInComponentAU::findController() const
{
    // Any missing link on the way from the database to the controller ends in null.
    const DB::Database* database = getDatabasePtr();
    const DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    const DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    const Component* controller = rack != nullptr ? rack->getZOVuruzi(false) : nullptr;
    return controller != nullptr ? controller->getAudio() : nullptr;
}

void AudioInComponentAU::onDatabaseSet()
{
    DSPWrappingAU::onDatabaseSet();
    ComponentAudio* controller = findController();
    // A null controller is stored too, so the copy does not keep a pointer to one that has left
    // the rack.
    if (m_aInternalCopy.getController() != controller)
        m_aInternalCopy.setController(controller);
}

void AudioInComponentAU::onRecompile()
{
    DSPWrappingAU::onRecompile();
    ComponentAudio* controller = findController();
    if (controller == nullptr)
        return;
    // Taken after the lookup, so it covers just the comparison and the store.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker); d != nullptr && d->getController() != controller)
        d->setController(controller);
}

void AudioInComponentAU::setSampleRate(float sampleRate, int controlPeriod)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker))
        d->setSampleRate(sampleRate, controlPeriod);
}

void AudioInComponentAU::setupConnections()
{
    DSPWrappingAU::setupConnections();
    const Component* component = getComponent();
    if (component == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    // No previous component means that nothing feeds Audio In, which then reads the host's input.
    if (D* d = audioData(blocker))
        d->setReadsHostInput(component->getPrevComponent(true) == nullptr);
}

int AudioInComponentAU::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    static_cast<D*>(data)->process(system, frames);
    return frames;
}

void AudioInComponentAU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    D* d = static_cast<D*>(data);
    d->onControlRate();
    d->checkAutoSelectFallback();
}

} // namespace QZ::VANE::COMP
