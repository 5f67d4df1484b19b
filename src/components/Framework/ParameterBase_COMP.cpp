/*
 * Implements what typed parameters share: the remote range in the chunk's base block, and change
 * tracking through two bit masks. A subscriber takes a bit with subscribe, polls it with
 * testAndClearChanged and gives it back with unSubscribe.
 */
#include "src/components/Framework/ParameterBase_COMP.h"

#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"

namespace QZ::VANE::COMP {

// All change bits start set, so a subscriber's first poll reports a change.
ParameterBase::ParameterBase(const char* displayName, const char* shortID, Component* owner)
    : m_uChangeMask(0xFFFFFFFFu)
    , m_uSubscriberMask(0)
    , m_fModulationOffset(0.0f)
    , m_fReserved(0.0f)
    , m_uFlags(kAutomatable | kModulatable)
    , m_pDisplayName(displayName)
    , m_pShortID(shortID)
    , m_pComponent(owner)
    , m_fRemoteMin(0.0f)
    , m_fRemoteMax(1.0f)
    , m_iStepCount(0)
    , m_uVersionStamp(0)
    , m_pValueToText(nullptr)
{
}

ParameterBase::~ParameterBase() = default;

void ParameterBase::save(QZ::GP::Stream& stream)
{
    // The block is written even without kSaved, just with no values, because load opens one in
    // either case.
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    if (hasFlag(kSaved))
        block << m_fRemoteMin << m_fRemoteMax;
    block.endBlockWrite();
}

void ParameterBase::load(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    if (hasFlag(kSaved)) {
        // Each limit is replaced only if its own read succeeds; otherwise it keeps its current
        // value.
        float value = m_fRemoteMin;
        if (block >> value) {
            m_fRemoteMin = value;
            value = m_fRemoteMax;
            if (block >> value)
                m_fRemoteMax = value;
        }
    }
    block.endBlockRead();
}

uint32_t ParameterBase::subscribe()
{
    uint32_t mask = m_uSubscriberMask.load(std::memory_order_relaxed);
    // Bit 31 is never handed out. With bits 0, 1 and 3 taken, bit 2 is the first free one and 4 is
    // returned.
    for (uint32_t bit = 0; bit < 31; ++bit) {
        const uint32_t b = 1u << bit;
        if ((mask & b) == 0) {
            m_uSubscriberMask.store(mask | b, std::memory_order_relaxed);
            return b;
        }
    }
    return 0;
}

void ParameterBase::unSubscribe(unsigned int bits)
{
    m_uSubscriberMask.fetch_and(~static_cast<uint32_t>(bits), std::memory_order_relaxed);
}

bool ParameterBase::testAndClearChanged(uint32_t bit)
{
    // Reading and clearing in one atomic step keeps a change that arrives in between from being
    // lost.
    const uint32_t before = m_uChangeMask.fetch_and(~bit, std::memory_order_relaxed);
    return (before & bit) != 0;
}

void ParameterBase::sendAutomationEvent()
{
    if (DatabaseLink* link = DatabaseLink::of(getDatabasePtr())) {
        if (HostAutomationLink* automation = link->getHostAutomation())
            automation->sendHostAutomationEvent(this);
    }
}

ComponentAudioData* ParameterBase::getAudioData(QZ::VANE::AUDIO::RackBlocker& blocker) const
{
    return m_pComponent != nullptr ? m_pComponent->getAudioData(blocker) : nullptr;
}

} // namespace QZ::VANE::COMP
