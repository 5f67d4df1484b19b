// The modal dialogs to open a file, save a file or choose a folder. A caller
// gives a caption, a starting file or folder and the file-type groups it
// accepts, runs the dialog and reads the chosen name. The dialog builds its
// menu of file types from those groups, lists only the files of the chosen
// menu entry, and gives a saved file the type and extension of the chosen
// entry. The chooser itself is the window system's: a window the layer draws
// when there is a display, a scripted one otherwise (DETAIL::FileChooser).
#pragma once

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QZ::UIA {

class WindowBase;

class FileDialog {
public:
    enum eFileAction : int32_t { eOpenFile = 0, eSaveFile = 1, eChooseFolder = 2 };

    // One entry of the type menu: a group entry has the group and its first
    // type, a type entry only the type, a separator neither.
    struct MenuEntry {
        GP::FileTypeGroupHandle group;
        GP::FileTypeHandle type;
        bool save = false; // labelled with the singular description
    };

    FileDialog() = default;

    // Empties the names, the filters, the selection, the all-files flag and
    // the caption.
    void reset();
    // A copy becomes the window's title (Mac Roman); null removes it.
    void setCaption(const char* text);
    void setInitialFileOrDirectory(const GP::FileName& name) { m_initial = name; }
    void addTypeFilter(const GP::FileTypeGroupHandle& group) { m_typeFilters.push_back(group); }
    void setSelectedType(const GP::FileTypeHandle& type) { m_selectedType = type; }
    GP::FileTypeHandle getSelectedType() const { return m_selectedType; }
    void setSelectedFilter(const GP::FileTypeGroupHandle& group) { m_selectedFilter = group; }
    GP::FileTypeGroupHandle getSelectedFilter() const { return m_selectedFilter; }

    // Empties the file name and runs the dialog (the parent is not used);
    // true when it ended without an error, also when it was cancelled.
    // Other actions show nothing and answer false.
    bool doModal(eFileAction action, WindowBase* parent);
    // What hears the end of a dialog shown by open: the dialog, its name
    // chosen (getFileName), or empty when the user cancelled.
    using tDone = std::function<void(FileDialog&)>;
    // Shows the dialog without a loop of its own, over parent (may be null)
    // and ending with it: the call returns at once, whoever drives the main
    // loop drives the dialog, and done hears the end. The dialog lives until
    // then. An editor inside a host asks this way, never with doModal.
    // False when nothing could be shown (another such dialog is up, no
    // window system, an unknown action); done is then never called.
    static bool open(const std::shared_ptr<FileDialog>& dialog, eFileAction action, WindowBase* parent, tDone done);
    // The chosen name; empty when none was chosen.
    const GP::FileName& getFileName() const { return m_fileName; }

    // Builds the type menu of a run; selectedIndex receives the entry of the
    // selected filter or type (-1 for none).
    void initMenuEntries(eFileAction action, int& selectedIndex);
    const std::vector<MenuEntry>& getMenuEntries() const { return m_menuEntries; }
    // Whether the standard all-files group was among the filters.
    bool getAllFiles() const { return m_bAllFiles; }
    // The menu text of an entry (Mac Roman): "-" for a separator.
    std::string getMenuLabel(size_t index) const;
    // The name patterns of an entry's types, for a chooser that filters by
    // name only: "*.wav" spelt in either case ("*.[wW][aA][vV]"); none for a
    // separator.
    std::vector<std::string> getMenuPatterns(size_t index) const;

    // The chooser's side: the menu entry the user chose (-1: the chooser's
    // own all-files item), and whether an object is listed under it.
    void onTypeMenuChoice(int32_t index) { m_nChosenEntry = index; }
    int32_t getChosenEntry() const { return m_nChosenEntry; }
    bool filterObject(const std::string& posixPath) const;

private:
    // A run of the window system's chooser: its request made from the
    // dialog, its answer taken into it.
    struct ChooserRun;
    // Whether a file matches the types of a menu entry by type code or by
    // the end of its name.
    bool matchesEntry(const MenuEntry& entry, const std::string& posixPath) const;

    GP::FileName m_fileName;
    GP::FileName m_initial;
    std::vector<GP::FileTypeGroupHandle> m_typeFilters;
    std::vector<MenuEntry> m_menuEntries;
    GP::FileTypeHandle m_selectedType;
    GP::FileTypeGroupHandle m_selectedFilter;
    bool m_bAllFiles = false;
    std::string m_strCaption;
    bool m_bHasCaption = false;
    int32_t m_nChosenEntry = -1;
};

} // namespace QZ::UIA
