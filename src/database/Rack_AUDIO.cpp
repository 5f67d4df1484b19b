#include "src/database/Rack_AUDIO.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "gp/src/Common/HThread_GP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/BackgroundWorkComponent_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/FadeGains_COMP.h"
#include "src/components/Framework/MidiEvent_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/components/Framework/SplitBaseNumbering_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <immintrin.h>

namespace QZ::VANE::AUDIO {

using COMP::AudioSystemData;
using COMP::Component;
using COMP::ComponentAudioData;
using COMP::ComponentCallData;

namespace {

// The swap fades the rack's output out and in over 10 ms of samples.
constexpr float kSwapFadeSeconds = 0.01f;
// The block's first slot starts 1 to 32 bytes in, on a 32-byte boundary.
constexpr int64_t kSlotAlignment = 32;
// No piece may be longer than the components' 128-frame output buffers.
constexpr int32_t kLongestPiece = 128;
// The host runs the instance while a processing call began within twice the
// longest recent stretch, and at least within this time.
constexpr int64_t kRunningGapNanoseconds = 100'000'000;
// A compile waiting for the audio thread looks this often whether the host
// still runs the instance.
constexpr int kRunningCheckMilliseconds = 5;

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DB::HostAutomationDB* hostAutomationOf(DB::Database* database)
{
    DB::RealTimeControlDB* control = database->getRealTimeControlDB();
    return control != nullptr ? control->getHostAutomationDB() : nullptr;
}

// The largest absolute value of n samples, eight at a time in two vectors
// of running maxima. A NaN sample is passed over (the maximum is the second
// operand of maxps when either is NaN), as std::max(m, fabs(x)) does.
float peakOfSamples(const float* samples, int n)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 m0 = _mm_setzero_ps();
    __m128 m1 = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude), m1);
    }
    m0 = _mm_max_ps(m1, m0);
    for (; i < n; ++i)
        m0 = _mm_max_ps(_mm_and_ps(_mm_load_ss(samples + i), magnitude), m0); // the other lanes hold 0
    m0 = _mm_max_ps(_mm_movehl_ps(m0, m0), m0);
    m0 = _mm_max_ss(_mm_shuffle_ps(m0, m0, 1), m0);
    return _mm_cvtss_f32(m0);
}

// n samples to +0, four a store, sixteen a step: for the few dozen samples
// of a stretch far quicker than the string store a fill compiles to, whose
// start-up costs more than the stores themselves.
void clearSamples(float* samples, uint32_t n)
{
    const __m128 zero = _mm_setzero_ps();
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_ps(samples + i, zero);
        _mm_storeu_ps(samples + i + 4, zero);
        _mm_storeu_ps(samples + i + 8, zero);
        _mm_storeu_ps(samples + i + 12, zero);
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(samples + i, zero);
    for (; i < n; ++i)
        samples[i] = 0.0f;
}

// clearSamples for both channels of a pair, eight samples a store with AVX:
// 32 samples of each channel a turn (the turn written out), then eights,
// then single samples; a stretch of whole turns leaves after its last.
[[gnu::target("avx")]] void clearPairAvx(float* first, float* second, uint32_t n)
{
    const __m256 zero = _mm256_setzero_ps();
    uint32_t i = 0;
    if (n >= 32) {
        do {
            _mm256_storeu_ps(first + i, zero);
            _mm256_storeu_ps(first + i + 8, zero);
            _mm256_storeu_ps(first + i + 16, zero);
            _mm256_storeu_ps(first + i + 24, zero);
            _mm256_storeu_ps(second + i, zero);
            _mm256_storeu_ps(second + i + 8, zero);
            _mm256_storeu_ps(second + i + 16, zero);
            _mm256_storeu_ps(second + i + 24, zero);
            i += 32;
        } while (i + 32 <= n);
        if (i == n)
            return;
    }
    for (; i + 8 <= n; i += 8) {
        _mm256_storeu_ps(first + i, zero);
        _mm256_storeu_ps(second + i, zero);
    }
    for (; i < n; ++i) {
        first[i] = 0.0f;
        second[i] = 0.0f;
    }
}

void clearPair(float* first, float* second, uint32_t n)
{
    if (QZ::DSP::CpuFeatures::hasAvx()) {
        clearPairAvx(first, second, n);
        return;
    }
    clearSamples(first, n);
    clearSamples(second, n);
}

void raisePeak(std::atomic<float>& level, float peak)
{
    if (peak > level.load(std::memory_order_relaxed))
        level.store(peak, std::memory_order_relaxed);
}

// Raises left and right from the first one or two channels of a table.
void raisePeaks(std::atomic<float>& left, std::atomic<float>& right, float* const* channels, int count, int offset,
                int frames)
{
    if (channels == nullptr || count <= 0 || channels[0] == nullptr)
        return;
    const float first = peakOfSamples(channels[0] + offset, frames);
    raisePeak(left, first);
    if (count == 1)
        raisePeak(right, first);
    else if (channels[1] != nullptr)
        raisePeak(right, peakOfSamples(channels[1] + offset, frames));
}

} // namespace

// Marks one processing call of the audio thread (the call count is odd
// while it lives): a compiling thread that claims the lists waits for the
// call in progress. It reads the hand-over state once, after counting itself.
// Calls nest (a MIDI walk inside a stretch, from the controller events the
// controller-rate work drains): only the outermost one counts, so the count
// stays odd until the lists are left, and an inner call reads the state the
// outer one read.
class Rack::AudioCall {
public:
    explicit AudioCall(Rack& rack) : m_rRack(rack)
    {
        if (m_rRack.m_iAudioCallDepth++ == 0) {
            // The clock costs as much as a small unit's block: the host
            // block's start, when its caller noted it, stands for the call's.
            const int64_t start = m_rRack.m_iHostBlockStart;
            m_rRack.m_iLastCallStart.store(start != 0 ? start : steadyNanoseconds(), std::memory_order_relaxed);
            m_rRack.m_uAudioCalls.fetch_add(1, std::memory_order_seq_cst);
            m_rRack.m_iOuterCallState = m_rRack.m_iSwapState.load(std::memory_order_seq_cst);
        }
        m_iState = m_rRack.m_iOuterCallState;
    }
    ~AudioCall()
    {
        // The processing thread alone counts the calls (its depth is its
        // own): the count's end needs a release store, no locked addition.
        if (--m_rRack.m_iAudioCallDepth == 0)
            m_rRack.m_uAudioCalls.store(m_rRack.m_uAudioCalls.load(std::memory_order_relaxed) + 1,
                                        std::memory_order_release);
    }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;

    bool mayUseLists() const { return m_iState == eSwapIdle || m_iState == eSwapPending; }
    bool isSwapPending() const { return m_iState == eSwapPending; }

private:
    Rack& m_rRack;
    int32_t m_iState;
};

void Rack::PeakLevels::reset()
{
    for (std::atomic<float>* level : {&m_fInputLeft, &m_fInputRight, &m_fOutputLeft, &m_fOutputRight})
        level->store(0.0f, std::memory_order_relaxed);
}

bool Rack::PeakLevels::take(float& inputLeft, float& inputRight, float& outputLeft, float& outputRight)
{
    const bool measuring = m_bMeasuring.load(std::memory_order_acquire);
    m_bRead.store(true, std::memory_order_release);
    if (!measuring)
        return false;
    inputLeft = m_fInputLeft.load(std::memory_order_relaxed);
    inputRight = m_fInputRight.load(std::memory_order_relaxed);
    outputLeft = m_fOutputLeft.load(std::memory_order_relaxed);
    outputRight = m_fOutputRight.load(std::memory_order_relaxed);
    reset();
    return true;
}

void Rack::PeakLevels::beginBlock(float rate)
{
    if (m_bRead.load(std::memory_order_relaxed) && m_bRead.exchange(false, std::memory_order_acquire)) {
        if (!measuresBlock())
            reset(); // what was left when the last reader went away
        m_iWindowFrames = std::max<int64_t>(1, std::llround(double(rate) * kReaderWindowSeconds));
        m_bMeasuring.store(true, std::memory_order_release);
    }
}

void Rack::PeakLevels::endBlock(int frames)
{
    if (!measuresBlock())
        return;
    m_iWindowFrames -= frames;
    if (m_iWindowFrames <= 0)
        m_bMeasuring.store(false, std::memory_order_relaxed);
}

Rack::Rack()
    : m_pConverters(new QZ::DSP::SampleRateConverter[2])
{
    m_aAuxBus.allocateBuffers(2, kAuxFrames);
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(m_aAuxBus.getChannel(c), kAuxFrames, 0.0f);
    m_aHiResInput.allocateBuffers(2, kHiResPieceFrames);
    // A factor-2 conversion of a piece gives twice its frames; the margin
    // keeps a converter that asks for a frame more within the buffers.
    m_aUpBlock.allocateBuffers(2, 2 * kHiResPieceFrames + 8);
    m_aDownBlock.allocateBuffers(2, 2 * kHiResPieceFrames + 8);
    m_aHostInputView.setupEmpty(2);
    m_aHostOutputView.setupEmpty(2);
    m_aSwapEvent.create();
}

Rack::~Rack()
{
    m_aBackgroundWork.stop();
    m_aSwapEvent.destroy();
    delete[] m_aBlockA.m_pData;
    delete[] m_aBlockB.m_pData;
}

Component* Rack::getComponentList() const
{
    return m_pDatabase != nullptr && m_pDBRack != nullptr ? m_pDBRack->getComponentList() : nullptr;
}

void Rack::setSampleRate(float sampleRate)
{
    m_pConverters[0].init(sampleRate, 2.0f * sampleRate, 2, QZ::DSP::SampleRateConverter::eQualityHigh);
    m_pConverters[1].init(2.0f * sampleRate, sampleRate, 2, QZ::DSP::SampleRateConverter::eQualityHigh);
    if (m_pDatabase != nullptr) {
        if (COMP::Stompdesk2Interface* stompdesk = m_pDatabase->getStompdesk2Interface())
            stompdesk->setSampleRate(sampleRate);
    }
}

float Rack::getDatabaseSampleRate() const
{
    return m_pDatabase != nullptr ? m_pDatabase->getSampleRate() : 0.0f;
}

int32_t Rack::getSwapFadeLength() const
{
    // Rounded explicitly: the audio thread computes it with the floating-point
    // unit rounding toward minus infinity.
    return static_cast<int32_t>(std::lround(kSwapFadeSeconds * getDatabaseSampleRate()));
}

bool Rack::isHostCalling() const
{
    if ((m_uAudioCalls.load(std::memory_order_acquire) & 1u) != 0)
        return true;
    const int64_t gap = std::max(kRunningGapNanoseconds, 2 * m_iLastStretchNanoseconds.load(std::memory_order_relaxed));
    const int64_t start = m_iLastCallStart.load(std::memory_order_relaxed);
    return start != 0 && steadyNanoseconds() - start < gap;
}

bool Rack::isAudioRunning() const
{
    DB::SoundDatabase* sound = m_pDatabase != nullptr ? m_pDatabase->getSoundDatabase() : nullptr;
    return sound != nullptr && sound->getAudioEnabled();
}

void Rack::resetComponentStates()
{
    RackBlocker blocker;
    block(blocker, eRackReadAccess);
    for (Component* c = getComponentList(); c != nullptr; c = c->getNext()) {
        // A unit's resume clears its kernel's state; it is already on, so
        // its switch stays as it is.
        if (!c->isFix() && !c->isSuspended() && c->getAudio() != nullptr)
            c->getAudio()->resume();
    }
}

// ---- locks and look-ups

void Rack::block(RackBlocker& blocker, eRackBlockingModes mode)
{
    switch (mode) {
    case eRackStructureEdit:
    case eRackParameterEdit:
    case eRackControlEdit:
    case eRackExclusiveEdit:
        blocker.setLockUndoBuffer(m_pDatabase != nullptr ? m_pDatabase->getUndoBuffer() : nullptr);
        break;
    default:
        break;
    }
    switch (mode) {
    case eRackReadAccess:
    case eRackViewAccess:
    case eRackControlEdit:
        m_aRackLock.getReadLock(blocker);
        break;
    case eRackStructureEdit:
    case eRackExclusiveEdit:
        m_aRackLock.getWriteLock(blocker);
        break;
    default:
        break;
    }
}

ComponentAudioData* Rack::getComponentAudioData(Component* component, RackBlocker& blocker)
{
    ComponentAudioData* live = component->getAudioDataPointer();
    if (component->isPluggedIn() && live != nullptr) {
        block(blocker, eRackAudioAccess);
        return live;
    }
    COMP::ComponentAudio* audio = component->getAudio();
    return audio != nullptr ? audio->getInternalAudioDataCopy() : nullptr;
}

// ---- compilation

int64_t Rack::getNeededMemorySize() const
{
    int64_t size = 0;
    for (Component* c = getComponentList(); c != nullptr; c = c->getNext()) {
        if (c->getAudio() != nullptr)
            size += c->getAudio()->getComponentAudioDataSize();
    }
    return size;
}

void Rack::setupSplits()
{
    int depth = 0;
    int index = 0;
    for (Component* c = getComponentList(); c != nullptr; c = c->getNext()) {
        const int mode = c->getSignalFlowMode();
        if (mode == 1) {
            ++depth;
            ++index;
            if (auto* split = dynamic_cast<COMP::SplitBaseNumbering*>(c)) {
                split->setSplitBaseDepth(depth);
                split->setSplitBaseIndex(index);
            }
        } else if (mode == 2) {
            --depth;
        }
    }
}

void Rack::compile()
{
    DB::Database* database = m_pDatabase;
    if (database == nullptr)
        return;
    ComponentSet leaving;
    for (const CallList* list : {&m_pActiveCallLists->m_aBufferList, &m_pActiveCallLists->m_aControllerRateList,
                                 &m_pActiveCallLists->m_aMidiList})
        mergeInCallList(leaving, *list);
    buildIntermediate(); // a failure here changes nothing that runs

    if (DB::HostAutomationDB* automation = hostAutomationOf(database))
        automation->clearHostAutomationConnections();
    takeOverFromAudio();
    std::exception_ptr failure;
    try {
        handOver(leaving);
    } catch (...) {
        failure = std::current_exception();
    }

    for (Component* gone : leaving)
        gone->onCompilationRemovalFinished();
    if (DB::HostAutomationDB* automation = hostAutomationOf(database))
        automation->refreshHostAutomationConnections();
    if (DB::ComponentsDatabase* registry = database->getComponentsDatabase())
        registry->onSafeDeletionTime();
    if (failure)
        std::rethrow_exception(failure);
}

void Rack::allocateIntermediateBlock(int64_t size)
{
    if (size > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc(); // the block's size is a signed 32-bit count
    tDataBlock& record = *m_pIntermediateBlock;
    if (record.m_iSize == size && record.m_pData != nullptr)
        return; // same size: the allocation is used again
    delete[] record.m_pData;
    record.m_pData = nullptr;
    record.m_iSize = 0;
    record.m_pData = new uint8_t[static_cast<size_t>(size)];
    record.m_iSize = static_cast<int32_t>(size);
}

void Rack::buildIntermediate()
{
    allocateIntermediateBlock(getNeededMemorySize() + kSlotAlignment);
    CallLists& lists = *m_pIntermediateCallLists;
    lists.m_aBufferList.clear();
    lists.m_aControllerRateList.clear();
    lists.m_aMidiList.clear();
    m_aIntermediateSlots.clear();
    setupSplits();

    const auto address = reinterpret_cast<uintptr_t>(m_pIntermediateBlock->m_pData);
    int64_t offset = kSlotAlignment - static_cast<int64_t>(address % kSlotAlignment);
    for (Component* c = getComponentList(); c != nullptr; c = c->getNext()) {
        if (c->getAudio() == nullptr)
            continue; // not configured: nothing to run
        ComponentCallData entry;
        entry.init(c, static_cast<int>(offset));
        bool listed = false;
        if (entry.getBufferFunction() != nullptr) {
            lists.m_aBufferList.push_back(entry);
            listed = true;
        }
        if (entry.getControllerRateFunction() != nullptr) {
            lists.m_aControllerRateList.push_back(entry);
            listed = true;
        }
        if (c->wantsMIDI()) {
            lists.m_aMidiList.push_back(entry);
            listed = true;
        }
        if (listed) {
            m_aIntermediateSlots.push_back(entry);
            offset += c->getAudio()->getComponentAudioDataSize();
        }
    }
}

void Rack::takeOverFromAudio()
{
    m_iSwapState.store(eSwapPending, std::memory_order_seq_cst);
    if (isAudioRunning()) {
        // Wait for the fade-out while the host runs the instance; a host that
        // does not call it (activated, not running) gets the swap at once.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kSwapWaitMilliseconds);
        while (m_iSwapState.load(std::memory_order_acquire) != eSwapParked && isHostCalling()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                m_uSwapTimeouts.fetch_add(1, std::memory_order_relaxed);
                break;
            }
            m_aSwapEvent.wait(static_cast<int>(std::min<int64_t>(left, kRunningCheckMilliseconds)));
        }
    }
    int32_t expected = eSwapPending;
    if (!m_iSwapState.compare_exchange_strong(expected, eSwapClaimed, std::memory_order_seq_cst))
        return; // parked: the audio thread has left the lists
    m_uSelfSwaps.fetch_add(1, std::memory_order_relaxed);
    // A processing call that began before the claim still uses the lists;
    // later ones see the claim and stay away.
    const uint32_t calls = m_uAudioCalls.load(std::memory_order_seq_cst);
    if ((calls & 1u) != 0) {
        while (m_uAudioCalls.load(std::memory_order_acquire) == calls) {
            m_uClaimWaitPolls.fetch_add(1, std::memory_order_release);
            QZ::GP::HThread::yieldCurrentThread();
        }
    }
}

void Rack::handOver(ComponentSet& leaving)
{
    // Whatever happens below, the audio thread gets complete lists back.
    struct Release {
        Rack& rack;
        ~Release() { rack.m_iSwapState.store(eSwapIdle, std::memory_order_release); }
    } release{*this};

    QZ::DSP::TimeInfoManager& timeInfo = m_pDatabase->getTimeInfoManager();
    timeInfo.unregisterAll();
    for (CallList* list : {&m_pActiveCallLists->m_aBufferList, &m_pActiveCallLists->m_aControllerRateList,
                           &m_pActiveCallLists->m_aMidiList})
        doPlugOut(*list);

    std::exception_ptr failure;
    for (const ComponentCallData& entry : m_aIntermediateSlots) {
        Component* c = entry.getComponent();
        COMP::ComponentAudio* audio = c->getAudio();
        auto* slot = reinterpret_cast<ComponentAudioData*>(m_pIntermediateBlock->m_pData + entry.getOffset());
        audio->restoreAudioDataState(slot);
        slot->setModulators(&audio->getModulators());
        c->setAudioDataPointer(slot);
        try {
            slot->registerAtTimeInfoManager(timeInfo);
        } catch (...) {
            if (!failure)
                failure = std::current_exception(); // the component runs without tempo
        }
    }

    CallLists& next = *m_pIntermediateCallLists;
    for (CallList* list : {&next.m_aBufferList, &next.m_aControllerRateList, &next.m_aMidiList})
        doPlugIn(*list);
    for (CallList* list : {&next.m_aBufferList, &next.m_aControllerRateList, &next.m_aMidiList})
        removeCallList(leaving, *list);
    for (CallList* list : {&next.m_aBufferList, &next.m_aControllerRateList, &next.m_aMidiList})
        setupConnections(*list);
    // After the connections: whether a unit's inputs are fed is known now
    // and stays so until the next hand-over.
    for (ComponentCallData& entry : next.m_aBufferList)
        entry.takeUnfadedFunction(liveDataIn(m_pIntermediateBlock->m_pData, entry));
    swapIntermediateAndActive();
    if (failure)
        std::rethrow_exception(failure);
}

void Rack::swapIntermediateAndActive()
{
    std::swap(m_pActiveCallLists, m_pIntermediateCallLists);
    std::swap(m_pActiveBlock, m_pIntermediateBlock);
    // The fade runs over the length in force at the swap, whatever the rate
    // does meanwhile: its gain never leaves 0..1.
    m_iSwapFadeLength = std::max<int32_t>(1, getSwapFadeLength());
    m_iSwapCountdown = -m_iSwapFadeLength;
    m_bFadeOutStarted = false;
    // The new lists start with the controller-rate work, as a new rack's do:
    // components plugged in now (a restored state, an inserted amplifier)
    // set up what their buffer functions use there, and a host whose blocks
    // left the period part-way (blocks of 100 or 1000 frames, cycles split
    // at automation points) must not hand them a piece before it.
    m_iSamplesIntoControlPeriod = kLongestPiece;
}

void Rack::doPlugOut(CallList& list)
{
    for (const ComponentCallData& entry : list) {
        Component* c = entry.getComponent();
        if (c->isPluggedIn()) {
            c->getAudio()->storeAudioDataState(liveDataOf(entry));
            c->setPluggedOut();
        }
    }
}

void Rack::doPlugIn(CallList& list)
{
    for (const ComponentCallData& entry : list) {
        Component* c = entry.getComponent();
        if (!c->isPluggedIn()) {
            c->setPluggedIn();
            c->getAudio()->onRecompile();
        }
    }
}

void Rack::setupConnections(CallList& list)
{
    for (const ComponentCallData& entry : list)
        entry.getComponent()->getAudio()->setupConnections();
}

void Rack::mergeInCallList(ComponentSet& set, const CallList& list)
{
    for (const ComponentCallData& entry : list)
        set.insert(entry.getComponent());
}

void Rack::removeCallList(ComponentSet& set, const CallList& list)
{
    for (const ComponentCallData& entry : list)
        set.erase(entry.getComponent());
}

// ---- the audio thread

void Rack::doAudio(AudioSystemData* data)
{
    AudioCall call(*this);
    const int offset = data->m_iOffset;
    const int frames = data->m_iFrames;
    if (frames <= 0)
        return;
    // To the nanosecond below (a conversion, not the library's rounding
    // call): it only tells how soon the host calls again.
    const float rate = getDatabaseSampleRate();
    if (rate > 0.0f)
        m_iLastStretchNanoseconds.store(static_cast<int64_t>(1e9 * frames / rate), std::memory_order_relaxed);
    if (m_pDatabase == nullptr || !call.mayUseLists()) {
        // Parked for a swap (or without Database): silence, reported later
        // as samples the components skipped.
        silenceOutputs(data, offset, frames);
        m_iParkedSkipped += frames;
        return;
    }
    // Notifications wait for the main thread: in the caller's deferral when
    // it holds one on this queue, else in the rack's own.
    std::optional<COMP::NotificationQueue::Deferral> deferral;
    if (!data->m_bDeferred)
        deferral.emplace(m_pDatabase->getNotificationQueue());

    if (call.isSwapPending() && !m_bFadeOutStarted) {
        // The fade-out starts from the gain a running fade-in has reached.
        const int32_t length = m_iSwapFadeLength;
        m_iSwapCountdown = m_iSwapCountdown < 0 ? std::max(0, length + m_iSwapCountdown) : length;
        m_bFadeOutStarted = true;
    }
    if (call.isSwapPending() && m_iSwapCountdown == 0) {
        silenceOutputs(data, offset, frames);
        m_iParkedSkipped += frames;
        park();
        return;
    }

    data->m_iSkipped += m_iParkedSkipped;
    m_iParkedSkipped = 0;
    DB::SoundDatabase* sound = m_pDatabase->getSoundDatabase();
    const bool hiRes = sound != nullptr && sound->getHiResolutionMode();
    m_aPeakLevels.beginBlock(rate);
    if (hiRes && (data->m_iNumInputChannels > 0 || data->m_iNumOutputChannels > 0))
        doDoubleRate(data);
    else
        doBufferWise(data);
    m_aPeakLevels.endBlock(frames);
    applySwapFade(data, offset, frames);
    data->m_iSkipped = 0;

    if (call.isSwapPending() && m_iSwapCountdown == 0)
        park();
}

void Rack::park()
{
    // Faded out: the lists are free for the compiling thread (unless it has
    // claimed them meanwhile).
    int32_t expected = eSwapPending;
    if (m_iSwapState.compare_exchange_strong(expected, eSwapParked, std::memory_order_seq_cst))
        m_aSwapEvent.signal();
}

void Rack::silenceOutputs(AudioSystemData* data, int offset, int frames)
{
    for (int c = 0; c < data->m_iNumOutputChannels; ++c) {
        if (data->m_ppOutputs != nullptr && data->m_ppOutputs[c] != nullptr)
            std::fill_n(data->m_ppOutputs[c] + offset, frames, 0.0f);
    }
}

void Rack::applySwapFade(AudioSystemData* data, int offset, int frames)
{
    int32_t& countdown = m_iSwapCountdown;
    if (countdown == 0 || frames <= 0)
        return;
    // Frame-exact: a frame's gain is its place in the fade over the fade's
    // length, whatever the host's blocks, so every block size gives the same
    // bits. The fade-out ends at 0 on the frame the countdown runs out (the
    // rest of the stretch is silent, as the parked calls after it are); the
    // fade-in ends at 1 on its last frame and leaves the rest as it is.
    const bool fadingOut = countdown > 0;
    const int32_t left = fadingOut ? countdown : -countdown;
    const int32_t n = std::min(frames, left);
    const int32_t length = m_iSwapFadeLength;
    const auto gainAt = [&](int32_t i) {
        // Frames of the fade still to come after frame i.
        const int32_t toCome = left - i;
        return fadingOut ? static_cast<float>(toCome) / static_cast<float>(length)
                         : static_cast<float>(length - toCome) / static_cast<float>(length);
    };
    countdown += fadingOut ? -n : n;
    if (data->m_ppOutputs == nullptr)
        return;
    for (int c = 0; c < data->m_iNumOutputChannels; ++c) {
        float* out = data->m_ppOutputs[c];
        if (out == nullptr)
            continue;
        out += offset;
        for (int32_t i = 0; i < n; ++i)
            out[i] *= gainAt(i);
        if (fadingOut)
            std::fill(out + n, out + frames, 0.0f);
    }
}

void Rack::doBufferWise(AudioSystemData* data)
{
    const int period = std::clamp(m_pDatabase->getControlPeriod(), 1, kLongestPiece);
    const bool metering = m_aPeakLevels.measuresBlock();
    int remaining = data->m_iFrames;
    while (remaining > 0) {
        const int piece = std::min(remaining, period - m_iSamplesIntoControlPeriod);
        data->m_iFrames = piece;
        if (piece <= 0) {
            doControllerRate(data);
            continue;
        }
        if (metering)
            findMaxInputLevels(data, piece);
        doAudioLoop(data, piece);
        if (metering)
            findMaxOutputLevels(data, piece);
        remaining -= piece;
        m_iSamplesIntoControlPeriod += piece;
        data->m_iOffset += piece;
        data->m_iSkipped = 0;
    }
}

void Rack::doControllerRate(AudioSystemData* data)
{
    const int period = std::clamp(m_pDatabase->getControlPeriod(), 1, kLongestPiece);
    if (period > m_iSamplesIntoControlPeriod)
        return;
    for (const ComponentCallData& entry : m_pActiveCallLists->m_aControllerRateList) {
        Component* c = entry.getComponent();
        ComponentAudioData* live = liveDataOf(entry);
        // Units without a buffer function switch at once, without a fade.
        if (entry.getBufferFunction() == nullptr && live->isOn() == c->isSuspended()) {
            if (live->isOn())
                c->resume();
            else
                c->suspend();
            live->setFadeCounter(0);
        }
        if (!c->isSuspended())
            entry.getControllerRateFunction()(live, data);
    }
    if (DB::RealTimeControlDB* control = m_pDatabase->getRealTimeControlDB()) {
        if (DB::ModulationDatabase* modulation = control->getModulationDB())
            modulation->fireModulations();
    }
    if (COMP::Stompdesk2Interface* stompdesk = m_pDatabase->getStompdesk2Interface())
        stompdesk->onControlRate();
    if (AudioClassLink* audioClass = m_pDatabase->getIInstrument()) {
        if (audioClass->hasQueuedEvents())
            audioClass->dequeueEvents();
    }
    m_iSamplesIntoControlPeriod = 0;
}

void Rack::doAudioLoop(AudioSystemData* data, int frames)
{
    // The tool bus's adders and Audio Out use the stretch's frames only.
    const auto cleared = static_cast<uint32_t>(std::clamp(frames, 0, static_cast<int>(kAuxFrames)));
    clearPair(m_aAuxBus.getChannel(0), m_aAuxBus.getChannel(1), cleared);
    // The lists and the data block change only while the audio thread is
    // parked (swapIntermediateAndActive), never within a call.
    uint8_t* const block = m_pActiveBlock->m_pData;
    for (const ComponentCallData& entry : m_pActiveCallLists->m_aBufferList) {
        ComponentAudioData* live = liveDataIn(block, entry);
        // At full gain with its inputs fed the unit runs as it is: its buffer
        // function would only find that out. The loop's own path is that
        // call; every other entry goes out of line.
        const COMP::UnfadedFunction unfaded = entry.getUnfadedFunction();
        if (unfaded != nullptr && COMP::FadeGains::playsAtFullGain(entry.getComponent(), live)) [[likely]]
            unfaded(live, data, frames);
        else
            runThroughBufferFunction(entry, live, data, frames);
    }
}

[[gnu::noinline]] void Rack::runThroughBufferFunction(const ComponentCallData& entry, ComponentAudioData* live,
                                                      AudioSystemData* data, int frames)
{
    if (COMP::FadeGains::playsAtFullGain(entry.getComponent(), live)) {
        entry.getBufferFunction()(live, data, frames, 1.0f, 1.0f);
        return;
    }
    float gainStart = 1.0f;
    float gainEnd = 1.0f;
    COMP::FadeGains::compute(entry.getComponent(), live, getDatabaseSampleRate(), frames, gainStart, gainEnd);
    entry.getBufferFunction()(live, data, frames, gainStart, gainEnd);
}

void Rack::findMaxInputLevels(AudioSystemData* data, int frames)
{
    raisePeaks(m_aPeakLevels.m_fInputLeft, m_aPeakLevels.m_fInputRight, data->m_ppInputs, data->m_iNumInputChannels,
               data->m_iOffset, frames);
}

void Rack::findMaxOutputLevels(AudioSystemData* data, int frames)
{
    raisePeaks(m_aPeakLevels.m_fOutputLeft, m_aPeakLevels.m_fOutputRight, data->m_ppOutputs,
               data->m_iNumOutputChannels, data->m_iOffset, frames);
}

void Rack::doTimeInfo(const QZ::AB::TimeInfo* info)
{
    AudioCall call(*this);
    if (m_pDatabase == nullptr || !call.mayUseLists())
        return; // the listeners are being moved; the next block tells them
    m_pDatabase->getTimeInfoManager().setTimeInfo(info);
}

void Rack::doMidiEvent(COMP::MidiEvent& event)
{
    AudioCall call(*this);
    if (m_pDatabase == nullptr || !call.mayUseLists())
        return; // the components are being moved: the event is dropped
    COMP::NotificationQueue::Deferral deferral(m_pDatabase->getNotificationQueue());
    for (const ComponentCallData& entry : m_pActiveCallLists->m_aMidiList)
        entry.getComponent()->getAudio()->doMidi(liveDataOf(entry), &event);
}

// ---- the double-rate path

void Rack::doDoubleRate(AudioSystemData* data)
{
    const int start = data->m_iOffset;
    const int frames = data->m_iFrames;
    for (int done = 0; done < frames;) {
        const int piece = std::min(frames - done, static_cast<int>(kHiResPieceFrames));
        doDoubleRatePiece(data, start + done, piece);
        done += piece;
    }
    data->m_iOffset = start + frames;
}

void Rack::doDoubleRatePiece(AudioSystemData* data, int offset, int frames)
{
    const auto hostFrames = static_cast<uint32_t>(frames);
    // The input at the host rate: both host channels, a mono channel on both
    // sides, or silence.
    const QZ::AB::ConstAudioBlock* input = &m_aHiResInput;
    m_aHiResInput.setFrameCount(hostFrames);
    if (data->m_iNumInputChannels == 2) {
        float* channels[2] = {data->m_ppInputs[0] + offset, data->m_ppInputs[1] + offset};
        m_aHostInputView.wrapBuffers(channels, hostFrames);
        input = &m_aHostInputView;
    } else if (data->m_iNumInputChannels == 1) {
        std::copy_n(data->m_ppInputs[0] + offset, frames, m_aHiResInput.getChannel(0));
        std::copy_n(data->m_ppInputs[0] + offset, frames, m_aHiResInput.getChannel(1));
    } else {
        std::fill_n(m_aHiResInput.getChannel(0), frames, 0.0f);
        std::fill_n(m_aHiResInput.getChannel(1), frames, 0.0f);
    }

    const uint32_t doubled =
        std::min(m_pConverters[0].getOutputFramesFor(hostFrames), m_aUpBlock.getFrameCapacity());
    m_aUpBlock.setFrameCount(doubled);
    m_pConverters[0].convert(*input, m_aUpBlock);
    m_aDownBlock.setFrameCount(doubled);

    AudioSystemData twice;
    twice.m_ppInputs = const_cast<float**>(m_aUpBlock.getChannelTable());
    twice.m_ppOutputs = const_cast<float**>(m_aDownBlock.getChannelTable());
    twice.m_iNumInputChannels = data->m_iNumInputChannels;
    twice.m_iNumOutputChannels = data->m_iNumOutputChannels;
    twice.m_iFrames = static_cast<int>(doubled);
    twice.m_iOffset = 0;
    twice.m_iSkipped = data->m_iSkipped;
    doBufferWise(&twice);
    data->m_iSkipped = 0;

    if (data->m_iNumOutputChannels == 2) {
        float* channels[2] = {data->m_ppOutputs[0] + offset, data->m_ppOutputs[1] + offset};
        m_aHostOutputView.wrapBuffers(channels, hostFrames);
        m_pConverters[1].convert(m_aDownBlock, m_aHostOutputView);
    } else if (data->m_iNumOutputChannels == 1) {
        m_aHiResInput.setFrameCount(hostFrames);
        m_pConverters[1].convert(m_aDownBlock, m_aHiResInput);
        std::copy_n(m_aHiResInput.getChannel(0), frames, data->m_ppOutputs[0] + offset);
    }
}

// ---- the background worker

void Rack::wakeBackgroundThread()
{
    m_aBackgroundWork.wake();
}

void Rack::doBackgroundThreadWork()
{
    DB::Database* database = m_pDatabase;
    if (database == nullptr || !database->isInitialized() || m_pDBRack == nullptr)
        return;
    Component* decks[2] = {m_pDBRack->getPlayer(), m_pDBRack->getSecondPlayer()};
    bool pending = false;
    {
        QZ::PM::UndoBuffer* undo = database->getUndoBuffer();
        undo->lockCriticalSection();
        RackBlocker blocker;
        for (Component* deck : decks) {
            if (auto* worker = dynamic_cast<COMP::BackgroundWorkComponent*>(deck))
                pending = worker->isBackgroundWorkPending(deck->getAudioData(blocker)) || pending;
        }
        undo->unlockCriticalSection();
    }
    if (!pending)
        return;
    RackBlocker blocker;
    block(blocker, eRackAudioAccess);
    for (Component* deck : decks) {
        if (auto* worker = dynamic_cast<COMP::BackgroundWorkComponent*>(deck))
            worker->doBackgroundWork();
    }
}

} // namespace QZ::VANE::AUDIO
