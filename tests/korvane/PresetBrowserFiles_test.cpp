// Bank files in and out of the preset browser through the window layer's
// file dialog (its scripted chooser offscreen): the menu's load button and
// the bank list's "load a bank" import the chosen file, cancelling changes
// nothing, a file that is no bank is reported and loses nothing, and "Save
// Bank as" exports the selected bank to the file typed in the save chooser.
#include "PresetBrowserFixture.h"

#include "gp/src/Common/IMessageBoxImpl_GP.h"
#include "gp/src/Common/Message_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/GUI/MenuControl_PM.h"
#include "uia/src/Headless/FileChooserHeadless_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace PresetBrowserFiles_test {

using namespace browser_test;
namespace fs = std::filesystem;
using Chooser = QZ::UIA::DETAIL::FileChooserHeadless;

namespace {

// Message boxes, answered at once and kept.
struct RecordedMessages : QZ::GP::DETAIL::IMessageBoxImpl {
    // setWindowBackend hands back the backend it replaces. The destructor puts that one back, so
    // recorders have to end in the reverse order of their creation, as scoped locals do.
    RecordedMessages() : previous(QZ::GP::Message::setWindowBackend(this)) {}
    ~RecordedMessages() override { QZ::GP::Message::setWindowBackend(previous); }
    bool isAvailable() const override { return true; }
    // Returning true at once lets the calling code run on without a user. Only the last argument
    // is kept, because the tests look for the file name and the reason in it.
    bool run(QZ::GP::DETAIL::MessageImpl&, const char*, const char* text) override
    {
        texts.emplace_back(text);
        return true;
    }
    QZ::GP::DETAIL::IMessageBoxImpl* previous;
    std::vector<std::string> texts;
};

// Control ids passed to clickMenu, while kLoadABank below is a context menu command and reaches
// the list by another call.
constexpr uint32_t kLoadButton = 15, kSaveAsButton = 9;
constexpr int kLoadABank = 100;

struct BrowserFiles : BrowserRig {
    // The order matters: the file type must exist before the manager gets its handle, and the bank
    // must be in place before the form opens on it. The undo history is reset after the bank is
    // made, so a test starts without steps from the set-up. The windowed form is used because it
    // reports a shown window, which the dialogs need.
    BrowserFiles()
    {
        using QZ::GP::FileTypeManager;
        FileTypeManager::init(); // kept for the process, as the product does
        registration = FileTypeManager::beginRegister();
        type = FileTypeManager::registerType("Test bank", "Test banks", "bnk", QZ::GP::makeMacMagic("KVtb"));
        FileTypeManager::endRegister(registration);
        rig.manager().setFileTypeHandle(type, type);
        fs::create_directories(folder);
        first = rig.bank({"Clean", "Crunch"});
        first->setName("Factory");
        rig.manager().selectBank(0, false);
        rig.undo().reset();
        Chooser::instance().clear();
        openAs<WindowedBrowserForm>(*this);
    }
    // The chooser is one instance shared by the whole process, so an answer left in its queue
    // would be given to the next test's first dialog.
    ~BrowserFiles() override
    {
        Chooser::instance().clear();
        fs::remove_all(folder);
        QZ::GP::FileTypeManager::unregister(registration);
    }
    static QZ::GP::FileName fileName(const fs::path& path)
    {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path.string());
        return name;
    }
    // A bank file of two presets written by another bank of the rig, which
    // then leaves the list.
    fs::path writeBankFile(const std::string& name)
    {
        // The extra bank exists only to produce the file. Deleting it must leave the file on disk,
        // since the tests load it afterwards, and resetting undo hides the detour from tests that
        // compare the undo name.
        QZ::PM::MGR::Bank* other = rig.bank({"Bass", "Fuzz"});
        EXPECT_TRUE(other->save(fileName(folder / name), false));
        rig.manager().deleteBank(other);
        rig.undo().reset();
        return folder / name;
    }
    // Queues the answer to one dialog, so it has to be called before the action that opens it. Two
    // dialogs need two calls.
    void choose(const std::string& name, bool cancel = false)
    {
        Chooser::tStep step;
        step.folder = folder.string();
        step.name = name;
        step.cancel = cancel;
        Chooser::instance().push(step);
    }
    bool clickMenu(uint32_t id) { return form->getMenuControl()->onControlEvent(id, QZ::XGL::eCtlValueChanged, nullptr); }
    void loadFromBankList() { list().onContextMenuCommand(0, "load a bank", kLoadABank, Point()); }
    std::vector<std::string> bankNames()
    {
        // A place without a bank is listed as "-", so a hole in the list shows up in a comparison
        // instead of crashing it.
        std::vector<std::string> names;
        for (int i = 0; i < rig.manager().getNumBanks(); ++i)
            names.push_back(rig.manager().getBank(i) != nullptr ? rig.manager().getBank(i)->getName() : "-");
        return names;
    }

    const fs::path folder = fs::temp_directory_path() / "browser-files";
    QZ::GP::FileTypeManager::RegistrationHandle registration{};
    QZ::GP::FileTypeHandle type;
    QZ::PM::MGR::Bank* first = nullptr;
};

std::string bytesOf(const fs::path& path)
{
    // Binary mode keeps line ends as they are, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(BrowserFiles, AFileChosenInTheLoadDialogBecomesABankOfTheList)
{
    // Both files hold the same two presets, so the banks can be told apart only by their names,
    // which follow the file names.
    writeBankFile("Fresh.bnk");
    writeBankFile("Other.bnk");
    choose("Fresh.bnk");
    EXPECT_TRUE(clickMenu(kLoadButton));
    EXPECT_EQ(Chooser::instance().getLastRequest().title, "load bank...");
    EXPECT_EQ(Chooser::instance().getLastRequest().action, QZ::UIA::FileDialog::eOpenFile);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "Fresh"}));
    EXPECT_EQ(preset_test::PresetRig::slots(*rig.manager().getBank(1), 2), (std::vector<std::string>{"Bass", "Fuzz"}));

    choose("Other.bnk");
    loadFromBankList();
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "Fresh", "Other"}));
    // This dialog was opened from the bank list and the one before from the menu, so the
    // remembered folder is shared by both ways in.
    EXPECT_EQ(Chooser::instance().getLastRequest().folder, folder.string()) << "the chooser starts where the user was";

    choose("Fresh.bnk");
    EXPECT_FALSE(clickMenu(kLoadButton)) << "a file already listed is not loaded twice";
    EXPECT_EQ(rig.manager().getNumBanks(), 3);
}

TEST_F(BrowserFiles, CancellingTheDialogChangesNothing)
{
    writeBankFile("Fresh.bnk");
    const std::string undo = rig.undoName();
    // The cancelled step still names a valid bank file, so an import that ignored the cancel would
    // add "Fresh" to the list.
    choose("Fresh.bnk", true);
    EXPECT_FALSE(clickMenu(kLoadButton));
    loadFromBankList(); // nothing queued: the chooser is cancelled
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory"}));
    EXPECT_EQ(rig.undoName(), undo);
}

TEST_F(BrowserFiles, AFileThatIsNoBankIsReportedAndLosesNothing)
{
    RecordedMessages messages;
    // Two kinds of bad input: bytes that are no bank, and a file with no bytes at all.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Broken.bnk", "this is no preset bank"},
        {"Empty.bnk", ""},
    };
    for (const auto& [name, content] : files) {
        std::ofstream(folder / name, std::ios::binary) << content;
        choose(name);
        loadFromBankList();
        // Stops the test here if nothing was reported, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(messages.texts.empty()) << name;
        EXPECT_NE(messages.texts.back().find(name), std::string::npos) << messages.texts.back();
        EXPECT_NE(messages.texts.back().find("could not be loaded"), std::string::npos);
        EXPECT_EQ(bytesOf(folder / name), content) << "the file is left as it was";
    }
    // One message for each file, two in all: a second box for the same failure would be caught
    // here.
    EXPECT_EQ(messages.texts.size(), files.size());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory"}));
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 2), (std::vector<std::string>{"Clean", "Crunch"}));
}

TEST_F(BrowserFiles, SaveBankAsExportsTheSelectedBankToTheFileTyped)
{
    // The name is typed without an extension in both rounds. The cancelled round comes first,
    // while no Export.bnk exists that could hide a wrong write.
    choose("Export", true);
    clickMenu(kSaveAsButton);
    EXPECT_EQ(Chooser::instance().getLastRequest().action, QZ::UIA::FileDialog::eSaveFile);
    EXPECT_FALSE(fs::exists(folder / "Export.bnk")) << "a cancelled export writes nothing";

    choose("Export");
    clickMenu(kSaveAsButton);
    ASSERT_TRUE(fs::exists(folder / "Export.bnk")) << "the bank type's extension is added";
    // The file is read into a fresh bank, so the presets compared come from disk and not from the
    // bank that was exported.
    QZ::PM::MGR::Bank* back = rig.bank();
    ASSERT_TRUE(back->load(fileName(folder / "Export.bnk")));
    EXPECT_EQ(preset_test::PresetRig::slots(*back, 2), (std::vector<std::string>{"Clean", "Crunch"}));
}

}  // namespace PresetBrowserFiles_test
