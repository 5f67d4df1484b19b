/*
 * Moves ownership of the preset copies between the result's map and the commands; a dropped
 * command frees just the copies it holds at that moment.
 */
#include "src/pm/Manager/SearchCommands_PM.h"

#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"

namespace QZ::PM::MGR {

bool AppendResult::traverseCommand(bool forward, eCommand)
{
    std::map<int32_t, Preset*>& found = m_pResult->foundPresets();
    // Read before the change: with keys 0 to 2 present the new copy gets key 3, and undoing from
    // four entries erases key 3.
    const auto size = static_cast<int32_t>(found.size());
    if (forward)
        found[size] = m_pCopy;
    else
        found.erase(size - 1);
    return true;
}

bool AppendResult::implDeInit()
{
    // While done, the copy belongs to the result and must outlive this command.
    if (isUnDone())
        delete m_pCopy;
    m_pCopy = nullptr;
    return true;
}

bool ClearResult::traverseCommand(bool forward, eCommand)
{
    std::map<int32_t, Preset*>& found = m_pResult->foundPresets();
    if (forward) {
        const int count = m_pResult->getNumPresets();
        for (int32_t i = 0; i < count; ++i) {
            const auto at = found.find(i);
            // A missing key is kept as null, so undoing puts each copy back under its old key.
            m_aPresets.push_back(at != found.end() ? at->second : nullptr);
        }
        found.clear();
    } else {
        for (int32_t i = 0; !m_aPresets.empty(); ++i) {
            found[i] = m_aPresets.front();
            m_aPresets.pop_front();
        }
    }
    return true;
}

bool ClearResult::implDeInit()
{
    if (isDone())
        for (Preset* preset : m_aPresets)
            delete preset;
    m_aPresets.clear();
    return true;
}

} // namespace QZ::PM::MGR
