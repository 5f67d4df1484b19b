/*
 * Owns the rack and gates audio with a start flag and a disable count, both atomic so that
 * getAudioEnabled can test them without a lock before it asks the audio class. A change of hi-res
 * mode blocks the audio rack, mutes the host interface, stores the flag and only then has the
 * audio class handle the rate. Methods that look up the Database accept a null one.
 */
#include "src/database/SoundDatabase_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/TimeStretchSwitch_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

namespace QZ::VANE::DB {

namespace {

// Keeps the host interface muted for a scope, also when the scope throws.
class HostInterfaceMute {
public:
    explicit HostInterfaceMute(AUDIO::AudioClassLink* audioClass) : m_pAudioClass(audioClass)
    {
        if (m_pAudioClass != nullptr)
            m_pAudioClass->muteHostInterface(true);
    }
    ~HostInterfaceMute()
    {
        if (m_pAudioClass != nullptr)
            m_pAudioClass->muteHostInterface(false);
    }
    // A copy would unmute a second time from its own destructor.
    HostInterfaceMute(const HostInterfaceMute&) = delete;
    HostInterfaceMute& operator=(const HostInterfaceMute&) = delete;

private:
    AUDIO::AudioClassLink* m_pAudioClass;
};

} // namespace

SoundDatabase::SoundDatabase() : m_pRack(std::make_unique<Rack>())
{
    using QZ::GP::Registry;
    unsigned int hiRes = 0;
    if (Registry::isInitialised())
        Registry::get(kHiResKey, 0u, hiRes, Registry::eGetApplicationThenShared);
    m_bHiRes.store(hiRes != 0, std::memory_order_release);
}

SoundDatabase::~SoundDatabase()
{
    using QZ::GP::Registry;
    if (Registry::isInitialised())
        Registry::set(kHiResKey, getHiResolutionMode() ? 1u : 0u, Registry::eSetApplication);
    // As the first member declared, the rack would otherwise be destroyed after the atomics; the
    // explicit reset ends it while they still exist.
    m_pRack.reset();
}

void SoundDatabase::onDatabaseSet()
{
    announceDatabase(m_pRack.get());
}

void SoundDatabase::save(QZ::GP::Stream& stream)
{
    m_pRack->save(stream);
}

void SoundDatabase::load(QZ::GP::Stream& stream)
{
    m_pRack->load(stream);
}

void SoundDatabase::setAudioEnabled(bool enable)
{
    // Calls must balance: after two calls with false the count is 2, and one call with true leaves
    // 1, which still keeps audio off.
    m_iAudioDisableCount.fetch_add(enable ? -1 : 1, std::memory_order_acq_rel);
}

bool SoundDatabase::getAudioEnabled() const
{
    if (!m_bAudioStarted.load(std::memory_order_acquire) ||
        m_iAudioDisableCount.load(std::memory_order_acquire) > 0)
        return false;
    // The audio class is asked directly (the Database would look it up for
    // each of the two questions).
    const Database* database = getDatabasePtr();
    const AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    return audioClass != nullptr && audioClass->isAudioEngineInitialized() && audioClass->isHostInterfaceActive();
}

void SoundDatabase::setHiResolutionMode(bool on)
{
    if (on == getHiResolutionMode())
        return;
    // Declared before mute and so destroyed after it: the host interface is unmuted while the
    // blocker still exists.
    AUDIO::RackBlocker blocker;
    m_pRack->getAudioRack().block(blocker, eRackParameterEdit);
    Database* database = getDatabasePtr();
    AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    HostInterfaceMute mute(audioClass);
    // Stored before the call below, so code that reads the mode during it sees the new one. The
    // call passes the host's own rate, not a doubled one.
    m_bHiRes.store(on, std::memory_order_release);
    if (audioClass != nullptr)
        audioClass->onSampleRateChanged(audioClass->getHostSampleRate());
}

int SoundDatabase::setTimeStretchQuality()
{
    using QZ::GP::Registry;
    int quality = 1;
    if (Registry::isInitialised())
        Registry::get(kTimeStretchQualityKey, 1, quality, Registry::eGetApplicationThenShared);
    // -3 becomes 0, while 2 or 5 becomes 1.
    quality = quality < 0 ? 0 : (quality >= 2 ? 1 : quality);
    if (COMP::Component* deck = m_pRack->getPlayer()) {
        AUDIO::RackBlocker blocker;
        // Audio data of another type, or none, is skipped; the quality is returned all the same.
        if (auto* stretch = dynamic_cast<COMP::TimeStretchSwitch*>(deck->getAudioData(blocker)))
            stretch->setTimeStretchEnabled(quality == 1);
    }
    return quality;
}

void SoundDatabase::onEditBufferModifiedChanged()
{
    Database* database = getDatabasePtr();
    if (UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr)
        ui->onEditBufferModifiedChanged();
}

} // namespace QZ::VANE::DB
