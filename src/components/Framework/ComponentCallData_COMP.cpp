/*
 * Fills one call-list entry. init takes the unit's functions once and clears the unfaded one;
 * takeUnfadedFunction must follow it, since it needs the stored component and passes the connected
 * live data to the unit.
 */
#include "src/components/Framework/ComponentCallData_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"

namespace QZ::VANE::COMP {

void ComponentCallData::init(Component* component, int offset)
{
    m_pComponent = component;
    m_pBufferFunction = component->getAudio()->getBufferFunction();
    m_pControllerRateFunction = component->getAudio()->getControllerRateFunction();
    m_pUnfadedFunction = nullptr;
    m_iOffset = offset;
}

void ComponentCallData::takeUnfadedFunction(const ComponentAudioData* live)
{
    m_pUnfadedFunction = m_pBufferFunction != nullptr ? m_pComponent->getAudio()->getUnfadedFunction(live) : nullptr;
}

} // namespace QZ::VANE::COMP
