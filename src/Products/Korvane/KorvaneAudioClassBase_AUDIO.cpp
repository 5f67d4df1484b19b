#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

#include "ab/src/AudioBlock_AB.h"
#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/ThreadRole_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "src/Products/Korvane/AudioThreadFPMode_AUDIO.h"
#include "src/Products/Korvane/DSPStartup_APP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/MidiEvent_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/ABMidiEvent_AUDIO.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace QZ::VANE::AUDIO {

namespace {

// The host event types the walk hands on.
constexpr int32_t kHostMidi = QZ::AB::eEventMidi;
constexpr int32_t kHostAutomation = QZ::AB::eEventAutomation;

// The timer tick of the window layer.
constexpr uint32_t kTimerTick = 2;

// The preset manager's attribute lists: genres, characters, instruments.
const char* const kGenres[] = {"Alternative", "Blues",  "Classic Rock", "Country", "Electronic",
                               "Funk",        "Fusion", "Hip Hop",      "Jazz",    "Metal",
                               "Pop",         "Punk",   "Reggae",       "Songwriter/Acoustic",
                               "Soul/Motown", "Special FX", "World Music", "Other"};
const char* const kCharacters[] = {"Bright", "Clean", "Cold",  "Creamy", "Crunchy",  "Dark",
                                   "Dirty",  "Distorted", "Electric", "Hard", "High", "Low",
                                   "Noisy",  "Soft",  "Spacious", "Warm", "Weird", "Other"};
const char* const kInstruments[] = {"Bass, electric",
                                    "Bass, acoustic",
                                    "Drums",
                                    "Guitar, electric",
                                    "Guitar, electric, single-coil",
                                    "Guitar, electric, humbucker",
                                    "Guitar, acoustic",
                                    "Harmonica",
                                    "Percussion",
                                    "Synth",
                                    "Violin",
                                    "Vocals",
                                    "Other"};

// The product's file types, as the application module registers them.
QZ::GP::FileTypeHandle productFileType(const char* extension)
{
    return QZ::GP::FileTypeManager::getUniqueTypeForExtension(extension);
}

DB::HostAutomationDB* hostAutomationOf(const DB::Database* database)
{
    DB::RealTimeControlDB* control = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    return control != nullptr ? control->getHostAutomationDB() : nullptr;
}

} // namespace

KorvaneAudioClassBase::KorvaneAudioClassBase(QZ::AB::InterfaceBase* interface)
    : IInstrument(interface, static_cast<uint32_t>(DB::TargetInfo::getNumAutomatableParameters()))
    , Synth(kInstancePrefix)
{
    if (m_pInterface != nullptr)
        m_pInterface->enableAutomationReports(true);
}

KorvaneAudioClassBase::~KorvaneAudioClassBase()
{
    deInit();
}

// ---- lifecycle

bool KorvaneAudioClassBase::init()
{
    if (m_bEngineInitialized)
        return true;
    // The kernels need the DSP library and its waveshaping tables; a host
    // has the module's start-up run them first, an instance made on its own
    // starts them here.
    APP::DSPStartup::ensureStarted();
    createDatabase();
    m_pDatabase->setIInstrument(this);
    // The rate the interface runs the instrument at, before the Database
    // makes its components: they are made at it, and the Database's own set
    // of that rate finds nothing to rebuild.
    if (const uint32_t rate = getHostInterfaceSampleRate(); rate > 0)
        m_pDatabase->setSampleRate(static_cast<float>(rate));
    initDatabase();
    initPresetManager();
    m_bEngineInitialized = IInstrument::init();
    m_pDatabase->getSoundDatabase()->startAudio();
    m_hTimer = setEventTimer(0, 0);
    startService();
    return m_bEngineInitialized;
}

void KorvaneAudioClassBase::deInit()
{
    stopService(); // also after an init whose engine did not start
    if (m_bEngineInitialized) {
        killEventTimer(m_hTimer);
        m_hTimer = nullptr;
        m_aEventQueue.clear();
        m_aEventQueue.freeRetired();
        if (QZ::PM::MGR::BankManager* banks = getBankManager()) {
            if (QZ::PM::UndoBuffer* undo = banks->getUndoBuffer())
                undo->removeUpdateEventTarget(&m_aUndoUpdates);
        }
        destroyDatabase();
    }
    m_aTold = {}; // a new Database's manager counts afresh
    m_bEngineInitialized = false;
}

void KorvaneAudioClassBase::initPresetManager()
{
    Synth::initPresetManager();
    QZ::PM::MGR::BankManager* banks = getBankManager();
    if (banks == nullptr)
        return; // this build has no preset manager yet
    QZ::PM::UndoBuffer* undo = m_pDatabase->getUndoBuffer();
    banks->setUndoBuffer(undo);
    banks->setFileTypeHandle(productFileType("bnk"), productFileType("pm"));
    for (const char* genre : kGenres)
        banks->addCategoryItem(0, genre);
    for (const char* character : kCharacters)
        banks->addCategoryItem(1, character);
    for (const char* instrument : kInstruments)
        banks->addCategoryItem(2, instrument);
    banks->setLoadFirstPresetOnStartUp(false);
    banks->loadDefaultDirectory();
    banks->setDirectLoadMode(true);
    undo->reset(); // loading the banks cannot be undone
    undo->addUpdateEventTarget(&m_aUndoUpdates);
}

QZ::PM::MGR::BankManager* KorvaneAudioClassBase::createBankManager()
{
    return Synth::createBankManager();
}

void KorvaneAudioClassBase::onSampleRateChanged(uint32_t rate)
{
    if (m_pDatabase == nullptr)
        return;
    const bool hiRes = m_pDatabase->getSoundDatabase() != nullptr &&
                       m_pDatabase->getSoundDatabase()->getHiResolutionMode();
    m_pDatabase->setSampleRate(static_cast<float>(hiRes ? 2 * rate : rate));
}

// ---- audio

namespace {

// Usable channels of a block: channel 0, then 1, each unmasked and with a
// buffer; 0 for a missing or inactive block. (File-local, so that the block
// has it inline.)
int usableChannels(const QZ::AB::AudioBlock* block)
{
    if (block == nullptr || block->isInactive())
        return 0;
    int usable = 0;
    for (uint32_t c = 0; c < 2 && c < block->getNumChannels(); ++c) {
        if (block->isChannelMasked(c) || block->getChannel(c) == nullptr)
            break;
        ++usable;
    }
    return usable;
}

} // namespace

void KorvaneAudioClassBase::zeroOutputs(bool keepRackChannels)
{
    const uint32_t frames = m_outputs.getFrames();
    for (uint32_t b = 0; b < m_outputs.getNumBlocks(); ++b) {
        QZ::AB::AudioBlock& block = *m_outputs.getBlock(b);
        const uint32_t n = std::min(frames, block.getFrameCapacity());
        for (uint32_t c = keepRackChannels && b == 0 ? 2 : 0; c < block.getNumChannels(); ++c) {
            if (float* samples = block.getChannel(c))
                std::fill_n(samples, n, 0.0f);
        }
    }
}

void KorvaneAudioClassBase::processAudio()
{
    // The host's floating-point mode comes back on every way out.
    const AudioThreadFPMode fpMode;
    const QZ::AB::ThreadRole::Scope role(QZ::AB::eThreadAudio);
    QZ::AB::AudioBlock* firstInput = m_inputs.getNumBlocks() > 0 ? m_inputs.getBlock(0) : nullptr;
    QZ::AB::AudioBlock* firstOutput = m_outputs.getNumBlocks() > 0 ? m_outputs.getBlock(0) : nullptr;
    const int numInputs = usableChannels(firstInput);
    const int numOutputs = usableChannels(firstOutput);
    if (m_pDatabase == nullptr || numOutputs < 2) {
        // Nothing runs, but no channel keeps what the host left in it.
        silenceOutputs(false);
        return;
    }
    // The rack writes the first two channels; every other one is silent.
    silenceOutputs(true);
    // The rack's calls of this block began when the host's render did.
    Rack* const rack = m_pDatabase->getAudioRack();
    if (rack != nullptr && m_pInterface != nullptr)
        rack->noteHostBlockStart(m_pInterface->getRenderStart());
    const bool overloaded = guardAgainstOverload();
    const bool audioEnabled = m_pDatabase->getSoundDatabase()->getAudioEnabled();
    // What the events of this block would tell others (parameter notices,
    // the edit-buffer flag, the panels) waits for the main thread.
    const COMP::NotificationQueue::Deferral deferral(m_pDatabase->getNotificationQueue());
    // Host values that found the connections busy go first, before this
    // block's newer ones.
    if (audioEnabled)
        if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
            automation->applyWaitingHostValues();
    if (overloaded || !audioEnabled) {
        silenceOutputs(false);
        const auto frames = static_cast<int32_t>(m_outputs.getFrames());
        m_iSamplesSkipped += frames;
        m_iSilenceCountdown = std::max(0, m_iSilenceCountdown - frames);
        // The host hands a block's events over once: the rack skips an
        // overloaded block, but its program changes, controllers and
        // automation still count. Queued events stay queued.
        if (audioEnabled)
            walkBlockEvents();
        return;
    }
    passTimeInfo(rack);
    walkBlock(rack, numInputs, numOutputs);
    dequeueEvents();
}

void KorvaneAudioClassBase::onActivate()
{
    if (Rack* rack = m_pDatabase != nullptr ? m_pDatabase->getAudioRack() : nullptr)
        rack->resetComponentStates();
}

void KorvaneAudioClassBase::onProcessModeChanged(QZ::AB::eProcessMode mode)
{
    m_bOffline.store(mode == QZ::AB::eProcessOffline, std::memory_order_relaxed);
}

bool KorvaneAudioClassBase::isFasterThanRealTime()
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const bool faster = m_iLastBlockStart != 0 && now - m_iLastBlockStart < m_iLastBlockNanoseconds / 2;
    const double rate = m_pInterface != nullptr ? m_pInterface->getSampleRate() : 0.0;
    m_iLastBlockStart = now;
    m_iLastBlockNanoseconds = rate > 0.0 ? std::llround(1e9 * m_outputs.getFrames() / rate) : 0;
    return faster;
}

bool KorvaneAudioClassBase::guardAgainstOverload()
{
    // The clock is read only in an overloaded block, the pace a measure of
    // overloaded blocks in a row: the first after a block at ease counts as
    // the first block ever did (its predecessor's start unknown).
    if (isProcessingOffline()) {
        // Offline every block counts: nothing is ever skipped.
        m_iLastBlockStart = 0;
        m_iOverloadCounter = 0;
        m_iSilenceCountdown = 0;
        return false;
    }
    if (!m_bOverloadGuard) {
        // A second already started runs out.
        m_iLastBlockStart = 0;
    } else if (m_pInterface == nullptr || !(m_pInterface->getCPULoad() > kOverloadLoad)) {
        m_iLastBlockStart = 0;
        m_iOverloadCounter = 0;
    } else {
        countOverloadedBlock();
    }
    return m_iSilenceCountdown > 0;
}

void KorvaneAudioClassBase::countOverloadedBlock()
{
    if (!isFasterThanRealTime() && ++m_iOverloadCounter > kOverloadBlocks) {
        // One second of samples; every further overloaded block starts the
        // second again.
        m_iSilenceCountdown = static_cast<int32_t>(m_pDatabase->getSampleRate());
    }
}

void KorvaneAudioClassBase::passTimeInfo(Rack* rack)
{
    if (!m_bHostSync.load(std::memory_order_relaxed) || !DB::TargetInfo::isPlugIn() || m_pInterface == nullptr ||
        rack == nullptr) {
        m_aTold.serial = 0; // what the listeners make of records meanwhile is not known
        return;
    }
    const QZ::AB::TimeInfo& info = m_pInterface->getBlockTimeInfo();
    const uint64_t serial = m_pInterface->getBlockTimeInfoSerial();
    const QZ::DSP::TimeInfoManager& manager = m_pDatabase->getTimeInfoManager();
    // The revision before the record: a change made while it is told moves
    // it again for the next block.
    const uint64_t revision = manager.getListenerRevision();
    const uint64_t feeds = manager.getFeedCount();
    // A playing record is told every block, also when the host's position
    // stands: the listeners place their running counts and phases at it.
    if (serial != 0 && serial == m_aTold.serial && revision == m_aTold.revision && feeds == m_aTold.feeds &&
        rack == m_aTold.rack && (info.flags & QZ::AB::TimeInfo::ePlaying) == 0)
        return;
    tellTimeInfo(*rack, info, serial, revision, feeds);
}

void KorvaneAudioClassBase::tellTimeInfo(Rack& rack, const QZ::AB::TimeInfo& info, uint64_t serial,
                                         uint64_t revision, uint64_t feeds)
{
    rack.doTimeInfo(&info);
    // Told when the manager counted this one feed alone: not when the rack
    // kept its moving lists from it, nor when a listener asked again.
    const uint64_t fed = m_pDatabase->getTimeInfoManager().getFeedCount();
    m_aTold = {fed == feeds + 1 ? serial : 0, revision, fed, &rack};
}

void KorvaneAudioClassBase::walkBlock(Rack* rack, int numInputs, int numOutputs)
{
    const auto frames = static_cast<int32_t>(m_outputs.getFrames());
    COMP::AudioSystemData data;
    if (numInputs > 0)
        data.m_ppInputs = const_cast<float**>(m_inputs.getBlock(0)->getChannelTable());
    data.m_ppOutputs = const_cast<float**>(m_outputs.getBlock(0)->getChannelTable());
    data.m_iNumInputChannels = numInputs;
    data.m_iNumOutputChannels = numOutputs;
    data.m_bOffline = isProcessingOffline();
    data.m_bDeferred = true; // processAudio's deferral holds for the whole block
    for (int32_t position = 0; position < frames;) {
        // Events at this position come before the stretch that starts here.
        const int32_t end = processHostEventsAt(position, frames);
        data.m_iFrames = end - position;
        data.m_iOffset = position;
        data.m_iSkipped = m_iSamplesSkipped;
        try {
            if (rack != nullptr)
                rack->doAudio(&data);
        } catch (...) {
            // The block is silent; the stretches after this one still play.
            silenceOutputs(false);
        }
        m_iSamplesSkipped = 0;
        position = end;
    }
}

void KorvaneAudioClassBase::walkBlockEvents()
{
    const auto frames = static_cast<int32_t>(m_outputs.getFrames());
    for (int32_t position = 0; position < frames;)
        position = processHostEventsAt(position, frames);
}

int32_t KorvaneAudioClassBase::processHostEventsAt(int32_t position, int32_t frames)
{
    int32_t next = -1;
    QZ::AB::Event hostEvent;
    while (m_pInterface != nullptr && m_pInterface->getNextEvent(position, &hostEvent, &next))
        processHostEvent(hostEvent);
    return next > position ? std::min(next, frames) : frames;
}

void KorvaneAudioClassBase::processHostEvent(const QZ::AB::Event& event)
{
    if (event.type == kHostMidi) {
        ABMidiEvent midi;
        midi.setEvent(event);
        processEvent(midi);
    } else if (event.type == kHostAutomation) {
        ABAutomationEvent automation;
        automation.setIndex(event.index);
        automation.setValue(event.getDataFloat());
        processEvent(automation);
    }
}

void KorvaneAudioClassBase::processEvent(const Event& event)
{
    if (m_pDatabase == nullptr)
        return;
    // The audio thread handles the events of its blocks; any other thread
    // that drains the queue is the event thread while it does.
    const QZ::AB::ThreadRole::Scope role(QZ::AB::ThreadRole::current() == QZ::AB::eThreadAudio
                                             ? QZ::AB::eThreadAudio
                                             : QZ::AB::eThreadEvents);
    if (DB::RealTimeControlDB* control = m_pDatabase->getRealTimeControlDB())
        control->doEvent(event);
    if (event.getEventType() != eABMidiEvent)
        return;
    COMP::MidiEvent midi(*static_cast<const ABMidiEvent&>(event).getEvent());
    QZ::PM::MGR::BankManager* banks = getBankManager();
    switch (midi.getEventType()) {
    case COMP::MidiEvent::eProgramChange:
        if (banks != nullptr && midi.getProgramNumber() >= 0)
            banks->queueAsyncProgramChange(-1, midi.getProgramNumber());
        break;
    case COMP::MidiEvent::eBankSelect:
        // Posted only: the program-change thread checks the place against
        // the bank list, which the audio thread never walks.
        if (banks != nullptr && midi.getBankNumber() >= 0)
            banks->queueAsyncProgramChange(midi.getBankNumber(), -1);
        break;
    default:
        if (Rack* rack = m_pDatabase->getAudioRack())
            rack->doMidiEvent(midi);
        break;
    }
}

void KorvaneAudioClassBase::enqueueEvent(Event* event)
{
    m_aEventQueue.push(event);
}

void KorvaneAudioClassBase::dequeueEvents()
{
    m_aEventQueue.drain([this](const Event& event) { processEvent(event); });
}

void KorvaneAudioClassBase::doOfflineStuff()
{
    // While audio runs, the audio thread processes the queue; events are
    // handled on one thread at a time.
    if (m_pDatabase != nullptr && m_pDatabase->getSoundDatabase()->getAudioEnabled())
        return;
    dequeueEvents();
    m_aEventQueue.freeRetired();
}

// ---- programs

QZ::PM::MGR::PresetCollection* KorvaneAudioClassBase::getCurrentBank() const
{
    QZ::PM::MGR::BankManager* banks = m_pDatabase != nullptr ? getBankManager() : nullptr;
    return banks != nullptr ? banks->getSelectedBank() : nullptr;
}

uint32_t KorvaneAudioClassBase::getProgram()
{
    QZ::PM::MGR::PresetCollection* bank = getCurrentBank();
    return bank != nullptr ? static_cast<uint32_t>(std::max(0, bank->getSelectedPresetNumber())) : 0;
}

void KorvaneAudioClassBase::setProgram(uint32_t program, QZ::AB::eThread)
{
    QZ::PM::MGR::PresetCollection* bank = getCurrentBank();
    if (bank == nullptr)
        return;
    const int bankNumber = getBankManager()->getSelectedBankNumber();
    const auto preset = static_cast<int>(program);
    if (bankNumber != m_iLastBank || preset != bank->getSelectedPresetNumber()) {
        bank->selectPreset(preset, true);
        m_iLastBank = bankNumber;
        m_iLastProgram = preset;
    }
}

void KorvaneAudioClassBase::getProgramName(int32_t index, std::string& name)
{
    QZ::PM::MGR::PresetCollection* bank = getCurrentBank();
    if (bank == nullptr) {
        name = "<none>";
        return;
    }
    if (index == -1)
        index = bank->getSelectedPresetNumber();
    else if (index < 0 || index >= bank->getNumPresets()) {
        name = "<none>";
        return;
    }
    if (index < 0 || index >= bank->getNumPresets() || bank->isPresetEmpty(index))
        name = "<empty>";
    else
        name = bank->getPresetName(index, true);
}

void KorvaneAudioClassBase::setProgramName(int32_t index, const char* name)
{
    QZ::PM::MGR::PresetCollection* bank = getCurrentBank();
    if (bank == nullptr || name == nullptr)
        return;
    if (index == -1)
        index = bank->getSelectedPresetNumber();
    if (index < 0 || index >= bank->getNumPresets() || bank->isPresetEmpty(index))
        return;
    bank->setPresetName(index, name, true);
}

bool KorvaneAudioClassBase::copyProgram(int, long destination)
{
    QZ::PM::MGR::PresetCollection* bank = getCurrentBank();
    if (bank == nullptr) {
        doOfflineStuff();
        return false;
    }
    if (destination < 0)
        return false;
    bank->overwriteWithEditBuffer(static_cast<int>(destination), true);
    return true;
}

bool KorvaneAudioClassBase::onEvent(uint32_t event, QZ::UIA::EventData*)
{
    if (event == kTimerTick)
        reportProgramChange();
    return false;
}

void KorvaneAudioClassBase::reportProgramChange()
{
    // The preset manager's worker threads leave the user interface's
    // refreshes to this thread.
    if (QZ::PM::MGR::BankManager* banks = m_bEngineInitialized ? getBankManager() : nullptr)
        banks->flushPendingRefresh();
    if (m_bEngineInitialized && getCurrentBank() != nullptr && m_pInterface != nullptr &&
        m_bProgramChangeNotice.exchange(false, std::memory_order_acq_rel))
        m_pInterface->onProgramChange();
}

// ---- the main thread's share

void KorvaneAudioClassBase::serviceIdle()
{
    // While the host saves or restores the state (or another thread runs a
    // round), this round is skipped: the next one delivers what waits.
    const std::unique_lock<std::mutex> one(m_aMainThreadLock, std::try_to_lock);
    if (!one.owns_lock() || !m_bEngineInitialized || m_pDatabase == nullptr)
        return;
    // It stands in for the main thread's idle: what it tells the host comes
    // from the user interface's side.
    const QZ::AB::ThreadRole::Scope role(QZ::AB::eThreadUI);
    m_pDatabase->deliverNotifications();
    // Learns the event thread recorded become their pedals, assignments and
    // undo steps here, never on the audio thread.
    if (DB::RealTimeControlDB* control = m_pDatabase->getRealTimeControlDB())
        control->serviceMainThread();
    if (m_pInterface != nullptr)
        m_pInterface->reportNonGUIAutomation();
    reportProgramChange();
}

void KorvaneAudioClassBase::setIdleFromEditor(bool fromEditor)
{
    m_bIdleFromEditor.store(fromEditor, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> roundDone(m_aMainThreadLock);
}

void KorvaneAudioClassBase::startService()
{
    if (m_pService)
        return; // one per instance
    m_pService = std::make_unique<QZ::GP::WorkQueue>("the instance's service", [this] { runServiceRound(); });
    m_pService->setPeriod(kServiceIntervalMilliseconds);
}

void KorvaneAudioClassBase::stopService()
{
    // Waits for a round in progress.
    m_pService.reset();
}

void KorvaneAudioClassBase::runServiceRound()
{
    // A failing notification is not the service's end (the queue's guard
    // logs it): the next round delivers what follows it.
    if (!isIdleFromEditor())
        serviceIdle();
    m_uServiceRounds.fetch_add(1, std::memory_order_release);
}

// ---- parameters

void KorvaneAudioClassBase::getParameterName(uint32_t index, int32_t maxLength, std::string& name)
{
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->getParameterName(index, maxLength, name);
    else
        name.clear();
}

void KorvaneAudioClassBase::getParameterInfo(uint32_t index, QZ::AB::ParameterInfo& info)
{
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->getParameterInfo(index, info);
}

float KorvaneAudioClassBase::getParameterValue(uint32_t index)
{
    DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase);
    return automation != nullptr ? automation->getParameterValue(index) : 0.0f;
}

bool KorvaneAudioClassBase::isParameterConnected(uint32_t index)
{
    DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase);
    return automation != nullptr && automation->isSlotConnected(index);
}

void KorvaneAudioClassBase::setParameterValue(uint32_t index, float value, QZ::AB::eThread)
{
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->setParameterValue(index, value, 0, 0);
}

void KorvaneAudioClassBase::getParameterStepName(uint32_t index, float value, std::string& text)
{
    text.clear();
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->getParameterStepName(index, value, text);
}

void KorvaneAudioClassBase::getParameterDisplay(uint32_t index, int32_t reserved, std::string& text)
{
    text.clear();
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->getParameterDisplay(index, reserved, text);
}

void KorvaneAudioClassBase::getParamStringFromVal(uint32_t index, float value, std::string& text, int32_t maxLength)
{
    text.clear();
    if (DB::HostAutomationDB* automation = hostAutomationOf(m_pDatabase))
        automation->getParamStringFromVal(index, value, text, maxLength);
}

// ---- buses

bool KorvaneAudioClassBase::getInputBusProperties(uint32_t bus, QZ::AB::BusProperties& properties)
{
    getBusProperties(bus, properties, "In");
    return true;
}

bool KorvaneAudioClassBase::getOutputBusProperties(uint32_t bus, QZ::AB::BusProperties& properties)
{
    getBusProperties(bus, properties, "Out");
    return true;
}

void KorvaneAudioClassBase::getBusProperties(uint32_t index, QZ::AB::BusProperties& properties,
                                             const char* prefix) const
{
    // The stereo pair that holds index, its channels counted from 1.
    const uint64_t first = (index % 2 == 1) ? index : uint64_t(index) + 1;
    const std::string pair = prefix + std::to_string(first) + "+" + std::to_string(first + 1);
    if (properties.maxNameLength >= 10)
        properties.name = std::string(kInstancePrefix) + " " + pair;
    else if (properties.maxNameLength >= 4)
        properties.name = pair;
    properties.channelFormat = 2;
}

int32_t KorvaneAudioClassBase::plugCanDo(const char* name)
{
    struct tAnswer {
        const char* m_pName;
        int32_t m_iAnswer;
    };
    static const tAnswer kAnswers[] = {
        {"sendVstEvents", 1},    {"sendVstMidiEvent", 1},      {"sendVstTimeInfo", -1},
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},   {"receiveVstTimeInfo", 1},
        {"offline", -1},         {"midiProgramNames", 1},      {"conformsToWindowRules", 1},
    };
    if (name == nullptr)
        return 0;
    for (const tAnswer& answer : kAnswers) {
        if (std::strcmp(answer.m_pName, name) == 0)
            return answer.m_iAnswer;
    }
    return 0;
}

// ---- the preset manager's interface

void KorvaneAudioClassBase::setPresetChunk(QZ::GP::Stream& stream, QZ::PM::MGR::Preset*)
{
    if (m_pPresetTarget != nullptr) {
        m_pPresetTarget->load(stream);
        return;
    }
    if (m_pDatabase == nullptr)
        return;
    m_pDatabase->load(stream);
    if (m_bEngineInitialized)
        m_bProgramChangeNotice.store(true, std::memory_order_release);
}

void KorvaneAudioClassBase::getPresetChunk(QZ::GP::Stream& stream, QZ::PM::MGR::Preset*)
{
    if (DB::Database* database = m_pPresetTarget != nullptr ? m_pPresetTarget : m_pDatabase)
        database->save(stream);
}

void KorvaneAudioClassBase::load(QZ::GP::Stream& stream)
{
    if (m_pDatabase != nullptr)
        m_pDatabase->load(stream);
}

void KorvaneAudioClassBase::save(QZ::GP::Stream& stream)
{
    if (m_pDatabase != nullptr)
        m_pDatabase->save(stream);
}

void KorvaneAudioClassBase::updateGUI()
{
    if (DB::UIDatabaseBase* ui = m_pDatabase != nullptr ? m_pDatabase->getUIDatabase() : nullptr)
        ui->updatePresetDisplay();
}

bool KorvaneAudioClassBase::hasEditBufferChanged()
{
    return m_pDatabase == nullptr || m_pDatabase->getSoundDatabase()->isEditBufferModified();
}

void KorvaneAudioClassBase::onPresetSaved()
{
    DB::SoundDatabase* sound = m_pDatabase != nullptr ? m_pDatabase->getSoundDatabase() : nullptr;
    if (sound != nullptr && sound->isEditBufferModified()) {
        sound->setEditBufferModified(false);
        sound->onEditBufferModifiedChanged();
    }
}

void KorvaneAudioClassBase::initEditBuffer()
{
    if (m_pDatabase != nullptr)
        m_pDatabase->getSoundDatabase()->getRack()->clearRack();
}

bool KorvaneAudioClassBase::isCompatible(const std::string& application, int version)
{
    const std::string own = getApplicationName();
    const bool sameProduct = application.find(own) != std::string::npos || own.find(application) != std::string::npos;
    return sameProduct && getVersionNumber() >= version;
}

// ---- what the engine asks of the audio class

bool KorvaneAudioClassBase::isHostInterfaceActive() const
{
    return m_pInterface != nullptr && m_pInterface->isProcessingEnabled() && m_pInterface->getMuteCount() == 0;
}

void KorvaneAudioClassBase::muteHostInterface(bool mute)
{
    if (m_pInterface != nullptr)
        m_pInterface->doMute(mute);
}

uint32_t KorvaneAudioClassBase::getHostInterfaceSampleRate() const
{
    return m_pInterface != nullptr ? m_pInterface->getSampleRate() : 0;
}

uint32_t KorvaneAudioClassBase::getHostSampleRate() const
{
    return m_pInterface != nullptr ? m_pInterface->getHostSampleRate() : 0;
}

float KorvaneAudioClassBase::getCPUUsage() const
{
    return m_pInterface != nullptr ? m_pInterface->getCPULoad() : 0.0f;
}

} // namespace QZ::VANE::AUDIO
