// What the file dialog asks of the window system's chooser: show a folder's
// files as the dialog filters them, offer its type menu, and answer with the
// path the user chose. With a display the chooser is a window the layer
// draws (FileChooserWindow); without one a scripted chooser answers
// (FileChooserHeadless).
#pragma once

#include "uia/src/Services/FileDialog_UIA.h"

#include <functional>
#include <string>
#include <vector>

namespace QZ::UIA::DETAIL {

class FileChooser {
public:
    struct tRequest {
        FileDialog::eFileAction action = FileDialog::eOpenFile;
        std::string title;                 // Mac Roman; empty for none
        std::string folder;                // POSIX; where the chooser starts
        std::string proposedName;          // Mac Roman; the name to save
        std::vector<std::string> typeMenu; // Mac Roman labels; "-" separates
        bool allFilesItem = false;         // the chooser's own "All Files" item follows them
        int32_t firstEntry = 0;            // the menu entry shown first
        FileDialog* dialog = nullptr;      // filters the list, hears the menu choice
        WindowBase* parent = nullptr;      // when given: the chooser stands over it and ends with it
    };
    struct tAnswer {
        bool chosen = false; // false: cancelled
        std::string path;    // POSIX
    };
    // One object of a folder as the chooser lists it.
    struct tEntry {
        std::string path; // POSIX
        std::string name; // Mac Roman
        bool folder = false;
    };

    static constexpr const char* kAllFilesLabel = "All Files";

    virtual ~FileChooser() = default;
    // Runs the chooser modally; false when it could not be shown.
    virtual bool run(const tRequest& request, tAnswer& answer) = 0;
    // What hears the answer of a chooser shown by open.
    using tDone = std::function<void(const tAnswer&)>;
    // Shows the chooser without a loop of its own: it blocks the input of
    // the windows made before it, the call returns at once, and whoever
    // drives the main loop (a host's idle calls) drives the chooser too.
    // done hears the answer when the user ends it; a chooser that ends with
    // its parent window answers nothing. False when it could not be shown
    // (done is then never called). This one answers at once from run.
    virtual bool open(const tRequest& request, tDone done);

    // The chooser of the window system that runs now.
    static FileChooser& get();

    // The folder's objects a chooser shows, folders first, each kind in name
    // order, hidden (dot) objects left out: for opening what the dialog's
    // filter lets through, for saving everything, for choosing a folder the
    // folders.
    static std::vector<tEntry> listFolder(const std::string& folder, const tRequest& request);
    // What the chooser says it is for (Mac Roman): the caller's caption, or
    // without one the action ("Open a file", "Save a file", "Choose a
    // folder").
    static std::string titleOf(const tRequest& request);
    // The folder that holds a path ("/" for the root).
    static std::string parentFolder(const std::string& folder);
    // A name typed in the chooser (Mac Roman) inside a folder; empty when it
    // cannot be a file name there.
    static std::string pathInFolder(const std::string& folder, const std::string& name);
};

} // namespace QZ::UIA::DETAIL
