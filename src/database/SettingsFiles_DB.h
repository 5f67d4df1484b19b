// The user's settings files that live outside the presets and the session:
// the controller scheme ("AbstractEventMap"), the fixed components file
// ("FixComponents") and the fixed remote connections beside it. Each is the
// file its preference names when that is a file of the plug-in's own of the
// right kind, else the per-user file of that name in the per-user folder
// ($XDG_DATA_HOME/Quazar/Korvane2/, by default ~/.local/share).
//
// The rules every writer of such a file keeps:
// - it writes only a file the plug-in made: one that does not exist yet, or
//   a regular file (never a link, a folder or a device) that begins as the
//   plug-in writes it (its version word, then a chunk block);
// - it writes the whole file to a temporary file beside it and renames that
//   over it, so the old file stays whole when anything fails;
// - it makes folders only below the plug-in's own folders
//   (PathPreference::makeOwnFolders).
// A preference that names anything else is refused once per value, with a
// message on stderr (PathPreference) and in the editor, and the per-user file
// is used.
//
// Only the database of a plug-in instance (the product's audio class owns it)
// uses the per-user files; other databases (a tool's, a test's stand-in) use
// a file only when a preference names it. An instance writes its files when
// its editor closes (saveChanged): what a user sets up, the user sets up in
// the editor, and a host may end an instance without ending it properly; an
// instance whose editor never opened (an offline render) writes nothing.
// Other databases write at their end. While a database tries a state chunk
// (Detached on the thread), nothing here reads or writes a settings file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QZ::VANE::DB {

class Database;

class SettingsFiles {
public:
    // Below $XDG_DATA_HOME.
    static constexpr const char* kUserFolderMaker = "Quazar";
    static constexpr const char* kUserFolderName = "Korvane2";
    // The per-user files.
    static constexpr const char* kSchemeFile = "Controller Assignments.shm";
    static constexpr const char* kFixComponentsFile = "Fixed Components.fcf";

    // How a file of the plug-in's own begins: a little-endian U32 version
    // from first to last, then a chunk block's magic.
    struct tHead {
        uint32_t m_uFirstVersion;
        uint32_t m_uLastVersion;
    };

    // What stands at a path.
    enum eKind {
        eMissing,  // nothing (a folder to make it in may be missing too)
        eOwnFile,  // a regular file with the head
        eOtherFile // a link, a folder, a device, a file of other content
    };
    static eKind kindOf(const std::string& posixPath, const tHead& head);
    // Whether bytes begin with the head.
    static bool beginsWith(const std::vector<uint8_t>& bytes, const tHead& head);

    // The per-user folder's POSIX path ending with '/', made with its
    // parents when make; empty when there is none (no data folder).
    static std::string userFolder(bool make);

    // The file a file preference stands for, as a POSIX path: the
    // preference's file when it names a file of the head's kind; else, after
    // saying once that the value is refused, the per-user file (with
    // perUser) or nothing (empty). A preference naming the per-user file is
    // taken as it stands. what names the file for the user ("controller
    // scheme").
    static std::string resolve(const char* key, const char* userFile, const tHead& head, bool perUser,
                               const char* what);
    // The preference's value in the system's form; empty when none.
    static std::string preferenceValue(const char* key);

    // Replaces the file at posixPath with bytes as the rules above allow:
    // false (nothing changed) when something other than a file of the head's
    // kind stands there, its folder is missing outside the per-user folder,
    // or the write failed.
    static bool write(const std::string& posixPath, std::string_view bytes, const tHead& head);
    // The file's bytes; false when it is no regular file or cannot be read.
    static bool read(const std::string& posixPath, std::vector<uint8_t>& bytes);

    // Tells the user once per process: on stderr and in the editor.
    static void tellOnce(const std::string& text);

    // Whether the database belongs to a plug-in instance (and so keeps the
    // per-user files).
    static bool isInstanceDatabase(Database* database);
    // Writes what changed of the database's settings files (the fixed
    // components, their remote connections, the scheme) now: the editor
    // closes, the last moment a window is there to tell the user.
    static void saveChanged(Database* database);

    // While one lives, the thread reads and writes no settings file.
    class Detached {
    public:
        Detached();
        ~Detached();
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;
    };
    static bool isDetached();
};

} // namespace QZ::VANE::DB
