/*
 * Holds the copies a search found and the places they came from. A search begins with setQuery,
 * adds each find through appendFoundPreset and ends with setFinished; the last two notify the
 * update control. Copies enter the map through AppendResult commands and are freed on a new query
 * or at destruction.
 */
#include "src/pm/Manager/SearchResult_PM.h"

#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchCommands_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

namespace QZ::PM::MGR {

SearchResult::SearchResult(const std::string& name) : m_aName(name)
{
    // With logging off, a transaction on this result takes the lock but opens no undo step.
    setLogActionsIntoUndoBuffer(false);
}

SearchResult::~SearchResult()
{
    {
        QZ::PM::TransactionHelper transaction(this, "Clear Search Result");
        // Dropped in the done state, the command frees the copies it took out.
        recordUndoCommand(new ClearResult(this));
    }
    // Whatever a failed command left behind.
    releaseFound();
}

void SearchResult::releaseFound()
{
    for (auto& [key, preset] : m_aFound)
        delete preset;
    m_aFound.clear();
}

void SearchResult::setQuery(const SearchQuery& query)
{
    m_aQuery = query;
    m_bFinished.store(false, std::memory_order_release);
    m_aSourceBanks.clear();
    m_aSourcePresets.clear();
    releaseFound();
}

void SearchResult::appendFoundPreset(Bank* bank, Preset* preset)
{
    // Index i in both source vectors has to match key i in the map, so each find adds one entry to
    // all three.
    m_aSourceBanks.push_back(bank);
    m_aSourcePresets.push_back(preset);
    BankManager* manager = getBankManager();
    Synth* synth = manager != nullptr ? manager->getSynth() : nullptr;
    Preset* copy = synth != nullptr ? synth->createPreset() : new Preset();
    preset->copyPreset(copy);
    recordUndoCommand(new AppendResult(this, copy));
    tellUpdateControl();
}

void SearchResult::setFinished()
{
    // Stored before the notification, so that a control told of it already reads the result as
    // finished.
    m_bFinished.store(true, std::memory_order_release);
    tellUpdateControl();
}

void SearchResult::tellUpdateControl() const
{
    if (SearchUpdateTarget* control = m_pUpdateControl.load(std::memory_order_acquire))
        control->invalidate(0);
}

Preset* SearchResult::getPreset(int index) const
{
    const auto at = m_aFound.find(index);
    return at != m_aFound.end() ? at->second : nullptr;
}

Bank* SearchResult::getSourceBank(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < static_cast<int>(m_aSourceBanks.size()) ? m_aSourceBanks[static_cast<size_t>(index)]
                                                                         : nullptr;
}

Preset* SearchResult::getSourcePreset(int index) const
{
    return index >= 0 && index < static_cast<int>(m_aSourcePresets.size())
               ? m_aSourcePresets[static_cast<size_t>(index)]
               : nullptr;
}

} // namespace QZ::PM::MGR
