/*
 * Applies and reverts changes of the bank list and of a bank's state through the bank manager.
 * RemoveBank and BankSnapshot record what their undo needs while going forward, so going back
 * relies on a forward pass before it. implDeInit ends a command and clears its pointer to what it
 * held.
 */
#include "src/pm/Manager/BankCommands_PM.h"

#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Synth_PM.h"

namespace QZ::PM::MGR {

namespace {

void deleteElement(BankListElement* element)
{
    // The bank goes first, as only the element points to it; an empty place holds null, which
    // delete accepts.
    delete element->m_pBank;
    delete element;
}

} // namespace

bool SelectBankCommand::traverseCommand(bool, eCommand)
{
    if (m_iPlace >= m_pManager->getNumBanks())
        return true;
    // The call swaps the two numbers, so undo and redo share this code: with place 2 selected and
    // 5 stored, a run selects 5 and stores 2, and the next one reverses that.
    m_pManager->exchangeSelectedPlace(m_iPlace);
    m_pManager->updateGUI();
    if (PresetManagerView* view = m_pManager->getView())
        view->onBankChange();
    if (Synth* synth = m_pManager->getSynth())
        synth->updateGUI();
    return true;
}

bool InsertBank::traverseCommand(bool forward, eCommand)
{
    if (!forward) {
        m_pManager->unlinkElement(m_pElement);
        m_pManager->updateGUI();
        return true;
    }
    m_pManager->linkElement(m_pElement, m_pBefore, m_bAtEnd);
    if (m_pBefore == nullptr)
        m_pManager->updateGUI();
    return true;
}

bool InsertBank::implDeInit()
{
    // After an undone insert the element is outside the list; after a done one the list holds it.
    if (isUnDone() && m_bOwns)
        deleteElement(m_pElement);
    m_pElement = nullptr;
    return true;
}

bool RemoveBank::traverseCommand(bool forward, eCommand)
{
    if (forward) {
        // Read before unlinking changes the links. Null means the element was last, and the undo
        // then links it at the end.
        m_pSuccessor = m_pElement->m_pNext;
        m_pManager->unlinkElement(m_pElement);
    } else {
        m_pManager->linkElement(m_pElement, m_pSuccessor, true);
    }
    m_pManager->updateGUI();
    return true;
}

bool RemoveBank::implDeInit()
{
    if (isDone() && m_bOwns)
        deleteElement(m_pElement);
    m_pElement = nullptr;
    return true;
}

BankSnapshot::BankSnapshot(BankManager* manager, Bank* target)
    : m_pManager(manager), m_pPrivate(new Bank(manager->getStrInstancePrefix())), m_pTarget(target)
{
}

void BankSnapshot::makeSnapshot(Bank* bank)
{
    m_pPrivate->takeStateOf(*bank);
}

bool BankSnapshot::traverseCommand(bool forward, eCommand)
{
    if (forward)
        makeSnapshot(m_pTarget);
    else
        m_pTarget->takeStateOf(*m_pPrivate);
    m_pManager->updateGUI();
    return true;
}

bool BankSnapshot::implDeInit()
{
    // The presets are the target's: the private bank lets go of them.
    m_pPrivate->getPresetCollection().clear();
    delete m_pPrivate;
    m_pPrivate = nullptr;
    return true;
}

} // namespace QZ::PM::MGR
