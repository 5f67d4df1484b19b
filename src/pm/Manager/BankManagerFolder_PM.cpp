// The bank folder: where it is set, filling the list from it in the order
// of the bank order file (so every bank keeps its place, its MIDI bank
// number), writing that file, refreshing from disk and asking to save.
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/StandardFoldersPosix.h"
#include "src/database/PathPreference_DB.h"
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// An order file's entry as a message shows it: printable ASCII as it is,
// other bytes as \xNN, cut after 80 characters.
std::string shownEntry(const std::string& entry)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : entry) {
        if (shown.size() >= 80) {
            shown += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"')
            shown += c;
        else
            shown += std::string("\\x") + kDigits[u >> 4] + kDigits[u & 0xF];
    }
    return shown;
}

bool pathEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A new folder at folder holding a copy of the factory bank, made under a
// temporary name beside it and renamed into place: another instance making
// it at the same time, or a process that ends half-way, never leaves a
// folder without the copy. False when folder exists by then, the factory
// bank cannot be read (a folder made without it would never get it) or the
// folder cannot be made.
bool makeSeededFolder(const std::filesystem::path& folder, const QZ::GP::FileName& factory)
{
    std::ifstream in(factory.getSystemPath(false), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string temp = (folder.parent_path() / ("." + folder.filename().string() + ".XXXXXX")).string();
    if (factory.isEmpty() || bytes.empty() || ::mkdtemp(temp.data()) == nullptr)
        return false;
    const bool seeded = QZ::GP::FileIOPosix::replaceWith(temp + "/" + BankManager::kUserFactoryCopy, bytes, -1);
    if (seeded && QZ::GP::FileIOPosix::renameNoReplace(temp, folder.string()))
        return true;
    std::error_code ignored;
    std::filesystem::remove_all(temp, ignored);
    return false;
}

// The user's bank folder while no folder is chosen, made on first use with
// a copy of the factory bank (a folder that exists is taken as it is: the
// user may have removed the copy on purpose). Empty when there is none.
QZ::GP::FileName userBankFolder(const std::string& prefix, const QZ::GP::FileName& factory)
{
    const std::string data =
        QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eUserApplicationData);
    if (data.empty())
        return QZ::GP::FileName();
    const std::filesystem::path folder = std::filesystem::path(data) / BankManager::kUserFolderMaker /
                                         (prefix + BankManager::kUserFolderSuffix);
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (!std::filesystem::is_directory(folder, error) && !makeSeededFolder(folder, factory) &&
        !std::filesystem::is_directory(folder, error))
        return QZ::GP::FileName();
    QZ::GP::FileName name;
    name.setFullFromSystemPath(folder.string() + "/");
    return name;
}

} // namespace

// ------------------------------------------------------------ the folder

QZ::GP::FileName BankManager::getBankDirectoryFromRegistry()
{
    for (;;) {
        std::string key = getRegistryKeyPresetManagerDirectory();
        std::string path = readDirectoryKey(key);
        if (path.empty()) {
            key = kUnprefixedDirectoryKey;
            path = readDirectoryKey(key);
        }
        if (!path.empty()) {
            if (isFolderName(path))
                return QZ::GP::FileName(path);
            // A file, or nothing: the banks and their order file would land
            // beside it or nowhere. The user's own bank folder is used.
            tellRefusedFolder(key, path);
            return QZ::GP::FileName(std::string());
        }
        if (!selectNewDirectoryAndSetRegistry())
            return QZ::GP::FileName(std::string());
    }
}

bool BankManager::isFolderName(const std::string& value)
{
    const std::string path = QZ::VANE::DB::PathPreference::systemPathOf(
        pathEndsWith(value, ":") || pathEndsWith(value, "/") ? value : value + ":");
    std::error_code error;
    return !path.empty() && path != "/" && std::filesystem::is_directory(path, error);
}

void BankManager::tellRefusedFolder(const std::string& key, const std::string& value)
{
    QZ::VANE::DB::PathPreference::reportRefused(key, value, "folder", "it is no folder", "the user's own bank folder");
}

bool BankManager::selectNewDirectoryAndSetRegistry()
{
    // Without a view (no editor window, as while an instance is created)
    // the question counts as declined: no dialog from a host's load. With
    // one, a folder chosen at once is stored now; one chosen later, after
    // the banks loaded as without a folder, is stored and then loaded.
    PresetManagerView* view = getView();
    if (view == nullptr)
        return false;
    struct tNow {
        bool inside = true;
        bool stored = false;
    };
    auto now = std::make_shared<tNow>();
    view->chooseFolder("Select folder for " + getStrInstancePrefix() + " preset banks", std::string(),
                       [life = std::weak_ptr<const bool>(m_pLife), this, now](const std::string& folder) {
                           if (life.expired() || folder.empty() || !QZ::GP::Registry::isInitialised() ||
                               !QZ::GP::Registry::set(getRegistryKeyPresetManagerDirectory().c_str(), folder,
                                                      QZ::GP::Registry::eSetApplication))
                               return;
                           now->stored = true;
                           if (!now->inside)
                               loadDefaultDirectory();
                       });
    now->inside = false;
    return now->stored;
}

void BankManager::loadDefaultDirectory()
{
    std::string path = getBankDirectoryFromRegistry().getFull();
    bool firstLoaded = false;
    if (path.empty()) {
        if (m_aFactoryBankFile.isEmpty())
            m_aFactoryBankFile = shippedFactoryBank();
        const bool factory = !m_aFactoryBankFile.isEmpty() && QZ::GP::FileManager::existsFile(m_aFactoryBankFile);
        const QZ::GP::FileName userFolder = userBankFolder(getStrInstancePrefix(),
                                                           factory ? m_aFactoryBankFile : QZ::GP::FileName());
        if (!userFolder.isEmpty()) {
            loadDirectory(userFolder);
        } else {
            // No user folder (no home folder): the factory sounds as a bank
            // without a file, so a save asks where to write and never
            // reaches the bundle.
            resetManager(true, false);
            if (factory && appendBankFile(m_aFactoryBankFile)) {
                Bank* bank = getBank(getNumBanks() - 1);
                bank->setName(bank->getName());
                bank->setFileName(QZ::GP::FileName());
            }
        }
    } else {
        if (!pathEndsWith(path, "/") && !pathEndsWith(path, ":"))
            path += QZ::GP::FileName(path).isDirectory() ? "" : "/";
        loadDirectory(QZ::GP::FileName(path));
        if (m_bLoadFirstPresetOnStartUp && getNumBanks() > 0) {
            selectBank(0, true);
            updateGUI();
            firstLoaded = true;
        }
    }
    if (getSelectedBankNumber() == -1 && getNumBanks() > 0) {
        int first = 0; // directly: no undo step, nothing loaded
        exchangeSelectedPlace(first);
    }
    // Loading the banks loaded none of their presets (unless asked to load
    // the first): the product still plays the sound it had, a fresh
    // instance its empty rack, so no bank shows a preset as the one
    // playing. Directly: no undo step.
    if (!firstLoaded) {
        for (BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext)
            if (e->m_pBank != nullptr)
                e->m_pBank->selectedSlot() = -1;
        updateGUI();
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
    // Without a bank to work in (places that wait for their files do not
    // count), one new bank.
    bool anyBank = false;
    for (const BankListElement* e = getBankList(); e != nullptr && !anyBank; e = e->m_pNext)
        anyBank = e->m_pBank != nullptr;
    if (!anyBank)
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

void BankManager::appendBankFileOrItsPlace(const QZ::GP::FileName& file)
{
    if (isUnreadableBankListed(file.getFull()) || appendBankFile(file))
        return;
    auto* place = new BankListElement(nullptr);
    // Only a name that is a file name here is remembered.
    if (!file.getSystemPath(false).empty())
        place->m_aUnreadableFile = file.getFull();
    insert(place, true, true);
}

bool BankManager::isUnreadableBankListed(const std::string& path) const
{
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext) {
        if (e->m_pBank == nullptr && e->m_aUnreadableFile == path)
            return true;
    }
    return false;
}

void BankManager::rereadUnreadablePlaces()
{
    for (BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext) {
        if (e->m_pBank != nullptr || e->m_aUnreadableFile.empty())
            continue;
        QZ::GP::FileName file(e->m_aUnreadableFile);
        file.setType(m_hBankFileType);
        Bank* bank = createBank();
        setupBank(bank);
        if (!bank->load(file)) {
            delete bank;
            continue;
        }
        // The place is taken back as it stands: no undo step, as loading
        // the folder records none that could give it away again.
        e->m_pBank = bank;
        e->m_aUnreadableFile.clear();
    }
}

void BankManager::appendFolderFiles(const QZ::GP::FileName& folder)
{
    if (folder.isEmpty())
        return;
    std::vector<std::string> found;
    for (const std::string& path : findBankFiles(folder.getSystemPath(false))) {
        QZ::GP::FileName file;
        file.setFullFromSystemPath(path);
        if (QZ::GP::FileTypeManager::isUsefulType(m_hBankFileType) ? file.getType() == m_hBankFileType
                                                                     : pathEndsWith(path, ".bnk"))
            found.push_back(file.getFull());
    }
    // Folder listings come in no fixed order; new banks join by path.
    std::sort(found.begin(), found.end());
    for (const std::string& path : found) {
        QZ::GP::FileName name(path);
        name.setType(m_hBankFileType);
        appendBankFileOrItsPlace(name);
    }
}

std::vector<std::string> BankManager::findBankFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // Links are never followed, to folders or to files (a link to /usr or
    // /proc/self would make the walk endless or long); the start folder
    // itself may be one.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    const auto started = std::chrono::steady_clock::now();
    for (int visited = 0; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (++visited > kSearchEntryBudget || std::chrono::steady_clock::now() - started > kSearchTimeBudget) {
            std::fprintf(stderr,
                         "Korvane: the bank folder \"%s\" holds too much to search; the banks found so far "
                         "are listed\n",
                         folder.c_str());
            break;
        }
        const fs::path& path = walk->path();
        const fs::file_status status = walk->symlink_status(error);
        if (error)
            break;
        if (path.filename().string().front() == '.') {
            if (fs::is_directory(status))
                walk.disable_recursion_pending();
            continue;
        }
        if (fs::is_symlink(status) && pathEndsWith(path.string(), ".bnk"))
            std::fprintf(stderr, "Korvane: the bank file \"%s\" is a link; it is skipped\n", path.c_str());
        else if (fs::is_regular_file(status))
            files.push_back(path.string());
        if (walk.depth() + 1 >= kSearchDepth)
            walk.disable_recursion_pending();
    }
    return files;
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
        if (file.getSystemPath(false).empty()) {
            // Damage that names no file: the entry itself tells the user
            // which place it was; the place stays, empty.
            std::fprintf(stderr,
                         "Korvane: entry %d of the bank order file \"%s\" (\"%s\") names no bank file; its place "
                         "stays empty\n",
                         i + 1, orderFile.getSystemPath(false).c_str(), shownEntry(path).c_str());
            appendBank(static_cast<Bank*>(nullptr));
            continue;
        }
        if (isBankInList(file.getFull()))
            continue;
        appendBankFileOrItsPlace(file);
    }
    in.close();
    while (BankListElement* last = getLastElement()) {
        if (last->m_pBank != nullptr || !last->m_aUnreadableFile.empty())
            break;
        remove(last, true);
    }
}

bool BankManager::saveOrderMap()
{
    if (!m_bSaveOrderFile || getNumBanks() == 0 || m_aBankDirectory.isEmpty())
        return true;
    QZ::GP::MemoryStream out;
    out.init(QZ::GP::IStorage::eReadWrite, 1024, 1.5f);
    out.setByteOrder(QZ::GP::Endian::eLittleEndian);
    out.writeS32(getNumBanks());
    for (const BankListElement* e = getBankList(); e != nullptr; e = e->m_pNext) {
        if (e->m_pBank != nullptr)
            out.writeString(e->m_pBank->getFileName());
        else
            out.writeString(e->m_aUnreadableFile.empty() ? std::string(kEmptyPlace) : e->m_aUnreadableFile);
    }
    const std::string target = getOrderFile(m_aBankDirectory).getSystemPath(false);
    const std::string_view bytes(reinterpret_cast<const char*>(out.getBuffer()), static_cast<size_t>(out.getPos()));
    // The rename replaces whatever name stands there, a link included; what
    // a link pointed at is never written.
    if (out.isOk() && QZ::GP::FileIOPosix::replaceWith(target, bytes, -1))
        return true;
    std::fprintf(stderr, "Korvane: the bank order file \"%s\" cannot be written\n", target.c_str());
    return false;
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
    rereadUnreadablePlaces();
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
