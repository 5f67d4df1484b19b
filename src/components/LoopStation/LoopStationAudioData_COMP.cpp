/*
 * Runs the looper's transport around a LoopMachine engine that has its own sample rate. A button
 * press stores a scheduled mode, and loop selection or reversal a wanted value, in atomics beside
 * a countdown; the buffer functions count down, split the block where the switch falls and let
 * setLoopStationMode carry it out. Lengths and positions are converted between host and engine
 * samples on the way in and out. The file functions load, save and export loops, and saved states
 * share one remembered file under a lock. initData has to run before the engine can be used, and
 * deInitData releases what it made.
 */
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "ab/src/SessionFiles_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/Timer_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/LoopMachine/LoopMachine_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/StreamHeader_DB.h"
#include "src/database/TempFileManager_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace QZ::VANE::COMP {

namespace {

// The engine rate taken from the preferences is clamped to this range, so an odd entry cannot
// reach the resampling factors.
constexpr uint32_t kLowestEngineRate = 11025;
constexpr uint32_t kHighestEngineRate = 192000;
// The auto-start gate: normalised attack, hold, release and threshold.
constexpr float kGateAttack = 0.3f;
constexpr float kGateHold = 0.0f;
constexpr float kGateRelease = 0.5f;
constexpr float kGateThreshold = 0.5f;

constexpr const char* kLoadFailedMessage = "Sorry, the loop file couldn't be loaded. It is damaged or no loop file.";
constexpr const char* kMissingStateFileMessage = "Sorry, the loop file couldn't be found: ";
constexpr const char* kSaveFailedMessage = "Sorry, the loops couldn't be saved.";
constexpr const char* kStateKeepsEarlierLoopsMessage =
    "Sorry, the loops couldn't be saved.\nThe session keeps the loops it was saved with before.";
constexpr const char* kImportFailedMessage =
    "Sorry, the file couldn't be imported.\nEither we don't support the format or the file is corrupted";
constexpr const char* kExportFailedMessage = "Sorry, the loop couldn't be exported completely.";

// Splits a mode into the two flags the engine takes; overdub is both at once. For a value outside
// the enum it returns false and leaves the flags as they were, and processEngine then skips the
// engine.
bool engineFlags(eLoopStationMode mode, bool& play, bool& record)
{
    switch (mode) {
    case eLoopStop: play = false; record = false; return true;
    case eLoopPlay: play = true; record = false; return true;
    case eLoopRecord: play = false; record = true; return true;
    case eLoopOverdub: play = true; record = true; return true;
    }
    return false;
}

bool isRecordingMode(eLoopStationMode mode) { return mode == eLoopRecord || mode == eLoopOverdub; }

// The Loop Machine File type (extension "ls"): the product's, or the one
// registered for the extension when the product registered none.
QZ::GP::FileTypeHandle loopFileType()
{
    const QZ::GP::FileTypeHandle own = QZ::VANE::APP::KorvaneAppModuleBase::getLoopStationFileType();
    return own.isNull() ? QZ::GP::FileTypeManager::getAnyTypeForExtension("ls") : own;
}

// A file of that type, or named with its extension; any other file is
// imported as audio.
bool isLoopMachineFile(const QZ::GP::FileName& file)
{
    // A known type decides alone; the extension counts only for a file without one.
    const QZ::GP::FileTypeHandle type = file.getType();
    if (!type.isNull())
        return type == loopFileType();
    std::string extension = file.getNameExt();
    // Lower-cased so that "Take.LS" matches too. The unsigned char parameter matters, as
    // std::tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".ls";
}

// Writes the machine's loops to a loop file (written: what it holds); false
// when it could not be written whole, and a file of that name stays.
bool writeLoopFile(LoopMachine& machine, const QZ::GP::FileName& file, LoopMachine::Content* written = nullptr)
{
    // A name without a type is written as a loop file.
    QZ::GP::FileName target = file;
    if (target.getType().isNull())
        target.setType(loopFileType());
    QZ::GP::FileStream stream;
    if (!stream.open(target, QZ::GP::IStorage::eWrite))
        return false;
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        machine.save(stream, written);
    } catch (const QZ::VANE::DB::ChunkBlockError&) {
        // A save that breaks off is thrown away rather than closed, so the half-written data does
        // not replace an earlier file.
        stream.discard();
        return false;
    }
    // It replaces a file of the same name only once it is whole on disk.
    return stream.close();
}

} // namespace

// Channel tables without buffers of their own, pointed at the rack's
// buffers per segment; made once so the audio thread never allocates.
struct LoopStationAudioData::Views {
    Views()
    {
        input.setupEmpty(2);
        output.setupEmpty(2);
    }
    QZ::AB::AudioBlock input;
    QZ::AB::AudioBlock output;
};

// What the copies share off the audio thread: the file that holds the loops
// a saved state names, with the content it holds, and the database to
// report to.
struct LoopStationAudioData::Shared {
    std::mutex stateLock; // one state save or restore at a time
    LoopMachine::Content content;
    QZ::GP::FileName file;
    // Atomic because setDatabase may change it while the engine's report callback reads it from
    // another thread.
    std::atomic<QZ::VANE::DB::Database*> database{nullptr};
};

LoopStationAudioData::LoopStationAudioData() = default;

// The engine and the views are released by deInitData: the rack's byte
// copies share them.
LoopStationAudioData::~LoopStationAudioData() = default;

void LoopStationAudioData::initData()
{
    // A second call returns here, so the engine and the shared block are not created twice and
    // leaked.
    if (m_initialised)
        return;
    m_pShared = new Shared();
    m_loopMachine = new LoopMachine();
    // The callback captures the Shared pointer and not this: the audio data is copied byte by
    // byte, and the copies hold the same pointer. Shared therefore has to exist before this call
    // and outlive the engine.
    m_loopMachine->setReport([shared = m_pShared](const std::string& text) {
        QZ::VANE::DB::UIDatabaseBase::tellUser(shared->database.load(), text, eLogType::eError);
    });
    m_loopMachine->init();
    m_pViews = new Views();
    m_triggerGate.init();
    // Set last, because doBuffer passes the input through until this is true and needs the engine,
    // the views and the gate after that.
    m_initialised = true;
}

void LoopStationAudioData::deInitData()
{
    m_initialised = false;
    // The worker's last messages reach no database that may be going too.
    setDatabase(nullptr);
    // The engine goes before Shared, which its report callback still reads. Each pointer is
    // cleared after its delete, so a repeated call finds nothing left to release.
    if (m_loopMachine != nullptr) {
        m_loopMachine->deInit();
        delete m_loopMachine;
        m_loopMachine = nullptr;
    }
    delete m_pViews;
    m_pViews = nullptr;
    delete m_pShared;
    m_pShared = nullptr;
}

void LoopStationAudioData::setDatabase(QZ::VANE::DB::Database* database)
{
    if (m_pShared != nullptr)
        m_pShared->database.store(database);
}

void LoopStationAudioData::report(const std::string& text, eLogType type) const
{
    QZ::VANE::DB::UIDatabaseBase::tellUser(m_pShared != nullptr ? m_pShared->database.load() : nullptr, text, type);
}

void LoopStationAudioData::registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager)
{
    manager.registerListener(this);
}

// ---- units

uint32_t LoopStationAudioData::getCurrentLoopLength() const
{
    if (m_loopMachine == nullptr)
        return 0;
    // Engine samples times host samples per engine sample: with the host at 48000 and the engine
    // at 24000 the factor is 2, and 1000 engine samples count as 2000. The clamp comes before the
    // cast, since converting a double outside the target's range is undefined.
    const double length = double(m_loopMachine->getCurrentLoopLength()) * m_hostPerLoop.load(std::memory_order_relaxed);
    return static_cast<uint32_t>(std::clamp(length, 0.0, 4294967295.0));
}

float LoopStationAudioData::getCurrentPlayPosition() const
{
    if (m_loopMachine == nullptr)
        return 0.0f;
    return static_cast<float>(double(m_loopMachine->getCurrentPlayPosition()) *
                              m_hostPerLoop.load(std::memory_order_relaxed));
}

// Whole host samples for the bar and beat arithmetic. The upper bound 2147483520 is the largest
// float below 2^31; 2147483647 would round up to 2^31 as a float and overflow the cast. A position
// that is not finite becomes 0, while a negative one stays negative and is left to the callers to
// check.
int32_t LoopStationAudioData::hostPlayPosition() const
{
    const float p = getCurrentPlayPosition();
    return std::isfinite(p) ? static_cast<int32_t>(std::clamp(p, -2147483648.0f, 2147483520.0f)) : 0;
}

// The way back from host to engine samples: 2000 host samples at a factor of 0.5 become 1000. Here
// the bounds are doubles, which hold 2147483647 exactly.
int32_t LoopStationAudioData::toEngine(double hostSamples) const
{
    const double engine = hostSamples * m_loopPerHost.load(std::memory_order_relaxed);
    return std::isfinite(engine) ? static_cast<int32_t>(std::clamp(engine, -2147483648.0, 2147483647.0)) : 0;
}

int32_t LoopStationAudioData::getNumLayers() const
{
    return m_loopMachine != nullptr ? m_loopMachine->getNumLayers() : 0;
}

void LoopStationAudioData::setCurrentPlayPosition(float hostSamples)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setCurrentPlayPosition(toEngine(hostSamples));
}

void LoopStationAudioData::setCurrentLoopLength(float hostSamples)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setCurrentLoopLength(toEngine(hostSamples));
}

// Host samples left in the direction the loop runs now: with a length of 1000 and position 300
// that is 700 forwards and 300 in reverse. An empty loop or a position outside it gives 0, which
// callers take as "switch now". Without an engine the length is 0, so the last line is not
// reached.
uint32_t LoopStationAudioData::getDistanceToLoopEnd() const
{
    const uint32_t length = getCurrentLoopLength();
    const int32_t p = hostPlayPosition();
    if (length <= kEmptyBelow || p < 0 || uint32_t(p) >= length)
        return 0;
    return m_loopMachine->getReverse() ? uint32_t(p) : length - uint32_t(p);
}

// Host samples up to the next bar line, 0 when exactly on one: with bars of 96000 and position
// 100000 the rest is 4000 and the result 92000.
uint32_t LoopStationAudioData::getDistanceToNextQuantize() const
{
    const uint32_t q = getNumSamplesPerQuantization();
    const int32_t p = hostPlayPosition();
    if (q == 0 || p < 0)
        return 0;
    const uint32_t rest = uint32_t(p) % q;
    return rest == 0 ? 0 : q - rest;
}

// Rounds to the nearest multiple of step, with an exact half going down: for a step of 100, 150
// gives 100 and 151 gives 200. A step of 0 leaves the value alone. The sum is made in 64 bits,
// since rounding up near the top of the range would wrap round to a small number.
uint32_t LoopStationAudioData::quantize(uint32_t value, uint32_t step)
{
    if (step == 0)
        return value;
    const uint32_t rest = value % step;
    const uint64_t down = uint64_t(value) - rest;
    const uint64_t result = rest > step / 2 ? down + step : down;
    return static_cast<uint32_t>(std::min<uint64_t>(result, 0xFFFFFFFFu));
}

// ---- lamps

float LoopStationAudioData::lampOf(eLoopStationMode mode) const
{
    // Fully lit for the running mode, half lit for one that is scheduled but still waiting. The
    // stringizers rely on the running mode being above 0.5 and the pending one not.
    if (getMode() == mode)
        return 1.0f;
    return getScheduledMode() == mode ? 0.5f : 0.0f;
}

// Lit during the first half of each beat, fully in the loop's first beat and half in later ones.
// With beats of 24000 samples, position 5000 gives 1.0, 15000 gives 0, and 30000 (6000 into the
// second beat) gives 0.5.
float LoopStationAudioData::getBeat() const
{
    const eLoopStationMode mode = getMode();
    if (!m_beatLampOn.load(std::memory_order_relaxed) || (mode != eLoopPlay && mode != eLoopOverdub) ||
        m_loopMachine == nullptr)
        return 0.0f;
    const double beat = double(m_loopMachine->getSamplesPerBeat()) * m_hostPerLoop.load(std::memory_order_relaxed);
    const auto b = static_cast<int32_t>(std::clamp(beat, 0.0, 2147483647.0));
    // Also keeps the remainder below from dividing by zero when the beat length is unknown or
    // shorter than one sample.
    if (b == 0)
        return 0.0f;
    const int32_t p = hostPlayPosition();
    if (p % b >= b / 2)
        return 0.0f;
    return p < b ? 1.0f : 0.5f;
}

// ---- buttons

void LoopStationAudioData::setRecordPlayOverdub(bool press)
{
    if (!press)
        return;
    const bool autoStart = getAutoStart();
    // Decides by the scheduled mode, not the running one, so a second press while a switch is
    // still pending moves on from that pending mode: record waiting to start becomes play.
    switch (getScheduledMode()) {
    case eLoopStop:
        if (isEmpty()) {
            // doBufferStep puts in a delay of its own only where it finds kNoSwitch. Storing the
            // wait marker ahead of the schedule keeps it from starting the recording before there
            // is input.
            if (autoStart)
                m_modeSwitchCountdown.store(kWaitForInput, std::memory_order_relaxed);
            scheduleLoopStationMode(eLoopRecord);
        } else {
            scheduleLoopStationMode(eLoopPlay);
        }
        break;
    case eLoopPlay:
        if (autoStart)
            m_modeSwitchCountdown.store(kWaitForInput, std::memory_order_relaxed);
        scheduleLoopStationMode(eLoopOverdub);
        break;
    case eLoopRecord:
    case eLoopOverdub:
        scheduleLoopStationMode(eLoopPlay);
        break;
    }
}

void LoopStationAudioData::setStopNew(bool press)
{
    // The time is read once and handed down, so the window test and the timer restart for this
    // press use the same moment.
    setStopNewAt(press, QZ::GP::Timer::getCurrentTicks());
}

void LoopStationAudioData::setStopNewAt(bool press, uint64_t ticks)
{
    if (!press)
        return;
    // A quantised stop of a recording still waits for its bar.
    if (getScheduledMode() != eLoopRecord)
        m_modeSwitchCountdown.store(0, std::memory_order_relaxed);
    // The first press stops and starts the timer; it does not clear, however soon it follows an
    // earlier press.
    if (getScheduledMode() != eLoopStop) {
        restartStopTimer(ticks);
        scheduleLoopStationMode(eLoopStop);
        return;
    }
    // Already stopped: a press inside the window clears the loops. A later one only restarts the
    // timer below, so that one more press soon after it clears.
    if (doesAnotherStopLeadToResetAt(ticks)) {
        m_modeSwitchCountdown.store(0, std::memory_order_relaxed);
        if (m_loopMachine != nullptr)
            m_loopMachine->onClear();
        return;
    }
    restartStopTimer(ticks);
}

bool LoopStationAudioData::doesAnotherStopLeadToReset()
{
    return doesAnotherStopLeadToResetAt(QZ::GP::Timer::getCurrentTicks());
}

bool LoopStationAudioData::doesAnotherStopLeadToResetAt(uint64_t ticks)
{
    const uint64_t ms = QZ::GP::Timer::getShortDurationAsMS(m_stopTimerStart.load(std::memory_order_relaxed), ticks);
    // The limit itself still counts as inside the window. An empty looper answers false, as there
    // is nothing to clear.
    return ms <= kDeleteWithinMS && !isEmpty();
}

void LoopStationAudioData::doUndo(bool press)
{
    if (press)
        stepLayers(&LoopMachine::onUndo);
}

void LoopStationAudioData::doRedo(bool press)
{
    if (press)
        stepLayers(&LoopMachine::onRedo);
}

// Shared by undo and redo, which differ only in the engine method passed in. The modes are set
// directly, without a countdown, so that the engine is out of recording when the step runs.
void LoopStationAudioData::stepLayers(void (LoopMachine::*step)())
{
    if (m_loopMachine == nullptr)
        return;
    // A recording or an overdub ends (as play) before the layers change.
    if (isRecordingMode(getMode()))
        setLoopStationMode(eLoopPlay);
    (m_loopMachine->*step)();
    // Undoing the last layer leaves nothing to play, so the transport stops too.
    if (isEmpty())
        setLoopStationMode(eLoopStop);
}

// ---- settings

float LoopStationAudioData::convertLinearTo_Inf_0_20dB(float value)
{
    // Values 0 to 1 map to table positions 819.609 to 1200. The entry e then becomes (e - 1/81) *
    // 10.125: an entry of 1/81 gives gain 0, 1/9 gives 1 (0 dB) and 1 gives 10 (+20 dB). Past the
    // table's end the last entry is used; below its start, or for a value that is not a number,
    // entry stays 0 and the gain ends as silence.
    const float index = (value - 1.0f) * 380.391f + 1200.0f;
    float entry = 0.0f;
    if (index >= float(QZ::DSP::ExpTable::kLastIndex))
        entry = QZ::DSP::ExpTable::m_fExpTable[QZ::DSP::ExpTable::kLastIndex].value;
    else if (index >= 0.0f)
        entry = QZ::DSP::ExpTable::getValue(index);
    // Never below silence: the table's rounding near x = 0 may undershoot.
    return std::max(0.0f, (entry - 0.012345679f) * 10.125f);
}

void LoopStationAudioData::lexicalInfTo0To20(float value, std::string& text, Component*)
{
    const float gain = convertLinearTo_Inf_0_20dB(value);
    // 0.00001 is -100 dB. Written as a negated comparison so that a gain that is not a number
    // lands here as well, and log10 below does not see 0.
    if (!(gain >= 0.00001f)) {
        text = "-Inf dB";
        return;
    }
    // The format keeps the sign and pads to five characters, so a gain of 10 reads "+20.0dB" and a
    // gain of 1 reads " +0.0dB".
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+5.1fdB", 20.0 * std::log10(double(gain)));
    text = buffer;
}

// The engine gets a linear gain, so the curve is applied here; the parameter's text uses the same
// function and the two agree.
void LoopStationAudioData::setRecordVolume(float normalised)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setRecordVolume(convertLinearTo_Inf_0_20dB(normalised));
}

void LoopStationAudioData::setPlaybackVolume(float normalised)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setPlaybackVolume(convertLinearTo_Inf_0_20dB(normalised));
}

void LoopStationAudioData::setRecordPan(float pan)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setRecordPan(pan);
}

void LoopStationAudioData::setMultiplyOverdub(bool on)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setMultiplyOverdub(on);
}

bool LoopStationAudioData::getMultiplyOverdub() const
{
    return m_loopMachine != nullptr && m_loopMachine->getMultiplyOverdub();
}

void LoopStationAudioData::setReverse(bool on)
{
    // Repeating the current setting must not disturb a countdown that belongs to another switch.
    if (m_wantedReverse.load(std::memory_order_relaxed) == on)
        return;
    m_wantedReverse.store(on, std::memory_order_relaxed);
    // Measured in the direction still running, as the engine has not turned yet. With sync on and
    // the loop moving, the wanted direction waits for this countdown and setLoopStationMode turns
    // the engine: at position 90000 of 96000, that is 6000 samples later. Otherwise the lines
    // below turn it at once.
    m_modeSwitchCountdown.store(getDistanceToLoopEnd(), std::memory_order_relaxed);
    if (getMode() != eLoopStop && getSync())
        return; // at the loop's end
    m_modeSwitchCountdown.store(0, std::memory_order_relaxed);
    if (m_loopMachine != nullptr)
        m_loopMachine->setReverse(on);
}

// Only notes the wish. Even with sync off, where the countdown is 0, the change is made by
// setLoopStationMode, which doBufferModes calls when it finds the countdown run out.
void LoopStationAudioData::doPhraseSelect(bool loopB)
{
    m_wantedLoopB.store(loopB, std::memory_order_relaxed);
    m_modeSwitchCountdown.store(getSync() ? getDistanceToLoopEnd() : 0, std::memory_order_relaxed);
}

void LoopStationAudioData::setAutoStart(bool on)
{
    // exchange returns the old value, so setting the same state again leaves a running countdown
    // alone.
    if (m_autoStart.exchange(on, std::memory_order_relaxed) == on)
        return;
    // Switching it off releases a switch that waits for the input.
    if (!on)
        m_modeSwitchCountdown.store(0, std::memory_order_relaxed);
}

// ---- the schedule

void LoopStationAudioData::setLoopStationMode(eLoopStationMode mode)
{
    // Waiting loop and direction changes are made here even when the mode stays the same, which is
    // why they come before the early return. doBufferModes relies on this: it calls in with the
    // scheduled mode when a countdown ends, whatever it was started for.
    if (m_loopMachine != nullptr) {
        const bool loopB = m_wantedLoopB.load(std::memory_order_relaxed);
        if (loopB != m_loopMachine->getLoopAB()) {
            m_loopMachine->setLoopAB(loopB);
            // Asked after the change, so it concerns the newly selected loop. An empty one cannot
            // play, and the schedule is set to stop as well, or the old pending mode would survive
            // the early return below.
            if (isEmpty()) {
                scheduleLoopStationMode(eLoopStop);
                mode = eLoopStop;
            }
        }
        const bool reverse = m_wantedReverse.load(std::memory_order_relaxed);
        if (reverse != m_loopMachine->getReverse())
            m_loopMachine->setReverse(reverse);
    }
    // Leaves the scheduled mode untouched. A recording that waits for input depends on it: the
    // looper is stopped and empty, doBufferModes asks for stop after each block, and the pending
    // record has to survive that.
    if (mode == getMode())
        return;
    // A synced recording spans whole bars, at least one.
    const uint32_t length = getCurrentLoopLength();
    if (getMode() == eLoopRecord && getSync() && length > 0 && m_loopMachine != nullptr) {
        const uint32_t q = getNumSamplesPerQuantization();
        // Rounds to the nearest bar, with one bar as the minimum. With bars of 96000, a take of
        // 200000 becomes 192000, and one of 30000, which would round to 0, becomes 96000.
        const uint32_t bars = std::max(quantize(length, q), q);
        m_loopMachine->setCurrentLoopLength(
            static_cast<int32_t>(std::min(static_cast<float>(bars) * static_cast<float>(m_loopPerHost.load()),
                                          2147483520.0f)));
    }
    // Both are set to the same mode, so nothing is pending afterwards and doBufferStep does not
    // start another countdown.
    m_mode.store(mode, std::memory_order_relaxed);
    m_scheduledMode.store(mode, std::memory_order_relaxed);
}

// Host samples to wait before a pending switch; only leaving a synced recording or overdub waits.
// With bars of 96000, position 90000 waits 6000 for the bar line. Position 100000 is 92000 short
// of the next one, more than half a bar, so it returns 0 and setLoopStationMode cuts a recording
// back to 96000. At 30000, still in the first bar, it waits the 66000 that complete it.
uint32_t LoopStationAudioData::getDelayForSwitchingMode() const
{
    if (getScheduledMode() == getMode() || !getSync() || !isRecordingMode(getMode()))
        return 0;
    const uint32_t q = getNumSamplesPerQuantization();
    const int32_t position = hostPlayPosition();
    if (q == 0 || position < 0)
        return 0;
    const auto p = uint32_t(position);
    const uint32_t n = quantize(p, q);
    // When rounding went down the line lies behind the position, so the next one is taken. 64 bits
    // keep the sum from wrapping, and the cap keeps the delay within the 32-bit countdown.
    const uint64_t next = n < p ? uint64_t(n) + q : n;
    const auto d = static_cast<uint32_t>(std::min<uint64_t>(next - p, 0xFFFFFFFDu));
    if (d <= q / 2)
        return d;
    // A press early in a bar acts at once; the recording is cut back to
    // whole bars then (unless it is still in its first bar).
    return q < getCurrentLoopLength() ? 0 : d;
}

// ---- the audio thread

void LoopStationAudioData::passThrough(const float* const* input, float* const* output, uint32_t frames) const
{
    for (int c = 0; c < 2; ++c) {
        // A host that processes in place passes the same buffer for both, and then there is
        // nothing to copy.
        if (input[c] != output[c])
            std::copy_n(input[c], frames, output[c]);
    }
}

void LoopStationAudioData::doBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output)
{
    // A mono block has channel 0 used for both sides. Each block needs at least one channel, since
    // the count minus one wraps round at zero.
    const float* in[2] = {input.getChannel(0), input.getChannel(std::min(1u, input.getNumChannels() - 1))};
    float* out[2] = {output.getChannel(0), output.getChannel(std::min(1u, output.getNumChannels() - 1))};
    doBuffer(in, out, std::min(input.getFrameCount(), output.getFrameCount()));
}

void LoopStationAudioData::setOffline(bool offline)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setOffline(offline);
}

void LoopStationAudioData::doBuffer(const float* const* input, float* const* output, uint32_t frames)
{
    if (frames == 0)
        return;
    // While loops load, the input goes straight to the output and the schedule stands still: a
    // countdown resumes where it was once loading is over.
    if (!m_initialised || m_loopMachine == nullptr || m_loopMachine->isLoading()) {
        passThrough(input, output, frames);
        return;
    }
    // The gate only follows the input level; its gain is applied nowhere.
    for (uint32_t i = 0; i < frames; ++i) {
        float discardL = 0.0f;
        float discardR = 0.0f;
        // What counts is the gate's state, which onControlRate reads to release a recording that
        // waits for input.
        m_triggerGate.processSample(input[0][i], input[1][i], discardL, discardR);
    }
    doBufferStep(input, output, frames);
}

void LoopStationAudioData::doBufferStep(const float* const* input, float* const* output, uint32_t frames)
{
    // Works out the delay once, when a new mode is found pending without a countdown. A countdown
    // already running, a wait for input or an immediate 0 is left as the button set it.
    if (getScheduledMode() != getMode() && getModeSwitchCountdown() == kNoSwitch)
        m_modeSwitchCountdown.store(getDelayForSwitchingMode(), std::memory_order_relaxed);
    // During a first recording the loop has no fixed end yet, so its position must not be folded
    // back.
    if (getMode() != eLoopRecord)
        wrapAroundLoopEnd();
    doBufferModes(input, output, frames);
}

void LoopStationAudioData::wrapAroundLoopEnd()
{
    const uint32_t length = getCurrentLoopLength();
    const int32_t position = hostPlayPosition();
    if (length == 0 || position < 0 || uint32_t(position) <= length)
        return;
    // Whole loop lengths off, into 1..L (as subtracting L until p <= L).
    const uint32_t p = (uint32_t(position) - 1) % length + 1;
    setCurrentPlayPosition(static_cast<float>(p));
}

void LoopStationAudioData::doBufferModes(const float* const* input, float* const* output, uint32_t frames)
{
    // A countdown that ran out, in this block or at the end of the last one, switches before any
    // sample is processed. The marker is reset first, so the same switch is not made again.
    if (getModeSwitchCountdown() == 0) {
        m_modeSwitchCountdown.store(kNoSwitch, std::memory_order_relaxed);
        setLoopStationMode(getScheduledMode());
    }
    uint32_t n = frames;
    const uint32_t countdown = getModeSwitchCountdown();
    if (countdown != kNoSwitch && countdown != kWaitForInput) {
        // Only the part before the switch runs in the old mode. With 512 frames and a countdown of
        // 200, 200 run now and the counter drops to 0; the remaining 312 go through doBufferStep
        // again, which finds the 0 and switches. A countdown of exactly 512 leaves the switch to
        // the next block.
        n = std::min(countdown, frames);
        m_modeSwitchCountdown.store(countdown - n, std::memory_order_relaxed);
    }
    processEngine(input, output, n, getMode());
    if (n < frames) {
        // The switch falls inside the block: the rest is a block of its own
        // (the gate has seen it already).
        const float* restIn[2] = {input[0] + n, input[1] + n};
        float* restOut[2] = {output[0] + n, output[1] + n};
        doBufferStep(restIn, restOut, frames - n);
    }
    // An engine without a loop cannot stay in play or overdub. When already stopped this changes
    // no mode, though it still carries out a waiting loop or direction change.
    if (m_loopMachine->getCurrentLoopLength() < 1)
        setLoopStationMode(eLoopStop);
}

void LoopStationAudioData::processEngine(const float* const* input, float* const* output, uint32_t frames,
                                         eLoopStationMode mode)
{
    bool play = false;
    bool record = false;
    if (frames == 0 || !engineFlags(mode, play, record))
        return;
    // The block type wraps writable pointers, hence the cast. The views only point at the rack's
    // buffers, so wrapping them anew for each segment costs no allocation.
    float* in[2] = {const_cast<float*>(input[0]), const_cast<float*>(input[1])};
    m_pViews->input.wrapBuffers(in, frames);
    m_pViews->output.wrapBuffers(output, frames);
    m_loopMachine->doSRCBuffer(m_pViews->input, m_pViews->output, play, record);
}

void LoopStationAudioData::onControlRate()
{
    m_triggerGate.onControlRate();
    const uint32_t countdown = getModeSwitchCountdown();
    // Input that opens the gate turns a waiting switch into an immediate one, made by the next
    // buffer. The test for a recording mode keeps input from cutting short a recording's wait for
    // its bar line.
    if (getAutoStart() && m_triggerGate.getState() != QZ::DSP::NoiseGate::eReleasing && countdown != 0 &&
        getScheduledMode() != getMode() && !isRecordingMode(getMode()))
        m_modeSwitchCountdown.store(0, std::memory_order_relaxed);
    if (m_loopMachine != nullptr)
        m_loopMachine->onControlRate();
}

void LoopStationAudioData::onTimeInfoChanged(const QZ::AB::TimeInfo* info)
{
    if (info == nullptr || m_loopMachine == nullptr)
        return;
    // A record without a usable metre or tempo keeps the bar it had.
    const double hostRate = m_hostRate.load(std::memory_order_relaxed);
    // Samples per bar: 60 / 120 * 4 * 48000 gives 96000 at tempo 120 with four beats. A tempo of 0
    // makes this infinite or undefined, and the checks below then keep the stored bar.
    const double bar = std::round(60.0 / double(info->tempo) * double(info->numerator) * hostRate);
    if (info->numerator > 0 && info->tempo > 0.0f && std::isfinite(bar) && bar >= 1.0 && bar <= 4294967295.0)
        m_samplesPerQuantization.store(static_cast<uint32_t>(bar), std::memory_order_relaxed);
    const uint32_t q = getNumSamplesPerQuantization();
    const uint32_t numerator = info->numerator > 0 ? uint32_t(info->numerator) : 4u;
    // The integer division gives the samples of one beat, and the position counts beats: 96000 / 4
    // * 3.5 is 84000 host samples. The fallback of 4 above avoids dividing by zero.
    const double hostPosition = double(q / numerator) * info->position.position;
    const double loopPerHost = m_loopPerHost.load(std::memory_order_relaxed);
    const double enginePosition = hostPosition * loopPerHost;
    // Told to the engine in each mode, also while stopped or with sync off; only the correction of
    // the play position below is limited to synced play with the host running.
    m_loopMachine->setLastKnownSamplePosition(enginePosition);
    if (getMode() != eLoopPlay || (info->flags & QZ::AB::TimeInfo::ePlaying) == 0 || !getSync())
        return;
    double synced = m_loopMachine->getSyncedPlayPos(enginePosition) * m_hostPerLoop.load(std::memory_order_relaxed);
    // The synced position counts forwards, so for a reversed loop it is mirrored: 10000 in a loop
    // of 96000 becomes 86000.
    if (m_loopMachine->getReverse())
        synced = double(getCurrentLoopLength()) - synced;
    // Small differences from rounding and block timing are left alone; moving the position on each
    // record would make the playback jump.
    if (std::fabs(double(getCurrentPlayPosition()) - synced) > kSyncTolerance)
        setCurrentPlayPosition(static_cast<float>(synced));
}

// ---- rates, suspend and resume

uint32_t LoopStationAudioData::preferredEngineRate()
{
    // Keeps the default when the registry is not up yet or, as the value passed in, before the
    // lookup fills it.
    unsigned int rate = kDefaultEngineRate;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(kRatePreference, kDefaultEngineRate, rate, QZ::GP::Registry::eGetApplicationThenShared);
    return std::clamp<uint32_t>(rate, kLowestEngineRate, kHighestEngineRate);
}

void LoopStationAudioData::setSampleRate(float hostRate, int controlPeriod)
{
    // The negated comparison turns away a rate that is not a number along with 0 and negative
    // ones. All earlier rates and factors then stay in force, so neither factor can come from a
    // division by zero.
    if (!(hostRate > 0.0f) || !std::isfinite(hostRate))
        return;
    const uint32_t engineRate = preferredEngineRate();
    m_hostRate.store(hostRate, std::memory_order_relaxed);
    if (m_loopMachine != nullptr) {
        m_loopMachine->setSampleRates(hostRate, float(engineRate), controlPeriod);
        // The two conversion factors, each the inverse of the other: with the host at 48000 and
        // the engine at 24000 they are 0.5 and 2. They have to change together with the engine's
        // rates, or lengths and positions would be read in the wrong unit.
        m_loopPerHost.store(double(float(engineRate) / hostRate), std::memory_order_relaxed);
        m_hostPerLoop.store(double(hostRate / float(engineRate)), std::memory_order_relaxed);
    }
    // The gate's rate-dependent values are worked out again only when the rate or the control
    // period has changed.
    if (m_triggerGate.m_fSampleRate != float(engineRate) || m_triggerGate.m_iControlPeriod != controlPeriod) {
        m_triggerGate.m_fSampleRate = float(engineRate);
        m_triggerGate.m_iControlPeriod = controlPeriod;
        m_triggerGate.updateRateDependantValues();
    }
    m_triggerGate.setParamAttack(kGateAttack);
    m_triggerGate.setParamHold(kGateHold);
    m_triggerGate.setParamRelease(kGateRelease);
    m_triggerGate.setParamThreshold(kGateThreshold);
    // The bar's length and the engine's position at the new rate come with
    // the next record.
    noteTimeStateChanged();
}

void LoopStationAudioData::setLatency(int32_t samples)
{
    if (m_loopMachine != nullptr)
        m_loopMachine->setLatency(samples);
}

void LoopStationAudioData::onSuspend()
{
    // setLoopStationMode returns early when the looper is already stopped and would leave a
    // pending record or play in place. Scheduling stop first drops it.
    if (getScheduledMode() != eLoopStop)
        scheduleLoopStationMode(eLoopStop);
    setLoopStationMode(eLoopStop);
    m_triggerGate.suspend();
}

void LoopStationAudioData::onResume()
{
    // Repeated here because a button may have scheduled a mode while suspended; the looper comes
    // back stopped.
    if (getScheduledMode() != eLoopStop)
        scheduleLoopStationMode(eLoopStop);
    setLoopStationMode(eLoopStop);
    m_triggerGate.resume();
}

// ---- files

void LoopStationAudioData::followLoadedSelection()
{
    // The engine may have taken its loop and direction from the file. Without this, the next
    // setLoopStationMode would see a difference from the wanted values and switch it back.
    m_wantedLoopB.store(m_loopMachine->getLoopAB(), std::memory_order_relaxed);
    m_wantedReverse.store(m_loopMachine->getReverse(), std::memory_order_relaxed);
}

bool LoopStationAudioData::loadFile(const QZ::GP::FileName& file)
{
    if (m_loopMachine == nullptr || !file.isFile())
        return false;
    bool done = false;
    if (isLoopMachineFile(file)) {
        QZ::GP::FileStream stream;
        if (!stream.open(file, QZ::GP::IStorage::eRead))
            return false; // a file that does not open is skipped
        try {
            m_loopMachine->load(stream);
            done = true;
        } catch (const QZ::VANE::DB::ChunkBlockError&) {
            report(kLoadFailedMessage, eLogType::eWarning);
        } catch (const QZ::VANE::DB::StreamHeader::StreamHeaderException&) {
            report(kLoadFailedMessage, eLogType::eWarning);
        }
    } else {
        // Anything that is not a loop file is tried as audio; the engine answers with false and
        // not with an exception here.
        done = m_loopMachine->importAudioFile(file);
        if (!done)
            report(kImportFailedMessage, eLogType::eWarning);
    }
    // Also done after a failed load, so the wanted values match whatever selection the engine is
    // left with.
    followLoadedSelection();
    return done;
}

bool LoopStationAudioData::saveFile(const QZ::GP::FileName& file)
{
    if (m_loopMachine == nullptr)
        return false;
    if (writeLoopFile(*m_loopMachine, file))
        return true;
    report(kSaveFailedMessage, eLogType::eError);
    return false;
}

// Returns the name a saved state should carry, or an empty one. If the remembered file still holds
// exactly the current loops and belongs to this session, it is named again without writing.
// Otherwise a host save writes a new file, and any other save returns an empty name. When writing
// fails, the state falls back to the earlier file if that still exists.
QZ::GP::FileName LoopStationAudioData::saveForState(QZ::AB::SessionFiles* session)
{
    using QZ::VANE::DB::TempFileManager;
    if (m_loopMachine == nullptr || m_pShared == nullptr)
        return {};
    // Held to the end, including the write. The mutex is not recursive, so saveForState and
    // loadFromState must not call each other.
    const std::lock_guard<std::mutex> lock(m_pShared->stateLock);
    const LoopMachine::Content content = m_loopMachine->getContent();
    if (!content.hasAudio())
        return {};
    // A call without session information counts as a host save.
    const bool hostSave = session == nullptr || session->inHostSave();
    const bool sessionFolder = hostSave && session != nullptr && session->hasSessionFolder();
    // A reference to the shared name, not a copy: once m_pShared->file is assigned further down,
    // previous means the new file.
    const QZ::GP::FileName& previous = m_pShared->file;
    const bool previousKept = previous.isFile() && QZ::GP::FileManager::existsFile(previous);
    // A session keeps the files its states name: one in another folder
    // (a session saved as another, a state restored from elsewhere) is
    // written anew into this one.
    const bool inThisSession =
        !sessionFolder || session->makePath(previous.getName()) == previous.getSystemPath(false);
    if (previousKept && content == m_pShared->content && inThisSession) {
        TempFileManager::keepFile(previous);
        return previous;
    }
    if (!hostSave)
        return {};
    QZ::GP::FileName name;
    if (sessionFolder)
        name = TempFileManager::getSessionFileName(*session, "Loop Machine", "ls", loopFileType());
    // Used both without a session folder and when the session gave no usable name.
    if (!name.isFile())
        name = TempFileManager::getLastingFileName("Loop Machine", "ls", loopFileType());
    // Filled by the save itself. The loops may change between getContent above and the write, and
    // the remembered content must match what is in the file, or a later save would wrongly reuse
    // it.
    LoopMachine::Content written;
    if (name.isFile() && writeLoopFile(*m_loopMachine, name, &written)) {
        TempFileManager::keepFile(name);
        // Remembered only after the file is complete, so a failed write leaves the earlier file
        // and its content as a matching pair.
        m_pShared->content = std::move(written);
        m_pShared->file = name;
        return name;
    }
    TempFileManager::freeFile(name); // the name claimed for it, empty
    if (!previousKept) {
        report(kSaveFailedMessage, eLogType::eError);
        return {};
    }
    report(kStateKeepsEarlierLoopsMessage, eLogType::eError);
    TempFileManager::keepFile(previous);
    return previous;
}

void LoopStationAudioData::loadFromState(const QZ::GP::FileName& file)
{
    if (!file.isFile() || m_loopMachine == nullptr || m_pShared == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(m_pShared->stateLock);
    // An undo step or an A/B compare that restores the loops as they are.
    if (file == m_pShared->file && m_loopMachine->getContent() == m_pShared->content)
        return;
    // Checked apart from the open below so that a missing file gets its own message with the path;
    // the current loops stay.
    if (!QZ::GP::FileManager::existsFile(file)) {
        report(kMissingStateFileMessage + file.getSystemPath(false), eLogType::eWarning);
        return;
    }
    QZ::GP::FileName typed = file;
    typed.setType(loopFileType());
    QZ::GP::FileStream stream;
    LoopMachine::Content loaded;
    bool done = false;
    if (stream.open(typed, QZ::GP::IStorage::eRead)) {
        try {
            // Hands back the content as loaded, which lets the next restore of the same file be
            // skipped and the next save reuse it.
            m_loopMachine->load(stream, LoopMachine::eRestoreState, &loaded);
            done = true;
        } catch (const QZ::VANE::DB::ChunkBlockError&) {
        } catch (const QZ::VANE::DB::StreamHeader::StreamHeaderException&) {
        }
    }
    // Both exceptions and a failed open end here with one message. The remembered file and content
    // are left alone.
    if (!done) {
        report(std::string(kLoadFailedMessage) + "\n" + file.getSystemPath(false), eLogType::eWarning);
        return;
    }
    m_pShared->content = std::move(loaded);
    m_pShared->file = file;
    followLoadedSelection();
}

bool LoopStationAudioData::exportMixDownTo(const QZ::GP::FileName& file)
{
    if (m_loopMachine == nullptr)
        return false;
    const bool done = m_loopMachine->exportMixDown(file);
    if (!done)
        report(kExportFailedMessage, eLogType::eError);
    return done;
}

bool LoopStationAudioData::exportSingleLayersTo(const QZ::GP::FileName& folder)
{
    if (m_loopMachine == nullptr)
        return false;
    // Any false result is reported as an incomplete export; layers written before the failure are
    // not removed here.
    const bool done = m_loopMachine->exportSingleLayers(folder);
    if (!done)
        report(kExportFailedMessage, eLogType::eError);
    return done;
}

bool LoopStationAudioData::chooseFile(eFileAction action, QZ::UIA::WindowBase* parent, tChosen chosen) const
{
    if (m_loopMachine == nullptr)
        return false;
    using QZ::UIA::FileDialog;
    using QZ::VANE::APP::KorvaneAppModuleBase;
    // Shared ownership, because the dialog is answered after this function has returned.
    auto dialog = std::make_shared<FileDialog>();
    // A program that has not registered a type lists all files instead.
    auto filter = [&dialog](const QZ::GP::FileTypeHandle& type) {
        if (!type.isNull())
            dialog->addTypeFilter(type);
    };
    // Saving is the starting assumption; loading and the export of single layers, which needs a
    // folder, change it below.
    FileDialog::eFileAction kind = FileDialog::eSaveFile;
    switch (action) {
    case eLoadAction:
        kind = FileDialog::eOpenFile;
        filter(loopFileType());
        if (!KorvaneAppModuleBase::getAudioFileTypeGroup().isNull())
            dialog->addTypeFilter(KorvaneAppModuleBase::getAudioFileTypeGroup());
        break;
    case eSaveAsAction:
        filter(loopFileType());
        break;
    case eExportMixAction:
        filter(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
        break;
    default:
        kind = FileDialog::eChooseFolder;
        break;
    }
    dialog->setCaption(kind == FileDialog::eChooseFolder ? "Choose Directory" : "Choose File");
    const QZ::GP::FileName& last = m_loopMachine->getLastUsedPath();
    if (last.isFile() || last.isDirectory()) {
        // Opens in the folder of the last used file, or at the last path itself when no folder can
        // be taken from it.
        QZ::GP::FileName folder;
        folder.setPath(last.getPath());
        dialog->setInitialFileOrDirectory(folder.isEmpty() ? last : folder);
    }
    // The answer comes from the editor's loop later: it carries only the
    // name, never this copy of the audio data.
    return FileDialog::open(dialog, kind, parent, [kind, chosen = std::move(chosen)](FileDialog& answered) {
        const QZ::GP::FileName& name = answered.getFileName();
        // An empty name, or a bare folder where a file is wanted, ends without a call, so chosen
        // gets only names that runFileAction can use.
        if (!name.isEmpty() && (kind == FileDialog::eChooseFolder || name.isFile()) && chosen)
            chosen(name);
    });
}

bool LoopStationAudioData::runFileAction(eFileAction action, const QZ::GP::FileName& chosen)
{
    if (m_loopMachine == nullptr)
        return false;
    // Remembered before the action runs, so the next dialog opens there even if this one fails.
    m_loopMachine->setLastUsedPath(chosen);
    switch (action) {
    case eLoadAction:
        return loadFile(chosen);
    case eSaveAsAction:
        return saveFile(chosen);
    case eExportMixAction:
        return exportMixDownTo(chosen);
    // The fallback is the folder export, as in chooseFile. A new action needs its case in both
    // switches, or the dialog and the work done with its answer no longer match.
    default:
        return exportSingleLayersTo(chosen);
    }
}

} // namespace QZ::VANE::COMP
