// The info pane: where the info texts are found, how a file becomes a
// page's text (and which files are refused), the pages' order and sizes,
// and that every registered type's text ships in the built bundle.
#include "ComponentBoxRig.h"

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "src/database/ComponentsDatabase_DB.h"

#include <fstream>
#include <set>
#include <sys/stat.h>

namespace ComponentBoxInfo_test {

using namespace compbox_test;

namespace {

namespace fs = std::filesystem;

// An installation folder of the test's own under TMPDIR.
struct InstallFolder {
    // Builds an empty folder tree and points the shared install key at it, in place of the bundle
    // folder the rig has set. The key is not restored here: the rig's destructor clears the shared
    // set.
    InstallFolder()
    {
        root = fs::path(std::getenv("TMPDIR")) / "install";
        // An earlier run that was cut short may have left files behind.
        fs::remove_all(root);
        fs::create_directories(texts());
        GP::Registry::set(VANE::DB::Database::kInstallDirKey, programFolder(root), GP::Registry::eSetShared);
    }
    ~InstallFolder() { fs::remove_all(root); }
    fs::path texts() const { return root / "Internal" / "Info Texts"; }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps the bytes as given, NULs included. The temporary stream closes at the
        // end of the statement, so the file is complete before it is read.
        std::ofstream(texts() / name, std::ios::binary) << bytes;
    }
    fs::path root;
};

} // namespace

TEST_F(ComponentBoxRig, TheInfoFileLiesUnderTheInstallFolderWithNothingAddedBetween)
{
    // With or without the closing colon the folder must give the same file name, with exactly one
    // separator in between.
    for (const char* folder : {"Root:opt:korvane:", "Root:opt:korvane"}) {
        SCOPED_TRACE(folder);
        GP::Registry::set(VANE::DB::Database::kInstallDirKey, folder, GP::Registry::eSetShared);
        GP::FileName name;
        ASSERT_TRUE(ComponentBoxInfo::getInfoFileName("Zeruz.cid", name));
        EXPECT_EQ(name.getFull(), "Root:opt:korvane:Internal:Info Texts:Zeruz.cid");
    }
}

TEST_F(ComponentBoxRig, WithoutAnInstallFolderTheBundleStandsForItAndNobodyIsAsked)
{
    // The rig has set this key to the bundle, so it has to go before the fallback can be seen.
    GP::Registry::remove(VANE::DB::Database::kInstallDirKey, GP::Registry::eSetShared);
    GP::FileName name;
    ASSERT_TRUE(ComponentBoxInfo::getInfoFileName("Zeruz.cid", name));
    EXPECT_EQ(name.getSystemPath(false), VANE::APP::StartupComponent::findBundleFolder() + "/Internal/Info Texts/Zeruz.cid");
    std::string text;
    // The result does not matter here: the call is made to show that reading a text does not write
    // a folder into the registry.
    info().readInfoText(text, "Zeruz.cid");
    std::string unset;
    GP::Registry::get(VANE::DB::Database::kInstallDirKey, "", unset, GP::Registry::eGetApplicationThenShared);
    EXPECT_EQ(unset, ""); // the pane stored no folder
}

TEST_F(ComponentBoxRig, AnInfoFileIsReadToItsFirstNulAndOnlyWhenItIsASmallRegularFile)
{
    InstallFolder install;
    // Exactly the largest size that is accepted. One byte more makes the file that is refused.
    const std::string big(ComponentBoxInfo::kMaxInfoTextSize, 'x');
    install.write("Plain.cid", "Line one\nLine two\n");
    // The length is given because the string would otherwise end at the NUL: 6 bytes, the NUL and
    // 5 more make 12.
    install.write("Nul.cid", std::string("before\0after", 12));
    install.write("Empty.cid", "");
    install.write("Largest.cid", big);
    install.write("TooLarge.cid", big + "x");
    fs::create_directories(install.texts() / "Folder.cid");
    ASSERT_EQ(::mkfifo((install.texts() / "Pipe.cid").c_str(), 0600), 0);
    // A link is judged by what it leads to, so this one counts as a regular file.
    fs::create_symlink(install.texts() / "Plain.cid", install.texts() / "Link.cid");
    struct Case {
        const char* name;
        bool read;
        std::string text;
    };
    const Case cases[] = {
        {"Plain.cid", true, "Line one\nLine two\n"},
        {"Nul.cid", true, "before"},
        {"Empty.cid", true, ""},
        {"Largest.cid", true, big},
        {"Link.cid", true, "Line one\nLine two\n"},
        {"TooLarge.cid", false, "kept"},
        {"Folder.cid", false, "kept"},
        {"Pipe.cid", false, "kept"}, // never waits for a writer
        {"Missing.cid", false, "kept"},
        {"a", false, "kept"},
        {"", false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A preset value tells the two outcomes apart: a refusal leaves the string untouched,
        // while an empty file is a success that empties it.
        std::string text = "kept";
        EXPECT_EQ(info().readInfoText(text, c.name), c.read);
        EXPECT_EQ(text, c.text);
    }
    std::string text = "kept";
    EXPECT_FALSE(info().readInfoText(text, nullptr));
    ComponentBoxInfo alone; // no database
    EXPECT_FALSE(alone.readInfoText(text, "Plain.cid"));
}

TEST_F(ComponentBoxRig, APageShowsItsFileOrTheMessageEndingWithTheSupportAddress)
{
    InstallFolder install;
    install.write("Zeruz.cid", "Zeruz Amp\n\nA plexi.");
    const std::string fallback = ComponentBoxInfo::getFallbackText();
    // The last address in the text, plus its length, must reach the very end: nothing may follow
    // it, not even a full stop.
    EXPECT_EQ(fallback.rfind("https://", std::string::npos) + std::string("https://korvane.invalid/support").size(),
              fallback.size());
    info().resetForms();
    info().addForm(288, "Zeruz.cid");
    info().addForm(16, "Missing.cid");
    // Looks a page up by its form ID and returns the text of control 4. A page that was never
    // added gives "no page", so it cannot pass for one with an empty text.
    auto textOf = [&](uint32_t page) {
        XGL::StackedForm& stack = *info().getStackedForm();
        for (uint32_t i = 0; i < stack.getFormCount(); ++i)
            if (stack.getFormAtIndex(i)->getID() == page)
                return dynamic_cast<XGL::TextEditControl*>(stack.getFormAtIndex(i)->getControl(4))->getText();
        return std::string("no page");
    };
    EXPECT_EQ(textOf(288), "Zeruz Amp\n\nA plexi.");
    EXPECT_EQ(textOf(16), fallback);
    const auto* field = dynamic_cast<XGL::TextEditControl*>(info().getStackedForm()->getFormAtIndex(0)->getControl(4));
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_TRUE(field->isMultiLine());
}

TEST_F(ComponentBoxRig, AddingAPageKeepsTheShownOneAndShowingFitsThePaneKeepingItsCorner)
{
    // A pane smaller than its pages grows to the page shown, its top-left
    // kept.
    const GP::Rect before = info().getPosition();
    info().resetForms();
    // 50 by 30 is smaller than any page used here, so a change of size shows at once.
    info().setPosition(GP::Rect(before.x1, before.y1, before.x1 + 50, before.y1 + 30));
    info().addForm(288, nullptr);
    info().addForm(16, nullptr);
    // Adding pages leaves the pane's size alone, even when there is no file name for them. Only
    // showing a page fits the pane to it, here to 192 by 120.
    EXPECT_EQ(info().getPosition().getWidth(), 50);
    info().showForm(288);
    EXPECT_EQ(shownPage(), 288u);
    EXPECT_EQ(info().getPosition(), GP::Rect(before.x1, before.y1, before.x1 + 192, before.y1 + 120));
    info().addForm(419, nullptr);
    EXPECT_EQ(shownPage(), 288u);
    info().showForm(16);
    EXPECT_EQ(shownPage(), 16u);
}

TEST(ComponentBoxPane, ThePaneFirstShowsPage78)
{
    // Made without the rig, which hands its frame a database. This way the pane is seen as
    // created, with its single first page. The skin is declared before the frame, so it is
    // destroyed after it.
    SkinSession skin;
    ComponentBoxForm frame;
    frame.setResourceManager(&skin.resources);
    ASSERT_TRUE(frame.create(41));
    ASSERT_NE(frame.getInfo(), nullptr);
    EXPECT_EQ(frame.getInfo()->getStackedForm()->getSelectedForm()->getID(), ComponentBoxInfo::kFirstPageForm);
    EXPECT_EQ(frame.getInfo()->getStackedForm()->getFormCount(), 1u);
}

TEST_F(ComponentBoxRig, EveryRegisteredTypeAndCategoryHasItsInfoTextInTheBundle)
{
    // The rig's installation folder is the built bundle.
    std::set<std::string> names;
    // A set, so a text shared by several types is read once. Types without an info file have
    // nothing to check.
    for (const auto* type : db.getComponentsDatabase()->getOrderedComponentList())
        if (type->getInfoFile() != nullptr)
            names.insert(type->getInfoFile());
    for (const auto& category : db.getComponentsDatabase()->getCategoriesList())
        if (db.getComponentsDatabase()->getCategoryInfoFormID(category.second) > 0)
            names.insert(db.getComponentsDatabase()->getCategoryInfoCID(category.second));
    // Guards the loop below, which would pass without checking anything if the lists came back
    // empty.
    ASSERT_GT(names.size(), 50u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string text;
        EXPECT_TRUE(info().readInfoText(text, name.c_str()));
        // A file that is there but holds next to nothing fails as well.
        EXPECT_GT(text.size(), 40u);
        // Each text begins with its title line.
        EXPECT_NE(text.find("\n\n"), std::string::npos);
    }
}

}  // namespace ComponentBoxInfo_test
