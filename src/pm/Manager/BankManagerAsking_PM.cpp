// The questions of the user's operations. A question never waits for the
// user inside the operation: an operation that needs an answer the view
// cannot give at once is taken back, the question shows without a loop of
// its own, and the answer runs the operation again with that answer given.
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <utility>

namespace QZ::PM::MGR {

namespace {

bool isYes(int answer) { return (answer & PresetManagerView::kAnswerYes) != 0; }

} // namespace

// Runs an operation as one undo transaction that can be taken back and repeated once a question is
// answered. A nested call joins the outer round, so it shares that round's answers and
// transaction, and its own result is dropped.
void BankManager::runAsking(const char* undoName, std::function<bool()> operation)
{
    if (m_pRound != nullptr) {
        operation(); // part of an operation that already runs
        return;
    }
    runAsking(tAskingRound{undoName, std::move(operation), {}, false});
}

void BankManager::runAsking(tAskingRound round)
{
    // The round is the manager's for the run, on every way out too.
    struct Scope {
        tAskingRound*& slot;
        tAskingRound* previous;
        Scope(tAskingRound*& s, tAskingRound* round) : slot(s), previous(std::exchange(s, round)) {}
        ~Scope() { slot = previous; }
    };
    {
        // Declared before the transaction and so destroyed after it: the transaction still ends
        // while m_pRound points to this round.
        const Scope scope(m_pRound, &round);
        QZ::PM::TransactionHelper transaction(this, round.undoName);
        const bool done = round.operation();
        // A waiting round is cancelled even if the operation reports success, because it ran on a
        // provisional "no".
        if (round.waiting || !done)
            transaction.cancel();
    }
}

// Returns the answer if it is known, else false. In a round, an open question marks the round as
// waiting; a later "yes" is stored under the name and the operation runs again, where the same
// call now returns true at once. Questions with the same name in one operation therefore share one
// answer.
bool BankManager::ask(const std::string& name, const char* text, const char* caption)
{
    PresetManagerView* view = getView();
    if (view == nullptr)
        return false;
    if (m_pRound != nullptr) {
        if (auto given = m_pRound->given.find(name); given != m_pRound->given.end())
            return isYes(given->second);
        // Only one question is open at a time; a further one is shown by the repeated run, if it
        // still gets there.
        if (m_pRound->waiting)
            return false; // the run is taken back anyway
    }
    // An answer given inside askQuestion is this call's; one that comes
    // later runs the operation again.
    struct tNow {
        bool inside = true;
        int answer = -1;
    };
    // Shared with the callback, which may be called long after this function has returned.
    auto now = std::make_shared<tNow>();
    std::function<void(int)> later;
    if (m_pRound != nullptr)
        later = [life = std::weak_ptr<const bool>(m_pLife), this, round = *m_pRound, name](int answer) mutable {
            if (life.expired())
                return;
            round.given[name] = answer;
            round.waiting = false;
            runAsking(std::move(round));
        };
    // Outside a round there is nothing to repeat: later stays empty and a late answer has no
    // effect.
    view->askQuestion(getStrInstancePrefix() + name, PresetManagerView::kQuestionYesNo, text, caption,
                      [now, later = std::move(later)](int answer) {
                          if (now->inside)
                              now->answer = answer;
                          else if (later)
                              later(answer);
                      });
    now->inside = false;
    if (now->answer != -1)
        return isYes(now->answer);
    if (m_pRound != nullptr)
        m_pRound->waiting = true;
    return false;
}

// For callbacks that may run late: each call of the returned function checks again that the
// manager lives and still lists the bank, and gives null otherwise. The life check comes first,
// since the list is the manager's.
std::function<Bank*()> BankManager::holdBank(Bank* bank)
{
    return [life = std::weak_ptr<const bool>(m_pLife), this, bank]() -> Bank* {
        return !life.expired() && isBankInList(bank) ? bank : nullptr;
    };
}

// Compares addresses only and does not look into the collection.
bool BankManager::holdsCollection(const PresetCollection* collection) const
{
    if (collection == nullptr)
        return false;
    if (collection == m_pSearchResult)
        return true;
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
        if (e->m_pBank == collection)
            return true;
    return false;
}

// ------------------------------------------------------------ saving modified banks

void BankManager::askForSavingNewBanks()
{
    std::vector<tUnsavedBank> unsaved;
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext) {
        Bank* bank = e->m_pBank;
        if (bank == nullptr)
            continue;
        // Name, file and bytes are copied because the bank itself may be deleted before the user
        // answers, as resetManager does right after this. It must happen before the next step,
        // which clears the modified mark without saving.
        if (bank->wasCollectionModified() && getView() != nullptr)
            unsaved.push_back({bank->getName(), bank->getFile(), bank->getFileBytes()});
        storeAndMarkSaved(*bank, false);
    }
    askToSaveBanks(std::move(unsaved));
}

// Asks about the first bank and passes the rest on: with A and B, the answer for A removes it and
// leads to the question for B, and the then empty list ends the chain.
void BankManager::askToSaveBanks(std::vector<tUnsavedBank> banks)
{
    PresetManagerView* view = getView();
    if (view == nullptr || banks.empty())
        return;
    const std::string text = "The Korvane Bank \"" + banks.front().name + "\" has been modified. Save it?";
    view->askQuestion(std::string(), PresetManagerView::kQuestionYesNo, text, std::string(),
                      [life = std::weak_ptr<const bool>(m_pLife), this, banks = std::move(banks)](int answer) mutable {
                          tUnsavedBank bank = std::move(banks.front());
                          banks.erase(banks.begin());
                          const bool hasFile = !bank.file.isEmpty();
                          if (isYes(answer) && hasFile)
                              Bank::writeFileBytes(bank.file, bank.bytes); // needs no manager
                          // Everything below uses the manager, so if it is gone the chain stops
                          // here and the remaining banks are not asked about.
                          if (life.expired())
                              return;
                          if (isYes(answer) && hasFile) {
                              // A bank listed again from that file shows what was saved.
                              if (Bank* listed = findBank(bank.file.getFull()))
                                  listed->load(bank.file);
                              updateGUI();
                          }
                          auto next = [life, this, banks = std::move(banks)]() mutable {
                              if (!life.expired())
                                  askToSaveBanks(std::move(banks));
                          };
                          // Choosing a file may take a while too, so the next question is handed
                          // over to follow it instead of being asked now.
                          if (isYes(answer) && !hasFile)
                              saveUnsavedBank(bank, std::move(next));
                          else
                              next();
                      });
}

// Every path must call done, also without a view or a chosen file, or the questions for the
// remaining banks would never come.
void BankManager::saveUnsavedBank(const tUnsavedBank& bank, std::function<void()> done)
{
    PresetManagerView* view = getView();
    if (view == nullptr) {
        done();
        return;
    }
    std::string folder = getLastSelectedPath();
    // The separator marks the path as a folder; an empty path stays empty instead of becoming a
    // lone separator.
    if (!folder.empty() && folder.back() != QZ::GP::FileName::cDIR_SEPERATOR)
        folder += QZ::GP::FileName::cDIR_SEPERATOR;
    // The callback captures the type and bytes but not the manager, so the bank can still be
    // written after the manager is gone.
    view->chooseBankFile("save bank...", QZ::GP::FileName(folder),
                         [type = getBankFileType(), bytes = bank.bytes, done = std::move(done)](
                             const QZ::GP::FileName& answer) {
                             if (!answer.isEmpty()) {
                                 QZ::GP::FileName file(answer);
                                 file.setType(type);
                                 Bank::writeFileBytes(file, bytes);
                             }
                             done();
                         });
}

} // namespace QZ::PM::MGR
