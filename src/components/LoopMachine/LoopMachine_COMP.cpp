/*
 * Records, overdubs and plays two loops, one of them current, and stores, imports and exports
 * their content. A block enters through doSRCBuffer, which claims the engine, carries out a
 * waiting clear and lets processSRC convert the rate, apply the gains and call doBuffer, where
 * recording and playback happen. Undo, redo, loop switch and clear are requests kept in atomics
 * that block processing picks up. Loads and imports keep the audio thread out with a Hold and feed
 * their audio through the same recording path. A worker prefetches around the stored play position
 * after each block. The loops need their files or streams before the worker starts, and
 * setSampleRates must run before audio is processed.
 */
#include "src/components/LoopMachine/LoopMachine_COMP.h"

#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/StreamHeader_DB.h"
#include "src/database/TempFileManager_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace QZ::VANE::COMP {

using QZ::AB::AudioBlock;
using QZ::AB::ConstAudioBlock;

namespace {

constexpr char kPathPreference[] = "LastLoopStationPath";
constexpr char kFileName[] = "LoopMachine";
constexpr int32_t kFileVersion = 2;
constexpr uint32_t kOlderFormat = 1;
// The value 1 as it appears when its four bytes are read in the opposite order; loadOlderLayout
// uses it to detect a stream that needs its byte order flipped.
constexpr uint32_t kOlderFormatSwapped = 0x01000000;
constexpr uint32_t kOlderRecordFrames = 1024;

// Both bounds are included. Rates from files pass through here before they become divisors and
// frame counts in setSampleRates and the converters.
bool usableRate(float rate)
{
    return std::isfinite(rate) && rate >= LoopMachine::kLowestRate && rate <= LoopMachine::kHighestRate;
}

// Sets the loading flag and holds the engine for a scope; both are
// released on every path.
class LoadScope {
public:
    // The hold is a member, so it is complete before the body runs: the loading flag goes up only
    // once the audio thread is out of its block.
    LoadScope(std::atomic<bool>& loading, LoopMachine& machine) : m_loading(loading), m_hold(machine)
    {
        m_loading.store(true, std::memory_order_release);
    }
    // The body runs before the members are destroyed, so the flag is down again before the audio
    // thread may enter.
    ~LoadScope() { m_loading.store(false, std::memory_order_release); }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    std::atomic<bool>& m_loading;
    LoopMachine::Hold m_hold;
};

} // namespace

// Waits until the audio thread has left its current block and keeps it out until destruction. The
// lock comes first, so holders on different threads take turns. onClear makes a Hold while it
// already owns the lock, so the lock must be one its owner can enter again.
LoopMachine::Hold::Hold(LoopMachine& machine) : m_machine(machine)
{
    m_machine.m_lock.enter();
    // The count has to be raised before the block flag is read. Read the other way round, the
    // audio thread could enter between the two steps and run alongside the holder.
    m_machine.m_nHolders.fetch_add(1, std::memory_order_seq_cst);
    while (m_machine.m_bInBlock.load(std::memory_order_seq_cst))
        std::this_thread::yield();
}

LoopMachine::Hold::~Hold()
{
    // A count rather than a flag, because holds may nest on one thread: the audio thread gets in
    // again only when the outermost one is gone.
    m_machine.m_nHolders.fetch_sub(1, std::memory_order_seq_cst);
    m_machine.m_lock.leave();
}

// Claims the engine for one audio block without waiting. After false the caller must leave the
// engine's state alone and must not call leaveBlock; after true it must call it, or the next Hold
// spins forever.
bool LoopMachine::enterBlock()
{
    // With the holder's increment and wait this is Dekker's handshake: the
    // audio thread and a holder never both go on.
    m_bInBlock.store(true, std::memory_order_seq_cst);
    if (m_nHolders.load(std::memory_order_seq_cst) == 0)
        return true;
    // The claim is withdrawn at once, since a holder may already be spinning on this flag.
    m_bInBlock.store(false, std::memory_order_seq_cst);
    return false;
}

void LoopMachine::leaveBlock()
{
    m_bInBlock.store(false, std::memory_order_seq_cst);
}

LoopMachine::LoopMachine()
{
    // Kept only when the preference holds a full name: a volume, then
    // folders and perhaps a file.
    std::string text;
    QZ::GP::FileName name;
    // With no initialised registry, or with a preference that fails one of these tests, the last
    // used path simply stays empty.
    if (QZ::GP::Registry::isInitialised() &&
        QZ::GP::Registry::get(kPathPreference, "", text, QZ::GP::Registry::eGetApplicationThenShared) &&
        text.find(':') != std::string::npos && name.trySetFull(text) && !name.getVolume().empty() &&
        (name.isFile() || name.isDirectory()))
        m_lastUsedPath = name;
}

LoopMachine::~LoopMachine()
{
    // The worker calls back into this object, so it has to stand still before the members go, even
    // when deInit was not called.
    m_asyncer.stop();
    // An empty path is not written, so a preference stored earlier survives a session that never
    // set one.
    if (!m_lastUsedPath.isEmpty() && QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::set(kPathPreference, m_lastUsedPath.getFull(), QZ::GP::Registry::eSetApplication);
}

// Makes the lock, the work buffers and the smoother ready and starts the worker. Both loops must
// be initialised already, as initFiles and initStreams see to.
void LoopMachine::startUp()
{
    m_lock.init();
    m_smoothedInput.allocateBuffers(2, kBlockFrames);
    m_internalInput.allocateBuffers(2, kBlockFrames);
    m_internalOutput.allocateBuffers(2, kBlockFrames);
    m_scratch.allocateBuffers(2, kBlockFrames);
    m_inView.setupEmpty(2);
    m_outView.setupEmpty(2);
    m_scratchView.setupEmpty(2);
    m_smoother.init();
    // Last, because the worker's pass may begin at once and reads from both loops.
    m_asyncer.start(this);
}

// Gives each loop two new temporary files. If a name could not be made the result is false, but
// the engine is started all the same; doBuffer then refuses to record into a loop that reports
// having no files.
bool LoopMachine::init()
{
    using QZ::VANE::DB::TempFileManager;
    const auto& type = QZ::VANE::APP::KorvaneAppModuleBase::getRawDataFileType();
    QZ::GP::FileName names[4];
    bool made = true;
    for (auto& name : names) {
        name = TempFileManager::getTempFileNameFast("raw", type);
        made = made && !name.isEmpty();
    }
    initFiles(names[0], names[1], names[2], names[3]);
    // From here on deInit gives the four files back, and a state restore in load may swap them for
    // new ones.
    m_bOwnFiles = true;
    return made;
}

// Moves both loops to new temporary files. All four names are obtained before either loop is
// touched, so running out of names changes nothing and returns false. The engine must be held, as
// it is in load.
bool LoopMachine::startOver()
{
    using QZ::VANE::DB::TempFileManager;
    const auto& type = QZ::VANE::APP::KorvaneAppModuleBase::getRawDataFileType();
    QZ::GP::FileName names[4];
    for (auto& name : names) {
        name = TempFileManager::getTempFileNameFast("raw", type);
        if (name.isEmpty()) {
            for (const auto& made : names)
                TempFileManager::freeFile(made);
            return false;
        }
    }
    Loop* loops[2] = {&m_loop1, &m_loop2};
    for (int i = 0; i < 2; ++i) {
        // Copied before the switch, because afterwards the loop reports its new names and the old
        // files could no longer be given back.
        const QZ::GP::FileName old[2] = {loops[i]->getFileName(0), loops[i]->getFileName(1)};
        if (!loops[i]->startOver(names[2 * i], names[2 * i + 1])) {
            // Names not handed over are given back. If the second loop fails, i is 1, so names 2
            // and 3 go and the result is true, because the first loop has already started over; if
            // the first fails, all four go and the result is false.
            for (int j = 2 * i; j < 4; ++j)
                TempFileManager::freeFile(names[j]);
            return i > 0;
        }
        for (const auto& name : old)
            TempFileManager::freeFile(name);
    }
    return true;
}

void LoopMachine::initFiles(const QZ::GP::FileName& loop1a, const QZ::GP::FileName& loop1b,
                            const QZ::GP::FileName& loop2a, const QZ::GP::FileName& loop2b)
{
    m_loop1.init(loop1a, loop1b);
    m_loop2.init(loop2a, loop2b);
    startUp();
}

void LoopMachine::initStreams(QZ::GP::Stream* loop1a, QZ::GP::Stream* loop1b, QZ::GP::Stream* loop2a,
                              QZ::GP::Stream* loop2b)
{
    m_loop1.initStreams(loop1a, loop1b);
    m_loop2.initStreams(loop2a, loop2b);
    startUp();
}

// Shuts down in a fixed order: the worker, the queued audio, the loops, the lock and finally the
// files. The worker goes first so that nothing prefetches from a loop that is being closed.
void LoopMachine::deInit()
{
    m_asyncer.stop();
    // What the worker has not written yet goes to the files now.
    m_loop1.flush();
    m_loop2.flush();
    // The names are taken while the loops still have them; the files themselves are given back
    // only after the loops have let go of them.
    const QZ::GP::FileName files[4] = {m_loop1.getFileName(0), m_loop1.getFileName(1), m_loop2.getFileName(0),
                                       m_loop2.getFileName(1)};
    m_loop1.deInit();
    m_loop2.deInit();
    m_lock.deInit();
    // The files are the engine's alone: nothing refers to them once it goes.
    if (m_bOwnFiles)
        for (const QZ::GP::FileName& file : files)
            QZ::VANE::DB::TempFileManager::freeFile(file);
}

// Prepares both converters and the length of the gain ramps. externalRate is a divisor and must be
// above zero.
void LoopMachine::setSampleRates(float externalRate, float internalRate, int32_t controlPeriod)
{
    using QZ::DSP::SampleRateConverter;
    m_inputConverter.init(externalRate, internalRate, 2, SampleRateConverter::eQualityHigh);
    m_outputConverter.init(internalRate, externalRate, 2, SampleRateConverter::eQualityHigh);
    m_inputChannels = m_outputChannels = 2;
    m_internalRate = internalRate;
    // The control period is given in external frames and needed in internal ones: 128 frames at
    // 48000 Hz become 117 at 44100 Hz. At least 1, as it divides in the next line.
    const int32_t n = std::max(1, int32_t(float(controlPeriod) * internalRate / externalRate));
    // The number of control periods nearest to 20 ms. At 44100 Hz with 117 frames each, 882 / 117
    // is about 7.5, which rounds to 8, so a ramp takes 936 frames.
    const int32_t periods = std::max(1, int32_t(internalRate * 0.02f / float(n) + 0.5f));
    m_gains.setLength(periods, n);
}

// Positions, lengths, layers.

int32_t LoopMachine::getCurrentLoopLength()
{
    Loop& loop = currentLoop();
    // Goes by the requested depth, so the answer follows an undo at once, before doBuffer has
    // applied it.
    return loop.getCurrentLoopLength(loop.m_requestedUndoDepth.load());
}

int32_t LoopMachine::getNumLayers()
{
    Loop& loop = currentLoop();
    // The take list is walked inside a ListUse, because startRecording and clearWanted may change
    // it from another thread within a Loop::Change.
    const Loop::ListUse use(loop);
    return loop.countVisible(loop.m_requestedUndoDepth.load());
}

// Maps a position on the absolute sample clock to a position in the take that is heard now. Gives
// 0 when there is no loop or no take at the applied depth.
double LoopMachine::getSyncedPlayPos(double samplePosition)
{
    Loop& loop = currentLoop();
    const int32_t depth = loop.m_appliedUndoDepth.load();
    const int32_t length = loop.getCurrentLoopLength(depth);
    if (length <= 0)
        return 0.0;
    const Loop::ListUse use(loop);
    const Loop::Take* take = loop.getTake(depth);
    if (take == nullptr)
        return 0.0;
    // fmod keeps the sign of its first operand, so a clock before the take's start needs one more
    // length: start 1000, length 400 and position 900 give -100, hence 300.
    const double r = std::fmod(samplePosition - take->startTime, double(length));
    return r < 0.0 ? r + double(length) : r;
}

// Derives a tempo from the loop length and brings it to at most 150 beats per minute. A 2 second
// loop gives 120, which at 44100 Hz is 22050 samples per beat. Without a loop or a rate the result
// is 0.
int32_t LoopMachine::getSamplesPerBeat()
{
    // The loop is taken as one bar of four beats.
    const float rate = m_internalRate;
    const float seconds = rate > 0.0f ? float(getCurrentLoopLength()) / rate : 0.0f;
    if (seconds <= 0.0f)
        return 0;
    double bpm = 240.0f / seconds;
    bool fold = true;
    if (bpm <= 1.0) {
        bpm = 1.0;
    } else {
        // Halving ends above 75, so a tempo that came down this way is not folded again below: 480
        // becomes 240, then 120.
        while (bpm > 150.0)
            bpm *= 0.5;
        fold = bpm < 75.0;
    }
    // Raises a slow tempo to its largest whole multiple not above 150: 60 gives 150 - 30 = 120,
    // and 12 gives 150 - 6 = 144.
    if (fold)
        bpm = 150.0 - std::fmod(150.0, bpm);
    return int32_t(double(rate) * 60.0 / bpm);
}

// Selects a loop, at once when idle, otherwise by starting a countdown. doBuffer runs the
// countdown down and flips m_loopAB at its end, so until then currentLoop is still the old one.
void LoopMachine::setLoopAB(bool selection)
{
    if (selection == m_loopAB.load())
        return;
    // While the loop plays or records, the switch waits for the audio
    // thread, which cross-fades (and never switches inside a recording).
    if (m_wasPlaying.load() || m_wasRecording.load())
        m_switchCountdown.store(kFadeFrames);
    else
        m_loopAB.store(selection);
}

// While a switch is pending this reports the loop being switched to, not the one still current in
// m_loopAB.
bool LoopMachine::getLoopAB() const
{
    const bool current = m_loopAB.load();
    return m_switchCountdown.load() != 0 ? !current : current;
}

// Only raises the requested depth; doBuffer applies it with a cross-fade. The depth stops at the
// number of takes, where every take is undone.
void LoopMachine::onUndo()
{
    Loop& loop = currentLoop();
    const int32_t count = loop.getTakeCount();
    int32_t depth = loop.m_requestedUndoDepth.load();
    // A failed exchange reloads depth, so the limit is worked out again from the value another
    // thread has just stored.
    while (!loop.m_requestedUndoDepth.compare_exchange_weak(depth, std::min(depth + 1, count)))
        ;
}

// The counterpart of onUndo: lowers the requested depth, down to 0, where the newest take is
// heard.
void LoopMachine::onRedo()
{
    Loop& loop = currentLoop();
    int32_t depth = loop.m_requestedUndoDepth.load();
    while (!loop.m_requestedUndoDepth.compare_exchange_weak(depth, std::max(depth - 1, 0)))
        ;
}

// Both depths are set together, so doBuffer sees no difference between them and starts no undo
// cross-fade for the new take. startRecording calls this after erasing the undone takes.
void LoopMachine::onRecord()
{
    Loop& loop = currentLoop();
    loop.m_requestedUndoDepth.store(0);
    loop.m_appliedUndoDepth.store(0);
}

// Leaves a request and carries it out here if the engine is free. The flag is set before the lock
// is tried, so when the try fails the request is already there for doSRCBuffer to find.
void LoopMachine::onClear()
{
    m_bClearWanted.store(true, std::memory_order_seq_cst);
    // Only tried: a load or an import holds the engine, and the audio
    // thread's next block clears; the audio thread itself is never inside
    // its block here, so holding never waits for it.
    if (!m_lock.tryEnter())
        return;
    {
        // Enters the lock a second time on this thread, which is why leave is called again after
        // the scope.
        const Hold hold(*this);
        clearWanted(false);
    }
    m_lock.leave();
}

// Carries out a pending clear by pushing a marker onto the current loop, where one undo brings the
// old content back. The caller must hold the engine or be inside its block. False leaves the
// request standing for a later block; a request that meets a running recording is dropped.
bool LoopMachine::clearWanted(bool mayWait)
{
    if (!m_bClearWanted.load(std::memory_order_seq_cst))
        return true;
    Loop& loop = currentLoop();
    // A clear never lands inside a recording: the take in progress would
    // continue into the marker.
    if (!loop.m_recording.load()) {
        const int32_t hidden = loop.m_requestedUndoDepth.load();
        if (!mayWait && !loop.canPushTake(hidden))
            return false; // the worker has not prepared the room yet
        const Loop::Change change(loop);
        // Undone takes go first. Left under the marker they would be heard again when an undo
        // lifts it.
        loop.eraseNewest(hidden, mayWait);
        loop.pushTake(false, true);
        // The marker is now the newest take, and depth 0 selects it, so the loop counts as empty.
        loop.m_requestedUndoDepth.store(0);
        loop.m_appliedUndoDepth.store(0);
    }
    m_bClearWanted.store(false, std::memory_order_seq_cst);
    return true;
}

// The loop machine file.

LoopMachine::Content LoopMachine::getContent() const
{
    Content content;
    content.loops[0] = m_loop1.getVisible();
    content.loops[1] = m_loop2.getVisible();
    content.rate = getInternalSampleRate();
    return content;
}

// Writes the play position, both loops and the rate in one block; load reads them in the same
// order. The engine is not held, so recording may go on meanwhile. Each loop therefore reports the
// content as it saves it, and written is filled only if nothing threw on the way.
void LoopMachine::save(QZ::GP::Stream& stream, Content* written)
{
    QZ::VANE::DB::StreamHeaderWriter header(&stream, kFileName, kFileVersion);
    if (!stream.isOk())
        throw QZ::VANE::DB::ChunkBlockError();
    Content content;
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    block << int32_t(m_playPosition.load());
    m_loop1.save(stream, &content.loops[0]);
    m_loop2.save(stream, &content.loops[1]);
    content.rate = getInternalSampleRate();
    block << content.rate;
    block.endBlockWrite();
    if (written != nullptr)
        *written = content;
}

// Replaces the content of both loops from a stream, or throws. The engine is held throughout. A
// stream without the expected header is tried as the older layout, which is recorded in afresh
// instead of being adopted.
void LoopMachine::load(QZ::GP::Stream& stream, eLoadKind kind, Content* loaded)
{
    LoadScope scope(m_loading, *this);
    try {
        QZ::VANE::DB::StreamHeaderReader header(&stream, kFileName, kFileVersion);
    } catch (const QZ::VANE::DB::StreamHeader::StreamHeaderException&) {
        loadOlderLayout(stream);
        m_playPosition.store(0);
        if (loaded != nullptr)
            *loaded = getContent();
        return;
    }
    // Both records and the rate are read and checked before either loop
    // changes.
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    int32_t position = 0;
    block >> position; // not used: playback starts at 0 after a load
    Loop::LoadedRecord first = m_loop1.readRecord(stream);
    Loop::LoadedRecord second = m_loop2.readRecord(stream);
    float rate = getInternalSampleRate();
    block >> rate;
    block.endBlockRead();
    if (!usableRate(rate))
        throw QZ::VANE::DB::ChunkBlockError();
    endRecordingForLoad();
    // Audio recorded here or loaded by the user has to stay reachable by undo, so a state restore
    // starts on new files only if neither loop holds any and the files are the engine's own.
    const bool ownAudio = m_loop1.holdsOwnAudio() || m_loop2.holdsOwnAudio();
    if (kind == eRestoreState && !ownAudio && m_bOwnFiles)
        startOver(); // else the restore is kept behind clear markers like a user's load
    // The audio of both loops is read, in stream order, before either record is adopted, so a
    // failure in the second read leaves both records unadopted.
    m_loop1.loadAudio(stream, first);
    m_loop2.loadAudio(stream, second);
    m_loop1.adoptRecord(std::move(first));
    m_loop2.adoptRecord(std::move(second));
    // Marks a user's file as content to keep, so that a later state restore does not start over
    // and drop it.
    if (kind == eLoadFile) {
        m_loop1.setHoldsOwnAudio();
        m_loop2.setHoldsOwnAudio();
    }
    // Before the host's rate is known the loop's own rate stands in for it, which also keeps the
    // divisor in setSampleRates above zero.
    const float external = getExternalSampleRate() > 0.0f ? getExternalSampleRate() : rate;
    setSampleRates(external, rate, 128);
    m_playPosition.store(0);
    if (loaded != nullptr)
        *loaded = getContent();
}

void LoopMachine::loadOlderLayout(QZ::GP::Stream& stream)
{
    // The older layout: a format word, an ignored word, the selected loop,
    // then per loop its frame count, its rate, audio-block records of up to
    // 1024 frames and an ignored word. Everything is read and checked first.
    const QZ::GP::Endian::eByteOrder order = stream.getByteOrder();
    // Puts the caller's byte order back on every way out, including the throws below.
    struct Restore {
        QZ::GP::Stream& stream;
        QZ::GP::Endian::eByteOrder order;
        ~Restore() { stream.setByteOrder(order); }
    } restore{stream, order};
    uint32_t format = stream.readU32();
    // The rest of the stream has the same order as this word, so the stream is switched once here
    // and all later reads follow.
    if (format == kOlderFormatSwapped) {
        stream.setByteOrder(order == QZ::GP::Endian::eLittleEndian ? QZ::GP::Endian::eBigEndian
                                                                    : QZ::GP::Endian::eLittleEndian);
        format = kOlderFormat;
    }
    if (!stream.isOk() || format != kOlderFormat)
        throw QZ::VANE::DB::ChunkBlockError();
    stream.readU32();
    const uint32_t selected = stream.readU32();
    struct Stored {
        float rate = 0.0f;
        std::vector<std::unique_ptr<QZ::AB::AudioBlock>> records;
    } loops[2];
    for (Stored& loop : loops) {
        uint32_t frames = stream.readU32();
        loop.rate = stream.readF32();
        // The rate is checked only for a loop that has frames; an empty loop may carry anything in
        // this field.
        if (!stream.isOk() || (frames > 0 && !usableRate(loop.rate)))
            throw QZ::VANE::DB::ChunkBlockError();
        while (frames > 0) {
            auto record = std::make_unique<QZ::AB::AudioBlock>();
            // No frames would keep the surrounding loop from ending, more frames than are left
            // would wrap the unsigned subtraction below, and no channels would break the channel
            // choice in recordInto. A loop of 2500 frames can arrive as records of 1024, 1024 and
            // 452.
            if (!record->load(stream) || record->getFrameCount() == 0 ||
                record->getFrameCount() > std::min(frames, kOlderRecordFrames) || record->getNumChannels() == 0 ||
                record->getNumChannels() > 2)
                throw QZ::VANE::DB::ChunkBlockError();
            frames -= record->getFrameCount();
            loop.records.push_back(std::move(record));
        }
        stream.readU32();
        if (!stream.isOk())
            throw QZ::VANE::DB::ChunkBlockError();
    }
    endRecordingForLoad();
    // Nothing has been changed up to here. From now on the two loops are filled one after the
    // other by recording into them.
    recordInto(true, loops[0].records, loops[0].rate);
    recordInto(false, loops[1].records, loops[1].rate);
    // Set last, because recordInto moves the selection to the loop it fills.
    m_loopAB.store(selected == 0);
}

void LoopMachine::recordInto(bool loopA, const std::vector<std::unique_ptr<AudioBlock>>& records, float rate)
{
    // Recorded as the block processing records a first pass: behind a clear
    // marker that undo lifts, at unity record volume and centre pan, with
    // the smoother's cross-fade over its end.
    m_loopAB.store(loopA);
    m_bClearWanted.store(true);
    clearWanted(true);
    const float volume = m_gains.currentLane(eRecordVolume), pan = m_gains.currentLane(eRecordPan);
    m_gains.jump(eRecordVolume, 1.0f);
    m_gains.jump(eRecordPan, 0.5f);
    QZ::DSP::SampleRateConverter converter;
    // A converter of its own, from the stored rate straight to the internal one, leaves the
    // engine's converters as they are. With no internal rate set yet, the audio keeps its rate.
    converter.init(rate, m_internalRate > 0.0f ? m_internalRate.load() : rate, 2, QZ::DSP::SampleRateConverter::eQualityHigh);
    AudioBlock stereo, converted, scratch;
    for (const auto& record : records) {
        const uint32_t frames = record->getFrameCount();
        stereo.provideCapacity(2, frames);
        stereo.setFrameCount(frames);
        // A mono record fills both sides, since the channel index stops at the last channel there
        // is.
        for (uint32_t c = 0; c < 2; ++c)
            std::copy_n(record->getChannel(std::min(c, record->getNumChannels() - 1)), frames, stereo.getChannel(c));
        const uint32_t out = converter.getOutputFramesFor(frames);
        converted.provideCapacity(2, out);
        converted.setFrameCount(out);
        converter.convert(stereo, converted);
        scratch.provideCapacity(2, out);
        scratch.setFrameCount(out);
        // Recording without playing into a loop just cleared makes doBuffer treat this as a first
        // pass; what it puts into scratch is not used.
        doBuffer(converted, scratch, false, true);
    }
    // An empty block with recording off makes doBuffer end the take. Capacity is asked for here
    // because with no records scratch has no buffers yet, and doBuffer takes channel pointers even
    // for 0 frames.
    scratch.provideCapacity(2, 1);
    scratch.setFrameCount(0);
    doBuffer(scratch, scratch, false, false);
    m_gains.jump(eRecordVolume, volume);
    m_gains.jump(eRecordPan, pan);
}

// Ends a recording that is running in either loop, without the cross-fade a first pass gets. It
// must run before a load or import clears a loop, because clearWanted drops its request while a
// take is being recorded.
void LoopMachine::endRecordingForLoad()
{
    // The engine is held, so the audio thread's state is the holder's to
    // change: the take keeps what was recorded, and the next block that
    // records starts a take of its own instead of continuing into what was
    // loaded.
    for (Loop* loop : {&m_loop1, &m_loop2})
        if (loop->m_recording.load())
            endRecording(*loop, m_playPosition.load(), false);
    m_wasRecording.store(false);
    m_firstPass = false;
}

// Import and export.

bool LoopMachine::importAudioFile(const QZ::GP::FileName& file)
{
    // Replaces the current loop by the file's audio, recorded as a first pass. False means the
    // file could not be opened or ended early; what was read until then stays, behind the clear
    // marker. A file that announces 0 frames counts as complete and leaves the loop cleared.
    LoadScope scope(m_loading, *this);
    endRecordingForLoad();
    m_bClearWanted.store(true);
    clearWanted(true); // the old content waits behind the marker, whatever follows
    const float volume = m_gains.currentLane(eRecordVolume), pan = m_gains.currentLane(eRecordPan);
    m_gains.jump(eRecordVolume, 1.0f);
    m_gains.jump(eRecordPan, 0.5f);
    bool complete = false;
    std::unique_ptr<QZ::MEDIA::AudioDecoderStream> reader(QZ::MEDIA::AudioStreamFactory::createDecoderStream(file));
    if (reader != nullptr && reader->analyse()) {
        const QZ::MEDIA::AudioStream::Info info = reader->getInfo();
        const float external = getExternalSampleRate();
        const float internal = m_internalRate;
        // The file takes the place of the external input for a while, so processSRC converts from
        // the file's rate to the internal one.
        setSampleRates(float(info.sampleRate), internal, 128);
        AudioBlock block, view, scratch;
        block.allocateBuffers(2, kImportFrames);
        view.setupEmpty(2);
        scratch.allocateBuffers(2, kImportFrames);
        complete = true;
        for (uint32_t left = info.numFrames; left > 0 && complete;) {
            const uint32_t n = std::min(kImportFrames, left);
            uint32_t got = 0;
            // The decoder may deliver less than asked for, so the block is filled in several calls
            // until it is full or a call yields nothing.
            while (got < n) {
                float* channels[2] = {block.getChannel(0) + got, block.getChannel(1) + got};
                view.wrapBuffers(channels, n - got);
                const unsigned delivered = reader->implGetSamples(view);
                if (delivered == 0)
                    break;
                // The count is capped at what was asked for, so got cannot pass n and the view
                // above stays inside the block.
                got += std::min<uint32_t>(delivered, n - got);
            }
            // A reader that delivers less than it announced: silence to the
            // end of this block, and the import ends there.
            for (uint32_t c = 0; c < 2; ++c)
                std::fill(block.getChannel(c) + got, block.getChannel(c) + n, 0.0f);
            complete = got == n;
            // The left side is copied by hand because the block always claims two channels, so
            // processSRC does not see it as mono.
            if (info.numChannels == 1)
                std::copy_n(block.getChannel(0), n, block.getChannel(1));
            block.setFrameCount(n);
            scratch.setFrameCount(n);
            processSRC(block, scratch, false, true);
            left -= n;
        }
        scratch.setFrameCount(0);
        doBuffer(scratch, scratch, false, false); // ends the take, with its cross-fade
        // Puts the converters back to the host's rate. If that is not known, the internal rate
        // serves on both sides.
        setSampleRates(external > 0.0f ? external : internal, internal, 128);
    }
    if (reader != nullptr)
        reader->deInit(); // frees the file storage the reader owns
    m_gains.jump(eRecordVolume, volume);
    m_gains.jump(eRecordPan, pan);
    return complete;
}

// Returns an encoder the caller owns, set up for 24-bit stereo at the internal rate. The frame
// count is still 0; renderToFile fills it in.
QZ::MEDIA::AudioEncoderStream* LoopMachine::createWaveEncoder(const QZ::GP::FileName& file)
{
    auto* writer = new QZ::MEDIA::WaveEncoderStream;
    QZ::MEDIA::AudioStream::Info info;
    info.valid = true;
    info.sampleRate = uint32_t(m_internalRate);
    info.numFrames = 0;
    info.numChannels = 2;
    info.bitsPerSample = 24;
    info.bitRate = 705600;
    info.variableBitRate = false;
    info.framesPerPacket = 6;
    info.numPackets = 0;
    info.seekable = true;
    writer->setInfo(info);
    // A name without a type is written as a WAV file.
    QZ::GP::FileName target(file);
    if (target.getType().isNull())
        target.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    auto* storage = new QZ::GP::FileStorage;
    // The result of opening is not looked at here; renderToFile asks the encoder's storage whether
    // it is open.
    storage->open(target, QZ::GP::IStorage::eWrite);
    writer->init(storage, true, true);
    writer->analyse();
    return writer;
}

// Calls render for one block after another and writes each to the file. render gets the frame
// offset in the export and a block already set to the right frame count, shorter for the last one.
// False means the file did not open or did not take everything.
bool LoopMachine::renderToFile(const QZ::GP::FileName& file, int32_t length,
                               const std::function<void(int32_t position, AudioBlock& block)>& render)
{
    // Exports read through to the files: everything queued goes there first.
    currentLoop().flush();
    std::unique_ptr<QZ::MEDIA::AudioEncoderStream> writer(createWaveEncoder(file));
    writer->getInfo().numFrames = uint32_t(std::max(length, 0));
    AudioBlock block, view;
    block.allocateBuffers(2, kExportFrames);
    view.setupEmpty(2);
    bool complete = writer->getStorage() != nullptr && writer->getStorage()->isOpen();
    for (int32_t p = 0; p < length; p += int32_t(kExportFrames)) {
        const auto n = uint32_t(std::min<int32_t>(int32_t(kExportFrames), length - p));
        block.setFrameCount(n);
        render(p, block);
        // The encoder may take only part of a block, so the rest is offered again from where it
        // stopped; taking nothing counts as a failure.
        for (uint32_t written = 0; written < n;) {
            float* channels[2] = {block.getChannel(0) + written, block.getChannel(1) + written};
            view.wrapBuffers(channels, n - written);
            const unsigned put = writer->implPutSamples(view);
            if (put == 0) {
                complete = false;
                break;
            }
            written += put;
        }
    }
    // Finishing the file can involve writing too, so the failure flag is read only after this.
    writer->deInit();
    return complete && !writer->hasWriteFailed();
}

namespace {

// The first position of export block p: backwards, each block goes on where
// the one before ended, so the file holds the loop as it is heard.
int32_t exportStart(int32_t p, int32_t length, bool reverse)
{
    // Takes a length of 2500 in blocks of 1000: backwards, the first block plays position 0 and
    // then 2499 down to 1501, so the block at p = 1000 has to start at 1500.
    return reverse && p > 0 ? length - p : p;
}

float peakOf(const AudioBlock& block)
{
    float peak = 0.0f;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < block.getFrameCount(); ++i)
            peak = std::max(peak, std::fabs(block.getChannel(c)[i]));
    return peak;
}

void scale(AudioBlock& block, float gain)
{
    if (gain == 1.0f)
        return;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < block.getFrameCount(); ++i)
            block.getChannel(c)[i] *= gain;
}

} // namespace

// Renders the loop twice: once to find its peak, once to write it scaled so that the peak reaches
// full scale. Depth, length and direction are read once at the start, so an undo or a change of
// direction in between does not make the passes differ.
bool LoopMachine::exportMixDown(const QZ::GP::FileName& file)
{
    Loop& loop = currentLoop();
    const int32_t depth = loop.m_appliedUndoDepth.load();
    const int32_t length = loop.getCurrentLoopLength(depth);
    const bool reverse = m_reverse.load();
    loop.flush();
    auto render = [&](int32_t p, AudioBlock& block) {
        loop.doPlayback(exportStart(p, length, reverse), block, depth, reverse, true);
    };
    float peak = 0.0f;
    AudioBlock block;
    block.allocateBuffers(2, kExportFrames);
    for (int32_t p = 0; p < length; p += int32_t(kExportFrames)) {
        block.setFrameCount(uint32_t(std::min<int32_t>(int32_t(kExportFrames), length - p)));
        render(p, block);
        peak = std::max(peak, peakOf(block));
    }
    // A peak of 0.25 gives a gain of 4, a peak of 2 gives 0.5. Silence keeps gain 1, which avoids
    // dividing by zero.
    const float gain = peak > 0.0f ? 1.0f / peak : 1.0f;
    return renderToFile(file, length, [&](int32_t p, AudioBlock& out) {
        render(p, out);
        scale(out, gain);
    });
}

// Writes each visible take to its own WAV file in the folder, reduced to what that take added.
// Layers undone at the moment are left out.
bool LoopMachine::exportSingleLayers(const QZ::GP::FileName& folder)
{
    Loop& loop = currentLoop();
    const int32_t depth = loop.m_appliedUndoDepth.load();
    int32_t layers = 0;
    {
        const Loop::ListUse use(loop);
        layers = loop.countVisible(depth);
    }
    // The layers are attenuated together, and only when one exceeds full scale.
    const float gain = 1.0f / std::max(1.0f, loop.getVisiblePeak(depth));
    const bool reverse = m_reverse.load();
    AudioBlock below;
    below.allocateBuffers(2, kExportFrames);
    // One file that fails makes the result false, but the loop still goes on to the remaining
    // layers.
    bool complete = true;
    for (int32_t i = 0; i < layers; ++i) {
        const int32_t d = depth + i;
        const int32_t length = loop.getCurrentLoopLength(d);
        QZ::GP::FileName name(folder, QZ::GP::FileName::eDirectory);
        // Depth counts from the newest take and file numbers from the oldest: with 3 layers at
        // depth 1, depth 1 is written as number 3 and depth 3 as number 1.
        name.setName("Loop Layer " + std::to_string(layers - i) + ".wav");
        name.setType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
        // Every take holds the whole mix: a layer is its depth minus the next.
        complete = renderToFile(name, length, [&](int32_t p, AudioBlock& out) {
            const int32_t start = exportStart(p, length, reverse);
            loop.doPlayback(start, out, d, reverse, true);
            below.setFrameCount(out.getFrameCount());
            loop.doPlayback(start, below, d + 1, reverse, true);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t f = 0; f < out.getFrameCount(); ++f)
                    out.getChannel(c)[f] -= below.getChannel(c)[f];
            scale(out, gain);
        }) && complete;
    }
    return complete;
}

// The worker.

void LoopMachine::doAsyncWork()
{
    // One pass of the worker. Both loops are prefetched at the same position, because a switch
    // cross-fades into the other loop at the position the current one has reached.
    const int32_t position = m_playPosition.load(std::memory_order_relaxed);
    currentLoop().prefetch(position, kPrefetchFrames);
    otherLoop().prefetch(position, kPrefetchFrames);
    reportLostAudio();
}

// Two waits belong together here: doSRCBuffer waits for the worker before a block that plays, and
// the loops' writes wait for the file instead of losing bytes.
void LoopMachine::setOffline(bool offline)
{
    m_bOffline.store(offline, std::memory_order_relaxed);
    m_loop1.setMayWait(offline);
    m_loop2.setMayWait(offline);
}

int64_t LoopMachine::getLostBytes() const
{
    return m_loop1.getLostBytes() + m_loop2.getLostBytes();
}

// Runs on the worker because the audio thread only raises the flag and the counts; telling the
// user may block.
void LoopMachine::reportLostAudio()
{
    // Without files the loops refuse to record; the user is told once.
    if (m_bRecordRefused.load(std::memory_order_relaxed) && !m_bRefusalTold) {
        m_bRefusalTold = true;
        tell(kNoFilesMessage);
    }
    // Once for every run of passes in which recorded audio was lost.
    const int64_t lost = getLostBytes();
    // Compares with the total seen in the previous pass. For totals 0, 100, 200, 200, 300 the user
    // is told at the first 100 and again at 300, since the unchanged pass ended the first run.
    const bool losing = lost > m_iLostSeen;
    if (losing && !m_bLosing)
        tell(kRecordingIncompleteMessage);
    m_bLosing = losing;
    m_iLostSeen = lost;
}

void LoopMachine::tell(const char* text) const
{
    if (m_report)
        m_report(text);
    else
        QZ::VANE::DB::UIDatabaseBase::showMessage(text);
}

// Block processing.

void LoopMachine::view(AudioBlock& viewBlock, const ConstAudioBlock& source, uint32_t first, uint32_t frames)
{
    // Points the view at the source's samples without copying, so it is valid only as long as they
    // are, and a view of a const source must only be read. A mono source appears on both sides.
    float* channels[2] = {const_cast<float*>(source.getChannel(0)) + first,
                          const_cast<float*>(source.getChannel(std::min(1u, source.getNumChannels() - 1))) + first};
    viewBlock.wrapBuffers(channels, frames);
}

// Opens a new take at the position, replacing the takes that are undone now. doBuffer must have
// checked canRecord for this block, since the take list must not grow on the audio thread.
void LoopMachine::startRecording(Loop& loop, int32_t position, bool reversed)
{
    const double now = m_lastKnownSamplePosition.load();
    {
        // canRecord made sure that this neither waits nor allocates.
        const Loop::Change change(loop);
        loop.eraseNewest(loop.m_appliedUndoDepth.load(), false);
        // The new take shares the phase of the newest remaining take on the
        // absolute clock.
        double start = now;
        if (const Loop::Take* previous = loop.getTake(0);
            previous != nullptr && !previous->cleared && previous->baseLength() > 0) {
            const double length = previous->baseLength();
            // Places the start a whole number of laps after the previous take's start. With now
            // 10500, an earlier start at 1000 and length 4000, r is 1500 and the new start is
            // 9000, which is 1000 plus two laps.
            double r = std::fmod(now - previous->startTime, length);
            if (r < 0.0)
                r += length;
            start = now - r;
        }
        loop.m_recording.store(true);
        // Keeps a later state restore from discarding what is recorded from here on.
        loop.setHoldsOwnAudio();
        loop.pushTake(reversed, false, start);
        // A reverse pass's open start is one past the first position it records.
        loop.startSnippet(reversed ? position + 1 : position);
    }
    onRecord();
}

// Closes the open snippet and the take. tail is set when the smoother has a cross-fade ready for
// the end of a first pass; otherwise the take just stops, one past the last position when it ran
// backwards.
void LoopMachine::endRecording(Loop& loop, int32_t position, bool tail)
{
    if (!tail) {
        loop.onStopRecord(m_recordReverse ? position + 1 : position);
        return;
    }
    // A first pass ends: its last frames are replaced by the smoother's
    // cross-fade into what preceded the recording, so the wrap is smooth.
    // The first pass runs forwards; a pass shorter than the cross-fade
    // takes only its own positions of it.
    const AudioBlock& crossFade = m_smoother.getTailBlock();
    // With a cross-fade of 512 frames, a pass that ended at 3000 has 2488 to 3000 recorded anew;
    // one that ended at 100 takes only the last 100 frames of the cross-fade.
    const int32_t frames = std::min(position, int32_t(crossFade.getFrameCount()));
    const Loop::Change change(loop);
    loop.endSnippet(position);
    loop.startSnippet(position - frames);
    view(m_scratchView, crossFade, uint32_t(int32_t(crossFade.getFrameCount()) - frames), uint32_t(frames));
    loop.doRecord(m_scratchView);
    loop.onStopRecord(position);
    // Makes doBuffer bring the loop's playback in from silence after the recording has ended.
    m_recordEndFadeCountdown = kFadeFrames;
}

// Processes one block at the internal rate. It settles fades, undo and recording transitions for
// the whole block first, then works through it in pieces that end at the loop's wrap. The caller
// must hold the engine or be inside its block.
void LoopMachine::doBuffer(const ConstAudioBlock& input, AudioBlock& output, bool play, bool record)
{
    const int32_t blockFrames = int32_t(output.getFrameCount());
    // The output is cleared before the input is read, so the two must not share samples; the calls
    // that pass one block for both have 0 frames.
    for (uint32_t c = 0; c < output.getNumChannels(); ++c)
        std::fill_n(output.getChannel(c), blockFrames, 0.0f);
    Loop* cur = &currentLoop();
    int32_t position = m_playPosition.load(std::memory_order_relaxed);

    // Play start and stop. A start during the fade-out of a stop continues
    // from the gain that fade has reached.
    const bool wasPlaying = m_wasPlaying.load(std::memory_order_relaxed);
    if (play && m_playFadeOutCountdown > 0) {
        // The two countdowns mirror each other: with three quarters of the fade-out left the gain
        // is 0.75, and a fade-in with one quarter left starts at the same 0.75.
        m_playFadeInCountdown = kFadeFrames - m_playFadeOutCountdown;
        m_playFadeOutCountdown = 0;
    } else if (!wasPlaying && play && m_playFadeInCountdown == 0) {
        m_playFadeInCountdown = kFadeFrames;
    }
    bool playActive = play;
    if (!play) {
        // Playback stays active until processSRC has run this countdown to 0. That also clears
        // m_wasPlaying there, or the next block would start the fade-out again.
        if (wasPlaying && m_playFadeOutCountdown == 0)
            m_playFadeOutCountdown = kFadeFrames;
        playActive = m_playFadeOutCountdown > 0;
    }

    // Undo and redo take effect at most every half second.
    m_undoHoldOff = std::max(m_undoHoldOff - blockFrames, 0);
    if (cur->m_appliedUndoDepth.load() != cur->m_requestedUndoDepth.load() && m_undoHoldOff == 0) {
        m_undoFadeCountdown = kFadeFrames;
        // The old depth is kept, because the cross-fade below plays it against the new one.
        // Several steps requested during the hold-off are taken as one.
        cur->m_previousUndoDepth.store(cur->m_appliedUndoDepth.load());
        cur->m_appliedUndoDepth.store(cur->m_requestedUndoDepth.load());
        m_undoHoldOff = int32_t(0.5f * m_internalRate);
    }
    int32_t appliedDepth = cur->m_appliedUndoDepth.load();
    const int32_t length = cur->getCurrentLoopLength(appliedDepth);

    // Recording stops cleanly (or does not start) before the loop's 32-bit
    // cache positions run out or its prepared room for takes and laps would
    // have to grow on this thread (the fade-out and the cross-fade still
    // need room).
    const bool wasRecording = m_wasRecording.load(std::memory_order_relaxed);
    if (record && !cur->hasFiles())
        m_bRecordRefused.store(true, std::memory_order_relaxed);
    if (record && !cur->canRecord(blockFrames + 4 * kFadeFrames, length))
        record = false;

    m_smoothedInput.provideCapacity(2, uint32_t(blockFrames));
    m_smoothedInput.setFrameCount(uint32_t(blockFrames));
    // A full stereo input is used in place through a view; anything else is copied and padded
    // first.
    if (input.getFrameCount() >= uint32_t(blockFrames) && input.getNumChannels() >= 2) {
        view(m_inView, input, 0, uint32_t(blockFrames));
    } else {
        // A short or mono input: silence beyond it.
        m_scratch.provideCapacity(2, uint32_t(blockFrames));
        for (uint32_t c = 0; c < 2; ++c) {
            float* dst = m_scratch.getChannel(c);
            std::fill_n(dst, blockFrames, 0.0f);
            if (input.getNumChannels() > 0)
                std::copy_n(input.getChannel(std::min(c, input.getNumChannels() - 1)),
                            std::min<uint32_t>(input.getFrameCount(), uint32_t(blockFrames)), dst);
        }
        view(m_inView, m_scratch, 0, uint32_t(blockFrames));
    }
    const bool tail = m_smoother.processBuffer(m_inView, m_smoothedInput, playActive, record);
    // Recording goes on after the request ends, until the smoother has faded the input out, so the
    // take does not end with a step.
    bool recordActive = record || m_smoother.isFadingOut();
    // A first pass that turns into an overdub ends its first lap here: the
    // loop closes at the length recorded so far and the take goes on.
    if (wasRecording && recordActive && m_firstPass && playActive && !wasPlaying)
        m_firstPass = false;

    // Recording transitions.
    if (wasRecording && !recordActive) {
        endRecording(*cur, position, tail);
        m_firstPass = false;
    }
    if (!wasRecording && recordActive) {
        // With no loop at the applied depth there is nothing to wrap at: this recording defines
        // the loop's length and starts at 0.
        m_firstPass = length == 0;
        if (m_firstPass) {
            position = 0;
            m_recordEndFadeCountdown = kFadeFrames;
        }
        // The direction is fixed for the whole take; turning playback round while recording has no
        // effect until the take ends.
        m_recordReverse = m_reverse.load(std::memory_order_relaxed) && playActive && !m_firstPass;
        startRecording(*cur, position, m_recordReverse);
        // startRecording has erased the undone takes, so the rest of this block plays the new take
        // at depth 0.
        appliedDepth = 0;
    }

    // A block that records without playing (and a first pass) runs forwards.
    bool reverse = m_reverse.load(std::memory_order_relaxed);
    if (recordActive)
        reverse = m_recordReverse;
    if (!playActive && !recordActive && (wasPlaying || wasRecording))
        position = 0;
    m_wasRecording.store(recordActive, std::memory_order_relaxed);
    m_wasPlaying.store(playActive, std::memory_order_relaxed);
    const bool noWrap = !playActive || length == 0 || (recordActive && m_firstPass);
    // INT32_MAX stands for no end, so the pieces below are limited by the block alone.
    int64_t loopLength = noWrap ? INT32_MAX : length;
    // A position equal to the length is left alone: going forwards, the loop below then takes a
    // piece of 0 frames and wraps through onLoopEnd. That is how a first pass turned overdub can
    // close its first lap.
    if (0 < loopLength && loopLength < position)
        position = int32_t(position % loopLength);
    const int32_t baseLength = recordActive && m_multiplyOverdub.load() ? cur->getBaseLength(appliedDepth) : 0;

    int32_t done = 0;
    while (done < blockFrames && (playActive || recordActive)) {
        // A switch to a shorter loop may leave the position beyond its end.
        if (0 < loopLength && loopLength < position)
            position = int32_t(position % loopLength);
        // A piece ends at the wrap. With length 1000, position 900 and a block of 256, the pieces
        // are 100 and 156 frames and the position ends at 156. Backwards from 99, the first piece
        // is 100 frames, since position 0 is played too.
        const int32_t n = int32_t(reverse ? std::min<int64_t>(position + 1, blockFrames - done)
                                          : std::min<int64_t>(loopLength - position, blockFrames - done));
        view(m_inView, m_smoothedInput, uint32_t(done), uint32_t(n));
        view(m_outView, output, uint32_t(done), uint32_t(n));
        const bool playing = playActive && !noWrap;

        if (recordActive) {
            if (!playing) {
                cur->doRecord(m_inView);
            } else {
                // The new take holds the loop's content plus the input.
                cur->doPlayback(position, m_outView, 0, reverse);
                for (uint32_t c = 0; c < 2; ++c) {
                    float* out = m_outView.getChannel(c);
                    const float* in = m_inView.getChannel(c);
                    for (int32_t i = 0; i < n; ++i)
                        out[i] += in[i];
                }
                // The output view was only the mixing buffer here. The playback further down fills
                // it again, from the position shifted by the latency.
                cur->doRecord(m_outView);
            }
        }

        // Playback reads ahead of the recording position by the latency: with length 1000,
        // position 950 and latency 100 it reads from 50. The sum is 64 bits wide because the
        // position may be near the 32-bit limit.
        int64_t readPosition = int64_t(position) + m_latency.load(std::memory_order_relaxed);
        if (0 < loopLength && loopLength <= readPosition)
            readPosition -= loopLength;
        bool moves = true;
        if (!playing) {
            for (uint32_t c = 0; c < 2; ++c)
                std::fill_n(m_outView.getChannel(c), n, 0.0f);
            if (!recordActive) {
                // With nothing to be heard there is nothing to cross-fade, so a pending switch is
                // completed at once.
                if (m_switchCountdown.load() > 0) {
                    m_switchCountdown.store(0);
                    m_loopAB.store(!m_loopAB.load());
                }
                playActive = false;
                moves = false;
            }
        } else {
            const auto rp = int32_t(readPosition);
            cur->doPlayback(rp, m_outView, appliedDepth, reverse);
            m_scratch.provideCapacity(2, uint32_t(n));
            if (m_undoFadeCountdown > 0) {
                view(m_scratchView, m_scratch, 0, uint32_t(n));
                cur->doPlayback(rp, m_scratchView, cur->m_previousUndoDepth.load(), reverse);
                // The weight of the old depth falls from 1 to 0. The countdown is kept between
                // pieces and blocks, so a short piece does not cut the fade off.
                int32_t c = m_undoFadeCountdown;
                for (int32_t i = 0; i < n; ++i, --c) {
                    const float g = std::max(float(c) / float(kFadeFrames), 0.0f);
                    for (uint32_t ch = 0; ch < 2; ++ch) {
                        float* out = m_outView.getChannel(ch);
                        out[i] = (1.0f - g) * out[i] + g * m_scratchView.getChannel(ch)[i];
                    }
                }
                m_undoFadeCountdown = std::max(c, 0);
            }
            if (m_recordEndFadeCountdown > 0) {
                const float g0 = 1.0f - float(m_recordEndFadeCountdown) / float(kFadeFrames);
                m_recordEndFadeCountdown -= n;
                // With a fade of 512 frames, a countdown of 512 and a piece of 128, the gain goes
                // from 0 to 0.25. If the piece is longer than what is left, the countdown turns
                // negative and the gain is capped at 1.
                const float g1 = std::min(1.0f - float(m_recordEndFadeCountdown) / float(kFadeFrames), 1.0f);
                m_recordEndFadeCountdown = std::max(m_recordEndFadeCountdown, 0);
                for (uint32_t ch = 0; ch < 2; ++ch)
                    m_outView.renderLinearFade(g0, g1, 0, uint32_t(n), ch);
            }
            const int32_t countdown = m_switchCountdown.load();
            if (!recordActive && countdown > 0) {
                Loop& other = otherLoop();
                view(m_scratchView, m_scratch, 0, uint32_t(n));
                other.doPlayback(rp, m_scratchView, other.m_appliedUndoDepth.load(), reverse);
                const int32_t m = std::min(n, countdown);
                for (int32_t i = 0; i < n; ++i) {
                    // Past the end of the countdown min keeps the weight at 0, so the rest of the
                    // piece is the other loop alone.
                    const float g = float(countdown - std::min(i, m)) / float(kFadeFrames);
                    for (uint32_t ch = 0; ch < 2; ++ch) {
                        float* out = m_outView.getChannel(ch);
                        out[i] = g * out[i] + (1.0f - g) * m_scratchView.getChannel(ch)[i];
                    }
                }
                m_switchCountdown.store(countdown - m);
                if (countdown - m == 0) {
                    m_loopAB.store(!m_loopAB.load());
                    // The remaining pieces of this block already belong to the new loop, so
                    // everything derived from the old one is fetched again. If the new loop is
                    // empty, playback ends here and the position stays.
                    cur = &currentLoop();
                    appliedDepth = cur->m_appliedUndoDepth.load();
                    loopLength = cur->getCurrentLoopLength(cur->m_requestedUndoDepth.load());
                    if (loopLength == 0) {
                        playActive = false;
                        moves = false;
                    }
                }
            }
        }

        if (moves) {
            if (!reverse) {
                position += n;
                // No piece reaches past the end, so testing for equality is enough to catch the
                // wrap.
                if (position == loopLength) {
                    if (recordActive && baseLength > 0) {
                        loopLength += baseLength; // multiply: one more cycle
                    } else {
                        cur->onLoopEnd(int32_t(loopLength));
                        position = 0;
                    }
                }
            } else {
                position -= n;
                if (position < 0) {
                    if (recordActive && baseLength > 0) {
                        // Multiply in reverse: the loop grows at its front.
                        loopLength += baseLength;
                        // The position is -1 here; with a base length of 1000 it becomes 999. What
                        // has been recorded so far moves up by the same amount, so the open
                        // snippet has to be shifted with it.
                        position += baseLength;
                        cur->shiftOpenSnippet(baseLength);
                    } else {
                        cur->onLoopEnd(int32_t(loopLength));
                        position += int32_t(loopLength);
                    }
                }
            }
        }
        done += n;
    }
    m_playPosition.store(position, std::memory_order_relaxed);
    m_lastKnownSamplePosition.store(m_lastKnownSamplePosition.load() + double(blockFrames));
    // Woken only after the new position is stored, because the worker's pass prefetches from it.
    m_asyncer.wake();
}

// Rate conversion and gain stage.

void LoopMachine::passThrough(const ConstAudioBlock& input, AudioBlock& output) const
{
    // No conversion is needed, as input and output both run at the external rate. Output channels
    // the input does not have are silenced.
    const uint32_t frames = std::min(input.getFrameCount(), output.getFrameCount());
    for (uint32_t c = 0; c < output.getNumChannels(); ++c) {
        float* out = output.getChannel(c);
        if (c < input.getNumChannels())
            std::copy_n(input.getChannel(c), frames, out);
        else
            std::fill_n(out, frames, 0.0f);
    }
}

// Moves the gain ramps on by one control period. The tick is skipped while the engine is held,
// because a load or an import may be setting the gains or their ramp length.
void LoopMachine::onControlRate()
{
    if (!enterBlock())
        return;
    m_gains.tick();
    leaveBlock();
}

// The audio thread's entry for a block at the external rate. It does not wait for a holder: if it
// cannot enter, the loop stands still for this block and the input is passed on.
void LoopMachine::doSRCBuffer(const ConstAudioBlock& input, AudioBlock& output, bool play, bool record)
{
    // Offline the block may wait: the worker's pass (woken by the block
    // before) brings in the pages around the play position first.
    if (m_bOffline.load(std::memory_order_relaxed) && (play || m_wasPlaying.load(std::memory_order_relaxed)))
        m_asyncer.waitIdle();
    // A load, an import or a clear holds the engine: the input passes
    // unchanged.
    if (!enterBlock()) {
        passThrough(input, output);
        return;
    }
    clearWanted(false); // a clear asked for while a load held the engine
    processSRC(input, output, play, record);
    leaveBlock();
}

// Converts, applies record gain, runs doBuffer, applies playback gain and fades, adds the input
// and converts back. importAudioFile calls it directly, since it already holds the engine and
// enterBlock would refuse.
void LoopMachine::processSRC(const ConstAudioBlock& input, AudioBlock& output, bool play, bool record)
{
    const uint32_t frames = m_inputConverter.getOutputFramesFor(input.getFrameCount());
    m_internalInput.provideCapacity(2, frames);
    m_internalInput.setFrameCount(frames);
    m_inputConverter.convert(input, m_internalInput);
    if (input.getNumChannels() == 1)
        std::copy_n(m_internalInput.getChannel(0), frames, m_internalInput.getChannel(1));

    // Advance the ramped gains across the block.
    const QZ::DSP::Vec4 before = m_gains.current(0);
    // The ramp is advanced by the frames of this block, and the values before and after become the
    // ends of a linear fade, so the gain has no steps between blocks.
    const QZ::DSP::Vec4 after = before + m_gains.step(0) * QZ::DSP::Vec4(float(frames));
    m_gains.setCurrentVector(0, after);
    const float rOld = before.lane(eRecordVolume), rNew = after.lane(eRecordVolume);
    const float pOld = before.lane(eRecordPan), pNew = after.lane(eRecordPan);
    // The record volume is squared, so a setting of 0.5 gives a factor of 0.25. Pan and square are
    // worked out only at the two ends of the block.
    m_internalInput.renderLinearFade(panLeft(pOld) * rOld * rOld, panLeft(pNew) * rNew * rNew, 0, frames, 0);
    m_internalInput.renderLinearFade(panRight(pOld) * rOld * rOld, panRight(pNew) * rNew * rNew, 0, frames, 1);

    m_internalOutput.provideCapacity(2, frames);
    m_internalOutput.setFrameCount(frames);
    doBuffer(m_internalInput, m_internalOutput, play, record);

    float g0 = before.lane(ePlaybackVolume), g1 = after.lane(ePlaybackVolume);
    if (m_playFadeOutCountdown > 0) {
        // The stop fade multiplies the playback volume. With a fade of 512 frames and blocks of
        // 128, the first block goes from 1 to 0.75 of it.
        g0 *= float(m_playFadeOutCountdown) / float(kFadeFrames);
        m_playFadeOutCountdown = std::max(m_playFadeOutCountdown - int32_t(frames), 0);
        g1 *= float(m_playFadeOutCountdown) / float(kFadeFrames);
        // The stop is complete only now. The position goes back to 0 unless playing or recording
        // goes on, in which case the position is still in use.
        if (m_playFadeOutCountdown == 0) {
            m_wasPlaying.store(false, std::memory_order_relaxed);
            if (!record && !m_wasRecording.load(std::memory_order_relaxed) && !play)
                m_playPosition.store(0, std::memory_order_relaxed);
        }
    }
    if (m_playFadeInCountdown > 0) {
        g0 *= 1.0f - float(m_playFadeInCountdown) / float(kFadeFrames);
        m_playFadeInCountdown = std::max(m_playFadeInCountdown - int32_t(frames), 0);
        g1 *= 1.0f - float(m_playFadeInCountdown) / float(kFadeFrames);
    }
    for (uint32_t c = 0; c < 2; ++c)
        m_internalOutput.renderLinearFade(g0, g1, 0, frames, c);

    // The loop machine passes its input through.
    for (uint32_t c = 0; c < 2; ++c) {
        float* out = m_internalOutput.getChannel(c);
        // This is the input after record volume and pan but before the smoother, so it is heard
        // live at the recording level and without the fades at the ends of a recording.
        const float* in = m_internalInput.getChannel(c);
        for (uint32_t i = 0; i < frames; ++i)
            out[i] += in[i];
    }
    m_outputConverter.convert(m_internalOutput, output);
}

} // namespace QZ::VANE::COMP
