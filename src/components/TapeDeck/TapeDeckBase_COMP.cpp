/*
 * Runs a tape deck with one playback chain and one recording chain, both kept in the deck's media;
 * getRec() decides which of them the transport, volume, meters and time texts refer to. Play and
 * Stop act at once on a single deck, while linked decks post requests that takeRequests carries
 * out at control rate, the head deck first. File work asked for on a real-time thread is left as
 * pending flags for doBackgroundWork, and a stopped take is reopened there for playback. The media
 * must be set before init, and on the audio side recordBlock must run before writeRecordedBlock,
 * since they share the scratch block.
 */
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"

#include "ab/src/SessionFiles_AB.h"
#include "ab/src/ThreadRole_AB.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/TempFileManager_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <filesystem>

namespace QZ::VANE::COMP {

namespace {

using QZ::GP::Registry;
using DeckRequests = TransportRequests;

// A normalised value within 0..1 (NaN reads as 0).
float clampDeckPosition(float x) { return x > 0.0f ? std::min(x, 1.0f) : 0.0f; }

// A frame count within what formatTime takes: clamped below at 0, and
// values of 2^32 and more become 4294967295.
unsigned deckFramesOf(float frames)
{
    // Written as a negation so that NaN, which fails the comparison, gives 0 too. Both tests must
    // come before the cast, because converting NaN or an out-of-range float to unsigned is
    // undefined.
    if (!(frames > 0.0f))
        return 0;
    return frames >= 4294967296.0f ? 4294967295u : static_cast<unsigned>(frames);
}

// The "TapeDeckLoadFolder" preference as a full name; false when it does not
// parse (or there is no preference store).
bool readLoadFolder(QZ::GP::FileName& name)
{
    if (!Registry::isInitialised())
        return false;
    std::string path;
    Registry::get(TapeDeckBase::kLoadFolderKey, "", path, Registry::eGetApplicationThenShared);
    return !path.empty() && name.trySetFull(path);
}

// Stores the full name as given, so after a choice in the dialog the preference names the file and
// not just its folder. readLoadFolder returns that name, and openNewTake replaces only its body.
void writeLoadFolder(const QZ::GP::FileName& name)
{
    if (Registry::isInitialised())
        Registry::set(TapeDeckBase::kLoadFolderKey, name.getFull(), Registry::eSetApplication);
}

// A name the deck may open: a file name of an existing regular file.
bool isOpenableFile(const QZ::GP::FileName& name)
{
    if (!name.isFile() || !QZ::GP::FileManager::existsFile(name))
        return false;
    // With the error_code overload a file that vanishes between the two checks gives false instead
    // of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(name.getSystemPath(true), error);
}

} // namespace

// The head flag is fixed for the life of the deck. It decides who takes a linked request first and
// whether open() may enable stage 0 of the playback chain.
TapeDeckBase::TapeDeckBase(bool isHeadDeck)
    : m_bIsHeadDeck(isHeadDeck)
{
    m_aGain.clear();
}

// ---- life cycle

bool TapeDeckBase::init()
{
    if (m_pMedia == nullptr)
        return false;
    setDecouplingForeRun();
    return m_pMedia->m_aLimiter.init();
}

void TapeDeckBase::deInit()
{
    if (m_pMedia == nullptr)
        return;
    if (isPlaybackOpen())
        m_pMedia->m_aPlayback.deInit();
    // With false the take is closed without a message, as the deck itself is going away.
    closeRecordingChain(false);
    m_pMedia->m_aLimiter.deInit();
}

void TapeDeckBase::setSampleRate(float rate, int controlPeriod)
{
    if (m_pMedia == nullptr)
        return;
    QZ::DSP::VaneLimiter& limiter = m_pMedia->m_aLimiter;
    // The limiter's derived values are recomputed only when the rate or the period really changes;
    // open chains and the gain ramp below are set on each call.
    if (rate != m_fLimiterRate || controlPeriod != m_iLimiterControlPeriod) {
        m_fLimiterRate = rate;
        m_iLimiterControlPeriod = controlPeriod;
        limiter.m_fSampleRate = rate;
        limiter.m_iControlPeriod = controlPeriod;
        limiter.updateRateDependantValues();
    }
    if (isPlaybackOpen())
        m_pMedia->m_aPlayback.setTargetSampleRate(rate);
    if (isRecordingOpen())
        m_pMedia->m_aRecording.setTargetSampleRate(rate);
    // (int)(rate x 0.02 / controlPeriod + 0.5) control periods of ramp.
    m_aGain.setDuration(0.02, rate, controlPeriod);
    setDecouplingForeRun();
}

void TapeDeckBase::setDecouplingForeRun()
{
    if (m_pMedia != nullptr)
        m_pMedia->m_aPlayback.setSizesForRate(databaseRate());
}

void TapeDeckBase::suspend()
{
    if (m_pMedia != nullptr)
        m_pMedia->m_aLimiter.suspend();
}

void TapeDeckBase::resume()
{
    if (m_pMedia == nullptr)
        return;
    // About 0 dB and a release of 1 per second.
    m_pMedia->m_aLimiter.setParamLimit(0.49999f);
    m_pMedia->m_aLimiter.setParamRelease(0.5f);
    m_pMedia->m_aLimiter.resume();
}

// A deck inside a database uses the session files of that database; without one it falls back to
// those of the state call in progress.
QZ::AB::SessionFiles* TapeDeckBase::sessionFiles() const
{
    QZ::VANE::DB::Database* database = getDatabase();
    return database != nullptr ? database->getSessionFiles() : QZ::AB::SessionFiles::ofStateCall();
}

QZ::GP::FileName TapeDeckBase::newTakeName() const
{
    const QZ::GP::FileTypeHandle wav = QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV);
    // A take goes into the session's folder if there is one. If there is none, or no usable name
    // comes back, the lasting folder below is used.
    if (QZ::AB::SessionFiles* files = sessionFiles(); files != nullptr && files->hasSessionFolder()) {
        QZ::GP::FileName name = QZ::VANE::DB::TempFileManager::getSessionFileName(*files, kTempFilePrefix, "wav", wav);
        if (name.isFile())
            return name;
    }
    // A saved state may name the take: it must outlive the host's session.
    return QZ::VANE::DB::TempFileManager::getLastingFileName(kTempFilePrefix, "wav", wav);
}

float TapeDeckBase::databaseRate() const
{
    // The result is always positive: no database, or a rate of zero, below zero or NaN, gives
    // 44100. Callers can thus size buffers and fill file headers without a check of their own.
    QZ::VANE::DB::Database* database = getDatabase();
    const float rate = database != nullptr ? database->getSampleRate() : 0.0f;
    return rate > 0.0f ? rate : 44100.0f;
}

// ---- transport

void TapeDeckBase::setPlay(bool play)
{
    // Without a link the press takes effect here. With one it is only posted, and each deck
    // commits it in its own takeRequests, so that both start from the same request.
    if (m_pTransportRequests == nullptr || !m_pTransportRequests->get(DeckRequests::eLinked)) {
        commitPlay(play);
        return;
    }
    m_pTransportRequests->post(play ? DeckRequests::ePlayRequested : DeckRequests::ePauseRequested);
}

void TapeDeckBase::setStop(bool stop)
{
    // Only the press counts; the release of the button arrives as false and does nothing.
    if (!stop)
        return;
    if (m_pTransportRequests == nullptr || !m_pTransportRequests->get(DeckRequests::eLinked)) {
        commitStop();
        return;
    }
    m_pTransportRequests->post(DeckRequests::eStopRequested);
}

// For the head deck a request is pending as long as its byte is set, for the tail only after the
// head has taken it. The request block is not checked for null here, so the caller must have done
// it.
bool TapeDeckBase::requestPending(DeckRequests::eByte request, DeckRequests::eByte takenByHead) const
{
    if (!m_pTransportRequests->get(request))
        return false;
    return m_bIsHeadDeck || m_pTransportRequests->get(takenByHead);
}

bool TapeDeckBase::getPlay() const
{
    if (m_pTransportRequests == nullptr || m_pMedia == nullptr)
        return false;
    // A posted request counts as if it were carried out, so the button does not flicker back until
    // the next control tick: a pending pause hides a running reader, and a pending play shows a
    // standing one as playing.
    const bool playPending = requestPending(DeckRequests::ePlayRequested, DeckRequests::ePlayTakenByHead);
    const bool pausePending = requestPending(DeckRequests::ePauseRequested, DeckRequests::ePauseTakenByHead);
    const bool rec = getRec();
    // The chain of the present mode must be open; with it closed, even a pending play reads as not
    // playing.
    if (rec ? !isRecordingOpen() : !isPlaybackOpen())
        return false;
    const bool readerPlays = rec ? m_pMedia->m_aRecording.isActive(0) : m_pMedia->m_aPlayback.isActive(0);
    return (readerPlays && isPlaying() && !pausePending) || playPending;
}

void TapeDeckBase::commitPlay(bool play)
{
    if (getRec()) {
        if (isRecordingOpen())
            m_pMedia->m_aRecording.setActive(0, play);
    } else if (isPlaybackOpen()) {
        // At or past kRestartPosition, Play begins at the start of the file; otherwise the deck
        // would run into the end and stop again. Latency 0 is passed, since the position of the
        // reader matters here and not what is being heard.
        if (play && getPlayPosition(0) >= kRestartPosition)
            seekTo(0.0f);
        m_pMedia->m_aPlayback.setActive(0, play);
    }
    // Stored even if no chain is open yet. The worker may still be opening one, and
    // startPendingPlay then starts it from this flag.
    storeFlag(m_bPlay, play);
    startPendingPlay();
}

void TapeDeckBase::startPendingPlay()
{
    // A press while the worker opens a take (a new recording or a finished
    // take): the chain's reader starts once it is open, here or by the
    // worker. Each side stores its flag, then reads the other's, so at least
    // one of them sees both.
    passPlayHandshake();
    if (!isPlaying())
        return;
    if (getRec()) {
        if (isRecordingOpen())
            m_pMedia->m_aRecording.setActive(0, true);
    } else if (!isReopenPending() && isPlaybackOpen()) {
        // Reached only once the reopen flag is clear. Until then open() may still be preparing the
        // chain, and the worker makes this same call after clearing the flag.
        m_pMedia->m_aPlayback.setActive(0, true);
    }
}

void TapeDeckBase::commitStop()
{
    if (getRec()) {
        if (isRecordingOpen()) {
            // Stop during a recording ends the take: Record goes off, the reader halts, and the
            // worker reopens the file for playback. The reopen flag is set before the wake-up, so
            // the worker finds it.
            storeFlag(m_bRec, false);
            m_pMedia->m_aRecording.setActive(0, false);
            storeFlag(m_bReopenPending, true);
            wakeBackgroundWorker();
        }
    } else if (isPlaybackOpen()) {
        // Stop works in steps. With a loop starting at 0.25, Stop on a playing deck at 0.6 pauses
        // there, the next Stop goes to 0.25, and one more, as the position is no longer past the
        // loop start, goes to 0. Without a loop the second press goes straight to 0.
        if (getPlay()) {
            m_pMedia->m_aPlayback.setActive(0, false); // pause: the position stays
        } else if (m_pMedia->m_aPlayback.isLoopOn()) {
            const float position = getPlayPosition(-1);
            const float loopStart = getLoopStart();
            seekTo(position <= loopStart ? 0.0f : loopStart);
        } else {
            seekTo(0.0f);
        }
    }
    // Cleared last, because getPlay() above must still see the state from before the press.
    storeFlag(m_bPlay, false);
}

// Without a database or rack nothing is woken; the pending flags stay set until doBackgroundWork
// next runs.
void TapeDeckBase::wakeBackgroundWorker() const
{
    QZ::VANE::DB::Database* database = getDatabase();
    if (QZ::VANE::AUDIO::Rack* rack = database != nullptr ? database->getAudioRack() : nullptr)
        rack->wakeBackgroundThread();
}

// On the audio and events threads file work is put off. setRec uses this to choose between acting
// and leaving a flag, and closeRecordingChain to skip its wait.
bool TapeDeckBase::onRealTimeThread()
{
    const QZ::AB::eThread role = QZ::AB::ThreadRole::current();
    return role == QZ::AB::eThreadAudio || role == QZ::AB::eThreadEvents;
}

// Turning Record on opens a new take, turning it off finishes the take and stops the deck; a
// real-time thread leaves the file part to the worker. The restore hold is spent by an exchange
// with 0, so it swallows one Record and the next press records as usual. Setting the state that
// already holds does nothing, so a repeated Record on opens no second take.
void TapeDeckBase::setRec(bool rec)
{
    if (rec == getRec())
        return;
    // The Record a restore's ports replay (see openSaved): taken, no take.
    if (rec && onRealTimeThread() &&
        std::atomic_ref<int32_t>(m_iRecordHoldFrames).exchange(0, std::memory_order_relaxed) > 0)
        return;
    storeFlag(m_bRec, rec);
    const bool deferred = onRealTimeThread();
    if (rec) {
        if (isRecordingOpen())
            return;
        if (deferred) {
            storeFlag(m_bNewFilePending, true);
            wakeBackgroundWorker();
        } else {
            newFile();
        }
        return;
    }
    // Disarming finishes the file at once: its header gets the final sizes.
    if (deferred) {
        // A take the worker is still creating must be finished too, hence the look at the new-file
        // flag. This line has to come before that flag is cleared.
        storeFlag(m_bFinishPending, isRecordingOpen() || loadFlag(m_bNewFilePending));
        storeFlag(m_bNewFilePending, false);
        wakeBackgroundWorker();
    } else {
        closeRecordingChain(true);
    }
    setStop(true);
}

void TapeDeckBase::takeRequests()
{
    struct tRequest {
        DeckRequests::eByte request;
        int kind; // 0 play, 1 pause, 2 stop
    };
    // Requests are taken in this order, so if several are set in one tick, Stop is committed last
    // and wins.
    static constexpr tRequest kRequests[] = {
        {DeckRequests::ePlayRequested, 0}, {DeckRequests::ePauseRequested, 1}, {DeckRequests::eStopRequested, 2}};
    TransportRequests& block = *m_pTransportRequests;
    for (const tRequest& r : kRequests) {
        if (!block.get(r.request))
            continue;
        // This relies on the layout of eByte: each request is followed by the byte for taken by
        // head, then the one for taken by tail. Reordering the enum breaks the sums here.
        const auto takenByHead = static_cast<DeckRequests::eByte>(r.request + 1);
        const auto takenByTail = static_cast<DeckRequests::eByte>(r.request + 2);
        if (m_bIsHeadDeck) {
            block.set(takenByHead, true);
        } else {
            // The tail waits until the head has taken the request, so the head never starts after
            // it.
            if (!block.get(takenByHead))
                continue;
            block.set(takenByTail, true);
            // The tail clears the request and the head does not, so the byte stays set until both
            // decks have seen it.
            block.set(r.request, false);
        }
        if (r.kind == 2)
            commitStop();
        else
            commitPlay(r.kind == 0);
    }
}

// ---- audio thread

void TapeDeckBase::doControlRate()
{
    // Called once per control period, so the steps here are counted in periods and not in samples.
    m_aGain.tick();
    // Counts the restore hold down by one period, by at least 1 so that it also runs out while the
    // period is still 0. A hold of 100 frames with a period of 64 goes to 36 and then to 0, never
    // below.
    if (std::atomic_ref<int32_t> hold(m_iRecordHoldFrames); hold.load(std::memory_order_relaxed) > 0)
        hold.store(std::max(0, hold.load(std::memory_order_relaxed) - std::max(1, m_iLimiterControlPeriod)),
                   std::memory_order_relaxed);
    if (m_pTransportRequests != nullptr)
        takeRequests();
    // The disk refused the take (full, or the take's last frame): it ends
    // here, as by STOP; the worker finishes it and says why.
    if (m_pMedia != nullptr && getRec() && isPlaying() && m_pMedia->m_bRecordingUsable.load() &&
        m_pMedia->m_aRecording.getFailedWrites() != 0)
        commitStop();
    if (m_pMedia != nullptr)
        m_pMedia->m_aLimiter.onControlRate();
}

void TapeDeckBase::advanceGains(uint32_t frames, QZ::DSP::Vec4& start, QZ::DSP::Vec4& end)
{
    // Returns the gains for both ends of the block and moves the current value to the end, so the
    // next block continues without a jump. Lane 0 is the playback gain and lane 1 the record gain.
    // From 0.5 with a step of 0.001, a block of 64 frames ends at 0.564.
    start = m_aGain.current(0);
    end = start + m_aGain.step(0) * QZ::DSP::Vec4(static_cast<float>(frames));
    m_aGain.setCurrentVector(0, end);
}

void TapeDeckBase::applyGainRamp(QZ::AB::AudioBlock& block, float gainStart, float gainEnd)
{
    const uint32_t n = block.getFrameCount();
    // The ramp below divides by n - 1, so it needs at least two frames. A steady gain of 1 would
    // change nothing and is skipped.
    if (n <= 1 || (gainStart == gainEnd && gainStart == 1.0f))
        return;
    for (uint32_t c = 0; c < block.getNumChannels(); ++c) {
        float* samples = block.getChannel(c);
        if (gainStart == gainEnd) {
            for (uint32_t i = 0; i < n; ++i)
                samples[i] *= gainStart;
            continue;
        }
        // Accumulated from gs, so the last sample gets ge.
        const float step = (gainEnd - gainStart) / static_cast<float>(n - 1);
        // From 0 to 1 over 5 frames the step is 0.25: the loop gives the first four samples 0,
        // 0.25, 0.5 and 0.75, and the line after it gives the last one 1.
        float gain = gainStart;
        for (uint32_t i = 0; i + 1 < n; ++i, gain += step)
            samples[i] *= gain;
        // The end gain is used itself and not the accumulated value, so rounding does not open a
        // gap to the next block.
        samples[n - 1] *= gainEnd;
    }
}

void TapeDeckBase::addBlock(const QZ::AB::ConstAudioBlock& from, QZ::AB::AudioBlock& to)
{
    // Only the part both blocks have is added; further channels or frames of the target keep what
    // they held, which is why callers clear it first.
    const uint32_t channels = std::min(from.getNumChannels(), to.getNumChannels());
    const uint32_t frames = std::min(from.getFrameCount(), to.getFrameCount());
    for (uint32_t c = 0; c < channels; ++c) {
        const float* source = from.getChannel(c);
        float* target = to.getChannel(c);
        for (uint32_t i = 0; i < frames; ++i)
            target[i] += source[i];
    }
}

void TapeDeckBase::clearBlock(QZ::AB::AudioBlock& block)
{
    // Masked channels are left unwritten.
    for (uint32_t c = 0; c < block.getNumChannels(); ++c)
        if (!block.isChannelMasked(c))
            std::fill_n(block.getChannel(c), block.getFrameCount(), 0.0f);
}

namespace {

// Blocks whose channels can be summed frame by frame without masks.
bool deckBlocksOfOneShape(const QZ::AB::ConstAudioBlock& x, const QZ::AB::ConstAudioBlock& to)
{
    // Either block having a masked channel, or an inactive source, also rules out the quick path,
    // since the plain loops read and write each channel without asking.
    return x.getNumChannels() == to.getNumChannels() && x.getFrameCount() == to.getFrameCount() &&
           x.getChannelMask() == 0 && to.getChannelMask() == 0 && !x.isInactive();
}

// A copy of Channels channel pointers, so that they stay in registers.
template <class T, uint32_t Channels>
struct Pointers {
    explicit Pointers(T* const* from) { std::copy_n(from, Channels, p); }
    T* operator[](uint32_t c) const { return p[c]; }
    T* p[Channels];
};

// target[c][i] = x[c][i] + y[c][i] for n samples of each of Channels
// channels (a target may be its own channel's x or y), eight at a time in
// the AVX encoding: the same sums.
template <uint32_t Channels>
[[gnu::target("avx")]] void sumChannelsAvx(const float* const* x, const float* const* y, float* const* target,
                                           uint32_t n)
{
    // The channels' pointers in registers: a vector store may alias them.
    const Pointers<const float, Channels> xs(x), ys(y);
    const Pointers<float, Channels> ts(target);
    // For n = 20 two rounds of eight cover 16 frames, and the loop after them does the last four
    // one by one. Loads and stores are the unaligned kind, so the buffers may start at any sample.
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (uint32_t c = 0; c < Channels; ++c)
            _mm256_storeu_ps(ts[c] + i, _mm256_add_ps(_mm256_loadu_ps(xs[c] + i), _mm256_loadu_ps(ys[c] + i)));
    for (; i < n; ++i)
        for (uint32_t c = 0; c < Channels; ++c)
            ts[c][i] = xs[c][i] + ys[c][i];
}

// The same sums one by one (which the compiler takes four at a time), out
// of line: the dispatch stays a jump.
template <uint32_t Channels>
[[gnu::noinline]] void sumChannelsEach(const float* const* x, const float* const* y, float* const* target, uint32_t n)
{
    for (uint32_t c = 0; c < Channels; ++c)
        for (uint32_t i = 0; i < n; ++i)
            target[c][i] = x[c][i] + y[c][i];
}

template <uint32_t Channels>
void sumChannels(const float* const* x, const float* const* y, float* const* target, uint32_t n)
{
    // The AVX version may be called only behind this check; on a processor without AVX its
    // instructions would stop the program.
    if (QZ::DSP::CpuFeatures::hasAvx())
        sumChannelsAvx<Channels>(x, y, target, n);
    else
        sumChannelsEach<Channels>(x, y, target, n);
}

void sumSamples(const float* x, const float* y, float* target, uint32_t n)
{
    sumChannels<1>(&x, &y, &target, n);
}

// 0 + x (a -0 becomes +0), as clearing and adding give it, for n samples of
// each of Channels channels (a target may be its own channel's source), 32
// at a time (four vectors a channel, written out), then eight at a time.
template <uint32_t Channels>
[[gnu::target("avx")]] void passChannelsAvx(const float* const* x, float* const* target, uint32_t n)
{
    const Pointers<const float, Channels> xs(x);
    const Pointers<float, Channels> ts(target);
    const __m256 zero = _mm256_setzero_ps();
    // For n = 75 two rounds of 32 cover 64 frames, one round of eight brings it to 72, and the
    // last three go one by one.
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (uint32_t c = 0; c < Channels; ++c) {
            const float* const a = xs[c] + i;
            const __m256 p0 = _mm256_add_ps(zero, _mm256_loadu_ps(a));
            const __m256 p1 = _mm256_add_ps(zero, _mm256_loadu_ps(a + 8));
            const __m256 p2 = _mm256_add_ps(zero, _mm256_loadu_ps(a + 16));
            const __m256 p3 = _mm256_add_ps(zero, _mm256_loadu_ps(a + 24));
            _mm256_storeu_ps(ts[c] + i, p0);
            _mm256_storeu_ps(ts[c] + i + 8, p1);
            _mm256_storeu_ps(ts[c] + i + 16, p2);
            _mm256_storeu_ps(ts[c] + i + 24, p3);
        }
    }
    for (; i + 8 <= n; i += 8)
        for (uint32_t c = 0; c < Channels; ++c)
            _mm256_storeu_ps(ts[c] + i, _mm256_add_ps(zero, _mm256_loadu_ps(xs[c] + i)));
    // The addition of 0 is kept here as well, so the last frames treat -0 just as the vector
    // rounds do.
    for (; i < n; ++i)
        for (uint32_t c = 0; c < Channels; ++c)
            ts[c][i] = 0.0f + xs[c][i];
}

template <uint32_t Channels>
[[gnu::noinline]] void passChannelsEach(const float* const* x, float* const* target, uint32_t n)
{
    for (uint32_t c = 0; c < Channels; ++c)
        for (uint32_t i = 0; i < n; ++i)
            target[c][i] = 0.0f + x[c][i];
}

template <uint32_t Channels>
void passChannels(const float* const* x, float* const* target, uint32_t n)
{
    if (QZ::DSP::CpuFeatures::hasAvx())
        passChannelsAvx<Channels>(x, target, n);
    else
        passChannelsEach<Channels>(x, target, n);
}

void passSamples(const float* x, float* target, uint32_t n)
{
    passChannels<1>(&x, &target, n);
}

} // namespace

void TapeDeckBase::passBlock(const QZ::AB::ConstAudioBlock& from, QZ::AB::AudioBlock& to)
{
    if (!deckBlocksOfOneShape(from, to)) {
        // The target is cleared first because the source may have fewer channels or frames; what
        // it does not cover is then silent.
        clearBlock(to);
        addBlock(from, to);
        return;
    }
    const uint32_t frames = to.getFrameCount();
    for (uint32_t c = 0; c < to.getNumChannels(); ++c)
        passSamples(from.getChannel(c), to.getChannel(c), frames);
}

void TapeDeckBase::sumBlocks(const QZ::AB::ConstAudioBlock& a, const QZ::AB::ConstAudioBlock& b, QZ::AB::AudioBlock& to)
{
    if (!deckBlocksOfOneShape(a, to) || !deckBlocksOfOneShape(b, to)) {
        // Clearing comes first for the same reason as in passBlock: a and b may both be shorter or
        // narrower than the target.
        clearBlock(to);
        to.copy(a, 0, 0, a.getFrameCount());
        addBlock(b, to);
        return;
    }
    const uint32_t frames = to.getFrameCount();
    for (uint32_t c = 0; c < to.getNumChannels(); ++c)
        sumSamples(a.getChannel(c), b.getChannel(c), to.getChannel(c), frames);
}

// Both arrays must hold two channel pointers with at least the given number of samples behind
// each; nothing is checked here.
void TapeDeckBase::passPair(const float* const* from, float* const* to, uint32_t frames)
{
    passChannels<2>(from, to, frames);
}

void TapeDeckBase::sumPairs(const float* const* a, const float* const* b, float* const* to, uint32_t frames)
{
    sumChannels<2>(a, b, to, frames);
}

QZ::AB::AudioBlock& TapeDeckBase::scratchBlock(uint32_t frames)
{
    // Undoes what the last user left on the block before handing it out. The length is cut to
    // kScratchFrames, so a caller must read the frame count back from the block, as recordBlock
    // does, and not go on with its own. The media must be set.
    QZ::AB::AudioBlock& scratch = m_pMedia->m_aScratch;
    scratch.setInactive(false);
    scratch.setChannelMask(0);
    scratch.setFrameCount(std::min(frames, TapeDeckMedia::kScratchFrames));
    return scratch;
}

void TapeDeckBase::raisePeak(float& level, const float* samples, uint32_t frames)
{
    float peak = 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    // The meters read and reset with one exchange on another thread; a
    // reset that races this block leaves its peak for the next read.
    std::atomic_ref<float> held(level);
    // The level is only raised, so the highest peak of several blocks stays until a meter fetches
    // it: 0.5 held against a new 0.3 remains 0.5.
    if (peak > held.load(std::memory_order_relaxed))
        held.store(peak, std::memory_order_relaxed);
}

bool TapeDeckBase::endOfFileReached(const QZ::AB::AudioBlock& block) const
{
    const auto* map = block.getSourceTargetMap();
    // Without a map or a length the end is unknown, and the deck goes on playing.
    if (map == nullptr || map->factor <= 0.0)
        return false;
    const double blockEnd = double(block.getStartOffset()) + double(block.getFrameCount());
    // The last entry at or before the block's end gives the source position, and the frames since
    // then are added. With the block ending at 1000 and an entry of target 900 and source 5000,
    // the position is 5100. The early break relies on entries sorted by target. With no entry that
    // early, the block's own end is taken.
    double position = blockEnd;
    for (const auto& [target, source] : map->entries) {
        if (target > blockEnd)
            break;
        position = source + (blockEnd - target);
    }
    // The map's positions and its factor (the length) are scaled alike.
    return position >= map->factor;
}

void TapeDeckBase::doPlayback(QZ::AB::AudioBlock& block, float gainStart, float gainEnd)
{
    // With no file open the block is filled with silence, so old buffer contents are not heard.
    if (!isPlaybackOpen()) {
        for (uint32_t c = 0; c < block.getNumChannels(); ++c)
            std::fill_n(block.getChannel(c), block.getFrameCount(), 0.0f);
        return;
    }
    // The read-ahead stage hands blocks over lock-free rings; the chain lock
    // stays with its worker, so the audio thread never waits for a file read.
    m_pMedia->m_aPlayback.getSamples(block, 0);
    applyGainRamp(block, gainStart, gainEnd);
    // This has to follow getSamples, as the map tested belongs to the block just fetched. It calls
    // setStop and not commitStop, so that linked decks stop together; a looping deck never stops
    // here.
    if (isPlaying() && !getRec() && !m_pMedia->m_aPlayback.isLoopOn() && endOfFileReached(block))
        setStop(true);
    const uint32_t n = block.getFrameCount();
    // The meters read channels 0 and 1, so an open deck needs a block of at least two channels.
    raisePeak(m_fPlayLevelL, block.getChannel(0), n);
    raisePeak(m_fPlayLevelR, block.getChannel(1), n);
}

void TapeDeckBase::recordBlock(const QZ::AB::ConstAudioBlock& input, float gainStart, float gainEnd)
{
    // The gain and the limiter work on a copy, so the input itself stays unchanged. The result
    // remains in the scratch block until writeRecordedBlock passes it on.
    QZ::AB::AudioBlock& scratch = scratchBlock(input.getFrameCount());
    const uint32_t n = scratch.getFrameCount();
    for (uint32_t c = 0; c < 2; ++c) {
        const float* from = c < input.getNumChannels() ? input.getChannel(c) : nullptr;
        // A channel that is missing or masked, or an inactive input, is recorded as silence, so
        // the take always has two channels of equal length.
        if (from == nullptr || input.isInactive() || input.isChannelMasked(c))
            std::fill_n(scratch.getChannel(c), n, 0.0f);
        else
            std::copy_n(from, n, scratch.getChannel(c));
    }
    applyGainRamp(scratch, gainStart, gainEnd);
    float* channels[2] = {scratch.getChannel(0), scratch.getChannel(1)};
    m_pMedia->m_aLimiter.processBuffer(channels, channels, static_cast<int>(n));
    // Measured behind the limiter, so the meters show the level that goes to the recording chain.
    raisePeak(m_fRecLevelL, scratch.getChannel(0), n);
    raisePeak(m_fRecLevelR, scratch.getChannel(1), n);
}

void TapeDeckBase::setOffline(bool offline)
{
    if (m_pMedia == nullptr)
        return;
    // Offline rendering has no deadline, so the chains may wait there; in real time they must not.
    m_pMedia->m_aRecording.setMayWait(offline);
    m_pMedia->m_aPlayback.setMayWait(offline);
}

void TapeDeckBase::writeRecordedBlock()
{
    // The usable flag is asked and not the chain, because closeRecordingChain clears the flag
    // before it takes the chain down.
    if (m_pMedia == nullptr || !m_pMedia->m_bRecordingUsable.load())
        return;
    QZ::AB::AudioBlock& scratch = m_pMedia->m_aScratch;
    if (scratch.getNumChannels() == 0 || scratch.getFrameCount() == 0)
        return;
    m_pMedia->m_aRecording.putSamples(scratch, 0);
}

// ---- volumes and meters

float TapeDeckBase::dBToAmp(float x) { return CONV::masterVolumeGain(x); }

void TapeDeckBase::setVolume(float x)
{
    // While recording, the one volume control acts on the record volume, and getVolume answers
    // likewise. The playback volume is kept and counts again after the take.
    if (getRec()) {
        setRecordVolume(x);
        return;
    }
    storeValue(m_fVolume, x);
    // Only the target changes here; the gain reaches it over the ramp length set in setSampleRate,
    // which avoids clicks. Entry 0 is playback and entry 1 recording, as in advanceGains.
    m_aGain.setTarget(0, dBToAmp(x));
}

float TapeDeckBase::getVolume() const { return getRec() ? getRecordVolume() : loadValue(m_fVolume); }

void TapeDeckBase::setRecordVolume(float x)
{
    storeValue(m_fRecordVolume, x);
    m_aGain.setTarget(1, dBToAmp(x));
}

void TapeDeckBase::getAndResetLevels(float& left, float& right)
{
    float& l = getRec() ? m_fRecLevelL : m_fPlayLevelL;
    float& r = getRec() ? m_fRecLevelR : m_fPlayLevelR;
    // Read and reset are one exchange, so the value is the peak since the last call and no peak
    // falls between the two steps.
    left = std::atomic_ref<float>(l).exchange(0.0f, std::memory_order_relaxed);
    right = std::atomic_ref<float>(r).exchange(0.0f, std::memory_order_relaxed);
}

float TapeDeckBase::displayLimitingLamp() const
{
    // recordBlock feeds the limiter, so outside a recording the lamp reads 0 instead of an old
    // value.
    return getRec() && m_pMedia != nullptr ? m_pMedia->m_aLimiter.displayLimitingLamp() : 0.0f;
}

// ---- loop and positions

void TapeDeckBase::setLoop(bool on)
{
    if (isPlaybackOpen())
        m_pMedia->m_aPlayback.setLoopOn(on);
}

bool TapeDeckBase::getLoop() const { return !getRec() && isPlaybackOpen() && m_pMedia->m_aPlayback.isLoopOn(); }

// Moves one end of the loop to the fraction x of the file and takes the other end from the chain.
// With 100000 frames and the end at 100000, a start of 0.25 becomes frame 25000 and the result is
// 75000. Without an open file nothing happens and the result is 0.
int32_t TapeDeckBase::setLoopPoint(float x, bool start)
{
    if (!isPlaybackOpen())
        return 0;
    auto& chain = m_pMedia->m_aPlayback;
    const auto frames = static_cast<uint32_t>(std::max(chain.getFileLength(), 0));
    const auto point = static_cast<int32_t>(static_cast<float>(frames) * clampDeckPosition(x));
    const int32_t loopStart = start ? point : chain.getLoopStart();
    const int32_t loopEnd = start ? chain.getLoopEnd() : point;
    const int32_t length = loopEnd - loopStart;
    // A loop that is too short or has its ends reversed is not applied, and the old points stay.
    // Looping is switched on all the same, and the length returned is the refused one, which may
    // be negative.
    if (length > kMinLoopLength)
        chain.setLoop(loopStart, loopEnd);
    chain.setLoopOn(true);
    return length;
}

int32_t TapeDeckBase::setLoopStart(float x) { return setLoopPoint(x, true); }

int32_t TapeDeckBase::setLoopEnd(float x) { return setLoopPoint(x, false); }

void TapeDeckBase::setLoopStart(bool here)
{
    if (here)
        setLoopStart(getPlayPosition(-1));
}

void TapeDeckBase::setLoopEnd(bool here)
{
    if (!here)
        return;
    setLoopEnd(getPlayPosition(-1));
    // After the end is set at the present position, playback jumps to the loop start, so the new
    // loop is heard at once.
    if (!getRec() && isPlaybackOpen() && m_pMedia->m_aPlayback.isLoopOn())
        seekTo(getLoopStart());
}

float TapeDeckBase::getLoopStart() const
{
    const int32_t frames = getNumSamples();
    // While recording, or without a file, the loop reads as the whole length, 0 here and 1 in
    // getLoopEnd. The test on frames also keeps the division from a zero length.
    if (getRec() || !isPlaybackOpen() || frames <= 0)
        return 0.0f;
    return static_cast<float>(m_pMedia->m_aPlayback.getLoopStart()) / static_cast<float>(frames);
}

float TapeDeckBase::getLoopEnd() const
{
    const int32_t frames = getNumSamples();
    if (getRec() || !isPlaybackOpen() || frames <= 0)
        return 1.0f;
    return static_cast<float>(m_pMedia->m_aPlayback.getLoopEnd()) / static_cast<float>(frames);
}

int32_t TapeDeckBase::getNumSamples() const
{
    if (getRec())
        // The recording chain goes on counting past the most frames the
        // take's file holds; the length shown stops there.
        return isRecordingOpen() ? static_cast<int32_t>(std::min(m_pMedia->m_aRecording.getWritePosition(0),
                                                                 QZ::MEDIA::AudioStream::kMaxFrames))
                                 : 0;
    return isPlaybackOpen() ? m_pMedia->m_aPlayback.getFileLength() : 0;
}

uint32_t TapeDeckBase::getOutputLength() const
{
    // Counted in output frames, which fits formatTime, as that divides by the target rate.
    // getNumSamples counts the frames of the file, the unit of the loop points.
    return isPlaybackOpen() ? m_pMedia->m_aPlayback.getOutputFrames() : 0u;
}

void TapeDeckBase::seekTo(float x)
{
    // Values outside 0 to 1 are clamped, so any control value may be passed in.
    if (isPlaybackOpen())
        m_pMedia->m_aPlayback.seek(0, static_cast<double>(clampDeckPosition(x)));
}

void TapeDeckBase::setPlayPosition(float x) { seekTo(x); }

float TapeDeckBase::getPlayPosition(int latency) const
{
    // During a recording the position is the end of the growing take.
    if (getRec())
        return 1.0f;
    if (!isPlaybackOpen())
        return 0.0f;
    uint32_t frames = 0;
    // Latency matters only while the deck plays; when it stands still, 0 frames are passed on. A
    // latency of 256 samples gives 512 frames, and with -1 it is looked up, counting as 0 if there
    // is no sound database.
    if (getPlay()) {
        if (latency == -1) {
            QZ::VANE::DB::Database* database = getDatabase();
            QZ::VANE::DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
            latency = sound != nullptr ? sound->getOutputLatencyInSamples() : 0;
        }
        frames = 2u * static_cast<uint32_t>(std::max(latency, 0));
    }
    return m_pMedia->m_aPlayback.getAudiblePosition(0, frames);
}

// ---- time texts

void TapeDeckBase::formatTime(unsigned frames, std::string& text) const
{
    float rate = 0.0f;
    if (getRec())
        rate = isRecordingOpen() ? m_pMedia->m_aRecording.getTargetSampleRate() : 0.0f;
    else
        rate = isPlaybackOpen() ? m_pMedia->m_aPlayback.getTargetSampleRate() : 0.0f;
    // Without an open chain there is no rate to divide by, so a placeholder is shown.
    if (!(rate > 0.0f)) {
        text = "--:--.-";
        return;
    }
    // Milliseconds (the division in double precision, so whole hundredths
    // stay whole), then single precision, truncating at each step.
    float t = static_cast<float>(static_cast<double>(frames) / (static_cast<double>(rate) * 0.001));
    // At 44100 a count of 5444145 frames is 123450 ms: no hours, 2 minutes with 3450 ms left, then
    // 3 seconds and 450 ms, which gives "2:03.45".
    const int h = static_cast<int>(t * 2.7777778e-7f);
    t -= static_cast<float>(h) * 3600000.0f;
    const int m = static_cast<int>(t * 1.6666667e-5f);
    t -= static_cast<float>(m) * 60000.0f;
    const int s = static_cast<int>(0.001f * t);
    // The cast to int comes before the division by 10, so 457 ms shows as 45 hundredths and is not
    // rounded up.
    const int c = static_cast<int>(t - static_cast<float>(s) * 1000.0f) / 10;
    char buffer[48];
    // From one hour on, the hundredths are left out and seconds come last.
    if (h > 0)
        std::snprintf(buffer, sizeof(buffer), "%d:%02d:%02d", h, m, s);
    else
        std::snprintf(buffer, sizeof(buffer), "%d:%02d.%02d", m, s, c);
    text = buffer;
}

void TapeDeckBase::getTotalTime(std::string& text) const
{
    formatTime(getRec() ? static_cast<unsigned>(getNumSamples()) : getOutputLength(), text);
}

void TapeDeckBase::getCurrentTime(std::string& text) const
{
    // While recording, the current time is the length so far, as the position is always at the
    // end.
    if (getRec()) {
        getTotalTime(text);
        return;
    }
    formatTime(deckFramesOf(static_cast<float>(getOutputLength()) * getPlayPosition(-1)), text);
}

void TapeDeckBase::formatTimeFromNormed(float x, std::string& text) const
{
    const float total = getRec() ? static_cast<float>(getNumSamples()) : static_cast<float>(getOutputLength());
    formatTime(deckFramesOf(x * total), text);
}

// ---- files

void TapeDeckBase::showCantPlayFileError() const { report(kCantLoadMessage, eLogType::eWarning); }

void TapeDeckBase::report(const std::string& text, eLogType type) const
{
    QZ::VANE::DB::UIDatabaseBase::tellUser(getDatabase(), text, type);
}

void TapeDeckBase::closeRecordingChain(bool tellUser)
{
    if (!isRecordingOpen())
        return;
    auto& chain = m_pMedia->m_aRecording;
    // The order matters: first the flag goes off so that no new block writes to the chain, then a
    // running block is waited for, and only then is the chain taken down.
    m_pMedia->m_bRecordingUsable.store(false);
    // A real-time thread must not wait here; the audio thread would be waiting for its own block.
    if (!onRealTimeThread())
        m_pMedia->waitForBlockEnd();
    // The count of dropped frames is read while the chain is still up, the way writing ended only
    // after deInit, which finishes the file.
    const bool dropped = chain.getDroppedFrames() != 0;
    chain.deInit();
    if (!tellUser)
        return;
    using eEnd = QZ::MEDIA::AudioEncoderStream::eWriteEnd;
    // At most one message comes per take. A write that failed takes precedence, and dropped frames
    // are told only when the file itself was completed.
    switch (eEnd(chain.getLastWriteEnd())) {
    case eEnd::eNoRoom:
        report(kDiskFullMessage, eLogType::eError);
        break;
    case eEnd::eFrameLimit:
        report(kTakeTooLongMessage, eLogType::eError);
        break;
    case eEnd::eWriteFailed:
        report(kWriteFailedMessage, eLogType::eError);
        break;
    case eEnd::eComplete:
        if (dropped)
            report(kRecordingIncompleteMessage, eLogType::eError);
        break;
    }
}

void TapeDeckBase::open(const QZ::GP::FileName& name)
{
    if (m_pMedia == nullptr || !isOpenableFile(name))
        return;
    const QZ::GP::FileName target(name); // name may be the deck's own file
    // The take is finished before anything is read, because the file to open may be that very
    // take.
    closeRecordingChain(true);
    // The decoder is made before the old playback chain is closed, so a file that cannot be read
    // leaves the chain in place.
    QZ::MEDIA::AudioDecoderStream* stream = QZ::MEDIA::AudioStreamFactory::createDecoderStream(target);
    if (stream == nullptr) {
        showCantPlayFileError();
        return;
    }
    auto& chain = m_pMedia->m_aPlayback;
    if (chain.isInitialised())
        chain.deInit();
    int quality = 1;
    if (Registry::isInitialised())
        Registry::get(kTimeStretchQualityKey, 1, quality, Registry::eGetApplicationThenShared);
    chain.attachStream(stream, true);
    setDecouplingForeRun();
    // If this fails the former chain is already gone, and the deck has no file open. The loaded
    // name is set only at the end, so it still names the earlier file.
    if (!chain.init(1)) {
        chain.deInit();
        showCantPlayFileError();
        return;
    }
    chain.setEnabled(0, m_bIsHeadDeck && quality > 0);
    chain.setTargetSampleRate(databaseRate());
    seekTo(0.0f);
    // Sets the loop to the whole file; setLoopPoint also switches looping on, so onOpen runs with
    // the loop on.
    setLoopStart(0.0f);
    setLoopEnd(1.0f);
    onOpen();
    m_pMedia->setLoadedFile(target);
}

void TapeDeckBase::open()
{
    if (m_pMedia == nullptr)
        return;
    auto dialog = std::make_shared<QZ::UIA::FileDialog>();
    dialog->addTypeFilter(QZ::VANE::APP::KorvaneAppModuleBase::getAudioFileTypeGroup());
    QZ::GP::FileName folder;
    if (readLoadFolder(folder))
        dialog->setInitialFileOrDirectory(folder);
    // The answer comes after this method has returned, so the lambda holds the media's handle on
    // the live deck and not this object. The choice is remembered as the next starting point
    // whether or not the file could be opened.
    askForFile(dialog, QZ::UIA::FileDialog::eOpenFile, [live = m_pMedia->liveDeck()](const QZ::GP::FileName& chosen) {
        live.run([&chosen](TapeDeckBase& deck) { deck.open(chosen); });
        writeLoadFolder(chosen);
    });
}

bool TapeDeckBase::askForFile(const std::shared_ptr<QZ::UIA::FileDialog>& dialog, int action,
                              std::function<void(const QZ::GP::FileName&)> chosen) const
{
    QZ::VANE::DB::Database* database = getDatabase();
    QZ::VANE::DB::UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr;
    // Without an open window no chooser is shown, the result is false and the callback is never
    // called.
    if (ui == nullptr || !ui->hasOpenWindow())
        return false;
    auto* editor = dynamic_cast<QZ::VANE::DB::UIDatabaseKV*>(ui);
    // No loop of its own: the host's idle calls drive the chooser, and the
    // answer reaches the deck's live engine of that moment, if it still
    // exists (the file commands run on whatever the rack holds then).
    return QZ::UIA::FileDialog::open(dialog, QZ::UIA::FileDialog::eFileAction(action),
                                     editor != nullptr ? editor->getWindowBase() : nullptr,
                                     [chosen = std::move(chosen)](QZ::UIA::FileDialog& answered) {
                                         // An answer that names no file is dropped, so callbacks
                                         // need not test for it.
                                         if (answered.getFileName().isFile())
                                             chosen(answered.getFileName());
                                     });
}

bool TapeDeckBase::saveTo(const QZ::GP::FileName& target)
{
    const QZ::GP::FileName source = m_pMedia->loadedFile();
    if (!QZ::GP::FileManager::copyFileTo(source, target, true)) {
        report(kCantSaveMessage, eLogType::eError);
        return false;
    }
    // The deck moves on to the copy, so a state saved later names the file the user chose and not
    // the temporary take. The result tells of the copying alone.
    open(target);
    return true;
}

void TapeDeckBase::save()
{
    if (m_pMedia == nullptr || !isOpenableFile(m_pMedia->loadedFile()))
        return;
    auto dialog = std::make_shared<QZ::UIA::FileDialog>();
    dialog->setSelectedType(QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    QZ::GP::FileName initial;
    if (readLoadFolder(initial)) {
        initial.setNameExt("wav", false);
        dialog->setInitialFileOrDirectory(initial);
    }
    askForFile(dialog, QZ::UIA::FileDialog::eSaveFile, [live = m_pMedia->liveDeck()](const QZ::GP::FileName& chosen) {
        live.run([&chosen](TapeDeckBase& deck) { deck.saveTo(chosen); });
    });
}

void TapeDeckBase::newFile()
{
    // Record is switched on only after the take could be opened, so a failure does not leave the
    // deck armed by this call.
    if (openNewTake() && !getRec())
        storeFlag(m_bRec, true);
}

bool TapeDeckBase::openNewTake()
{
    if (m_pMedia == nullptr)
        return false;
    // The deck plays or records but does not do both, so the playback file is closed before the
    // take is created.
    if (isPlaybackOpen())
        m_pMedia->m_aPlayback.deInit();
    const QZ::GP::FileName name = newTakeName();
    m_pMedia->setLoadedFile(name);
    // Written in place: the take is a valid file under its name all along.
    QZ::MEDIA::AudioEncoderStream* stream =
        name.isFile() ? QZ::MEDIA::AudioStreamFactory::createEncoderStreamInPlace(name) : nullptr;
    if (stream == nullptr) {
        report(kCantCreateMessage, eLogType::eError);
        return false;
    }
    QZ::GP::FileName folder;
    if (readLoadFolder(folder)) {
        // The remembered folder is kept and only the name is replaced, so the next save dialog can
        // propose the take's name there.
        folder.setNameBody(name.getNameBody());
        writeLoadFolder(folder);
    }
    // A take that is still open is finished, with its messages, before the chain gets a new
    // stream.
    closeRecordingChain(true);
    const float rate = databaseRate();
    QZ::MEDIA::AudioStream::Info info = stream->getInfo();
    info.valid = true;
    info.sampleRate = static_cast<uint32_t>(rate);
    info.numChannels = 2;
    info.bitsPerSample = 24;
    // Two channels of 24 bits make 48 bits a frame, so 44100 gives 2116800 bits per second. This
    // line must follow any change of the two values above.
    info.bitRate = static_cast<uint32_t>(rate * 48.0f);
    info.seekable = true;
    stream->setInfo(info);
    auto& chain = m_pMedia->m_aRecording;
    chain.attachStream(stream, true);
    chain.init(1);
    chain.setTargetSampleRate(rate);
    // Set last in the set-up, as from here on the audio thread may write to the chain; it stays
    // off if the chain did not come up.
    m_pMedia->m_bRecordingUsable.store(chain.isInitialised());
    onOpen();
    setLoopStart(0.0f);
    setLoopEnd(1.0f);
    return true;
}

QZ::GP::FileName TapeDeckBase::getCurrentlyLoadedFile() const
{
    return m_pMedia != nullptr ? m_pMedia->loadedFile() : QZ::GP::FileName();
}

// Writes the file name, the session path and the Record state in the order readSaved expects. An
// empty name or path is written as well, so the layout does not change.
void TapeDeckBase::save(QZ::GP::Stream& stream) const
{
    // The user's settings name no take: it is the session's.
    const QZ::GP::FileName name =
        QZ::AB::SessionFiles::inUserSettings() ? QZ::GP::FileName() : getCurrentlyLoadedFile();
    // Named by saved state: the take must outlive this process.
    QZ::VANE::DB::TempFileManager::keepFile(name);
    name.write(stream);
    // The host's save maps the file into its session (copying or linking
    // it there as it sees fit; any other save maps nothing); only a file
    // that exists can be mapped.
    std::string sessionPath;
    QZ::AB::SessionFiles* files = sessionFiles();
    if (files != nullptr && isOpenableFile(name))
        sessionPath = files->abstractPath(name.getSystemPath(true));
    stream.writeString(sessionPath);
    stream.writeBoolean(getRec());
}

// Reads the record without touching the deck, so a damaged one can be refused before anything
// changes. Below kSessionPathVersion just the name is there, and the other fields keep their
// defaults.
TapeDeckBase::SavedFile TapeDeckBase::readSaved(QZ::GP::Stream& stream, int32_t version) const
{
    SavedFile saved;
    if (!saved.name.read(stream))
        throw QZ::VANE::DB::ChunkBlockError();
    if (version >= kSessionPathVersion) {
        saved.sessionPath = stream.readString();
        saved.wasRecording = stream.readBoolean();
        // One test after both reads is enough, as nothing is used before it.
        if (!stream.isOk())
            throw QZ::VANE::DB::ChunkBlockError();
    }
    return saved;
}

void TapeDeckBase::openSaved(const SavedFile& saved)
{
    // Older user settings may name a take of another session.
    if (QZ::AB::SessionFiles::inUserSettings())
        return;
    // The session's own path first (the session may have moved), then the
    // absolute name the state holds.
    QZ::GP::FileName inSession;
    if (!saved.sessionPath.empty()) {
        QZ::AB::SessionFiles* files = sessionFiles();
        std::string path = files != nullptr ? files->absolutePath(saved.sessionPath) : std::string();
        // A stored path that could not be resolved is still usable if it is absolute, that is, if
        // it begins with a slash.
        if (path.empty() && saved.sessionPath.front() == '/')
            path = saved.sessionPath;
        if (!path.empty())
            inSession.setFullFromSystemPath(path);
    }
    const QZ::GP::FileName* candidates[] = {&inSession, &saved.name};
    for (const QZ::GP::FileName* candidate : candidates) {
        // The first name that exists is opened and the search ends there. If neither exists, the
        // deck keeps its file and the user is told.
        if (isOpenableFile(*candidate)) {
            open(*candidate);
            // A session saved while the deck recorded: the host restores
            // Record on with it, which must not replace this take.
            if (saved.wasRecording)
                std::atomic_ref<int32_t>(m_iRecordHoldFrames).store(int32_t(databaseRate() * kRecordHoldSeconds),
                                                                    std::memory_order_relaxed);
            return;
        }
    }
    // The message names the path in the session if one was found, otherwise the name from the
    // state.
    const QZ::GP::FileName& missing = inSession.isFile() ? inSession : saved.name;
    // Once per restore, though it reads the state twice (a trial, then the
    // real load).
    if (!missing.isEmpty() && QZ::AB::SessionFiles::tellOncePerCall(missing.getFull()))
        report(std::string(kMissingFileMessage) + missing.getSystemPath(false), eLogType::eWarning);
}

void TapeDeckBase::doBackgroundWork()
{
    if (m_pMedia == nullptr)
        return;
    // The order of the three steps matters: the old take is finished before a new one starts, and
    // reopening comes last.
    if (loadFlag(m_bFinishPending)) {
        storeFlag(m_bFinishPending, false);
        closeRecordingChain(true);
    }
    if (loadFlag(m_bNewFilePending)) {
        // Record is tested again, since it may have been switched off between the press and this
        // run.
        if (getRec() && !isRecordingOpen())
            openNewTake();
        // Cleared only now: a disarm while the take was created schedules
        // its finish.
        storeFlag(m_bNewFilePending, false);
        // Disarmed while the file was being created: the fresh take is closed at once. Otherwise a
        // Play pressed meanwhile starts now.
        if (!getRec())
            closeRecordingChain(true);
        else
            startPendingPlay();
    }
    if (isReopenPending()) {
        open(m_pMedia->loadedFile());
        // Cleared only after open() is done, so startPendingPlay on another thread does not start
        // a half-prepared chain; the call below catches such a press.
        storeFlag(m_bReopenPending, false);
        startPendingPlay();
    }
}

// Ends a take on the calling thread, without the worker. Both flags go off first, so open()
// already works in playback mode; it closes the recording chain and loads the take.
void TapeDeckBase::finishRecording()
{
    if (!isRecordingOpen())
        return;
    storeFlag(m_bRec, false);
    storeFlag(m_bPlay, false);
    open(m_pMedia->loadedFile());
    // The take is open again by now, so a reopen left over from Stop must not make the worker load
    // it a second time.
    storeFlag(m_bReopenPending, false);
}

} // namespace QZ::VANE::COMP
