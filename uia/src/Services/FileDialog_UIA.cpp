/*
 * Turns the caller's type filters into a menu, hands a request to the window system's chooser and
 * takes the answer back into the dialog. Both ways to show the dialog, doModal and open, go
 * through ChooserRun: prepare builds the menu and the request, the chooser runs, and takeAnswer
 * stores the name. While the chooser is up it calls filterObject, which judges each object by
 * m_nChosenEntry, an index into m_menuEntries. That index and the entries must therefore stay in
 * step until the answer is taken.
 */
#include "uia/src/Services/FileDialog_UIA.h"

#include "platform/files/FileSystemPosix.h"
#include "platform/files/PathMapPosix.h"
#include "uia/src/Events/ImplApplication_UIA.h"
#include "uia/src/Services/FileChooser_UIA.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace QZ::UIA {

namespace {

// Holds the application's menu and command handling back for a scope.
class tMenuEventGuard {
public:
    // A count rather than a flag, so guards can nest: handling stays held back until the last one
    // is gone.
    tMenuEventGuard() { ++DETAIL::ImplApplication::s_guardMenuEvents; }
    ~tMenuEventGuard() { --DETAIL::ImplApplication::s_guardMenuEvents; }
    tMenuEventGuard(const tMenuEventGuard&) = delete;
    tMenuEventGuard& operator=(const tMenuEventGuard&) = delete;
};

bool isAllFilesGroup(const GP::FileTypeGroupHandle& group)
{
    // The group of unknown types stands for "all files": initMenuEntries turns it into m_bAllFiles
    // and gives it no menu entry.
    return group == GP::FileTypeManager::getStdGroup(GP::FileTypeManager::eGroupUnknown);
}

// The folder a chooser starts in when the dialog names none: the home folder.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

} // namespace

void FileDialog::reset()
{
    // m_nChosenEntry is left alone here; prepare sets it before a chooser starts.
    m_fileName.reset();
    m_initial.reset();
    m_typeFilters.clear();
    m_menuEntries.clear();
    m_selectedType = GP::FileTypeHandle();
    m_selectedFilter = GP::FileTypeGroupHandle();
    m_bAllFiles = false;
    m_strCaption.clear();
    m_bHasCaption = false;
}

void FileDialog::setCaption(const char* text)
{
    // An empty text still counts as a caption here, but FileChooser::titleOf then names the
    // action, just as it does without one.
    m_bHasCaption = text != nullptr;
    m_strCaption = text ? text : "";
}

// When opening, the menu has the groups first, then a separator and the single types of each group
// that has at least two. Groups of 3 and 2 types give groups at 0 and 1, the separator at 2 and
// types at 3 to 7. When saving there are only types, so the same groups give entries 0 to 4.
void FileDialog::initMenuEntries(eFileAction action, int& selectedIndex)
{
    selectedIndex = -1;
    m_menuEntries.clear();
    m_bAllFiles = false;
    if (action == eChooseFolder)
        return;
    const bool save = action == eSaveFile;
    const auto select = [this, &selectedIndex](const MenuEntry& entry) {
        const bool matches = (!m_selectedFilter.isNull() && entry.group == m_selectedFilter) ||
                             (!m_selectedType.isNull() && entry.type == m_selectedType);
        // The size before the push is the new entry's index, and the first match wins. A group
        // entry carries its first type, so selecting that type when opening picks the group, not
        // the type's own entry further down.
        if (matches && selectedIndex < 0)
            selectedIndex = int(m_menuEntries.size());
        m_menuEntries.push_back(entry);
    };

    if (!save) {
        size_t lastGroupTypes = 0;
        for (const GP::FileTypeGroupHandle& group : m_typeFilters) {
            if (isAllFilesGroup(group)) {
                m_bAllFiles = true;
                continue;
            }
            const auto& types = GP::FileTypeManager::getGroupDescrFor(group).getTypes();
            if (types.empty())
                continue;
            select(MenuEntry{group, types.front(), false});
            lastGroupTypes = types.size();
        }
        if (lastGroupTypes >= 2)
            m_menuEntries.push_back(MenuEntry{});
    }
    for (const GP::FileTypeGroupHandle& group : m_typeFilters) {
        if (isAllFilesGroup(group))
            continue;
        const auto& types = GP::FileTypeManager::getGroupDescrFor(group).getTypes();
        // A group with one type already has an entry that lists the same files, so opening doesn't
        // repeat it. Saving needs the type itself, even a single one.
        if (types.empty() || (!save && types.size() < 2))
            continue;
        // These entries have no group, so a selected filter never matches one; in a save menu only
        // the selected type can.
        for (const GP::FileTypeHandle& type : types)
            select(MenuEntry{GP::FileTypeGroupHandle(), type, save});
    }
}

std::string FileDialog::getMenuLabel(size_t index) const
{
    if (index >= m_menuEntries.size())
        return {};
    const MenuEntry& entry = m_menuEntries[index];
    // The group is tested first because a group entry has a type as well.
    if (!entry.group.isNull()) {
        const auto& group = GP::FileTypeManager::getGroupDescrFor(entry.group);
        return entry.save ? group.getDescription() : group.getPluralDescription();
    }
    if (!entry.type.isNull()) {
        const auto& type = GP::FileTypeManager::getTypeDescrFor(entry.type);
        return entry.save ? type.getDescription() : type.getPluralDescription();
    }
    return "-";
}

std::vector<std::string> FileDialog::getMenuPatterns(size_t index) const
{
    std::vector<std::string> patterns;
    if (index >= m_menuEntries.size())
        return patterns;
    const MenuEntry& entry = m_menuEntries[index];
    std::vector<GP::FileTypeHandle> types;
    if (!entry.group.isNull())
        types = GP::FileTypeManager::getGroupDescrFor(entry.group).getTypes();
    else if (!entry.type.isNull())
        types.push_back(entry.type);
    for (const GP::FileTypeHandle& type : types)
        for (const std::string& extension : GP::FileTypeManager::getTypeDescrFor(type).getExtensions()) {
            std::string pattern = "*.";
            for (const char c : extension) {
                // std::isalpha is undefined for negative values, which a plain char above 127 may
                // have.
                const unsigned char u = static_cast<unsigned char>(c);
                if (std::isalpha(u))
                    pattern += std::string("[") + char(std::tolower(u)) + char(std::toupper(u)) + "]";
                else
                    pattern += c;
            }
            // An empty extension leaves just "*." and is dropped, as is a pattern that another
            // type already gave. "mp3" becomes "*.[mM][pP]3".
            if (pattern.size() > 2 && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                patterns.push_back(pattern);
        }
    return patterns;
}

struct FileDialog::ChooserRun {
    // Empties the dialog's name and makes the request; false for an unknown
    // action.
    static bool prepare(FileDialog& dialog, eFileAction action, WindowBase* parent,
                        DETAIL::FileChooser::tRequest& request)
    {
        // Emptied before the action is checked, so an unknown action or a cancelled run leaves no
        // name from an earlier one.
        dialog.m_fileName.reset();
        if (action != eOpenFile && action != eSaveFile && action != eChooseFolder)
            return false;
        int selectedIndex = -1;
        // Must come before the labels are read below, since it rebuilds m_menuEntries.
        dialog.initMenuEntries(action, selectedIndex);
        request.action = action;
        request.dialog = &dialog;
        request.parent = parent;
        if (dialog.m_bHasCaption)
            request.title = dialog.m_strCaption;
        const std::string start = GP::PathMapPosix::toPosix(dialog.m_initial.getPath());
        // A path shorter than two characters, or one that has no POSIX form, starts the chooser in
        // the home folder.
        request.folder = dialog.m_initial.getPath().size() >= 2 && !start.empty() ? start : homeFolder();
        if (dialog.m_initial.isFile())
            request.proposedName = dialog.m_initial.getName();
        for (size_t i = 0; i < dialog.m_menuEntries.size(); ++i)
            request.typeMenu.push_back(dialog.getMenuLabel(i));
        request.allFilesItem = dialog.m_bAllFiles;
        // The run starts with the entry of the selected filter or type.
        request.firstEntry = selectedIndex >= 0 ? selectedIndex : 0;
        // Set here so that filtering and the type of a saved file work even if the user never
        // touches the menu.
        dialog.m_nChosenEntry = request.firstEntry;
        return true;
    }

    static void takeAnswer(FileDialog& dialog, eFileAction action, const DETAIL::FileChooser::tAnswer& answer)
    {
        if (!answer.chosen)
            return;
        if (action == eSaveFile) {
            dialog.m_fileName.setFullFromSystemPath(answer.path);
            const int32_t entry = dialog.m_nChosenEntry;
            // The all-files choice (-1) fails this test, and the name then stays as the user gave
            // it.
            if (!dialog.m_menuEntries.empty() && entry >= 0 && size_t(entry) < dialog.m_menuEntries.size()) {
                // The type goes in first, as the extension is made from it.
                dialog.m_fileName.setType(dialog.m_menuEntries[size_t(entry)].type);
                dialog.m_fileName.setExtFromType(false);
            }
        } else if (dialog.m_fileName.setFullFromSystemObject(answer.path, nullptr, false)) {
            GP::FileTypeManager::determineType(dialog.m_fileName);
        }
    }
};

bool FileDialog::doModal(eFileAction action, WindowBase*)
{
    DETAIL::FileChooser::tRequest request;
    if (!ChooserRun::prepare(*this, action, nullptr, request))
        return false;
    DETAIL::FileChooser::tAnswer answer;
    bool shown = false;
    {
        // The guard covers only the chooser's run; it is released before the answer is taken.
        tMenuEventGuard guard;
        shown = DETAIL::FileChooser::get().run(request, answer);
    }
    // A cancelled run also counts as shown; takeAnswer then leaves the name empty.
    if (shown)
        ChooserRun::takeAnswer(*this, action, answer);
    return shown;
}

bool FileDialog::open(const std::shared_ptr<FileDialog>& dialog, eFileAction action, WindowBase* parent, tDone done)
{
    DETAIL::FileChooser::tRequest request;
    if (!dialog || !ChooserRun::prepare(*dialog, action, parent, request))
        return false;
    // The answer holds the dialog: the chooser filters its list through it
    // while it is up.
    return DETAIL::FileChooser::get().open(
        request, [dialog, action, done = std::move(done)](const DETAIL::FileChooser::tAnswer& answer) {
            // The name is stored before done is called, so done can read it with getFileName.
            ChooserRun::takeAnswer(*dialog, action, answer);
            if (done)
                done(*dialog);
        });
}

bool FileDialog::matchesEntry(const MenuEntry& entry, const std::string& posixPath) const
{
    std::vector<GP::FileTypeHandle> types;
    if (!entry.group.isNull())
        types = GP::FileTypeManager::getGroupDescrFor(entry.group).getTypes();
    else if (!entry.type.isNull())
        types.push_back(entry.type);
    if (types.empty())
        return false; // a separator lists no file

    uint32_t typeCode = 0;
    uint32_t creator = 0;
    // A file without a type code can still match by its name, and so can one whose code fits none
    // of the types.
    const bool hasCode = GP::FileSystemPosix::getTypeCreator(posixPath, typeCode, creator);
    const std::string name = GP::PathMapPosix::componentToHFS(GP::FileSystemPosix::lastComponent(posixPath));
    for (const GP::FileTypeHandle& type : types) {
        const GP::FileTypeDescr& descr = GP::FileTypeManager::getTypeDescrFor(type);
        for (GP::FileTypeMacMagic code : descr.getMacMagics())
            if (hasCode && code == typeCode)
                return true;
        // The end of the name, so "take.wav" and a dotless "takewav" both match.
        for (const std::string& extension : descr.getExtensions())
            if (!extension.empty() && name.size() >= extension.size() &&
                GP::FileName::compFileStr(name.substr(name.size() - extension.size()), extension) == 0)
                return true;
    }
    return false;
}

bool FileDialog::filterObject(const std::string& posixPath) const
{
    // Tested before the index is used, and before the empty menu, so all files pass whatever the
    // entries are.
    if (m_nChosenEntry == -1)
        return true; // the chooser's own all-files item
    if (m_menuEntries.empty())
        return m_bAllFiles;
    GP::FileObjectPosix object;
    if (!object.lookUp(posixPath) || !object.isNameable())
        return false;
    if (object.isDirectory())
        return true; // to move through the folders
    // The cast turns any other negative index into a huge number, so it fails here too.
    if (size_t(m_nChosenEntry) >= m_menuEntries.size())
        return false;
    return matchesEntry(m_menuEntries[size_t(m_nChosenEntry)], posixPath);
}

} // namespace QZ::UIA
