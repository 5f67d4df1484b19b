/*
 * Picks the chooser that suits the running window system and holds the helpers for folder lists,
 * captions and paths. A request goes from the file dialog through get to run or open, and the
 * answer comes back as a POSIX path. When opening, listFolder calls back into the request's
 * dialog, so its result changes with the dialog's current menu entry.
 */
#include "uia/src/Services/FileChooser_UIA.h"

#include "platform/files/FileSystemPosix.h"
#include "platform/files/FolderIteratorPosix.h"
#include "platform/files/PathMapPosix.h"
#include "uia/src/Headless/FileChooserHeadless_UIA.h"
#include "uia/src/Services/FileChooserWindow_UIA.h"
#include "uia/src/Services/PortalFileChooser_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

FileChooser& FileChooser::get()
{
    const WindowSystem* system = WindowSystem::get();
    // With a display the desktop's own chooser where it offers one (the
    // skinned one stands in otherwise).
    if (system && !system->isHeadless())
        return PortalFileChooser::instance();
    // No window system at all counts as headless too.
    return FileChooserHeadless::instance();
}

bool FileChooser::open(const tRequest& request, tDone done)
{
    tAnswer answer;
    if (!run(request, answer))
        return false;
    // The answer, cancelled or not, is heard before open returns, so whatever done uses must be
    // ready before the call.
    if (done)
        done(answer);
    return true;
}

std::vector<FileChooser::tEntry> FileChooser::listFolder(const std::string& folder, const tRequest& request)
{
    // Only opening asks the dialog, so request.dialog must not be null then.
    const bool filtered = request.action == FileDialog::eOpenFile;
    const bool foldersOnly = request.action == FileDialog::eChooseFolder;
    std::vector<tEntry> folders;
    std::vector<tEntry> files;
    GP::FolderIteratorPosix iterator;
    if (!iterator.open(folder))
        return {};
    std::string path;
    while (iterator.next(path)) {
        const std::string name = GP::FileSystemPosix::lastComponent(path);
        if (name.empty() || name[0] == '.' || (filtered && !request.dialog->filterObject(path)))
            continue;
        GP::FileObjectPosix object;
        if (!object.lookUp(path) || (foldersOnly && !object.isDirectory()))
            continue;
        tEntry entry{path, GP::PathMapPosix::componentToHFS(name), object.isDirectory()};
        (entry.folder ? folders : files).push_back(std::move(entry));
    }
    // Nothing is sorted here: each kind keeps the iterator's order.
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

std::string FileChooser::titleOf(const tRequest& request)
{
    if (!request.title.empty())
        return request.title;
    switch (request.action) {
    case FileDialog::eSaveFile: return "Save a file";
    case FileDialog::eChooseFolder: return "Choose a folder";
    default: return "Open a file";
    }
}

std::string FileChooser::parentFolder(const std::string& folder)
{
    const size_t slash = folder.find_last_of('/');
    // "/a/b" gives "/a"; in "/a" the only slash is at 0, and the answer is "/", not an empty
    // string.
    if (slash == std::string::npos || slash == 0)
        return "/";
    return folder.substr(0, slash);
}

std::string FileChooser::pathInFolder(const std::string& folder, const std::string& name)
{
    std::string component;
    // The slash is looked for after the conversion, because in the POSIX form it would lead into
    // another folder.
    if (name.empty() || name == "." || name == ".." || !GP::PathMapPosix::componentToPosix(name, component) ||
        component.find('/') != std::string::npos)
        return {};
    return (folder == "/" ? std::string() : folder) + "/" + component;
}

} // namespace QZ::UIA::DETAIL
