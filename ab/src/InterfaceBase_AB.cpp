// Life cycle, event intake, render path, mute count, clipping, load
// estimate and vendor properties of the interface base.
#include "ab/src/InterfaceBase_AB.h"

#include "osc/TOSCPortManager_OSC.h"

#include "ab/src/Instrument_AB.h"
#include "ab/src/Transport_AB.h"

#include "gp/src/Common/Timer_GP.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace QZ::AB {

namespace {

constexpr double kTicksPerSecond = double(QZ::GP::Timer::getTicksPerSec());

} // namespace

// Load scale: host rate x 110 / ticks per second, so that (ticks / frames)
// x scale is 110 percent of the ratio of processing time to block time.
float InterfaceBase::loadScaleFor(uint32_t hostRate)
{
    return float(double(hostRate) * 110.0 / kTicksPerSecond);
}

InterfaceBase::BusyLock::BusyLock(InterfaceBase& owner) : m_owner(owner)
{
    m_owner.m_busy.increment();
    m_owner.m_lock.enter();
}

InterfaceBase::BusyLock::~BusyLock()
{
    m_owner.m_lock.leave();
    m_owner.m_busy.decrement();
}

InterfaceBase::InterfaceBase(uint32_t numInputChannels, uint32_t numOutputChannels)
    : m_uNumOutputs(numOutputChannels),
      m_uNumInputs(numInputChannels),
      m_eventBuffer(m_mainPool),
      m_reportBuffer(m_reportPool),
      m_inputMute(numInputChannels),
      m_outputMute(numOutputChannels),
      m_inputConnect(numInputChannels),
      m_outputConnect(numOutputChannels)
{
    m_mainPool.init(sizeof(BufferedEvent), kMainPoolCount, kMainPoolCount, 0);
    m_reportPool.init(sizeof(BufferedEvent), kReportPoolCount, kReportPoolCount, 0);
    m_lock.init();
    m_fLoadScale = loadScaleFor(m_uHostRate);
    m_pHostInputs = &m_ownInputs;
    m_pHostOutputs = &m_ownOutputs;
}

InterfaceBase::~InterfaceBase()
{
    m_bProcessingEnabled.store(false, std::memory_order_release);
    // A render in progress ends first; one that starts meanwhile sees the
    // busy count and stays silent. The instrument is the adaptor's to tear
    // down (deInit): by now the adaptor's part of the object is gone, and
    // the instrument's teardown may call it.
    { BusyLock lock(*this); }
    resetAutomationEventStacks();
    m_eventBuffer.removeAll();
    m_reportBuffer.removeAll();
    m_mainPool.deInit();
    m_reportPool.deInit();
    m_lock.deInit();
}

void InterfaceBase::attachInstrument(IInstrument* instrument, void* context)
{
    m_pInstrument = instrument;
    m_pContext = context;
}

bool InterfaceBase::init()
{
    if (m_pInstrument == nullptr || !m_pInstrument->init())
        return false;
    m_pInstrumentInputs = &m_pInstrument->getInputArray();
    m_pInstrumentOutputs = &m_pInstrument->getOutputArray();
    // A block's worth of automation on top of the host's MIDI and clock,
    // and a gesture set per host control between two idle calls.
    const uint32_t parameters = m_pInstrument->getNumParameters();
    reserveEvents(kMainPoolCount + parameters);
    growPool(m_reportPool, m_uReportCapacity, kReportPoolCount + kReportsPerParameter * parameters);
    setupIO();
    // Conversion forced before init takes effect now.
    if (m_bForced && m_uForcedHostFactor != m_uForcedInternalFactor) {
        BusyLock lock(*this);
        notifySampleRateChangeLocked(m_uHostRate);
    }
    if (m_pClock != nullptr)
        m_pClock->onSampleRateChanged();
    m_pInstrument->onSampleRateChanged(m_uInternalRate);
    m_pInstrument->onIOConfigChanged();
    m_bInitialised.store(true, std::memory_order_release);
    m_bProcessingEnabled.store(m_bRateValid, std::memory_order_release);
    return true;
}

void InterfaceBase::deInit()
{
    m_bProcessingEnabled.store(false, std::memory_order_release);
    BusyLock lock(*this);
    if (m_pInstrument != nullptr) {
        m_pInstrument->deInit();
        m_eventBuffer.insertEventsFrom(m_mainStack, nullptr);
        m_reportBuffer.insertEventsFrom(m_reportStack, nullptr);
        m_eventBuffer.removeAll();
        m_reportBuffer.removeAll();
        m_pEventCursor = nullptr;
        // The host arrays must not point into the instrument any more.
        m_pHostInputs = &m_ownInputs;
        m_pHostOutputs = &m_ownOutputs;
        m_pInstrumentInputs = nullptr;
        m_pInstrumentOutputs = nullptr;
        delete m_pInstrument;
        m_pInstrument = nullptr;
    }
    m_bInitialised.store(false, std::memory_order_release);
}

void InterfaceBase::onProcessModeChanged(eProcessMode mode)
{
    if (m_pInstrument != nullptr)
        m_pInstrument->onProcessModeChanged(mode);
}

void InterfaceBase::onActivate()
{
    if (m_pInstrument != nullptr)
        m_pInstrument->onActivate();
}

// ---------------------------------------------------------------------------
// Events

bool InterfaceBase::growPool(EventPool& pool, uint32_t& capacity, uint32_t count)
{
    if (count <= capacity)
        return true;
    if (!pool.allocNewPacket(count - capacity))
        return false;
    capacity = count;
    return true;
}

bool InterfaceBase::reserveEvents(uint32_t count)
{
    return growPool(m_mainPool, m_uMainCapacity, count);
}

void InterfaceBase::addEvent(const Event& event)
{
    // The host adaptor posts its control changes from the audio thread: the
    // pool never grows here; reserveEvents sizes it for a block's worth.
    BufferedEvent* e = EventBuffer::takeElement(m_mainPool);
    if (e == nullptr) {
        m_eventBuffer.countDropped();
        return;
    }
    e->event = event;
    m_mainStack.push(e);
}

void InterfaceBase::addAutomationReport(uint32_t index, float scaledValue, eAutomationAction action)
{
    BufferedEvent* e = EventBuffer::takeElement(m_reportPool);
    if (e == nullptr) {
        m_uDroppedReports.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    e->event.type = eEventAutomation;
    e->event.index = index;
    e->event.setDataFloat(scaledValue);
    e->event.extra = action;
    m_reportStack.push(e);
}

void InterfaceBase::prepareProcessAudio(uint32_t)
{
    m_eventBuffer.insertEventsFrom(m_mainStack, this);
}

void InterfaceBase::discardChain(BufferedEvent* chain, EventPool& pool)
{
    while (chain != nullptr) {
        BufferedEvent* next = chain->stackNext;
        EventBuffer::returnElement(pool, chain);
        chain = next;
    }
}

void InterfaceBase::resetAutomationEventStacks()
{
    BufferedEvent* main = m_mainStack.takeAll();
    BufferedEvent* reports = m_reportStack.takeAll();
    discardChain(main, m_mainPool);
    discardChain(reports, m_reportPool);
}

void InterfaceBase::reportNonGUIAutomation()
{
    if (!m_bReportAutomation)
        return;
    // The instrument's service thread and a host's idle call may both come.
    const std::lock_guard<std::mutex> one(m_reportLock);
    m_reportBuffer.insertEventsFrom(m_reportStack, nullptr);
    for (const BufferedEvent* e = m_reportBuffer.getFirst(); e != nullptr; e = e->next) {
        switch (e->event.extra) {
        case eActionChange:
            changeAutomationParameter(e->event.index, e->event.getDataFloat(), eThreadUI);
            break;
        case eActionRelease:
            releaseAutomationParameter(e->event.index, eThreadUI);
            break;
        case eActionTouch:
            touchAutomationParameter(e->event.index, eThreadUI);
            break;
        default:
            break;
        }
    }
    m_reportBuffer.removeAll();
}

// ---------------------------------------------------------------------------
// Render

bool InterfaceBase::tryLockForRender()
{
    if (m_busy.get() != 0)
        return false;
    return m_lock.tryEnter();
}

void InterfaceBase::unlockAfterRender()
{
    m_lock.leave();
}

namespace {

void silenceChannels(float* const* channels, uint32_t count, uint32_t frames)
{
    for (uint32_t c = 0; c < count; ++c)
        if (channels[c] != nullptr)
            std::fill(channels[c], channels[c] + frames, 0.0f);
}

// Places the host's channel buffers, in order, into the blocks of an array:
// each block compares its channels with its part of the host's table in
// place (at most kMaxBusChannels; channels the host has no buffer left for
// wrap none).
void wrapChannels(AudioBlockArray& array, float* const* channels, uint32_t count, uint32_t frames)
{
    uint32_t next = 0;
    const uint32_t blocks = array.getNumBlocks();
    for (uint32_t b = 0; b < blocks; ++b) {
        AudioBlock& block = *array.getBlock(b);
        const uint32_t available = std::min({block.getNumChannels(), kMaxBusChannels, count - next});
        block.rewrapBuffers(channels + next, available, frames);
        next += available;
    }
    array.setFrames(frames);
}

} // namespace

void InterfaceBase::takeHostBuffers(float* const* inputs, float* const* outputs, uint32_t frames)
{
    wrapChannels(*m_pHostInputs, inputs, m_uNumInputs, frames);
    m_pHostInputs->setSizedFrames(frames);
    m_pHostInputs->setFrameOffset(0);
    // The output array's sized frames stay as they are: only its frame
    // count follows the host block.
    wrapChannels(*m_pHostOutputs, outputs, m_uNumOutputs, frames);
}

void InterfaceBase::dropBlockEvents()
{
    m_eventBuffer.removeAll();
    m_pEventCursor = nullptr;
}

bool InterfaceBase::renderHostBlock(float* const* inputs, float* const* outputs, uint32_t frames)
{
    if (!isReadyToRender() || !tryLockForRender()) {
        silenceChannels(outputs, m_uNumOutputs, frames);
        return false;
    }
    struct tUnlock {
        InterfaceBase& owner;
        ~tUnlock() { owner.unlockAfterRender(); }
    } unlock{*this};
    m_bBlockTimeInfo = false; // the host may have moved its transport
    try {
        takeHostBuffers(inputs, outputs, frames);
        prepareProcessAudio(frames);
    } catch (...) {
        // The adaptor's event intake failed: the block is silent and its
        // events are gone; nothing leaves the host's audio thread.
        dropBlockEvents();
        silenceChannels(outputs, m_uNumOutputs, frames);
        return false;
    }
    processAudio();
    return true;
}

void InterfaceBase::processAudio()
{
    const int64_t start = m_renderClock.now();
    m_iRenderStart = start;
    if (m_inputStates.get() != 0)
        applyInputBusStates();
    if (m_outputStates.get() != 0)
        applyOutputBusStates();

    const uint32_t n = m_pHostOutputs->getFrames();
    try {
        renderInstrument(n);
    } catch (...) {
        // Nothing leaves the render on the host's audio thread (the host
        // adaptor would not even release the interface lock): the block is
        // silent instead.
        silenceOutputs(n);
    }
    dropBlockEvents();
    if (m_bClipping.load(std::memory_order_acquire))
        clipOutputs();
    accumulateLoad(m_renderClock.now() - start, n);
}

void InterfaceBase::renderInstrument(uint32_t n)
{
    if (m_pInstrument != nullptr && m_pInstrumentInputs != nullptr && m_pInstrumentOutputs != nullptr) {
        if (!m_bConversion) {
            m_pInstrument->processAudio();
        } else {
            const uint32_t m = m_inputConverter.getOutputFramesFor(n);
            if (m_pInstrumentOutputs->getFrames() != m) {
                setRenderFrames(*m_pInstrumentOutputs, m);
                m_pInstrumentOutputs->setFrames(m);
            }
            if (m_pHostInputs->getNumBlocks() == 0 || m_pHostInputs->getTotalChannels() == 0) {
                m_inputConverter.setFrameCounts(n, m);
                m_inputConverter.updateStatus();
            } else {
                const uint32_t k =
                    m_inputConverter.getOutputFramesFor(m_pHostInputs->getBlock(0)->getFrameCount());
                if (k != m_pInstrumentInputs->getSizedFrames()) {
                    setRenderFrames(*m_pInstrumentInputs, k);
                    m_pInstrumentInputs->setSizedFrames(k);
                    m_pInstrumentInputs->setFrames(k);
                }
                m_inputConverter.convert(*m_pHostInputs, *m_pInstrumentInputs);
            }
            m_pInstrument->processAudio();
            m_outputConverter.convert(*m_pInstrumentOutputs, *m_pHostOutputs);
        }
    }
}

void InterfaceBase::silenceOutputs(uint32_t n)
{
    for (uint32_t i = 0; i < m_pHostOutputs->getNumBlocks(); ++i) {
        AudioBlock& b = *m_pHostOutputs->getBlock(i);
        const uint32_t frames = std::min(n, b.getFrameCapacity());
        for (uint32_t c = 0; c < b.getNumChannels(); ++c)
            if (float* p = b.getChannel(c); p != nullptr)
                std::fill(p, p + frames, 0.0f);
    }
}

// Sets every block's frame count; buffers grow only for a block longer than
// the one second they were sized for.
void InterfaceBase::setRenderFrames(AudioBlockArray& array, uint32_t frames)
{
    for (uint32_t i = 0; i < array.getNumBlocks(); ++i) {
        AudioBlock& b = *array.getBlock(i);
        if (frames > b.getFrameCapacity())
            b.allocateBuffers(b.getNumChannels(), frames);
        b.setFrameCount(frames);
    }
}

void InterfaceBase::accumulateLoad(int64_t elapsedTicks, uint32_t frames)
{
    // A block of no frames has no duration to compare with.
    if (elapsedTicks <= 0 || frames == 0)
        return;
    float load = float(double(elapsedTicks) / double(frames)) * m_fLoadScale * 0.3f + getCPULoad() * 0.7f;
    setCPULoad(std::min(load, 100.0f));
}

void InterfaceBase::clipOutputs()
{
    const uint32_t n = m_pHostOutputs->getFrames();
    for (uint32_t i = 0; i < m_pHostOutputs->getNumBlocks(); ++i) {
        AudioBlock& b = *m_pHostOutputs->getBlock(i);
        if (b.isInactive())
            continue;
        const uint32_t frames = std::min(n, b.getFrameCapacity());
        for (uint32_t c = 0; c < b.getNumChannels(); ++c) {
            float* p = b.getChannel(c);
            if (b.isChannelMasked(c) || p == nullptr)
                continue;
            for (uint32_t f = 0; f < frames; ++f)
                p[f] = std::clamp(p[f], -1.0f, 1.0f);
        }
    }
}

void InterfaceBase::doMute(bool mute)
{
    if (!mute && m_iMuteCount.load(std::memory_order_acquire) == 0)
        return;
    BusyLock lock(*this);
    if (mute)
        m_iMuteCount.fetch_add(1, std::memory_order_acq_rel);
    else if (m_iMuteCount.load(std::memory_order_acquire) > 0)
        m_iMuteCount.fetch_sub(1, std::memory_order_acq_rel);
    if (m_pTempoSync != nullptr)
        m_pTempoSync->setActive(isInitialised() && m_iMuteCount.load(std::memory_order_acquire) == 0);
}

void InterfaceBase::enableOverloadDetection(bool on, float threshold)
{
    if (on != m_bOverloadDetection) {
        m_bOverloadDetection = on;
        m_iOverloadCount = 0;
    }
    m_fOverloadThreshold = threshold;
}

// ---------------------------------------------------------------------------
// Vendor-specific properties. Property 0 is an empty acknowledgement.
// Property 1 is an unspecified byte-mixing scheme that dereferences raw host
// pointers; it is answered as unsupported.

bool InterfaceBase::getVendorSpecificPropertyInfo(uint32_t id, uint32_t& size, bool& flag)
{
    if (id != 0)
        return false;
    size = 0;
    flag = false;
    return true;
}

bool InterfaceBase::getVendorSpecificProperty(uint32_t id, void*)
{
    return id == 0;
}

bool InterfaceBase::setVendorSpecificProperty(uint32_t, const void*, uint32_t)
{
    return false;
}

} // namespace QZ::AB
