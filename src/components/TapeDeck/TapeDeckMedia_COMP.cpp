/*
 * Sets up the block buffers at construction and closes both chains at destruction. In between, a
 * mutex guards the file name, and late callers reach the engine through a weak reference.
 */
#include "src/components/TapeDeck/TapeDeckMedia_COMP.h"

#include "src/database/RackBlocker_AUDIO.h"

#include <chrono>
#include <thread>

namespace QZ::VANE::COMP {

TapeDeckMedia::TapeDeckMedia()
{
    m_aScratch.allocateBuffers(2, kScratchFrames);
    m_aScratch.createSourceTargetMap();
    for (QZ::AB::AudioBlock& wrapper : m_aWrappers)
        wrapper.setupEmpty(2);
}

void TapeDeckMedia::waitForBlockEnd() const
{
    // The steady clock keeps the deadline fixed when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (m_bInBlock.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

QZ::GP::FileName TapeDeckMedia::loadedFile() const
{
    const std::lock_guard<std::mutex> lock(m_aFileLock);
    return m_aLoadedFile;
}

void TapeDeckMedia::setLoadedFile(const QZ::GP::FileName& name)
{
    const std::lock_guard<std::mutex> lock(m_aFileLock);
    m_aLoadedFile = name;
}

bool TapeDeckMedia::LiveDeck::run(const std::function<void(TapeDeckBase&)>& work) const
{
    // Holding the locked pointer keeps the function alive through the call even if the media goes
    // meanwhile. An expired pointer, an empty function or a null deck gives false before work
    // runs.
    const std::shared_ptr<const tFindDeck> find = m_pFind.lock();
    if (!find || !*find)
        return false;
    QZ::VANE::AUDIO::RackBlocker blocker;
    TapeDeckBase* deck = (*find)(blocker);
    if (deck == nullptr)
        return false;
    work(*deck);
    return true;
}

TapeDeckMedia::~TapeDeckMedia()
{
    if (m_aPlayback.isInitialised())
        m_aPlayback.deInit();
    if (m_aRecording.isInitialised())
        m_aRecording.deInit();
}

} // namespace QZ::VANE::COMP
