/*
 * Runs the metronome's control side: parameters, metre, tap tempo, click samples and saved state.
 * The beat counting lives in the audio data, which control methods reach under a RackBlocker;
 * doBuffer reaches the unit back through the pointer onRecompile sets. Samples are decoded without
 * the sample lock and swapped in under it, while the audio thread merely tries that lock and goes
 * on silently if it fails. Registration loads the shipped samples first and falls back on the
 * preferences, and a rate change decodes again what was made at another rate.
 */
#include "src/components/Metronom/MetronomAU_COMP.h"

#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/Rounding_GP.h"
#include "gp/src/Common/Timer_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/Chains_MEDIA.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/components/Framework/PairCopy_COMP.h"
#include "src/components/Metronom/ClickSampleCache_COMP.h"
#include "src/components/Tuner/ToolBus_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QZ::VANE::COMP {

namespace {

// The shipped files are looked up as folder, kContentFolder, separator and file name;
// resolveStoredName builds the same path when it redirects a stored one.
constexpr const char* kClickFile = "hiclave.wav";
constexpr const char* kClackFile = "lowclave.wav";
constexpr const char* kContentFolder = "Metronome Content";
// Preferences: the full path of the click or clack a metronome without one
// falls back on.
constexpr const char* kClickPreference = "MetronomeDefaultClick";
constexpr const char* kClackPreference = "MetronomeDefaultClack";

// Plain function in the form NotificationQueue takes, so resume can run the load at once or leave
// it for the main thread; the number it receives is not used.
void deliverPreferredSamples(void* unit, int32_t)
{
    static_cast<MetronomAU*>(unit)->loadPreferredSamples();
}

} // namespace

void metronome_amp(float x, std::string& text, Component*)
{
    const float gain = metronomeGainOf(x);
    // Below -100 dB the text is fixed, which also keeps zero out of the logarithm. A gain of 0.5
    // gives " -6.0dB".
    if (gain < 0.00001f) {
        text = "-Inf dB";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", 20.0 * std::log10(static_cast<double>(gain)));
    text = buffer;
}

void MetronomAU::m_aTappingAdaptor::onValueChanged(ComponentAudioData*, const bool& value)
{
    m_bValue.store(value, std::memory_order_relaxed);
    // Only the press counts as a tap; the release just stores false.
    if (value)
        m_pUnit->onTap();
}

// Both blocks start as empty objects, not null, so the pointers can be followed before any sample
// is loaded. The internal copy starts in table entry 3, the same metre save falls back on, so the
// table needs at least four entries.
MetronomAU::MetronomAU()
    : m_pClickBlock(std::make_shared<const QZ::AB::AudioBlock>())
    , m_pClackBlock(std::make_shared<const QZ::AB::AudioBlock>())
    , m_collMetrums(metrumTable())
{
    m_aInternalCopy.m_aMetrum = m_collMetrums[3];
}

MetronomAU::~MetronomAU() = default;

// ---- parameters

void MetronomAU::registerParameters()
{
    AudioComponentAU::registerParameters();
    if (ParameterBase* onOff = findParameterByID("Pwr"))
        onOff->setVersionStamp(kOnOffStamp);
    ParameterBase* tap = registerParameter<bool>(&m_aTapping, "Tap", "Tp", CONV::on_off, false, false);
    tap->setFlag(ParameterBase::kSwitch | ParameterBase::kMomentary, true);
    // A tap is an event and not a setting, so it is kept out of saved states and modulation.
    tap->setFlag(ParameterBase::kSaved | ParameterBase::kModulatable, false);
    registerParameter<float>(&m_aTempAdapter, "Tempo", "Tmp", CONV::zero_to_ten, true, false)
        ->setFlag(ParameterBase::kAutomatable, false);
    ParameterBase* sync = registerParameter<bool>(&m_aSync, "Sync", "Sn", CONV::on_off, true, false);
    sync->setFlag(ParameterBase::kSwitch, true);
    sync->setFlag(ParameterBase::kModulatable, false);
    ParameterBase* mute = registerParameter<bool>(&m_aMute, "Mute", "Mu", CONV::on_off, true, false);
    mute->setFlag(ParameterBase::kSwitch, true);
    mute->setFlag(ParameterBase::kModulatable, false);
    registerParameter<float>(&m_aVolume, "Volume", "Vl", metronome_amp, true, false)->setDefaultValue(0.5f);
    // Comes last, and may decode files: the shipped samples are loaded as part of registration.
    setupDefaultSamples();
}

void MetronomAU::initParameters()
{
    AudioComponentAU::initParameters();
    // Needs registerParameters to have run, since both lookups are used directly. The tempo starts
    // at 120 BPM, and Sync starts on in a plug-in and off otherwise.
    findParameterByID("Tmp")->setDefaultValue(120.0f);
    findParameterByID("Sn")->setDefaultValue(DB::TargetInfo::isPlugIn());
}

// ---- the metres

Metrum MetronomAU::getMetrum(int index) const
{
    // An index outside the table gives a default-constructed metre.
    return index >= 0 && index < getNumMetrums() ? m_collMetrums[static_cast<size_t>(index)] : Metrum{};
}

Metrum MetronomAU::getCurrentMetrum()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    return d != nullptr ? d->metrum() : Metrum{};
}

int MetronomAU::getMetrumIndex()
{
    const Metrum current = getCurrentMetrum();
    // Compared by value, since the metre may come from a loaded state and not from the table. A
    // metre without a match reports 0, the same as the first entry.
    const auto match = std::find_if(m_collMetrums.begin(), m_collMetrums.end(),
                                    [&](const Metrum& m) { return m.sameAs(current); });
    return match != m_collMetrums.end() ? static_cast<int>(match - m_collMetrums.begin()) : 0;
}

void MetronomAU::setMetrumIndex(int index)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    if (d == nullptr)
        return;
    QZ::DSP::storeRelaxed(d->m_bMetrumChosen, true);
    d->setMetrum(getMetrum(index));
    // The count restarts because the old beat may not exist in the new metre: the sixth beat of a
    // 7/8 bar has no place in 3/4. The beat length is then worked out for the new metre.
    QZ::DSP::storeRelaxed(d->m_nBeat, 0);
    QZ::DSP::storeRelaxed(d->m_nSamplePos, 0);
    d->updateSamplesPerBeat();
}

int MetronomAU::getCurrentBeat()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    // The stored beat counts from 0 and the result from 1, which leaves 0 to mean that there is no
    // audio data.
    return d != nullptr ? QZ::DSP::loadRelaxed(d->m_nBeat) + 1 : 0;
}

float MetronomAU::getCurrentBPM()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    return d != nullptr ? d->getBPM() : 0.0f;
}

// The tempo of the database's time information, as opposed to getCurrentBPM, which reads the
// metronome's own.
float MetronomAU::getBPM() const
{
    DB::Database* database = getDatabasePtr();
    return database != nullptr ? static_cast<float>(database->getTimeInfoManager().getBPM()) : 0.0f;
}

// ---- the rack's calls

void MetronomAU::connectToolBus(D& data)
{
    // Without a bus both pointers become null, so no pointer to an earlier bus stays behind.
    QZ::AB::AudioBlock* bus = toolBusOf(getDatabasePtr());
    data.m_pToolBus[0] = bus != nullptr ? bus->getChannel(0) : nullptr;
    data.m_pToolBus[1] = bus != nullptr ? bus->getChannel(1) : nullptr;
}

void MetronomAU::onDatabaseSet()
{
    AudioComponentAU::onDatabaseSet();
    connectToolBus(m_aInternalCopy);
}

void MetronomAU::onRecompile()
{
    AudioComponentAU::onRecompile();
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker)) {
        // This link is what doBuffer tests; until it is set, blocks pass through unchanged. The
        // bus is connected again too, as onDatabaseSet reached only the internal copy.
        d->m_pAudio = this;
        connectToolBus(*d);
        d->setSync(d->getSync());
    }
}

void MetronomAU::setSampleRate(float sampleRate, int controlPeriod)
{
    AudioComponentAU::setSampleRate(sampleRate, controlPeriod);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates;
    // infinity needs the second test. The base class has been told the rate by then in either
    // case.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    // Must be set before the loop: needsDecodingAgain compares with it and decode resamples to it.
    m_fSampleRate = sampleRate;
    // The samples are decoded anew at a new rate, outside the rack lock; a
    // sample the instance's start decoded at this rate already stays.
    for (bool click : {true, false}) {
        QZ::GP::FileName name;
        if (needsDecodingAgain(click, name))
            loadSample(name, click);
    }
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = audioData(blocker))
        d->setSampleRate(sampleRate);
}

void MetronomAU::suspend()
{
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker)) {
            // Leaves silence in the output buffers instead of the last block's sound. The rack
            // lock ends with this scope, before the base class is called.
            for (auto& buffer : d->m_aOutputBuffers)
                std::fill(std::begin(buffer), std::end(buffer), 0.0f);
            d->suspend();
        }
    }
    AudioComponentAU::suspend();
}

void MetronomAU::resume()
{
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* d = audioData(blocker))
            d->resume();
    }
    AudioComponentAU::resume();
    // A host's On/Off arrives on the audio thread: the decoding is deferred
    // to the main thread then.
    NotificationQueue::runOrDefer(&deliverPreferredSamples, this);
}

// ---- the audio thread

int MetronomAU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    D* d = static_cast<D*>(data);
    MetronomAU* unit = d->m_pAudio;
    if (unit == nullptr) {
        // Not linked by a compile yet: no lock to reach, the audio passes.
        copyPair(d->m_pInputs[0], d->m_pInputs[1], d->m_pOutputs[0], d->m_pOutputs[1], frames);
        return frames;
    }
    // Asked once for the whole block, so that the choice of path and the flag given to process
    // agree.
    const bool audible = d->isAudible();
    if (!audible) {
        // No click sounds: the block needs the samples' lengths alone.
        for (int s = 0; s < 2; ++s)
            d->m_aSampleFrames[s] = unit->m_aSampleFrames[s].load(std::memory_order_relaxed);
        d->process(frames, false);
        return frames;
    }
    // The audio thread must not wait for a thread that holds the lock, so it only tries.
    std::unique_lock<std::recursive_mutex> samples(unit->m_csSamples, std::try_to_lock);
    // While a sample is being swapped in, the beats go on without sound.
    d->m_pClickBlock = samples.owns_lock() ? unit->m_pClickBlock.get() : nullptr;
    d->m_pClackBlock = samples.owns_lock() ? unit->m_pClackBlock.get() : nullptr;
    d->process(frames, true);
    // These are plain pointers without ownership, valid only while the lock keeps loadSample from
    // swapping the blocks; they are cleared before it is released.
    d->m_pClickBlock = nullptr;
    d->m_pClackBlock = nullptr;
    return frames;
}

// ---- tap tempo

void MetronomAU::onTap()
{
    onTapAt(QZ::GP::Timer::getCurrentTicks());
}

// Makes a tap sound a beat at once, and sets the tempo when the taps give a reliable one. While
// synced the tap is ignored, as the tempo is then not the user's to set.
void MetronomAU::onTapAt(uint64_t ticks)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    if (d == nullptr || d->getSync())
        return;
    using QZ::DSP::loadRelaxed;
    using QZ::DSP::storeRelaxed;
    const Metrum metrum = d->metrum();
    const int32_t beat = loadRelaxed(d->m_nBeat);
    // Asked before this tap is recorded below, so the answer concerns the earlier taps. Within a
    // series the beat moves on and wraps: in 4/4, beat index 2 goes to 3, and 3 goes to 0. A tap
    // outside a series starts at 0.
    storeRelaxed(d->m_nBeat, m_aTempoTap.isInTapProcessAt(ticks) && beat + 1 < metrum.numerator ? beat + 1 : 0);
    bool accent = false;
    if (d->startBeatSound(accent))
        flash(accent);
    // Puts the count in the middle of the beat: with 24000 samples per beat it stands at 12000.
    storeRelaxed(d->m_nSamplePos, loadRelaxed(d->m_nSamplesPerBeat) / 2);
    m_aTempoTap.onTapAt(ticks);
    DB::Database* database = getDatabasePtr();
    // Taps count subdivided beats, so the rate is divided back: 120 taps a minute with a
    // subdivision of 2 set 60 BPM. The test on the subdivision also prevents a division by zero.
    if (m_aTempoTap.hasReliableTempo() && metrum.subdivision > 0.0f)
        d->setBPM(static_cast<float>(m_aTempoTap.getTappedTempo() / metrum.subdivision));
    const float rate = database != nullptr ? database->getSampleRate() : 0.0f;
    // Milliseconds to samples: 500 ms at 48000 Hz are 24000. Without a database the rate is 0, and
    // so is the wait.
    int32_t wait = QZ::GP::saturatingTruncToInt32(m_aTempoTap.getMSTillTapExpires() * rate * 0.001);
    const float bpm = d->getBPM();
    // With no wait from the taps, one is derived from the current tempo: a beat at 120 BPM lasts
    // 500 ms, which is multiplied by the expiry factor and converted to samples.
    if (wait == 0 && bpm > 0.0f) {
        const double ms = QZ::GP::roundHalfEven(1.0 / bpm * 60000.0 * m_aTempoTap.getTapExpiresFactor());
        wait = QZ::GP::roundHalfEvenToInt32(static_cast<float>(ms) * rate * 0.001f);
    }
    storeRelaxed(d->m_nTapWait, wait);
}

// ---- the samples

void MetronomAU::getClickName(QZ::GP::FileName& name)
{
    // Copied under the lock, since loadSample may replace the name from another thread.
    std::lock_guard<std::recursive_mutex> lock(m_csSamples);
    name = m_aClickName;
}

void MetronomAU::getClackName(QZ::GP::FileName& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_csSamples);
    name = m_aClackName;
}

MetronomAU::eLoad MetronomAU::decode(const QZ::GP::FileName& name,
                                     std::shared_ptr<const QZ::AB::AudioBlock>& block) const
{
    if (!name.isFile() || !QZ::GP::FileManager::existsFile(name))
        return eMissing;
    // Stays like this unless decodeFile runs. When the cache already holds the block, the function
    // passed to it is not called, so success is judged by the block and not by this value.
    eLoad result = eUnreadable;
    block = ClickSampleCache::get(name.getSystemPath(false), m_fSampleRate, [&]() {
        std::shared_ptr<const QZ::AB::AudioBlock> made;
        result = decodeFile(name, made);
        return made;
    });
    return block != nullptr ? eLoaded : result;
}

// Sets block only on success; each failure leaves it as it was. The target rate has to be set
// before the chain is initialised, and a chain that was initialised is shut down before its stream
// is released.
MetronomAU::eLoad MetronomAU::decodeFile(const QZ::GP::FileName& name,
                                         std::shared_ptr<const QZ::AB::AudioBlock>& block) const
{
    QZ::MEDIA::AudioDecoderStream* reader = QZ::MEDIA::AudioStreamFactory::createDecoderStream(name);
    if (reader == nullptr)
        return eUnreadable;
    // Decoded, made stereo and brought to the rack's rate by the click chain.
    QZ::MEDIA::ClickSampleChain chain;
    chain.attachStream(reader, true);
    if (m_fSampleRate > 0.0f)
        chain.setTargetSampleRate(m_fSampleRate);
    if (!chain.init(1)) {
        chain.releaseStream();
        return eUnreadable;
    }
    // Before the rack has a rate the click keeps the file's; the next rate
    // change decodes it again.
    if (!(m_fSampleRate > 0.0f))
        chain.setTargetSampleRate(static_cast<float>(reader->getInfo().sampleRate));
    const QZ::MEDIA::AudioStream::Info& info = chain.getStageInfo();
    // Clicks longer than 10 s are cut.
    const auto frames = static_cast<uint32_t>(
        std::min<double>(info.numFrames, std::floor(kMaxClickSeconds * static_cast<double>(info.sampleRate))));
    // An empty result counts as unreadable, so a loaded block has at least one frame.
    if (!info.valid || frames == 0) {
        chain.deInit();
        chain.releaseStream();
        return eUnreadable;
    }
    auto result = std::make_shared<QZ::AB::AudioBlock>();
    result->allocateBuffers(2, frames);
    chain.getSamples(*result, 0);
    chain.deInit();
    chain.releaseStream();
    block = std::move(result);
    return eLoaded;
}

// Replaces one sample, or keeps the old one and returns false. A file that is missing fails
// quietly, while one that exists but cannot be decoded shows a message.
bool MetronomAU::loadSample(const QZ::GP::FileName& name, bool click)
{
    std::shared_ptr<const QZ::AB::AudioBlock> block;
    const eLoad result = decode(name, block);
    if (result == eUnreadable)
        DB::UIDatabaseBase::showMessage(kLoadFailedMessage);
    if (result != eLoaded)
        return false;
    {
        // Block, length, name and rate change under one lock, so no reader holding it sees the
        // name of one sample with the sound of another. The length is atomic besides, because
        // doBuffer reads it without the lock when nothing is audible.
        std::lock_guard<std::recursive_mutex> lock(m_csSamples);
        (click ? m_pClickBlock : m_pClackBlock).swap(block);
        m_aSampleFrames[click ? 0 : 1].store((click ? m_pClickBlock : m_pClackBlock)->getFrameCount(),
                                             std::memory_order_relaxed);
        (click ? m_aClickName : m_aClackName) = name;
        (click ? m_fClickRate : m_fClackRate) = m_fSampleRate;
    }
    // Raised after the swap, so whoever sees the flag finds the new sample in place.
    m_bSamplesChanged.store(true);
    return true; // the old block goes here, outside the lock
}

bool MetronomAU::needsDecodingAgain(bool click, QZ::GP::FileName& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_csSamples);
    // The rate is kept for each sample, so one already decoded at the current rate is left alone.
    // The name is filled in only when the rates differ, and a sample without a file needs nothing.
    if ((click ? m_fClickRate : m_fClackRate) == m_fSampleRate)
        return false;
    name = click ? m_aClickName : m_aClackName;
    return name.isFile();
}

bool MetronomAU::setClickSample(const QZ::GP::FileName& name)
{
    return loadSample(name, true);
}

bool MetronomAU::setClackSample(const QZ::GP::FileName& name)
{
    return loadSample(name, false);
}

// Finds the shipped samples and loads them, then lets the preferences fill whichever side is still
// empty.
void MetronomAU::setupDefaultSamples()
{
    // Decoded at the rack's rate when the instance has one already (its
    // host's), so that the rate reaching the unit next decodes nothing again.
    if (DatabaseLink* link = DatabaseLink::of(getDatabasePtr()); link != nullptr && link->getSampleRate() > 0.0f)
        m_fSampleRate = link->getSampleRate();
    // The installation folder, or the bundle's when no install set one.
    DB::Database* database = getDatabasePtr();
    std::string folder;
    if (database == nullptr || !database->getInstallDir(folder)) {
        folder.clear();
        if (const std::string bundle = APP::StartupComponent::findBundleFolder(); !bundle.empty()) {
            QZ::GP::FileName name;
            name.setFullFromSystemPath(bundle);
            folder = name.getFull();
            // The content folder's name is appended directly, so the folder must end in a
            // separator.
            if (!folder.empty() && folder.back() != QZ::GP::FileName::cDIR_SEPERATOR)
                folder += QZ::GP::FileName::cDIR_SEPERATOR;
        }
    }
    // Kept even if the samples turn out to be missing, as storedName and resolveStoredName work
    // relative to it.
    m_strShippedFolder = folder;
    for (bool click : {true, false}) {
        QZ::GP::FileName name;
        if (!folder.empty() &&
            name.trySetFull(folder + kContentFolder + QZ::GP::FileName::cDIR_SEPERATOR + (click ? kClickFile : kClackFile)) &&
            name.isFile() && QZ::GP::FileManager::existsFile(name))
            loadSample(name, click);
    }
    loadPreferredSamples();
}

// Shortens a path inside the shipped folder to a separator and the rest, so a state still finds
// the file when that folder lies elsewhere. With the shipped folder in front, the click becomes
// separator, "Metronome Content", separator, "hiclave.wav"; other paths stay full.
std::string MetronomAU::storedName(const QZ::GP::FileName& name) const
{
    const std::string& full = name.getFull();
    const std::string& folder = m_strShippedFolder;
    if (!folder.empty() && full.size() > folder.size() && full.compare(0, folder.size(), folder) == 0)
        return QZ::GP::FileName::cDIR_SEPERATOR + full.substr(folder.size());
    return full;
}

bool MetronomAU::resolveStoredName(const std::string& stored, QZ::GP::FileName& name) const
{
    constexpr char kSeparator = QZ::GP::FileName::cDIR_SEPERATOR;
    if (stored.empty())
        return false;
    // A leading separator marks the short form that storedName writes; it is dropped because the
    // folder brings its own.
    if (stored.front() == kSeparator)
        return !m_strShippedFolder.empty() && name.trySetFull(m_strShippedFolder + stored.substr(1));
    if (!name.trySetFull(stored))
        return false;
    if (m_strShippedFolder.empty() || QZ::GP::FileManager::existsFile(name))
        return true;
    // A full path into the content folder of a bundle installed elsewhere.
    const std::string folderPart = kSeparator + std::string(kContentFolder) + kSeparator;
    // The last occurrence counts, so a folder of the same name higher up does not mislead it. What
    // follows must be a bare file name; one with a further separator is not redirected.
    const size_t at = stored.rfind(folderPart);
    const std::string file = at != std::string::npos ? stored.substr(at + folderPart.size()) : std::string();
    QZ::GP::FileName shipped;
    if (!file.empty() && file.find(kSeparator) == std::string::npos &&
        shipped.trySetFull(m_strShippedFolder + kContentFolder + kSeparator + file) && shipped.isFile() &&
        QZ::GP::FileManager::existsFile(shipped))
        name = shipped;
    // True even when no file was found: the stored path stays in name, and loadSample reports it
    // as missing.
    return true;
}

// Fills only the sides that have no file yet, so it can be run again on each resume without
// replacing a chosen sample.
void MetronomAU::loadPreferredSamples()
{
    if (!QZ::GP::Registry::isInitialised())
        return;
    for (bool click : {true, false}) {
        QZ::GP::FileName current;
        click ? getClickName(current) : getClackName(current);
        if (current.isFile())
            continue;
        std::string path;
        QZ::GP::Registry::get(click ? kClickPreference : kClackPreference, "", path,
                              QZ::GP::Registry::eGetApplicationThenShared);
        QZ::GP::FileName name;
        if (path.empty())
            continue;
        // A system path, or a full path in the program's own form.
        if (path.front() == '/')
            name.setFullFromSystemPath(path);
        else if (!name.trySetFull(path))
            continue;
        loadSample(name, click);
    }
}

// ---- the state

void MetronomAU::save(QZ::GP::Stream& stream)
{
    AudioComponentAU::save(stream);
    // Rack lock first, then the sample lock, so that metre and names are written as one consistent
    // state. The order of the fields below is the one readStateBlock reads.
    QZ::VANE::AUDIO::RackBlocker blocker;
    std::lock_guard<std::recursive_mutex> lock(m_csSamples);
    D* d = audioData(blocker);
    const Metrum metrum = d != nullptr ? d->metrum() : m_collMetrums[3];
    BoolChunkBlockWrite block(&stream, 1);
    block << metrum.denominator << metrum.numerator << metrum.accentMask
          << std::string(metrum.name != nullptr ? metrum.name : "") << storedName(m_aClickName)
          << storedName(m_aClackName) << metrum.subdivision << metrum.clickMask;
    // Tells the reader that this state carries its own Sync value; without it readStateBlock sets
    // Sync by the target.
    block.writeBool(true);
    block.endBlockWrite();
}

void MetronomAU::load(QZ::GP::Stream& stream)
{
    // Discards a tempo given earlier, so that applyLoadedTempo sees only what this load brings.
    m_aTempAdapter.takeGiven();
    AudioComponentAU::load(stream);
    // The sample paths are loaded after the rack lock is released (also
    // when the block breaks after them), so no decode holds it.
    std::string paths[2];
    auto finish = [&]() {
        applyLoadedTempo();
        for (int s = 0; s < 2; ++s) {
            QZ::GP::FileName name;
            if (resolveStoredName(paths[s], name))
                loadSample(name, s == 0);
        }
    };
    try {
        readStateBlock(stream, paths);
    } catch (...) {
        // What was read before the error still takes effect, and the caller still gets the
        // exception.
        finish();
        throw;
    }
    finish();
}

void MetronomAU::applyLoadedTempo()
{
    // Runs after readStateBlock, which may change Sync, because Sync decides whether the tempo is
    // accepted. A value of 0 or less sets nothing.
    const float tempo = m_aTempAdapter.takeGiven();
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    if (d != nullptr && tempo > 0.0f)
        d->setBPM(tempo); // ignored while synced
}

void MetronomAU::readStateBlock(QZ::GP::Stream& stream, std::string (&paths)[2])
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* d = audioData(blocker);
    if (d == nullptr)
        return;
    BoolChunkBlockRead block(&stream);
    // Read aside and set whole: the audio thread may be counting beats in
    // this metre meanwhile.
    Metrum m = d->metrum();
    std::string name;
    // Stops at the first field that cannot be read; the metre's later fields then keep their
    // current values. The name is read just to reach the fields after it.
    if ((block >> m.denominator) && (block >> m.numerator) && (block >> m.accentMask) && (block >> name) &&
        (block >> paths[0]) && (block >> paths[1]) && (block >> m.subdivision))
        block >> m.clickMask;
    // A table entry equal in all five values gives its name; otherwise the
    // loaded values stay.
    const auto match = std::find_if(m_collMetrums.begin(), m_collMetrums.end(),
                                    [&](const Metrum& entry) { return entry.sameAs(m); });
    if (match != m_collMetrums.end())
        m = *match;
    d->setMetrum(m);
    bool trailing = false;
    if (!block.readBool(trailing)) {
        // An older writer: Sync follows the target.
        if (ParameterBase* sync = findParameterByID("Sn"))
            sync->setValue(DB::TargetInfo::isPlugIn());
    }
    block.endBlockRead();
    // Comes last, when both the metre and Sync are settled.
    d->update();
}

} // namespace QZ::VANE::COMP
