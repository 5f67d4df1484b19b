// Bus side of the interface base: bus layout from channel formats, block
// sizing for the sample-rate situation, and the per-channel mute and
// connection masks that any thread may change.
#include "ab/src/InterfaceBase_AB.h"

#include "ab/src/Instrument_AB.h"

#include <algorithm>

namespace QZ::AB {

InterfaceBase::tMaskTable::tMaskTable(uint32_t capacity)
    : m_words(new std::atomic<int32_t>[capacity]), m_uCapacity(capacity)
{
    for (uint32_t i = 0; i < capacity; ++i)
        m_words[i].store(0, std::memory_order_relaxed);
}

void InterfaceBase::tMaskTable::resize(uint32_t n)
{
    n = std::min(n, m_uCapacity);
    const uint32_t old = size();
    // Words of buses that come back start at 0 before they can be reached.
    for (uint32_t i = old; i < n; ++i)
        m_words[i].store(0, std::memory_order_relaxed);
    m_uSize.store(n, std::memory_order_release);
}

void InterfaceBase::setupBusBlocks(AudioBlockArray& array, uint32_t channels, bool inputs)
{
    array.clear();
    uint32_t total = 0;
    for (uint32_t bus = 0; total < channels; ++bus) {
        BusProperties properties;
        if (m_pInstrument != nullptr) {
            if (inputs)
                m_pInstrument->getInputBusProperties(bus, properties);
            else
                m_pInstrument->getOutputBusProperties(bus, properties);
        } else {
            properties.channelFormat = 2;
        }
        uint32_t n = channelsOfFormat(properties.channelFormat);
        if (n == 0)
            break;
        auto* block = new AudioBlock;
        block->setupEmpty(n);
        block->setChannelLayout(static_cast<eChannelLayout>(uint8_t(properties.channelFormat)));
        array.append(block);
        total += n;
    }
}

void InterfaceBase::setupInputAudioBlocks(AudioBlockArray& array)
{
    setupBusBlocks(array, m_uNumInputs, true);
}

void InterfaceBase::setupOutputAudioBlocks(AudioBlockArray& array)
{
    setupBusBlocks(array, m_uNumOutputs, false);
}

void InterfaceBase::updateConnectedStates()
{
    m_inputMute.resize(m_ownInputs.getNumBlocks());
    m_inputConnect.resize(m_ownInputs.getNumBlocks());
    m_outputMute.resize(m_ownOutputs.getNumBlocks());
    m_outputConnect.resize(m_ownOutputs.getNumBlocks());
}

void InterfaceBase::setupIO()
{
    BusyLock lock(*this);
    setupInputAudioBlocks(m_ownInputs);
    setupOutputAudioBlocks(m_ownOutputs);
    if (m_pInstrumentInputs != nullptr && m_pInstrumentOutputs != nullptr) {
        setupInputAudioBlocks(*m_pInstrumentInputs);
        setupOutputAudioBlocks(*m_pInstrumentOutputs);
    }
    updateConnectedStates();
    setupAudioBlocks();
}

// True when every block of the array owns buffers of at least frames frames.
// Blocks that still point at foreign buffers (the host's, from a time without
// conversion) do not, whatever the array's sized frames say: the host adaptor
// does not keep the output array's sized frames up to date.
static bool ownsBuffersFor(const AudioBlockArray& array, uint32_t frames)
{
    for (uint32_t i = 0; i < array.getNumBlocks(); ++i) {
        const AudioBlock& b = *array.getBlock(i);
        if (b.getNumChannels() != 0 && (!b.ownsBuffers() || b.getFrameCapacity() < frames))
            return false;
    }
    return true;
}

// Gives every block of an instrument array owned buffers of at least frames
// frames. Blocks that still point at foreign buffers get buffers of their
// own in any case.
void InterfaceBase::growInstrumentArray(AudioBlockArray& array, uint32_t frames)
{
    for (uint32_t i = 0; i < array.getNumBlocks(); ++i) {
        AudioBlock& b = *array.getBlock(i);
        if (b.getFrameCapacity() < frames || !b.ownsBuffers())
            b.allocateBuffers(b.getNumChannels(), frames);
        b.setFrameCount(frames);
    }
    array.setSizedFrames(frames);
    array.setFrames(frames);
}

void InterfaceBase::setupAudioBlocks()
{
    m_bScaleEventPositions = false;
    if (m_pInstrumentInputs == nullptr || m_pInstrumentOutputs == nullptr) {
        m_pHostInputs = &m_ownInputs;
        m_pHostOutputs = &m_ownOutputs;
        return;
    }
    if (!m_bConversion) {
        m_pHostInputs = m_pInstrumentInputs;
        m_pHostOutputs = m_pInstrumentOutputs;
        // The host's buffers take the blocks' places from the next render on;
        // buffers the blocks own from a time with conversion are freed here,
        // not by the render that wraps the host's buffers.
        for (AudioBlockArray* a : {m_pInstrumentInputs, m_pInstrumentOutputs}) {
            for (uint32_t i = 0; i < a->getNumBlocks(); ++i) {
                AudioBlock& b = *a->getBlock(i);
                if (b.ownsBuffers())
                    b.setupEmpty(b.getNumChannels());
            }
            a->setSizedFrames(0);
            a->setFrames(0);
        }
    } else {
        m_pHostInputs = &m_ownInputs;
        m_pHostOutputs = &m_ownOutputs;
        // One second at the internal rate, so renders never allocate.
        for (AudioBlockArray* a : {m_pInstrumentInputs, m_pInstrumentOutputs})
            if (a->getSizedFrames() != m_uInternalRate || !ownsBuffersFor(*a, m_uInternalRate))
                growInstrumentArray(*a, m_uInternalRate);
        for (uint32_t i = 0; i < m_pInstrumentInputs->getNumBlocks(); ++i) {
            m_pInstrumentInputs->getBlock(i)->resetStartOffset();
            m_pInstrumentInputs->getBlock(i)->setFrameCount(0);
        }
        m_pInstrumentInputs->setFrames(0);
        m_pInstrumentInputs->setFrameOffset(0);
        for (uint32_t i = 0; i < m_pInstrumentOutputs->getNumBlocks(); ++i)
            m_pInstrumentOutputs->getBlock(i)->resetStartOffset();
        m_bScaleEventPositions = true;
    }
    m_inputStates.set(0);
    m_outputStates.set(0);
    applyInputBusStates(*m_pInstrumentInputs);
    if (&m_ownInputs != m_pInstrumentInputs)
        applyInputBusStates(m_ownInputs);
    applyOutputBusStates(*m_pInstrumentOutputs);
    if (&m_ownOutputs != m_pInstrumentOutputs)
        applyOutputBusStates(m_ownOutputs);
}

void InterfaceBase::applyBusStates(AudioBlockArray& array, const tMaskTable& mute, const tMaskTable& connect)
{
    for (uint32_t i = 0; i < array.getNumBlocks(); ++i) {
        AudioBlock& b = *array.getBlock(i);
        uint32_t channels = b.getNumChannels();
        uint32_t unused = channels >= 32 ? 0u : (0xFFFFFFFFu << channels);
        uint32_t m = unused | uint32_t(mute.get(i)) | uint32_t(connect.get(i));
        if (m == 0xFFFFFFFFu) {
            b.setInactive(true);
        } else {
            b.setInactive(false);
            b.setChannelMask(uint16_t(m & 0xFFFFu));
        }
    }
}

void InterfaceBase::applyInputBusStates(AudioBlockArray& array)
{
    applyBusStates(array, m_inputMute, m_inputConnect);
}

void InterfaceBase::applyOutputBusStates(AudioBlockArray& array)
{
    applyBusStates(array, m_outputMute, m_outputConnect);
}

void InterfaceBase::applyInputBusStates()
{
    m_inputStates.exchange(0);
    if (m_pInstrumentInputs != nullptr)
        applyInputBusStates(*m_pInstrumentInputs);
    if (&m_ownInputs != m_pInstrumentInputs)
        applyInputBusStates(m_ownInputs);
}

void InterfaceBase::applyOutputBusStates()
{
    m_outputStates.exchange(0);
    if (m_pInstrumentOutputs != nullptr)
        applyOutputBusStates(*m_pInstrumentOutputs);
    if (&m_ownOutputs != m_pInstrumentOutputs)
        applyOutputBusStates(m_ownOutputs);
}

// Sets (setBit) or clears the channel's bit, or the whole word for a
// negative channel. Buses beyond the table and channels beyond the word are
// ignored. Returns whether the word changed.
bool InterfaceBase::changeMaskWord(tMaskTable& table, uint32_t bus, int32_t channel, bool setBit)
{
    std::atomic<int32_t>* word = table.word(bus);
    if (word == nullptr || channel >= 32)
        return false;
    if (channel < 0) {
        int32_t value = setBit ? -1 : 0;
        return word->exchange(value, std::memory_order_relaxed) != value;
    }
    int32_t bit = int32_t(1u << uint32_t(channel));
    int32_t old = setBit ? word->fetch_or(bit, std::memory_order_relaxed)
                         : word->fetch_and(~bit, std::memory_order_relaxed);
    return ((old & bit) != 0) != setBit;
}

void InterfaceBase::muteInputBusChannel(uint32_t bus, int32_t channel, bool mute)
{
    if (changeMaskWord(m_inputMute, bus, channel, mute))
        m_inputStates.increment();
}

void InterfaceBase::muteOutputBusChannel(uint32_t bus, int32_t channel, bool mute)
{
    if (changeMaskWord(m_outputMute, bus, channel, mute))
        m_outputStates.increment();
}

// The instrument hears of pending connection changes under the interface
// lock, so that it cannot be torn down meanwhile.
void InterfaceBase::notifyIOStateChanged(const QZ::GP::AtomicCounter& pending)
{
    if (!isInitialised() || pending.get() == 0)
        return;
    BusyLock lock(*this);
    if (isInitialised() && m_pInstrument != nullptr && pending.get() != 0)
        m_pInstrument->onIOStateChanged();
}

void InterfaceBase::connectInputBusChannel(uint32_t bus, int32_t channel, bool connected)
{
    if (changeMaskWord(m_inputConnect, bus, channel, !connected))
        m_inputStates.increment();
    notifyIOStateChanged(m_inputStates);
}

void InterfaceBase::connectOutputBusChannel(uint32_t bus, int32_t channel, bool connected)
{
    if (changeMaskWord(m_outputConnect, bus, channel, !connected))
        m_outputStates.increment();
    notifyIOStateChanged(m_outputStates);
}

} // namespace QZ::AB
