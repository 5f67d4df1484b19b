/*
 * Locates, reads and replaces settings files, recognising the plug-in's own by their first eight
 * bytes. resolve turns a preference into a path with the help of kindOf, and write asks kindOf
 * again before it replaces anything, since the path may hold something else by then. Texts given
 * to tellOnce pass through a set shared by the process, while a counter kept per thread makes
 * saveChanged do nothing as long as a Detached object lives there.
 */
#include "src/database/SettingsFiles_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/StandardFoldersPosix.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/PathPreference_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

namespace QZ::VANE::DB {

namespace {

// Four bytes of version and four of magic.
constexpr size_t kHeadBytes = 8;

// A count rather than a flag, so Detached objects can nest; being per thread, it does not hold up
// saving on other threads.
thread_local int t_iDetached = 0;

uint32_t wordAt(const uint8_t* bytes)
{
    // Assembled byte by byte, so neither the machine's byte order nor alignment matters: 1, 2, 0,
    // 0 gives 513. Each byte is widened first, because shifting a promoted int by 24 could reach
    // its sign bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool headMatches(const uint8_t* bytes, size_t size, const SettingsFiles::tHead& head)
{
    // Must come first: wordAt reads without a bounds check, and an empty vector may hand over a
    // null pointer.
    if (size < kHeadBytes)
        return false;
    const uint32_t version = wordAt(bytes);
    const uint32_t magic = wordAt(bytes + 4);
    return version >= head.m_uFirstVersion && version <= head.m_uLastVersion &&
           (magic == ChunkBlock::kMagic || magic == ChunkBlock::kMagicLegacy);
}

} // namespace

bool SettingsFiles::beginsWith(const std::vector<uint8_t>& bytes, const tHead& head)
{
    return headMatches(bytes.data(), bytes.size(), head);
}

SettingsFiles::eKind SettingsFiles::kindOf(const std::string& posixPath, const tHead& head)
{
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone counts as eOtherFile and not
    // as eMissing.
    if (posixPath.empty() || ::lstat(posixPath.c_str(), &st) != 0)
        return eMissing;
    if (!S_ISREG(st.st_mode))
        return eOtherFile;
    // A regular file that cannot be opened counts as foreign, which keeps write from replacing it.
    FILE* file = QZ::GP::FileIOPosix::openRegular(posixPath, false);
    if (file == nullptr)
        return eOtherFile;
    uint8_t bytes[kHeadBytes];
    const size_t got = std::fread(bytes, 1, kHeadBytes, file);
    std::fclose(file);
    // A short read fails the size check, so an empty file is eOtherFile too.
    return headMatches(bytes, got, head) ? eOwnFile : eOtherFile;
}

std::string SettingsFiles::userFolder(bool make)
{
    const std::string data =
        QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eUserApplicationData);
    if (data.empty())
        return std::string();
    const std::string folder = data + "/" + kUserFolderMaker + "/" + kUserFolderName;
    // Without make the path is returned even if the folder does not exist yet.
    if (make && !PathPreference::makeOwnFolders(folder))
        return std::string();
    return folder + "/";
}

std::string SettingsFiles::preferenceValue(const char* key)
{
    std::string value;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(key, "", value, QZ::GP::Registry::eGetApplicationThenShared);
    return value;
}

std::string SettingsFiles::resolve(const char* key, const char* userFile, const tHead& head, bool perUser,
                                   const char* what)
{
    const std::string folder = perUser ? userFolder(false) : std::string();
    // Stays empty without perUser or without a data folder; the fallback below is then nothing.
    const std::string own = folder.empty() ? std::string() : folder + userFile;
    const std::string value = preferenceValue(key);
    if (value.empty())
        return own;
    const std::string named = PathPreference::systemPathOf(value);
    struct stat st;
    // This text survives only when the path is a regular file with the wrong head; the other
    // branches overwrite it. Their order matters, as st is filled only once lstat has succeeded.
    // The per-user file, if regular, is returned without a look at its head.
    std::string reason = std::string("it is no ") + what + " file Korvane wrote";
    if (named.empty())
        reason = "it is no file name";
    else if (::lstat(named.c_str(), &st) != 0)
        reason = "it does not exist";
    else if (S_ISLNK(st.st_mode))
        reason = "it is a link";
    else if (!S_ISREG(st.st_mode))
        reason = "it is not a file";
    else if (named == own || kindOf(named, head) == eOwnFile)
        return named;
    // A per-user path that is missing, a link or a folder gets here and is returned without a
    // message; write still refuses the last two.
    if (named == own)
        return own; // the per-user file, made at the first write
    const std::string instead = own.empty() ? std::string("nothing") : "\"" + own + "\"";
    if (PathPreference::reportRefused(key, value, (std::string(what) + " file").c_str(), reason, instead)) {
        UIDatabaseBase::showMessage(("The preference \"" + std::string(key) + "\" names no usable " + what +
                                     " file (" + reason + "); " + instead + " is used instead.")
                                        .c_str());
    }
    return own;
}

bool SettingsFiles::write(const std::string& posixPath, std::string_view bytes, const tHead& head)
{
    // Both eMissing and eOwnFile pass. Empty bytes are refused, so a file is not replaced by
    // nothing.
    if (posixPath.empty() || bytes.empty() || kindOf(posixPath, head) == eOtherFile)
        return false;
    const std::filesystem::path folder = std::filesystem::path(posixPath).parent_path();
    // Selects the overload that reports errors here instead of throwing; a folder that cannot be
    // examined then counts as absent.
    std::error_code error;
    // Folders are made only below the plug-in's own folders.
    if (!std::filesystem::is_directory(folder, error) && !PathPreference::makeOwnFolders(folder.string()))
        return false;
    return QZ::GP::FileIOPosix::replaceWith(posixPath, bytes, -1);
}

bool SettingsFiles::read(const std::string& posixPath, std::vector<uint8_t>& bytes)
{
    struct stat st;
    // The head is not examined here, so a caller that needs the right kind of file has to test the
    // bytes with beginsWith.
    if (posixPath.empty() || ::lstat(posixPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    FILE* file = QZ::GP::FileIOPosix::openRegular(posixPath, false);
    if (file == nullptr)
        return false;
    // Cleared only once the file is open: earlier failures leave the caller's bytes alone, while a
    // read error leaves the part read so far.
    bytes.clear();
    uint8_t buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and has to be
    // asked before the file is closed.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

void SettingsFiles::tellOnce(const std::string& text)
{
    static std::mutex s_aLock;
    static std::set<std::string> s_aTold;
    {
        // Guards only the set. The lock is released before the output, so showMessage never runs
        // while it is held.
        std::lock_guard<std::mutex> lock(s_aLock);
        if (!s_aTold.insert(text).second)
            return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    UIDatabaseBase::showMessage(text.c_str());
}

bool SettingsFiles::isInstanceDatabase(Database* database)
{
    // A null instrument is fine here, since dynamic_cast turns null into null.
    return database != nullptr &&
           dynamic_cast<AUDIO::KorvaneAudioClassBase*>(database->getIInstrument()) != nullptr;
}

void SettingsFiles::saveChanged(Database* database)
{
    if (database == nullptr || isDetached())
        return;
    // Only the rack's file depends on fixed components being present; the remote connections and
    // the scheme are handled either way.
    if (SoundDatabase* sound = database->getSoundDatabase())
        if (Rack* rack = sound->getRack(); rack != nullptr && rack->areFixComponentsPresent())
            rack->saveFixComponents();
    if (RealTimeControlDB* control = database->getRealTimeControlDB()) {
        control->getRemoteControlDB().saveFixedComponentsConnections();
        control->getRemoteControlDB().getAELayer().saveSchemeIfChanged();
    }
}

SettingsFiles::Detached::Detached() { ++t_iDetached; }

SettingsFiles::Detached::~Detached() { --t_iDetached; }

bool SettingsFiles::isDetached() { return t_iDetached > 0; }

} // namespace QZ::VANE::DB
