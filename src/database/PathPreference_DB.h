// Preferences that name a place in the file system ("TempDir",
// "InstallDir", the fixed-components file, bank folders, scheme files) are
// checked before the plug-in uses them. A value that names no usable place
// of the right kind is refused: the user is told once (standard error, the
// host's log) and the default per-user place serves instead. The plug-in
// makes folders only below its own per-user folders (and those a user chose
// in a chooser, which the chooser's caller makes), never the chain a
// preference names, and writes a file only where it made that file or the
// user chose it.
//
// Paths here are POSIX paths; a preference's value (the base library's
// colon form, "Root:home:me:Takes:") becomes one with systemPathOf.
//
// Static functions only; any thread but the audio thread. The refusal
// messages already given are kept under a mutex.
#pragma once

#include <string>
#include <vector>

namespace QZ::VANE::DB {

class PathPreference {
public:
    // The POSIX path a preference's value names; empty for an empty value
    // or one that names no place.
    static std::string systemPathOf(const std::string& value);

    // An existing folder (links followed) that the user may write into and
    // search, and not the file system's root. False with the reason ("it
    // does not exist", ...) otherwise.
    static bool isUsableFolder(const std::string& path, std::string* reason = nullptr);
    // A file the plug-in may write: an existing regular file that is no
    // link, or a new name directly in a usable folder.
    static bool isUsableFileTarget(const std::string& path, std::string* reason = nullptr);

    // The plug-in's own per-user folders: "Quazar" in the user's data
    // folder ($XDG_DATA_HOME, else ~/.local/share), its preference domains'
    // folders ("com.quazar.*" in $XDG_CONFIG_HOME, else ~/.config) and its
    // private temporary folder ("korvane-<uid>" in $TMPDIR, else /tmp).
    static bool isBelowOwnFolders(const std::string& path);
    // Makes the missing levels of path (mode 0700) when it lies below one of
    // the own folders, its existing part included once links are resolved.
    // False, and nothing made, for any other path or when making fails.
    static bool makeOwnFolders(const std::string& path);

    // Tells the user, once per preference and value in this process, that
    // the preference was refused and what serves instead:
    //   Korvane: the preference "TempDir" ("Root:nope") names no usable
    //   folder: it does not exist; /tmp/korvane-1000 is used instead.
    // what: "folder" or "file". The text goes to standard error on one line;
    // the answer is whether it was told now.
    static bool reportRefused(const std::string& key, const std::string& value, const char* what,
                              const std::string& reason, const std::string& instead);
};

} // namespace QZ::VANE::DB
