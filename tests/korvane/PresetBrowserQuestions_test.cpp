// The preset browser's questions and file choosers run no loop of their
// own: each shows and the call returns with nothing done; the operation is
// carried out when the answer comes (yes, no, or the dialog closed), on
// what is still there then. A replacing drop, a paste that shifts program
// numbers, saving a bank without a file, and the question about modified
// banks when the list is emptied; a bank that goes, or an editor that
// closes, before the answer.
#include "PresetBrowserFixture.h"

#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/GUI/InfoDialog_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace PresetBrowserQuestions_test {

using namespace browser_test;
using QZ::PM::GUI::DNDExplorerControl;
using QZ::PM::GUI::InfoDialog;
namespace fs = std::filesystem;

namespace {

// Keeps the question that shows; the test answers it.
struct HeldQuestion : InfoDialog::Presenter {
    bool hasContainer() const override { return true; }
    bool isDragInProgress() const override { return false; }
    bool showWithoutRun(uint32_t, const std::string& message, const std::string&, tAnswered answered) override
    {
        messages.push_back(message);
        pending = std::move(answered);
        return true;
    }
    bool isUp() const { return pending != nullptr; }
    void answer(uint32_t button)
    {
        tAnswered answered = std::move(pending);
        pending = nullptr;
        answered(button, false);
    }
    std::vector<std::string> messages;
    tAnswered pending;
};

// The browser in a shown window whose questions and choosers wait for the
// test's answer.
struct WaitingForm : WindowedBrowserForm {
    InfoDialog::Presenter* getInfoDialogPresenter() override { return &question; }
    bool openFileDialog(const std::shared_ptr<QZ::UIA::FileDialog>&, QZ::UIA::FileDialog::eFileAction,
                        std::function<void(const QZ::GP::FileName&)> done) override
    {
        chooser = std::move(done);
        return true;
    }
    void choose(const QZ::GP::FileName& file)
    {
        auto done = std::move(chooser);
        chooser = nullptr;
        done(file);
    }
    HeldQuestion question;
    std::function<void(const QZ::GP::FileName&)> chooser;
};

struct BrowserQuestions : Browser {
    BrowserQuestions()
    {
        openAs<WaitingForm>(*this);
        form->setViewMode(1, true);
        fs::create_directories(folder);
    }
    ~BrowserQuestions() override
    {
        QZ::PM::MGR::PresetClipboard::clearClipboard();
        fs::remove_all(folder);
    }
    WaitingForm& waiting() { return static_cast<WaitingForm&>(*form); }
    HeldQuestion& question() { return waiting().question; }
    // The presets of cell 0 dropped onto Lead's place (replacing it).
    void dropOntoLead()
    {
        Browser::dropOntoLead();
        editor().onDragDropFinished(nullptr);
    }
    static QZ::GP::FileName fileName(const fs::path& path)
    {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path.string());
        return name;
    }
    std::vector<std::string> factory() { return preset_test::PresetRig::slots(*first, 6); }

    const fs::path folder = fs::temp_directory_path() / ("browser-questions-" + std::to_string(::getpid()));
};

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An answer and what the bank holds after it.
struct tAnswerCase {
    uint32_t button; // 0: the dialog closed without a button
    std::vector<std::string> after;
};

} // namespace

struct ReplacingDrop : BrowserQuestions, ::testing::WithParamInterface<tAnswerCase> {};

TEST_P(ReplacingDrop, OverwritesOnlyOnceTheAnswerIsYes)
{
    const std::vector<std::string> before = factory();
    dropOntoLead();
    ASSERT_TRUE(question().isUp()) << "the overwrite question shows";
    EXPECT_NE(question().messages.back().find("overwrite a preset"), std::string::npos);
    EXPECT_EQ(factory(), before) << "nothing happens before the answer";
    EXPECT_FALSE(rig.undo().canUndo());
    question().answer(GetParam().button);
    EXPECT_EQ(factory(), GetParam().after);
    EXPECT_EQ(rig.undo().canUndo(), factory() != before);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReplacingDrop,
    ::testing::Values(tAnswerCase{InfoDialog::kYes, {"-", "Crunch", "-", "Clean", "Solo", "-"}}, // a move
                      tAnswerCase{InfoDialog::kNo, {"Clean", "Crunch", "-", "Lead", "Solo", "-"}},
                      tAnswerCase{0, {"Clean", "Crunch", "-", "Lead", "Solo", "-"}}));

struct ShiftingPaste : BrowserQuestions, ::testing::WithParamInterface<tAnswerCase> {};

// Two presets pasted over Clean shift Crunch on: the program-number
// question comes first.
TEST_P(ShiftingPaste, InsertsOnlyOnceTheAnswerIsYes)
{
    QZ::PM::MGR::PresetClipboard::addPreset(rig.preset("Bass"));
    QZ::PM::MGR::PresetClipboard::addPreset(rig.preset("Fuzz"));
    const std::vector<std::string> before = factory();
    clickCell(editor(), 0);
    editor().insertFromClipboard();
    ASSERT_TRUE(question().isUp());
    EXPECT_NE(question().messages.back().find("program change numbers"), std::string::npos);
    EXPECT_EQ(factory(), before) << "nothing happens before the answer";
    question().answer(GetParam().button);
    EXPECT_EQ(factory(), GetParam().after);
    EXPECT_FALSE(question().isUp()) << "one question for the paste";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShiftingPaste,
    ::testing::Values(tAnswerCase{InfoDialog::kYes, {"Fuzz", "Bass", "Crunch", "Lead", "Solo", "-"}},
                      tAnswerCase{InfoDialog::kNo, {"Clean", "Crunch", "-", "Lead", "Solo", "-"}},
                      tAnswerCase{0, {"Clean", "Crunch", "-", "Lead", "Solo", "-"}}));

// A question whose answer comes after its bank left the list, or after the
// editor closed, changes nothing and reaches nothing that went.
TEST_F(BrowserQuestions, AnAnswerAfterTheBankWentChangesNothing)
{
    dropOntoLead();
    ASSERT_TRUE(question().isUp());
    rig.manager().deleteBank(first);
    question().answer(InfoDialog::kYes);
    EXPECT_EQ(rig.manager().getNumBanks(), 1);
    EXPECT_EQ(preset_test::PresetRig::slots(*second, 2), (std::vector<std::string>{"Bass", "-"}));
}

TEST_F(BrowserQuestions, ClosingTheEditorWithAQuestionUpDropsTheQuestion)
{
    dropOntoLead();
    ASSERT_TRUE(question().isUp());
    container.removeForm(form.get());
    form.reset();
    EXPECT_EQ(rig.manager().getView(), nullptr);
    EXPECT_FALSE(InfoDialog::isShowingDialog()) << "the next question can show";
    EXPECT_EQ(factory(), (std::vector<std::string>{"Clean", "Crunch", "-", "Lead", "Solo", "-"}));
}

// Saving a bank that has no file opens the save chooser; the bank is saved
// to the file the user gives once the chooser ends. Cancelling saves
// nothing, nor does an answer for a bank that went meanwhile.
TEST_F(BrowserQuestions, SavingABankWithoutAFileSavesToTheFileChosenLater)
{
    second->save(false);
    ASSERT_TRUE(waiting().chooser) << "the save chooser shows";
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing is written before the answer";
    waiting().choose(QZ::GP::FileName());
    EXPECT_TRUE(fs::is_empty(folder)) << "a cancel writes nothing";
    EXPECT_TRUE(second->getFileName().empty());

    second->save(false);
    ASSERT_TRUE(waiting().chooser);
    waiting().choose(fileName(folder / "Mine.bnk"));
    ASSERT_TRUE(fs::exists(folder / "Mine.bnk"));
    QZ::PM::MGR::Bank* back = rig.bank();
    ASSERT_TRUE(back->load(fileName(folder / "Mine.bnk")));
    EXPECT_EQ(preset_test::PresetRig::slots(*back, 2), (std::vector<std::string>{"Bass", "-"}));
    EXPECT_EQ(second->getFileName(), fileName(folder / "Mine.bnk").getFull());

    first->save(false);
    ASSERT_TRUE(waiting().chooser);
    rig.manager().deleteBank(first);
    waiting().choose(fileName(folder / "Gone.bnk"));
    EXPECT_FALSE(fs::exists(folder / "Gone.bnk"));
}

// Emptying the list asks about each modified bank, one after the other;
// the banks are gone at once, and a yes writes the bank as it was when
// asked. A no writes nothing.
TEST_F(BrowserQuestions, ModifiedBanksAreSavedAsTheyWereWhenTheAnswerIsYes)
{
    ASSERT_TRUE(first->save(fileName(folder / "Factory.bnk"), false));
    ASSERT_TRUE(second->save(fileName(folder / "Mine.bnk"), false));
    const std::string factoryFile = bytesOf(folder / "Factory.bnk"), mineFile = bytesOf(folder / "Mine.bnk");
    for (QZ::PM::MGR::Bank* bank : {first, second}) {
        QZ::PM::TransactionHelper edit(bank, "delete presets");
        bank->emptyPreset(0);
        ASSERT_TRUE(bank->wasCollectionModified());
    }
    rig.manager().resetManager(true, false);
    EXPECT_EQ(rig.manager().getNumBanks(), 0) << "the list empties at once";
    ASSERT_TRUE(question().isUp());
    ASSERT_EQ(question().messages.size(), 1u) << "one question at a time";
    EXPECT_EQ(question().messages[0], "The Korvane Bank \"Factory\" has been modified. Save it?");
    EXPECT_EQ(bytesOf(folder / "Factory.bnk"), factoryFile) << "nothing is written before the answer";

    question().answer(InfoDialog::kYes);
    ASSERT_EQ(question().messages.size(), 2u);
    EXPECT_EQ(question().messages[1], "The Korvane Bank \"Mine\" has been modified. Save it?");
    QZ::PM::MGR::Bank* back = rig.bank();
    ASSERT_TRUE(back->load(fileName(folder / "Factory.bnk")));
    EXPECT_EQ(preset_test::PresetRig::slots(*back, 2), (std::vector<std::string>{"-", "Crunch"}));

    question().answer(InfoDialog::kNo);
    EXPECT_FALSE(question().isUp());
    EXPECT_EQ(bytesOf(folder / "Mine.bnk"), mineFile);
}

} // namespace PresetBrowserQuestions_test
