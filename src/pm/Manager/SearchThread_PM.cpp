#include "src/pm/Manager/SearchThread_PM.h"

#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

namespace QZ::PM::MGR {

SearchThread::SearchThread(SearchResult& result) : m_aResult(result)
{
    if (!startThread(eNormalPriority))
        m_aResult.setFinished(); // no thread: an empty, finished result
}

SearchThread::~SearchThread()
{
    stopSearch();
    close();
}

void SearchThread::run()
{
    BankManager::markWorkerThread();
    m_aGuard.run([this] { search(); });
    // Finished also after a failure, so that nobody waits for it.
    m_aResult.setFinished();
}

void SearchThread::search()
{
    BankManager* manager = m_aResult.getBankManager();
    if (manager != nullptr) {
        // The undo buffer's lock for the whole walk, through the result,
        // which does not log: a search leaves no step in the history.
        QZ::PM::TransactionHelper transaction(&m_aResult, "do search");
        const SearchQuery& query = *m_aResult.getQuery();
        for (BankListElement* element = manager->getBankList();
             element != nullptr && !m_bStop.load(std::memory_order_acquire); element = element->m_pNext) {
            Bank* bank = element->m_pBank;
            if (bank == nullptr || !query.doesBankMatch(bank))
                continue;
            for (int i = 0; i < bank->getNumPresets() && !m_bStop.load(std::memory_order_acquire); ++i) {
                Preset* preset = bank->getPreset(i);
                if (query.doesPresetMatch(preset))
                    m_aResult.appendFoundPreset(bank, preset);
            }
        }
    }
}

void SearchThread::stopSearch()
{
    m_bStop.store(true, std::memory_order_release);
    if (isThreadAttached())
        getThreadHandle().waitTermination();
}

void SearchThread::close()
{
    getThreadHandle().close();
}

} // namespace QZ::PM::MGR
