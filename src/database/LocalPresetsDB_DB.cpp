/*
 * Keeps a list of preset files per component type and moves settings between live components and
 * those files. A query fills its type's list from the folder when there is none yet; adding,
 * overwriting and deleting change a file and then read the folder again, so the lists follow the
 * disk instead of being edited in place. A new read clears the list, which ends the life of
 * pointers handed out by getPreset. Reading uses the user's folder or the shipped one, while
 * saving needs the user's folder and may ask for it.
 */
#include "src/database/LocalPresetsDB_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileSearch_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

namespace QZ::VANE::DB {

using COMP::Component;
using COMP::ComponentPreset;
using QZ::GP::FileManager;
using QZ::GP::FileName;
using QZ::GP::IStorage;

namespace {

constexpr int32_t kDataVersion = 1;
// A version word of 2 written big-endian has the bytes 00 00 00 02; read as little-endian it gives
// this value, which is how readPresetFile recognises such a file.
constexpr uint32_t kBigEndianVersion2 = 0x02000000u;

QZ::GP::FileTypeHandle presetFileType() { return QZ::GP::FileTypeManager::getUniqueTypeForExtension(LocalPresetsDB::kExtension); }

std::string withSeparator(std::string folder)
{
    // The empty test must come first, since back() on an empty string is undefined. A path that
    // already ends with the separator is left alone, so applying this twice does no harm.
    if (folder.empty() || folder.back() != FileName::cDIR_SEPERATOR)
        folder += FileName::cDIR_SEPERATOR;
    return folder;
}

// The preset's data record: S32 version (1), S32 size, the bytes. A size
// that is negative or runs past `limit` (the end of the block or file) is
// refused before anything is allocated.
void writeData(QZ::GP::Stream& stream, const std::vector<uint8_t>& data)
{
    stream.writeS32(kDataVersion);
    stream.writeS32(static_cast<int32_t>(data.size()));
    if (!data.empty())
        stream.writeRaw(data.data(), data.size());
}

bool readData(QZ::GP::Stream& stream, int64_t limit, std::vector<uint8_t>& data)
{
    IStorage* storage = stream.getStorage();
    stream.readS32(); // the version carries nothing
    const int32_t size = stream.readS32();
    // The limit is an absolute stream position, compared after both header words are read: at
    // position 40 with a limit of 100, a size of 60 passes and 61 is refused.
    if (!storage->isOk() || size < 0 || storage->getPos() + size > limit)
        return false;
    data.assign(static_cast<size_t>(size), 0);
    // An empty record is valid. Otherwise a short read counts as failure, so zero bytes left over
    // from the assign are not taken for preset data.
    return size == 0 || stream.readRaw(data.data(), static_cast<uint64_t>(size)) == static_cast<uint64_t>(size);
}

// A folder's name from its path (ending with ':'), also for a folder that
// does not exist yet.
FileName folderNamed(const std::string& path)
{
    FileName folder;
    folder.setPath(path);
    return folder;
}

// The whole name has to match, in any letter case: "INIT" ranks 0 and "Default" 1, but "Init 2"
// ranks 2 like other names.
int rank(const std::string& name)
{
    std::string lower = name;
    LocalPresetsDB::stdStringLower(lower);
    return lower == "init" ? 0 : lower == "default" ? 1 : 2;
}

} // namespace

// ---- names and folders

bool LocalPresetsDB::isCharFileNameFailSafe(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    // The ASCII ranges are spelled out, so the locale has no say and the bytes of accented UTF-8
    // letters are dropped.
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return true;
    return !first && (c == '-' || c == ' ');
}

std::string LocalPresetsDB::generateFailSafeFileName(const char* text)
{
    std::string safe;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        // "First" means that nothing has been kept yet, not the first character of the text: "*-
        // My Amp!" loses the star, the dash and the blank and becomes "My Amp".
        if (isCharFileNameFailSafe(*c, safe.empty()))
            safe += *c;
    }
    return safe.empty() ? "Default" : safe;
}

void LocalPresetsDB::stdStringLower(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool LocalPresetsDB::readPreference(std::string& folder) const
{
    if (TargetInfo::isBrevo() || !QZ::GP::Registry::isInitialised())
        return false;
    std::string value;
    QZ::GP::Registry::get(kFolderKey, "", value, QZ::GP::Registry::eGetApplicationThenShared);
    if (value.empty())
        return false;
    // The stored value may lack its trailing ':', so it is added before the path is tested. The
    // caller's string is written only after the test succeeds.
    const FileName name(withSeparator(value));
    if (!name.isDirectory() && !name.isVolume())
        return false;
    folder = withSeparator(name.getPath());
    return true;
}

bool LocalPresetsDB::getComponentsPresetFolder(std::string& folder)
{
    if (TargetInfo::isBrevo())
        return false;
    if (readPreference(folder))
        return true;
    // The user's answer can arrive after this call returns. Reading the preference again therefore
    // succeeds at once only if a folder was already chosen and stored.
    askForFolder({});
    return readPreference(folder);
}

bool LocalPresetsDB::askForFolder(std::function<void()> chosen)
{
    Database* database = getDatabasePtr();
    UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr;
    if (ui == nullptr || !ui->hasOpenWindow() || !QZ::GP::Registry::isInitialised())
        return false;
    std::string start;
    QZ::GP::Registry::get(Database::kInstallDirKey, "", start, QZ::GP::Registry::eGetApplicationThenShared);
    // The folder the user chooses is kept, and the store that asked for it
    // (if it is still there) completes then, at once when the answer comes
    // before this returns.
    return ui->chooseFolder(kFolderDialogTitle, start,
                            [life = std::weak_ptr<const bool>(m_pLife), chosen = std::move(chosen)](
                                const std::string& answer) {
                                // An answer that names neither a directory nor a volume is
                                // dropped: the preference keeps its value and the waiting action
                                // does not run.
                                const FileName name(withSeparator(answer));
                                if (!QZ::GP::Registry::isInitialised() || !(name.isDirectory() || name.isVolume()))
                                    return;
                                QZ::GP::Registry::set(kFolderKey, withSeparator(name.getPath()),
                                                      QZ::GP::Registry::eSetApplication);
                                // The folder is stored even if this database has gone meanwhile.
                                // The action runs only while m_pLife is still held, because it may
                                // capture a raw pointer to the database, as the one from addPreset
                                // does.
                                if (chosen && !life.expired())
                                    chosen();
                            });
}

std::string LocalPresetsDB::typeFolderName(ComponentsTable type)
{
    Database* database = getDatabasePtr();
    ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    // Without a database or registry the name is null, which generateFailSafeFileName turns into
    // "Default".
    return generateFailSafeFileName(registry != nullptr ? registry->getComponentName(type) : nullptr);
}

bool LocalPresetsDB::shippedTypeDir(ComponentsTable type, FileName& dir) const
{
    QZ::UIA::AppModule* module = QZ::UIA::AppModule::getCurrentModule();
    auto* bundle = module != nullptr ? static_cast<QZ::UIA::DETAIL::ModuleBundle*>(module->getBundle()) : nullptr;
    if (bundle == nullptr)
        return false;
    // Most types ship no presets: the folder is looked for by its system
    // path (a type's folder name is letters, digits, '-' and blanks, the same
    // in both forms), and only a folder that is there is named.
    const std::string typeFolder = const_cast<LocalPresetsDB*>(this)->typeFolderName(type);
    if (!FileManager::existsSystemDir(bundle->getFolder() + '/' + kShippedFolder + '/' + typeFolder))
        return false;
    // The bundle gives a POSIX path, used as it is for the existence test above, whereas FileName
    // wants the ':' form.
    const std::string folder = withSeparator(FileName::POSIX2HFSPath(bundle->getFolder())) + kShippedFolder + ":";
    dir = folderNamed(folder + typeFolder + ":");
    return true;
}

bool LocalPresetsDB::makeTypeDir(const std::string& folder, ComponentsTable type, FileName& dir)
{
    const FileName name = folderNamed(folder + typeFolderName(type) + ":");
    if (!FileManager::existsDir(name)) {
        if (!FileManager::createDir(name))
            return false;
        // A new type folder starts with the presets the bundle ships.
        FileName shipped;
        // Copying is tied to the creation of the folder. If it ran on each read, a shipped preset
        // that the user deleted would come back.
        if (shippedTypeDir(type, shipped)) {
            QZ::GP::FileSearch search(presetFileType(), shipped, 0);
            FileName file;
            while (search.findNext(file))
                FileManager::copyFileTo(file, name, false);
        }
    }
    if (!FileManager::existsDir(name))
        return false;
    dir = name;
    return true;
}

bool LocalPresetsDB::getLocalPresetsDir(ComponentsTable type, FileName& dir)
{
    std::string folder;
    // The folder is settled first, possibly through the dialog; without one no type folder is
    // made.
    return getComponentsPresetFolder(folder) && makeTypeDir(folder, type, dir);
}

bool LocalPresetsDB::findReadDir(ComponentsTable type, FileName& dir)
{
    std::string folder;
    // Listing presets does not open the dialog. With a preference set, even a read creates a
    // missing type folder, and a failure there does not fall back to the shipped presets.
    if (readPreference(folder))
        return makeTypeDir(folder, type, dir);
    return shippedTypeDir(type, dir);
}

// ---- the lists

LocalPresetsDB::PresetList* LocalPresetsDB::getPresetsList(ComponentsTable type)
{
    const auto it = m_aLists.find(type);
    return it != m_aLists.end() ? &it->second : nullptr;
}

void LocalPresetsDB::loadPresets(ComponentsTable type)
{
    if (!isListLoaded(type))
        reloadPresets(type);
}

void LocalPresetsDB::loadPresets(Component* component)
{
    if (component != nullptr)
        loadPresets(static_cast<ComponentsTable>(component->getComponentsTableID()));
}

int LocalPresetsDB::getNumPresets(ComponentsTable type)
{
    loadPresets(type);
    const PresetList* list = getPresetsList(type);
    return list != nullptr ? static_cast<int>(list->size()) : 0;
}

ComponentPreset* LocalPresetsDB::getPreset(ComponentsTable type, int index)
{
    loadPresets(type);
    PresetList* list = getPresetsList(type);
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size())
        return nullptr;
    // The pointer refers into the list's vector, so it is valid only until that list is reloaded
    // or reset. Callers copy what they need before either can happen.
    return &(*list)[static_cast<size_t>(index)];
}

int LocalPresetsDB::getPresetNumber(ComponentsTable type, const char* name)
{
    loadPresets(type);
    const PresetList* list = getPresetsList(type);
    if (list == nullptr || name == nullptr)
        return -1;
    for (size_t i = 0; i < list->size(); ++i) {
        // The comparison is with the file's name, not m_sName. A preset called "A/B" is saved as
        // "AB" and is found here by "AB".
        if (FileName((*list)[i].m_sFilePath).getNameBody() == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool LocalPresetsDB::goesBefore(const ComponentPreset& a, const ComponentPreset& b)
{
    const int ra = rank(a.m_sName);
    const int rb = rank(b.m_sName);
    if (ra != rb)
        return ra < rb;
    return std::lexicographical_compare(a.m_sName.begin(), a.m_sName.end(), b.m_sName.begin(), b.m_sName.end(),
                                        [](char x, char y) {
                                            // Comparing as unsigned puts bytes above 127 after
                                            // ASCII on every platform. Case counts here: "Zeta"
                                            // comes before "alpha", as 'Z' is 90 and 'a' is 97.
                                            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
}

void LocalPresetsDB::reloadPresets(ComponentsTable type)
{
    FileName dir;
    // Leaving before the clear keeps the previous list when no folder can be read.
    if (!findReadDir(type, dir))
        return;
    // The list is emptied but not removed, so a type whose last file was deleted still counts as
    // loaded.
    if (PresetList* list = getPresetsList(type))
        list->clear();
    QZ::GP::FileSearch search(presetFileType(), dir, QZ::GP::FileSearch::eRecursive);
    FileName file;
    while (search.findNext(file))
        readFile(file, type);
    // The list is looked up again because readFile may just have created it. If no file could be
    // read there may be none, and the next query then searches the folder again.
    if (PresetList* list = getPresetsList(type))
        std::stable_sort(list->begin(), list->end(), &LocalPresetsDB::goesBefore);
}

void LocalPresetsDB::readFile(const FileName& file, ComponentsTable type)
{
    QZ::GP::FileStream stream;
    if (!stream.open(file, IStorage::eRead))
        return;
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    ComponentPreset preset;
    try {
        if (!readPresetFile(stream, type, preset))
            return;
    } catch (const ChunkBlockError&) {
        // A damaged file is passed over; the others stay listed.
        return;
    }
    // The path comes from where the file was found, since the format does not store it.
    // Overwriting, deleting and finding by name depend on it.
    preset.m_sFilePath = file.getFull();
    // The list is made only once a preset has been read completely; an existing list is kept, so
    // files add up in it.
    createList(type);
    getPresetsList(type)->push_back(std::move(preset));
}

// ---- the file format

void LocalPresetsDB::writePresetFile(QZ::GP::Stream& stream, ComponentsTable type, const ComponentPreset& preset)
{
    IStorage* storage = stream.getStorage();
    const int64_t start = storage->getPos();
    // Written as unfinished first: a file cut short is never read.
    stream.writeU32(kUnfinished);
    stream.writeString(kHeaderText);
    ChunkBlockWrite block(&stream, 1);
    block << static_cast<int32_t>(type) << preset.m_sName;
    writeData(stream, preset.m_aData);
    const int64_t end = storage->getPos();
    // Only the first word is replaced, from "unfinished" to the version, once the content is
    // written. The position then returns to the end of the data, where the block is closed.
    storage->seek(start, IStorage::eFromBegin);
    stream.writeS32(kFileVersion);
    storage->seek(end, IStorage::eFromBegin);
    block.endBlockWrite();
}

bool LocalPresetsDB::readPresetFile(QZ::GP::Stream& stream, ComponentsTable type, ComponentPreset& preset)
{
    IStorage* storage = stream.getStorage();
    if (storage == nullptr || !storage->isOk())
        return false;
    const uint32_t version = stream.readU32();
    if (!storage->isOk())
        return false;
    // Version 1 has no block and no type id: a name and a data record follow directly, with the
    // end of the file as the limit.
    if (version == 1) {
        preset.m_sName = stream.readString();
        const int64_t remaining = storage->getRemaining();
        return storage->isOk() && remaining >= 0 &&
               readData(stream, storage->getPos() + remaining, preset.m_aData);
    }
    if (version == kBigEndianVersion2) {
        // The order must change before the block is opened, so that its header, the type id and
        // the data sizes are all read big-endian.
        stream.setByteOrder(QZ::GP::Endian::eBigEndian);
    } else if (version == static_cast<uint32_t>(kFileVersion)) {
        // Only version 3 carries the header text; version 2 goes straight to the block. The
        // unfinished mark matches none of the accepted versions and is refused below.
        if (stream.readString() != kHeaderText || !storage->isOk())
            return false;
    } else if (version != 2) {
        return false;
    }
    ChunkBlockRead block(&stream);
    uint32_t id = 0;
    // A preset file lying in another type's folder is skipped here, before its settings could be
    // offered to the wrong kind of component.
    if (!(block >> id) || id != static_cast<uint32_t>(type))
        return false;
    if (!(block >> preset.m_sName))
        return false;
    // The block's end is the limit, so a damaged size cannot reach into whatever follows the
    // block.
    if (!readData(stream, block.getEndPos(), preset.m_aData))
        return false;
    block.endBlockRead();
    return true;
}

// ---- presets of a component

bool LocalPresetsDB::createPreset(Component* component, ComponentPreset& preset)
{
    QZ::GP::MemoryStream stream;
    stream.init(IStorage::eReadWrite, 128, 128);
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    component->saveLocalPreset(stream);
    const uint8_t* bytes = stream.getBuffer();
    // The position after saving tells how many bytes were written, which need not be the size of
    // the buffer. They are copied because the stream ends with this method. The component must not
    // be null; the callers check that.
    preset.m_aData.assign(bytes, bytes + stream.getPos());
    return true;
}

void LocalPresetsDB::savePreset(ComponentsTable type, ComponentPreset& preset, int depth)
{
    FileName dir;
    if (!getLocalPresetsDir(type, dir))
        return;
    // An empty path marks a preset that has never been stored. One with a path is written back to
    // that path, and its name is not used to build a new one.
    const bool isNew = preset.m_sFilePath.empty();
    std::string path = preset.m_sFilePath;
    if (isNew) {
        // The cut to 24 characters comes before the number is added, so the number always
        // survives. Two long names that share their first 24 characters collide and are told apart
        // by it.
        path = withSeparator(dir.getPath()) +
               generateFailSafeFileName(preset.m_sName.c_str()).substr(0, kMaxFileNameLength);
        if (depth != 0)
            path += " " + std::to_string(depth);
        path += std::string(".") + kExtension;
    }
    FileName file;
    if (!file.trySetFull(path))
        return;
    file.setType(presetFileType());
    if (isNew && FileManager::existsFile(file)) {
        // If "Crunch" is taken, the next round tries "Crunch 1", then "Crunch 2". The path in the
        // preset is still empty, so each round again counts as new.
        savePreset(type, preset, depth + 1);
        return;
    }
    // The file storage writes beside the name and renames on a complete
    // close: a failed write leaves the previous file as it was.
    QZ::GP::FileStream stream;
    if (!stream.open(file, IStorage::eWrite))
        return;
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        writePresetFile(stream, type, preset);
    } catch (const ChunkBlockError&) {
        // The incomplete output is dropped so that it does not take the place of the previous
        // file.
        stream.discard();
        return;
    }
    // The preset learns its path only after a complete close; after a failure it still counts as
    // unsaved.
    if (stream.close())
        preset.m_sFilePath = file.getFull();
}

void LocalPresetsDB::addPreset(Component* component, const std::string& name)
{
    if (component == nullptr || TargetInfo::isBrevo())
        return;
    const auto type = static_cast<ComponentsTable>(component->getComponentsTableID());
    ComponentPreset preset;
    // The settings are captured before any dialog opens, so changes made while the user is
    // choosing do not enter the preset.
    createPreset(component, preset);
    preset.m_sName = name;
    std::string folder;
    if (readPreference(folder)) {
        savePreset(type, preset, 0);
        reloadPresets(type);
        return;
    }
    // No folder yet (a new user): the preset is stored once the user chose
    // one, with the settings it had when the user asked.
    askForFolder([this, type, preset]() mutable {
        // The preference is stored before this runs, so savePreset finds the folder without asking
        // again. The lambda is mutable because savePreset writes the path into its copy.
        savePreset(type, preset, 0);
        reloadPresets(type);
    });
}

void LocalPresetsDB::overwritePreset(Component* component, int index)
{
    if (component == nullptr)
        return;
    const auto type = static_cast<ComponentsTable>(component->getComponentsTableID());
    if (ComponentPreset* stored = getPreset(type, index)) {
        // A fresh preset takes the component's current settings but keeps the stored name and
        // path, so the same file is rewritten. Copying them also means nothing points into the
        // list when it is reloaded.
        ComponentPreset preset;
        createPreset(component, preset);
        preset.m_sName = stored->m_sName;
        preset.m_sFilePath = stored->m_sFilePath;
        savePreset(type, preset, 0);
    }
    reloadPresets(type);
}

void LocalPresetsDB::deletePreset(Component* component, int index, const std::string& name)
{
    if (component == nullptr)
        return;
    const auto type = static_cast<ComponentsTable>(component->getComponentsTableID());
    const ComponentPreset* preset = getPreset(type, index);
    // The index alone could point at a different preset if the list changed since the caller
    // looked; the name must agree before a file is deleted.
    if (preset == nullptr || preset->m_sName != name)
        return;
    // The file name is built before the reload, which clears the list that the preset pointer
    // refers to. If the file is missing or cannot be deleted, the list stays as it is.
    const FileName file(preset->m_sFilePath);
    if (!FileManager::existsFile(file) || !FileManager::deleteFile(file))
        return;
    reloadPresets(type);
}

void LocalPresetsDB::loadPreset(Component* component, int index)
{
    if (component == nullptr)
        return;
    // The helper lives until the method returns, so the loaded settings, the template name and the
    // preset number fall into the same undo step.
    QZ::PM::TransactionHelper transaction(this, "load local preset");
    const ComponentPreset* preset = getPreset(static_cast<ComponentsTable>(component->getComponentsTableID()), index);
    if (preset == nullptr || preset->m_aData.empty())
        return;
    // The component may reach this database again while it loads (a head
    // inserting cabinets): it reads a copy.
    std::vector<uint8_t> data = preset->m_aData;
    // The name is copied for the same reason as the data: the list may have been reloaded by the
    // time it is used below.
    const std::string name = preset->m_sName;
    QZ::GP::MemoryStream stream;
    stream.init(IStorage::eRead, data.data(), data.size());
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        component->loadLocalPreset(stream);
    } catch (const ChunkBlockError&) {
        // The component refused the preset's data before changing.
        return;
    }
    // Name and number are set only after a successful load, so a refused preset leaves the earlier
    // selection in place.
    component->setComponentTemplateNameFromPreset(name);
    component->setLastSelectedPresetNumber(static_cast<unsigned>(index));
}

void LocalPresetsDB::loadPreset(Component* component, const char* name)
{
    if (component == nullptr)
        return;
    const int index = getPresetNumber(static_cast<ComponentsTable>(component->getComponentsTableID()), name);
    // An unknown or null name gives -1, and the component is left alone without opening an undo
    // step.
    if (index >= 0)
        loadPreset(component, index);
}

} // namespace QZ::VANE::DB
