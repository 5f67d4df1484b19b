// The bank folder: where it is set, filling the list from it in the order
// of the bank order file (so every bank keeps its place, its MIDI bank
// number), writing that file, refreshing from disk and asking to save.
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileSearch_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"

#include <algorithm>
#include <cstdio>

namespace QZ::PM::MGR {

namespace {

constexpr const char* kUnprefixedDirectoryKey = "PresetManagerDirectory";

std::string readDirectoryKey(const std::string& key)
{
    std::string value;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(key.c_str(), "", value, QZ::GP::Registry::eGetApplicationThenShared);
    return value;
}

// The factory bank in the running module's bundle, else the empty name.
QZ::GP::FileName shippedFactoryBank()
{
    QZ::UIA::AppModule* module = QZ::UIA::AppModule::getCurrentModule();
    auto* bundle = module != nullptr ? static_cast<QZ::UIA::DETAIL::ModuleBundle*>(module->getBundle()) : nullptr;
    QZ::GP::FileName file;
    if (bundle != nullptr && !bundle->getFolder().empty())
        file.setFullFromSystemPath(bundle->getFolder() + "/" + BankManager::kFactoryBankPath);
    return file;
}

bool pathEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// ------------------------------------------------------------ the folder

QZ::GP::FileName BankManager::getBankDirectoryFromRegistry()
{
    for (;;) {
        std::string path = readDirectoryKey(getRegistryKeyPresetManagerDirectory());
        if (path.empty())
            path = readDirectoryKey(kUnprefixedDirectoryKey);
        if (!path.empty())
            return QZ::GP::FileName(path);
        if (!selectNewDirectoryAndSetRegistry())
            return QZ::GP::FileName(std::string());
    }
}

bool BankManager::selectNewDirectoryAndSetRegistry()
{
    // Without a view (no editor window, as while an instance is created)
    // the question counts as declined: no modal dialog from a host's load.
    PresetManagerView* view = getView();
    std::string folder;
    if (view == nullptr ||
        !view->chooseFolder("Select folder for " + getStrInstancePrefix() + " preset banks", folder) ||
        folder.empty())
        return false;
    return QZ::GP::Registry::isInitialised() &&
           QZ::GP::Registry::set(getRegistryKeyPresetManagerDirectory().c_str(), folder,
                                 QZ::GP::Registry::eSetApplication);
}

void BankManager::loadDefaultDirectory()
{
    std::string path = getBankDirectoryFromRegistry().getFull();
    if (path.empty()) {
        // No folder: the factory bank alone, with nothing written back.
        resetManager(true, false);
        if (m_aFactoryBankFile.isEmpty())
            m_aFactoryBankFile = shippedFactoryBank();
        if (!m_aFactoryBankFile.isEmpty() && QZ::GP::FileManager::existsFile(m_aFactoryBankFile))
            appendBankFile(m_aFactoryBankFile);
    } else {
        if (!pathEndsWith(path, "/") && !pathEndsWith(path, ":"))
            path += QZ::GP::FileName(path).isDirectory() ? "" : "/";
        loadDirectory(QZ::GP::FileName(path));
        if (m_bLoadFirstPresetOnStartUp && getNumBanks() > 0) {
            selectBank(0, true);
            updateGUI();
        }
    }
    if (getSelectedBankNumber() == -1 && getNumBanks() > 0) {
        int first = 0; // directly: no undo step, nothing loaded
        exchangeSelectedPlace(first);
    }
}

QZ::GP::FileName BankManager::getOrderFile(const QZ::GP::FileName& folder) const
{
    QZ::GP::FileName file(folder.getFull() + kOrderFileName);
    file.setType(m_hBankOrderFileType);
    return file;
}

void BankManager::loadDirectory(const QZ::GP::FileName& folder)
{
    resetManager(true, false);
    m_aBankDirectory = folder;
    m_aLastSelectedPath = folder.getFull();
    loadMappedFiles();
    appendFolderFiles(folder);
    if (getNumBanks() == 0)
        appendBank();
}

void BankManager::reloadDirectory()
{
    resetManager(true, true);
    loadDirectory(QZ::GP::FileName(m_aBankDirectory));
}

bool BankManager::appendBankFile(const QZ::GP::FileName& file)
{
    if (isBankInList(file.getFull()))
        return true;
    Bank* bank = createBank();
    setupBank(bank);
    if (!bank->load(file)) {
        std::fprintf(stderr, "Korvane: the bank file \"%s\" cannot be read; it is skipped\n",
                     file.getSystemPath(false).c_str());
        delete bank;
        return false;
    }
    appendBank(bank);
    return true;
}

void BankManager::appendFolderFiles(const QZ::GP::FileName& folder)
{
    if (folder.isEmpty())
        return;
    const bool typed = QZ::GP::FileTypeManager::isUsefulType(m_hBankFileType);
    std::vector<std::string> found;
    QZ::GP::FileSearch search(typed ? m_hBankFileType : QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eUnknown), folder,
                              QZ::GP::FileSearch::eRecursive);
    QZ::GP::FileName file;
    while (search.findNext(file))
        if (file.isFile() && (typed || pathEndsWith(file.getName(), ".bnk")))
            found.push_back(file.getFull());
    // Folder listings come in no fixed order; new banks join by path.
    std::sort(found.begin(), found.end());
    for (const std::string& path : found) {
        QZ::GP::FileName name(path);
        name.setType(m_hBankFileType);
        appendBankFile(name);
    }
}

// ------------------------------------------------------------ the order file

void BankManager::loadMappedFiles()
{
    QZ::GP::FileStream in;
    const QZ::GP::FileName orderFile = getOrderFile(m_aBankDirectory);
    if (m_aBankDirectory.isEmpty() || !QZ::GP::FileManager::existsFile(orderFile) ||
        !in.open(orderFile, QZ::GP::IStorage::eRead))
        return;
    QZ::PM::TransactionHelper transaction(this, "load map");
    in.setByteOrder(QZ::GP::Endian::eLittleEndian);
    const int32_t count = in.readS32();
    for (int32_t i = 0; i < count && in.isOk(); ++i) {
        const std::string path = in.readString();
        if (!in.isOk())
            break;
        if (path.empty() || path == kEmptyPlace) {
            appendBank(static_cast<Bank*>(nullptr));
            continue;
        }
        QZ::GP::FileName file(path);
        file.setType(m_hBankFileType);
        if (isBankInList(file.getFull()))
            continue;
        if (!appendBankFile(file))
            appendBank(static_cast<Bank*>(nullptr));
    }
    in.close();
    while (BankListElement* last = getLastElement()) {
        if (last->m_pBank != nullptr)
            break;
        remove(last, true);
    }
}

void BankManager::saveOrderMap()
{
    if (!m_bSaveOrderFile || getNumBanks() == 0 || m_aBankDirectory.isEmpty())
        return;
    QZ::GP::FileStream out;
    if (!out.open(getOrderFile(m_aBankDirectory), QZ::GP::IStorage::eWrite))
        return;
    out.setByteOrder(QZ::GP::Endian::eLittleEndian);
    out.writeS32(getNumBanks());
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
        out.writeString(e->m_pBank != nullptr ? e->m_pBank->getFileName() : std::string(kEmptyPlace));
    out.close();
}

// ------------------------------------------------------------ emptying, saving, refreshing

void BankManager::resetManager(bool ask, bool saveOrder)
{
    if (ask)
        askForSavingNewBanks();
    if (saveOrder)
        saveOrderMap();
    while (BankListElement* element = getBankList()) {
        if (element->m_pBank != nullptr)
            element->m_pBank->clear();
        remove(element, true);
    }
    updateGUI();
}

void BankManager::askForSavingNewBanks()
{
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext) {
        Bank* bank = e->m_pBank;
        if (bank == nullptr)
            continue;
        bool save = false;
        if (bank->wasCollectionModified()) {
            // Asked without the undo buffer's lock: a modal question never
            // holds up the program-change or search thread.
            PresetManagerView* view = getView();
            const std::string text = "The Korvane Bank \"" + bank->getName() + "\" has been modified. Save it?";
            save = view != nullptr &&
                   (view->askQuestion(std::string(), PresetManagerView::kQuestionYesNo, text, std::string()) &
                    PresetManagerView::kAnswerYes) != 0;
        }
        storeAndMarkSaved(*bank, save);
    }
}

void BankManager::saveAllBanks()
{
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
        if (Bank* bank = e->m_pBank)
            storeAndMarkSaved(*bank, bank->wasCollectionModified());
}

void BankManager::storeAndMarkSaved(Bank& bank, bool save)
{
    QZ::PM::TransactionHelper transaction(this, "save bank");
    if (save)
        bank.save(false);
    bank.setCollectionModified(false, false);
}

void BankManager::refresh()
{
    QZ::PM::TransactionHelper transaction(this, "refresh banks");
    QZ::GP::MemoryStream sound;
    sound.init(QZ::GP::IStorage::eReadWrite, 8192, 8192);
    doGetChunk(sound, nullptr);
    const Bank* selected = getSelectedBankPtr();
    const std::string path = selected != nullptr ? selected->getFileName() : std::string();
    const int slot = selected != nullptr ? selected->getSelectedPresetNumber() : -1;
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
        if (e->m_pBank != nullptr)
            e->m_pBank->refresh();
    appendFolderFiles(m_aBankDirectory);
    if (getNumBanks() > 0 && getSelectedBankNumber() >= getNumBanks())
        selectBank(getNumBanks() - 1, true);
    selectBank(path, false);
    if (PresetCollection* bank = getSelectedBank(); bank != nullptr && slot != -1)
        bank->selectPreset(slot, true);
    if (Synth* synth = getSynth()) {
        QZ::GP::MemoryStream in;
        in.init(QZ::GP::IStorage::eRead, sound.getBuffer(), static_cast<uint64_t>(sound.getPos()));
        synth->setPresetChunk(in, nullptr);
    }
}

} // namespace QZ::PM::MGR
