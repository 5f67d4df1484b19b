#include "src/components/TapeDeck/TapeDeckMedia_COMP.h"

namespace QZ::VANE::COMP {

TapeDeckMedia::TapeDeckMedia()
{
    m_aScratch.allocateBuffers(2, kScratchFrames);
    m_aScratch.createSourceTargetMap();
    for (QZ::AB::AudioBlock& wrapper : m_aWrappers)
        wrapper.setupEmpty(2);
}

TapeDeckMedia::~TapeDeckMedia()
{
    if (m_aPlayback.isInitialised())
        m_aPlayback.deInit();
    if (m_aRecording.isInitialised())
        m_aRecording.deInit();
}

} // namespace QZ::VANE::COMP
