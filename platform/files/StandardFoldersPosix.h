// The user's and the machine's standard folders on Linux, after the XDG base
// directory and user directory conventions:
//   user home            $HOME (else the password database)
//   user documents       XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents
//   user music           XDG_MUSIC_DIR, else ~/Music
//   user pictures        XDG_PICTURES_DIR, else ~/Pictures
//   user application data  $XDG_DATA_HOME, else ~/.local/share
//   user audio plug-ins  ~/.vst (the Linux plug-in search convention)
//   user favorites       none
//   common documents and application data  the first of $XDG_DATA_DIRS, else /usr/local/share
//   common audio plug-ins  /usr/local/lib/vst
//   program files        /opt
//   temporary items      $TMPDIR, else /tmp
// Folders of the user are created (mode 0700, with their parents) when they are
// missing, as the XDG conventions ask of writers; the temporary folder too.
// The machine's folders are only found, never created.
#pragma once

#include <string>

namespace QZ::GP {

class StandardFoldersPosix {
public:
    enum eFolder {
        eUserHome,
        eUserDocuments,
        eUserApplicationData,
        eUserAudioPlugIns,
        eUserFavorites,
        eUserMusic,
        eUserPictures,
        eCommonDocuments,
        eCommonApplicationData,
        eCommonAudioPlugIns,
        eProgramFiles,
        eTemporary,
    };

    // The folder's POSIX path; empty when it has no counterpart here, does
    // not exist (machine folders), or cannot be created (user folders).
    static std::string find(eFolder folder);
};

} // namespace QZ::GP
