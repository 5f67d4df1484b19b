// The file dialog: its type menus and filters, what it makes of the chosen
// name, the scripted chooser without a display and the chooser the layer
// draws.
#include "HeadlessLayer.h"

#include "platform/files/FileSystemPosix.h"
#include "uia/src/Headless/FileChooserHeadless_UIA.h"
#include "uia/src/Services/DialogDrawing_UIA.h"
#include "uia/src/Services/FileChooserWindow_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace FileDialog_test {

using namespace uia_test;
using QZ::GP::FileName;
using QZ::GP::FileTypeManager;
using DETAIL::FileChooser;
using DETAIL::FileChooserHeadless;

namespace {

namespace fs = std::filesystem;

// Gives each test a real folder on disk and an empty script for the headless chooser. A test
// pushes steps that say what the user would do, runs the dialog, and then reads the request and
// the listing the chooser recorded.
struct FileDialogs : HeadlessLayer<> {
    FileDialogs()
    {
        // The type tables are process-wide, so they are set up only when the WAV type is not there
        // yet.
        if (!FileTypeManager::getStdType(FileTypeManager::eWAV))
            FileTypeManager::init();
        // TMPDIR has to be set by now, since a path cannot be built from a null pointer.
        folder = fs::path(std::getenv("TMPDIR")) / "dialog";
        fs::create_directories(folder / "Loops");
        // Two audio files, one file outside the audio group, one name that ends in wav without a
        // dot, and one hidden file. The listing tests depend on exactly this mix.
        for (const char* name : {"take.wav", "loop.aif", "song.mp3", "takewav", ".hidden.wav"})
            std::ofstream(folder / name) << "data";
        // The chooser is a single shared instance, so steps and records of an earlier test must
        // go.
        chooser().clear();
    }
    ~FileDialogs() override
    {
        chooser().clear();
        fs::remove_all(folder);
    }

    static FileChooserHeadless& chooser() { return FileChooserHeadless::instance(); }
    static QZ::GP::FileTypeGroupHandle group(FileTypeManager::eStdGroupType g) { return FileTypeManager::getStdGroup(g); }
    static QZ::GP::FileTypeHandle type(FileTypeManager::eStdFileType t) { return FileTypeManager::getStdType(t); }

    // Rebuilds the menu for the action and returns its texts in order; a separator comes out as
    // "-".
    std::vector<std::string> labels(FileDialog& dialog, FileDialog::eFileAction action)
    {
        int selected = -1;
        dialog.initMenuEntries(action, selected);
        std::vector<std::string> out;
        for (size_t i = 0; i < dialog.getMenuEntries().size(); ++i)
            out.push_back(dialog.getMenuLabel(i));
        return out;
    }
    // The names an open dialog over the audio group lists for a menu entry.
    std::vector<std::string> listed(FileDialog& dialog, int32_t entry)
    {
        FileChooserHeadless::tStep look;
        // The step cancels, because only the listing matters here. The chooser records it all the
        // same, and doModal still returns true for a cancelled dialog.
        look.cancel = true;
        look.typeEntry = entry;
        look.folder = folder.string();
        chooser().push(look);
        EXPECT_TRUE(dialog.doModal(FileDialog::eOpenFile, nullptr));
        std::vector<std::string> names;
        // Folders get a slash at the end so that the expected lists can tell them from files.
        for (const FileChooser::tEntry& e : chooser().getLastListing())
            names.push_back(e.folder ? e.name + "/" : e.name);
        return names;
    }
    // The default entry of -2 is for steps that make no choice in the type menu.
    FileChooserHeadless::tStep pick(const std::string& name, int32_t entry = -2)
    {
        FileChooserHeadless::tStep step;
        step.folder = folder.string();
        step.name = name;
        step.typeEntry = entry;
        return step;
    }

    fs::path folder;
};

} // namespace

// A chooser that filters by name only (the desktop's) gets each entry's
// types as patterns in either case.
TEST_F(FileDialogs, AMenuEntryGivesTheNamePatternsOfItsTypes)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    int selected = -1;
    dialog.initMenuEntries(FileDialog::eOpenFile, selected);
    ASSERT_FALSE(dialog.getMenuEntries().empty());
    const std::vector<std::string> patterns = dialog.getMenuPatterns(0);
    // Each letter becomes a pair in brackets, so the pattern matches wav, WAV and any mixture even
    // where matching is case sensitive.
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.[wW][aA][vV]"), patterns.end());
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.[aA][iI][fF]"), patterns.end());
    // An index one past the last entry gives an empty list.
    EXPECT_TRUE(dialog.getMenuPatterns(dialog.getMenuEntries().size()).empty());
}

TEST_F(FileDialogs, TypeMenusOfOpenAndSaveDialogs)
{
    FileDialog audio;
    audio.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    EXPECT_EQ(labels(audio, FileDialog::eOpenFile),
              (std::vector<std::string>{"Audio Files", "-", "WAV Files", "AIFF Files", "SD2 Files"}));
    // Saving needs one definite type, so the group entry and the separator are gone and the types
    // are named in the singular. Choosing a folder has no type menu.
    EXPECT_EQ(labels(audio, FileDialog::eSaveFile), (std::vector<std::string>{"WAV File", "AIFF File", "SD2 File"}));
    EXPECT_TRUE(labels(audio, FileDialog::eChooseFolder).empty());

    FileDialog midi; // a group of one type: the group alone, no separator
    midi.addTypeFilter(group(FileTypeManager::eGroupMidiSequence));
    EXPECT_EQ(labels(midi, FileDialog::eOpenFile), std::vector<std::string>{"Midi Sequences"});

    FileDialog all;
    all.addTypeFilter(group(FileTypeManager::eGroupUnknown));
    all.addTypeFilter(group(FileTypeManager::eGroupSampleFile)); // no types: skipped
    EXPECT_TRUE(labels(all, FileDialog::eOpenFile).empty());
    // The unknown group adds no menu entry; it sets the all-files state instead.
    EXPECT_TRUE(all.getAllFiles());
}

TEST_F(FileDialogs, TheSelectedFilterOrTypeIsTheFirstEntryShown)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    dialog.setSelectedType(type(FileTypeManager::eAIFF));
    int selected = -1;
    dialog.initMenuEntries(FileDialog::eSaveFile, selected);
    // The save menu holds WAV, AIFF and SD2, so AIFF is entry 1.
    EXPECT_EQ(selected, 1);
    dialog.setSelectedFilter(group(FileTypeManager::eGroupAudioFile));
    dialog.initMenuEntries(FileDialog::eOpenFile, selected);
    // The group heads the open menu. AIFF would be entry 3 there, so the filter set last decides.
    EXPECT_EQ(selected, 0);

    chooser().push(pick("", -2));
    dialog.doModal(FileDialog::eOpenFile, nullptr);
    EXPECT_EQ(chooser().getLastRequest().firstEntry, 0);
}

TEST_F(FileDialogs, OpenDialogsListTheChosenEntrysFilesByExtensionAndFolders)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    // The dotless "takewav" ends in an extension and is listed; hidden files are not.
    EXPECT_EQ(listed(dialog, 0), (std::vector<std::string>{"Loops/", "loop.aif", "take.wav", "takewav"}));
    // Entry 0 is the whole group, 1 the separator, 2 WAV and 3 AIFF. Folders are listed for each
    // of these, or the user could not move about.
    EXPECT_EQ(listed(dialog, 3), (std::vector<std::string>{"Loops/", "loop.aif"}));
    EXPECT_EQ(listed(dialog, 1), std::vector<std::string>{"Loops/"}); // a separator
    // Entry -1 stands for all files: the mp3 appears, the hidden file still does not.
    EXPECT_EQ(listed(dialog, -1),
              (std::vector<std::string>{"Loops/", "loop.aif", "song.mp3", "take.wav", "takewav"}));
}

TEST_F(FileDialogs, AFileWithTheWaveTypeCodeIsListedWhateverItsName)
{
    const fs::path coded = folder / "oddname.dat";
    std::ofstream(coded) << "data";
    // The type code is stored as a user attribute of the file. Where the file system cannot keep
    // one the test is skipped, as the name alone says nothing about audio.
    if (!QZ::GP::FileSystemPosix::setTypeCreator(coded.string(), QZ::GP::makeMacMagic("WAVE"),
                                                 QZ::GP::makeMacMagic("????")))
        GTEST_SKIP() << "this file system keeps no user attributes";
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    const std::vector<std::string> names = listed(dialog, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "oddname.dat"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "song.mp3"), names.end());
}

TEST_F(FileDialogs, OnlyTheAllFilesGroupShowsEveryFileWithTheChoosersOwnItem)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupUnknown));
    FileChooserHeadless::tStep look = pick("song.mp3");
    chooser().push(look);
    EXPECT_TRUE(dialog.doModal(FileDialog::eOpenFile, nullptr));
    EXPECT_TRUE(chooser().getLastRequest().allFilesItem);
    EXPECT_TRUE(chooser().getLastRequest().typeMenu.empty());
    EXPECT_EQ(dialog.getFileName().getName(), "song.mp3");

    // With no filter at all, the step's file is not on offer, so the dialog returns true with an
    // empty name.
    FileDialog nothing; // neither entries nor the all-files group: nothing is listed
    chooser().push(pick("song.mp3"));
    EXPECT_TRUE(nothing.doModal(FileDialog::eOpenFile, nullptr));
    EXPECT_TRUE(chooser().getLastListing().empty());
    EXPECT_TRUE(nothing.getFileName().isEmpty());
}

TEST_F(FileDialogs, AnOpenedFileGetsItsTypeDetermined)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    chooser().push(pick("take.wav"));
    EXPECT_TRUE(dialog.doModal(FileDialog::eOpenFile, nullptr));
    EXPECT_TRUE(dialog.getFileName().isFile());
    EXPECT_EQ(dialog.getFileName().getSystemPath(false), (folder / "take.wav").string());
    // The step only names the file; the type is found by the dialog after the choice.
    EXPECT_EQ(dialog.getFileName().getType(), type(FileTypeManager::eWAV));
}

TEST_F(FileDialogs, SavedNamesGetTheChosenTypeAndItsExtensionWhenTypedWithout)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    // Entry 1 of the save menu is AIFF. The name has no extension, so the dialog appends the one
    // of that type and gives "mixdown.aif".
    chooser().push(pick("mixdown", 1)); // AIFF File
    EXPECT_TRUE(dialog.doModal(FileDialog::eSaveFile, nullptr));
    EXPECT_EQ(dialog.getFileName().getName(), "mixdown.aif");
    EXPECT_EQ(dialog.getFileName().getType(), type(FileTypeManager::eAIFF));

    FileDialog wav;
    wav.addTypeFilter(FileTypeManager::getTypeDescrFor(type(FileTypeManager::eWAV)).getOwnGroup());
    chooser().push(pick("take.two.mp3"));
    EXPECT_TRUE(wav.doModal(FileDialog::eSaveFile, nullptr));
    EXPECT_EQ(wav.getFileName().getName(), "take.two.mp3"); // a typed extension stays
    // The type follows the menu and not the name: the file stays "take.two.mp3" but counts as WAV.
    EXPECT_EQ(wav.getFileName().getType(), type(FileTypeManager::eWAV));
    EXPECT_EQ(chooser().getLastRequest().typeMenu, std::vector<std::string>{"WAV File"});
}

TEST_F(FileDialogs, TheInitialFileStartsInItsFolderWithItsNameProposed)
{
    FileDialog dialog;
    dialog.setCaption("Save Bank");
    FileName initial;
    initial.setFullFromSystemObject((folder / "take.wav").string(), nullptr, false);
    dialog.setInitialFileOrDirectory(initial);
    EXPECT_TRUE(dialog.doModal(FileDialog::eSaveFile, nullptr)); // no step: cancelled
    // The initial path is split into the folder to start in and the name to propose. The request
    // is recorded even though the dialog is cancelled.
    EXPECT_EQ(chooser().getLastRequest().folder, folder.string());
    EXPECT_EQ(chooser().getLastRequest().proposedName, "take.wav");
    EXPECT_EQ(chooser().getLastRequest().title, "Save Bank");
    EXPECT_TRUE(dialog.getFileName().isEmpty());
}

TEST_F(FileDialogs, FoldersAreChosenAndOtherActionsShowNothing)
{
    FileDialog dialog;
    FileChooserHeadless::tStep loops = pick("Loops");
    chooser().push(loops);
    EXPECT_TRUE(dialog.doModal(FileDialog::eChooseFolder, nullptr));
    EXPECT_TRUE(dialog.getFileName().isDirectory());
    EXPECT_EQ(dialog.getFileName().getSystemPath(false), (folder / "Loops").string());

    chooser().push(loops);
    // The value 3 is none of the dialog's known actions: doModal returns false, and the name left
    // by the folder choice above is cleared.
    EXPECT_FALSE(dialog.doModal(static_cast<FileDialog::eFileAction>(3), nullptr));
    EXPECT_TRUE(dialog.getFileName().isEmpty());
}

namespace {

// Drives the drawn chooser: its window is the newest part.
struct DrawnChooser : FileDialogs {
    // Valid only while the chooser is up, so the tests call it from timers that fire during run().
    void* chooserWindow() { return system->getParts().back()->getNative()->getHandle(); }
    void type(uint32_t macKey, uint8_t character = 0)
    {
        system->inject(chooserWindow(), key(NativeEvent::eKeyDown, macKey, 0, character));
    }
    FileChooser::tRequest request(FileDialog& dialog, FileDialog::eFileAction action)
    {
        // These tests call the drawn chooser directly instead of going through doModal, so the
        // request is put together here, with the menu texts taken from the dialog.
        FileChooser::tRequest r;
        r.action = action;
        r.folder = folder.string();
        r.dialog = &dialog;
        int selected = -1;
        dialog.initMenuEntries(action, selected);
        for (size_t i = 0; i < dialog.getMenuEntries().size(); ++i)
            r.typeMenu.push_back(dialog.getMenuLabel(i));
        // Starts the dialog on entry 0, so that its filter is settled before the chooser lists
        // anything.
        dialog.onTypeMenuChoice(0);
        return r;
    }
};

constexpr uint32_t kMacDown = 125, kMacReturn = 36, kMacEscape = 53;

} // namespace

TEST_F(DrawnChooser, ArrowKeysSelectAndReturnTakesTheFile)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    FileChooser::tRequest r = request(dialog, FileDialog::eOpenFile);
    FileChooser::tAnswer answer;
    // run() returns only when the chooser has ended, so the keys are set up beforehand on a timer
    // that fires within its loop. Nothing is selected at first: one Down reaches the first row.
    manual.loop.addTimer(1000000, 0, [this] {
        type(kMacDown); // Loops/
        type(kMacDown); // loop.aif
        type(kMacReturn);
    });
    EXPECT_TRUE(DETAIL::FileChooserWindow::instance().run(r, answer));
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, (folder / "loop.aif").string());
}

TEST_F(DrawnChooser, ReturnOnAFolderOpensItAndEscapeCancels)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    std::ofstream(folder / "Loops" / "inner.wav") << "data";
    FileChooser::tRequest r = request(dialog, FileDialog::eOpenFile);
    FileChooser::tAnswer answer;
    manual.loop.addTimer(1000000, 0, [this] {
        // Folders come first in the list, so one Down selects Loops. Opening it starts the
        // selection anew, and one more Down reaches its only file.
        type(kMacDown);
        type(kMacReturn); // into Loops
        type(kMacDown);
        type(kMacReturn); // inner.wav
    });
    EXPECT_TRUE(DETAIL::FileChooserWindow::instance().run(r, answer));
    EXPECT_EQ(answer.path, (folder / "Loops" / "inner.wav").string());

    // The answer still holds the result of the first run, so the second must reset the chosen flag
    // when it is cancelled.
    manual.loop.addTimer(1000000, 0, [this] { type(kMacEscape); });
    EXPECT_TRUE(DETAIL::FileChooserWindow::instance().run(r, answer));
    EXPECT_FALSE(answer.chosen);
}

TEST_F(DrawnChooser, SavingTakesTheTypedNameAndTheTypeMenuChoosesTheType)
{
    FileDialog dialog;
    dialog.addTypeFilter(group(FileTypeManager::eGroupAudioFile));
    FileChooser::tRequest r = request(dialog, FileDialog::eSaveFile);
    FileChooser::tAnswer answer;
    // The type menu opens above its button (top 308), a row of a line and
    // four pixels per choice; its second row is AIFF File.
    int32_t choices = r.allFilesItem ? 1 : 0;
    // Separators have no row to click, so only real choices count towards the menu's height.
    for (const std::string& label : r.typeMenu)
        choices += label != "-" ? 1 : 0;
    const int32_t row = DETAIL::DialogDrawing::getLineHeight() + 4;
    // From the menu's top, one pixel of border, one full row and half of the next lead to the
    // middle of row two. With three choices and rows of 20 the menu is 62 high, its top is at 246,
    // and the click goes to 277.
    const int32_t secondRow = 308 - (choices * row + 2) + 1 + row + row / 2;
    manual.loop.addTimer(1000000, 0, [this, secondRow] {
        // The letters carry no Mac key code, only their character, and so go into the name field.
        for (char c : std::string("mix"))
            system->inject(chooserWindow(), key(NativeEvent::eKeyDown, NativeEvent::kNoMacKey, 0, uint8_t(c)));
        system->inject(chooserWindow(), mouse(NativeEvent::eMouseDown, chooserWindow(), 300, 318));
        system->inject(chooserWindow(), mouse(NativeEvent::eMouseUp, chooserWindow(), 300, 318));
        // One press on the row is enough to choose it; the Return that follows confirms the save.
        system->inject(chooserWindow(), mouse(NativeEvent::eMouseDown, chooserWindow(), 300, secondRow));
        type(kMacReturn);
    });
    EXPECT_TRUE(DETAIL::FileChooserWindow::instance().run(r, answer));
    // The chooser returns the name as typed. Adding the extension is left to the dialog, which has
    // been told of entry 1, the AIFF type.
    EXPECT_EQ(answer.path, (folder / "mix").string());
    EXPECT_EQ(dialog.getChosenEntry(), 1);
}

}  // namespace FileDialog_test
