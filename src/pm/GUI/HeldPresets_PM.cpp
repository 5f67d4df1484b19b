/*
 * Records each dragged preset with its slot, then rebuilds a payload from that record for every
 * run, checking the slots on later runs.
 */
#include "src/pm/GUI/HeldPresets_PM.h"

#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

namespace QZ::PM::GUI {

HeldPresets::HeldPresets(MGR::BankManager& manager, DragDropPreset& payload)
    : m_pManager(&manager), m_pSource(payload.getSource()), m_bEditBuffer(payload.isEditBuffer())
{
    // Without a source the slot is -1, which the first run accepts and a later one rejects.
    for (MGR::Preset* preset : payload.getPresets())
        m_aPresets.emplace_back(m_pSource != nullptr ? m_pSource->findPreset(preset) : -1, preset);
}

bool HeldPresets::fill(DragDropPreset& payload, bool later) const
{
    payload.clear();
    payload.setEditBuffer(m_bEditBuffer);
    if (m_aPresets.empty())
        return true;
    // Must come before the slot check, which reads through the source pointer.
    if (later && !m_pManager->holdsCollection(m_pSource))
        return false;
    // Later, only a pointer found in its slot is followed: a preset that
    // left it may be freed.
    for (const auto& [slot, preset] : m_aPresets)
        if (later && (slot < 0 || m_pSource->getPreset(slot) != preset)) {
            payload.clear();
            return false;
        }
    payload.setSource(m_pSource);
    for (const auto& held : m_aPresets)
        payload.addPreset(held.second);
    return true;
}

} // namespace QZ::PM::GUI
