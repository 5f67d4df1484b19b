// The presets a search found, as a preset collection that the browser
// selects, drags and loads like a bank: copies of the found presets under
// the keys 0, 1, 2 ... (owned), and for each the bank and the preset it was
// found as (not owned). Its changes are undo commands that take effect at
// once and are not recorded. The search thread writes it under the undo
// buffer's lock; readers take the same lock while a search may run.
#pragma once

#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"

#include <atomic>
#include <map>
#include <vector>

namespace QZ::PM::MGR {

class Bank;

// Told to repaint when the result grows or the search ends; the browser's
// result view, which repaints later on the user-interface thread.
class SearchUpdateTarget {
public:
    virtual ~SearchUpdateTarget() = default;
    virtual void invalidate(int aspects) = 0;
};

class SearchResult : public PresetCollection {
public:
    explicit SearchResult(const std::string& name);
    // Empties the result through a ClearResult command.
    ~SearchResult() override;

    void setUpdateControl(SearchUpdateTarget* control) { m_pUpdateControl.store(control, std::memory_order_release); }
    const SearchQuery* getQuery() const { return &m_aQuery; }
    // A new search: the query copied, unfinished, the previous copies freed.
    void setQuery(const SearchQuery& query);
    void setBankManager(BankManager* manager) override { PresetCollection::setBankManager(manager); }

    // A copy of preset (found in bank) appended under the next key.
    void appendFoundPreset(Bank* bank, Preset* preset);
    void setFinished();
    bool getFinished() const { return m_bFinished.load(std::memory_order_acquire); }

    int getNumPresets() const override { return static_cast<int>(m_aFound.size()); }
    bool isPresetEmpty(int) const override { return false; }
    Preset* getPreset(int index) const override;
    std::string getName() override { return m_aName; }
    Bank* getSourceBank(int index) const;
    Preset* getSourcePreset(int index) const;

    // For the commands.
    std::map<int32_t, Preset*>& foundPresets() { return m_aFound; }

private:
    void tellUpdateControl() const;
    // Deletes every copy and empties the map.
    void releaseFound();

    std::string m_aName;
    SearchQuery m_aQuery;
    std::atomic<SearchUpdateTarget*> m_pUpdateControl{nullptr};
    std::vector<Bank*> m_aSourceBanks;
    std::vector<Preset*> m_aSourcePresets;
    std::atomic<bool> m_bFinished{true};
    std::map<int32_t, Preset*> m_aFound;
};

} // namespace QZ::PM::MGR
