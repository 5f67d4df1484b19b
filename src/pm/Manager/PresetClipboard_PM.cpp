/*
 * Keeps raw preset pointers in one static vector: addPreset appends, popPreset reads, and
 * clearClipboard or the destruction of the static storage deletes them.
 */
#include "src/pm/Manager/PresetClipboard_PM.h"

#include "src/pm/Manager/Preset_PM.h"

namespace QZ::PM::MGR {

PresetClipboard::Storage PresetClipboard::s_aClipboard;

PresetClipboard::Storage::~Storage()
{
    for (Preset* preset : m_aPresets)
        delete preset;
}

int PresetClipboard::getNumPresets()
{
    return static_cast<int>(s_aClipboard.m_aPresets.size());
}

void PresetClipboard::addPreset(Preset* preset)
{
    s_aClipboard.m_aPresets.push_back(preset);
}

Preset* PresetClipboard::popPreset(int& index)
{
    if (index < 0 || index >= getNumPresets())
        return nullptr;
    // The decrement follows the lookup: with three presets held, index 2 returns the third and
    // becomes 1.
    return s_aClipboard.m_aPresets[static_cast<size_t>(index--)];
}

void PresetClipboard::clearClipboard()
{
    std::vector<Preset*>& presets = s_aClipboard.m_aPresets;
    for (Preset* preset : presets)
        delete preset;
    presets.clear();
}

} // namespace QZ::PM::MGR
