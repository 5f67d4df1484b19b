/*
 * Keeps the ordered list of banks, the selection in it and the path by which a preset's sound
 * reaches the product. The list is a chain of linked elements, and a place is an index counted
 * from 0 that may hold no bank. Insertions, removals and bank selections are recorded as undo
 * commands inside transactions, while linkElement and unlinkElement do the bare pointer work and
 * keep the count of places. doSetChunk loads a preset and renews the reference that compare
 * returns to; isPresetLoadable tests one without loading it. The rest covers set-up, category
 * lists and names for new banks.
 */
#include "src/pm/Manager/BankManager_PM.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "src/pm/Manager/BankCommands_PM.h"
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Chunk_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Manager/SearchThread_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace QZ::PM::MGR {

namespace {

bool isDigit(char c)
{
    // The cast matters: isdigit is undefined for a negative char, which a letter outside ASCII can
    // be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A preset's name as the user sees it in messages: its base, without the
// name mark and what follows it.
std::string shownName(const Preset& preset)
{
    const std::string name = preset.getName();
    return name.substr(0, name.find(PresetCollection::kNameMark));
}

} // namespace

BankManager::BankManager(const std::string& instancePrefix)
    : m_aInstancePrefix(instancePrefix), m_pSearchResult(new SearchResult("Search Result"))
{
    m_pSearchResult->setBankManager(this);
    m_aProgramChangeThread.setBankManager(this);
}

BankManager::~BankManager()
{
    m_pLife.reset(); // answers that come from now on find the manager gone
    if (m_pView != nullptr)
        m_pView->onBankManagerGone();
    stopAndDeleteSearchThread();
    m_aProgramChangeThread.stop();
    delete m_pSearchResult;
    for (BankListElement* element = m_pFirst; element != nullptr;) {
        BankListElement* next = element->m_pNext;
        delete element->m_pBank;
        delete element;
        element = next;
    }
}

Bank* BankManager::createBank()
{
    return new Bank(m_aInstancePrefix);
}

QZ::PM::UndoBuffer* BankManager::getUndoBuffer()
{
    // The cast selects the const overload; without it this method would call itself without end.
    return static_cast<const BankManager*>(this)->getUndoBuffer();
}

// ------------------------------------------------------------ set-up

void BankManager::setFileTypeHandle(QZ::GP::FileTypeHandle bankType, QZ::GP::FileTypeHandle bankOrderType)
{
    m_hBankFileType = bankType;
    m_hBankOrderFileType = bankOrderType;
}

void BankManager::addCategoryItem(int list, const std::string& item)
{
    if (list >= 0 && list < kNumCategoryLists)
        m_aCategories[list].push_back(item);
}

int BankManager::getNumItemsInCategory(int list) const
{
    return list >= 0 && list < kNumCategoryLists ? static_cast<int>(m_aCategories[list].size()) : 0;
}

std::string BankManager::getCategoryItem(int list, int index) const
{
    // A list number out of range counts as zero items, so this one test covers both arguments.
    if (index < 0 || index >= getNumItemsInCategory(list))
        return "none";
    return m_aCategories[list][static_cast<size_t>(index)];
}

std::string BankManager::getRegistryKeyPresetManagerDirectory() const
{
    return m_aInstancePrefix + "PresetManagerDirectory";
}

std::string BankManager::getRegistryKeyAskBeforeOverwrite() const
{
    return m_aInstancePrefix + "AskIfPresetOverwrite";
}

std::string BankManager::getRegistryKeyAskIfPresetChanged() const
{
    return m_aInstancePrefix + "AskIfPresetChanged";
}

std::string BankManager::getRegistryKeyAskForCreateNewBanks() const
{
    return m_aInstancePrefix + "AskForCreateNewBanks";
}

std::string BankManager::getRegistryKeyAskBeforeInsert() const
{
    return m_aInstancePrefix + "ASK_IF_INSERT";
}

void BankManager::updateGUI()
{
    // On a worker thread getView gives null and notes the refresh for later, so nothing is drawn
    // from there. The product is refreshed only together with a view.
    PresetManagerView* view = getView();
    if (view == nullptr)
        return;
    view->updateGUI();
    if (m_pSynth != nullptr)
        m_pSynth->updateGUI();
}

// ------------------------------------------------------------ edit buffer

bool BankManager::hasEditBufferChanged() const
{
    return m_pSynth == nullptr || m_pSynth->hasEditBufferChanged();
}

void BankManager::doGetChunk(QZ::GP::Stream& stream, Preset* preset)
{
    if (m_pSynth != nullptr)
        m_pSynth->getPresetChunk(stream, preset);
}

void BankManager::doSetChunk(Preset* preset)
{
    if (preset == nullptr || m_pSynth == nullptr)
        return;
    QZ::GP::MemoryStream stream;
    preset->getChunk()->getStream(stream);
    if (!stream.isOk())
        return;
    QZ::PM::TransactionHelper transaction(this, "load preset");
    try {
        m_pSynth->setPresetChunk(stream, preset);
    } catch (...) {
        // Reached only when the load fails after its trial passed: the
        // caller's thread goes on, and compare keeps its reference.
        std::fprintf(stderr, "Korvane: the preset \"%s\" failed to load\n", shownName(*preset).c_str());
        return;
    }
    // Raised only after a load that did not throw, since carryOutProgramChange takes a higher
    // count as proof that a preset was loaded.
    ++m_uPresetLoads;
    // The sound as loaded is what compare goes back to.
    const Chunk* chunk = preset->getChunk();
    // The reference is filled from the preset's own bytes; its position ends at their size, which
    // doCompare reads as the length of the copy.
    m_aReferenceCopy.init(QZ::GP::IStorage::eReadWrite, static_cast<uint64_t>(chunk->getSize()), 8192u);
    m_aReferenceCopy.writeRaw(chunk->getBytes(), static_cast<uint64_t>(chunk->getSize()));
}

bool BankManager::isPresetLoadable(PresetCollection& collection, int slot)
{
    const int count = collection.getNumPresets();
    // An empty collection is tested first, as clamp needs a low bound no greater than the high
    // one. With 128 presets, slot 200 is checked as 127 and slot -3 as 0.
    Preset* preset = count > 0 ? collection.getPreset(std::clamp(slot, 0, count - 1)) : nullptr;
    if (preset == nullptr || m_pSynth == nullptr)
        return true;
    QZ::GP::MemoryStream stream;
    preset->getChunk()->getStream(stream);
    if (stream.isOk() && m_pSynth->canReadPresetChunk(stream))
        return true;
    // Told once per preset: a program-change storm on a damaged preset
    // leaves one line in the host's log, not one per change.
    const std::string told = "the preset \"" + shownName(*preset) + "\" (slot " +
                             std::to_string(collection.findPreset(preset) + 1) + ") of the bank \"" +
                             collection.getName() + "\"";
    const std::lock_guard<std::mutex> hold(m_aToldLock);
    if (m_aUnreadablePresetsTold.insert(told).second)
        std::fprintf(stderr, "Korvane: %s cannot be read; it is not loaded\n", told.c_str());
    return false;
}

// ------------------------------------------------------------ the list

void BankManager::linkElement(BankListElement* element, BankListElement* before, bool atEnd)
{
    // Three cases set the element's own two pointers; the two shared lines after them turn the
    // neighbours, or the list's ends where there is no neighbour, to it. Inserting before B in the
    // list A, B gives it A as previous and B as next, then A's next and B's previous are turned to
    // it.
    if (before != nullptr) {
        element->m_pPrevious = before->m_pPrevious;
        element->m_pNext = before;
    } else if (atEnd) {
        element->m_pPrevious = m_pLast;
        element->m_pNext = nullptr;
    } else {
        element->m_pPrevious = nullptr;
        element->m_pNext = m_pFirst;
    }
    (element->m_pPrevious != nullptr ? element->m_pPrevious->m_pNext : m_pFirst) = element;
    (element->m_pNext != nullptr ? element->m_pNext->m_pPrevious : m_pLast) = element;
    m_iNumPlaces.fetch_add(1, std::memory_order_relaxed);
}

void BankManager::unlinkElement(BankListElement* element)
{
    (element->m_pPrevious != nullptr ? element->m_pPrevious->m_pNext : m_pFirst) = element->m_pNext;
    (element->m_pNext != nullptr ? element->m_pNext->m_pPrevious : m_pLast) = element->m_pPrevious;
    element->m_pPrevious = element->m_pNext = nullptr;
    m_iNumPlaces.fetch_sub(1, std::memory_order_relaxed);
}

BankListElement* BankManager::getElementAt(int place) const
{
    if (place < 0)
        return nullptr;
    BankListElement* element = m_pFirst;
    for (; element != nullptr && place > 0; --place)
        element = element->m_pNext;
    return element;
}

Bank* BankManager::getBank(int place) const
{
    const BankListElement* element = getElementAt(place);
    // Null has two meanings here: no such place, or a place without a bank.
    return element != nullptr ? element->m_pBank : nullptr;
}

int BankManager::findBank(const Bank* bank) const
{
    // Null is refused because it would otherwise match the first empty place.
    if (bank == nullptr)
        return -1;
    int place = 0;
    for (const BankListElement* element = m_pFirst; element != nullptr; element = element->m_pNext, ++place)
        if (element->m_pBank == bank)
            return place;
    return -1;
}

BankListElement* BankManager::findElement(const Bank* bank) const
{
    return getElementAt(findBank(bank));
}

int BankManager::findElement(const BankListElement* element) const
{
    int place = 0;
    for (const BankListElement* e = m_pFirst; e != nullptr; e = e->m_pNext, ++place)
        if (e == element)
            return place;
    return -1;
}

Bank* BankManager::findBank(const std::string& path) const
{
    // Banks without a file share the empty path, so a search for it would give the first of them,
    // whichever was meant.
    if (path.empty())
        return nullptr;
    for (const BankListElement* element = m_pFirst; element != nullptr; element = element->m_pNext)
        if (element->m_pBank != nullptr && element->m_pBank->getFileName() == path)
            return element->m_pBank;
    return nullptr;
}

bool BankManager::isBankInList(const std::string& path) const
{
    return findBank(path) != nullptr;
}

bool BankManager::isBankInList(const Bank* bank) const
{
    return findBank(bank) >= 0;
}

void BankManager::insert(BankListElement* element, BankListElement* before, bool owns)
{
    QZ::PM::TransactionHelper transaction(this, "Insert Bank");
    // The command has to be carried out as it is recorded: setBankOrder reads the changed list
    // straight after such a call.
    recordUndoCommand(new InsertBank(this, element, before, owns));
}

void BankManager::insert(BankListElement* element, bool atEnd, bool owns)
{
    QZ::PM::TransactionHelper transaction(this, "Insert Bank");
    recordUndoCommand(new InsertBank(this, element, atEnd, owns));
}

void BankManager::remove(BankListElement* element, bool owns)
{
    if (element == nullptr || findElement(element) < 0)
        return;
    QZ::PM::TransactionHelper transaction(this, "Remove Bank");
    // Looked up before the removal, which shifts the places behind the element.
    const Bank* selected = getBank(getSelectedBankNumber());
    const bool removesSelected = element->m_pBank == selected;
    recordUndoCommand(new RemoveBank(this, element, owns));
    if (!removesSelected)
        return;
    // The selection moves to the first place that holds a bank. It is not loaded, so the sound in
    // the product stays as it was; with no bank left, the selection is not changed here.
    int place = 0;
    for (const BankListElement* e = m_pFirst; e != nullptr; e = e->m_pNext, ++place) {
        if (e->m_pBank != nullptr) {
            selectBank(place, false);
            return;
        }
    }
}

void BankManager::removeBank(Bank* bank)
{
    remove(findElement(bank), true);
}

void BankManager::deleteElement(BankListElement* element)
{
    remove(element, true);
}

Bank* BankManager::appendBank(Bank* bank)
{
    // A bank whose file is already listed is handed back without being inserted, and so still
    // belongs to the caller. Banks without a file are not stopped by this test, and null appends
    // an empty place.
    if (bank != nullptr && isBankInList(bank->getFileName()))
        return bank;
    insert(new BankListElement(bank), true, true);
    updateGUI();
    return bank;
}

void BankManager::setupBank(Bank* bank)
{
    bank->setBankManager(this);
    bank->fillWithInits();
}

void BankManager::setupPresetCollection(PresetCollection* collection)
{
    collection->setBankManager(this);
}

Bank* BankManager::appendBank()
{
    Bank* bank = createBank();
    setupBank(bank);
    return appendBank(bank);
}

Bank* BankManager::appendBank(Bank& bank)
{
    if (isBankInList(bank.getFileName()))
        return &bank;
    // The listed bank is a copy with presets of its own; the one passed in stays the caller's.
    Bank* copy = createBank();
    copy->setBankManager(this);
    std::vector<Preset*>& slots = copy->getPresetCollection();
    for (int i = 0; i < bank.getNumPresets(); ++i)
        slots.push_back(bank.copyPreset(bank.getPreset(i)));
    copy->fillWithInits();
    copy->selectedSlot() = bank.getSelectedPresetNumber();
    copy->addCollectionState(bank.getCollectionState());
    copy->setOverflowBank(bank.getOverflowBank());
    copy->setFileName(bank.getFile());
    copy->setName(bank.getName() == "<new bank>" ? std::string() : bank.getName());
    copy->setAutoSaveOnModification(bank.getAutoSaveOnModification());
    copy->copyMetaStringsFrom(bank);
    copy->setFileRecord(bank.getFileRecord());
    return appendBank(copy);
}

void BankManager::setBankOrder(Bank* bank, int place)
{
    BankListElement* element = findElement(bank);
    if (element == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(this, "change bank order");
    // A bank moving to a later place leaves an empty one behind, so the banks after it keep their
    // places. Moving A to place 2 in A, B, C: an empty place goes in before A, A is taken out and
    // put back before C, giving empty, B, A, C.
    if (findBank(bank) < place)
        insert(new BankListElement(nullptr), element, true);
    remove(element, false);
    if (BankListElement* at = getElementAt(place)) {
        insert(element, at, false);
        // The bank takes over an empty target place: the empty element it was put in front of is
        // removed, so the list does not grow by it.
        if (element->m_pNext != nullptr && element->m_pNext->m_pBank == nullptr)
            remove(element->m_pNext, true);
    } else {
        // Past the end means last, and a negative place means first.
        insert(element, place >= getNumBanks(), false);
    }
}

void BankManager::deleteBank(Bank* bank)
{
    BankListElement* element = findElement(bank);
    if (element == nullptr)
        return;
    // Copied before the removal, after which the bank is no longer this method's to use.
    const QZ::GP::FileName file = bank->getFile();
    remove(element, true);
    // An order file may list a bank anywhere: only files in the bank folder
    // are the preset manager's to delete.
    if (file.isEmpty() || m_aBankDirectory.isEmpty() || !QZ::GP::FileManager::existsFile(file))
        return;
    // Folders are compared by their full path text, so a file in a subfolder is not deleted.
    const QZ::GP::FileName folder(file, QZ::GP::FileName::eDirectory);
    if (m_aBankDirectory.isDirectory() && folder.getFull() == m_aBankDirectory.getFull())
        QZ::GP::FileManager::deleteFile(file);
}

// ------------------------------------------------------------ selection

PresetCollection* BankManager::getSelectedBank() const
{
    return getBank(getSelectedBankNumber());
}

bool BankManager::selectBank(int place, bool load)
{
    // Returns before any load, so selecting the place already selected does not load its preset
    // again.
    if (place == getSelectedBankNumber())
        return true;
    QZ::PM::TransactionHelper transaction(this, "bank select");
    if (Bank* bank = load ? getBank(place) : nullptr)
        bank->selectPreset(bank->getSelectedPresetNumber(), true);
    recordUndoCommand(new SelectBankCommand(this, place));
    return true;
}

bool BankManager::selectBank(Bank* bank, bool load)
{
    const int place = findBank(bank);
    return place >= 0 && selectBank(place, load);
}

bool BankManager::selectBank(const std::string& path, bool load)
{
    Bank* bank = findBank(path);
    return bank != nullptr && selectBank(bank, load);
}

void BankManager::onBankChange(int place)
{
    if (place >= getNumBanks())
        return;
    selectBank(place, true);
    updateGUI();
}

// ------------------------------------------------------------ names

int BankManager::getHighestNameExtension(const std::string& name, std::string& base) const
{
    // Splits off trailing digits: "Bank 12" gives the base "Bank ". A name without them, or made
    // of digits alone, is its own base.
    size_t digits = name.size();
    while (digits > 0 && isDigit(name[digits - 1]))
        --digits;
    base = digits > 0 && digits < name.size() ? name.substr(0, digits) : name;
    int highest = 0;
    for (const BankListElement* element = m_pFirst; element != nullptr; element = element->m_pNext) {
        if (element->m_pBank == nullptr)
            continue;
        const std::string other = element->m_pBank->getName();
        if (other.compare(0, base.size(), base) != 0)
            continue;
        // After the base at most one more character may stand before the digits. For the base
        // "Lead", "Lead 3" counts as 3, while "Lead Pad 3" is passed over.
        size_t lastNonDigit = other.size();
        while (lastNonDigit > 0 && isDigit(other[lastNonDigit - 1]))
            --lastNonDigit;
        // lastNonDigit is one past the last non-digit character.
        if (lastNonDigit == 0 || lastNonDigit - 1 > base.size())
            continue;
        const int number = lastNonDigit < other.size() ? std::atoi(other.c_str() + lastNonDigit) : 0;
        highest = std::max(highest, number);
    }
    return highest;
}

void BankManager::incrementName(Bank* newBank, Bank* fromBank)
{
    std::string base;
    const int highest = getHighestNameExtension(fromBank->getName(), base);
    // With "Bank 2" and "Bank 7" listed, a name made from "Bank 2" becomes "Bank 8"; from a lone
    // "Lead" it becomes "Lead1".
    newBank->setName(base + std::to_string(highest + 1));
}

} // namespace QZ::PM::MGR
