// The bank folder: the registry keys, the order file that keeps every
// bank's place, the folder search, writing the order file, refreshing.
#include "WorkingPresetRig.h"

#include "gp/src/Common/Registry_GP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace BankFolder_test {

using namespace preset_test;
namespace fs = std::filesystem;

namespace {

// Writes the bank list as names in order, with "-" for a place that holds no bank. The tests
// compare this whole vector, so a bank that moved and a place that vanished both show up.
std::vector<std::string> places(BankManager& m)
{
    std::vector<std::string> out;
    for (const BankListElement* e = m.getBankList(); e != nullptr; e = e->m_pNext)
        out.push_back(e->m_pBank != nullptr ? e->m_pBank->getName() : "-");
    return out;
}

// The trailing slash makes the path a folder; without it the last part would be taken for a file
// name, as fileName() below intends.
QZ::GP::FileName folderName(const fs::path& path)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path.string() + "/");
    return name;
}

QZ::GP::FileName fileName(const fs::path& path)
{
    QZ::GP::FileName name;
    name.setFullFromSystemPath(path.string());
    return name;
}

// A bank folder in the temporary folder, emptied for each test.
class BankFolder : public ::testing::Test {
protected:
    // The file types are registered between beginRegister() and endRegister(), and the handle is
    // kept so that TearDown() can take exactly these back. The test's name is part of the folder's
    // name, so two tests do not share one.
    void SetUp() override
    {
        ASSERT_TRUE(QZ::GP::FileTypeManager::init());
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Korvane Bank", "Korvane Banks", "bnk", QZ::GP::makeMacMagic("QZbk"));
        QZ::GP::FileTypeManager::registerType("Preset Banks Order File", "Preset Banks Order Files", "pm",
                                              QZ::GP::makeMacMagic("QZpm"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
        m_aDir = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                 ("banks-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off may have left files here, and a stray bank or order file would
        // change what the tests find.
        fs::remove_all(m_aDir);
        fs::create_directories(m_aDir);
    }
    void TearDown() override
    {
        fs::remove_all(m_aDir);
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
    }

    // A bank file named name.bnk (in sub, when given) holding one preset.
    fs::path writeBank(const std::string& name, const std::string& sub = std::string())
    {
        // A rig of its own makes the bank, so the manager under test first meets it as a file in
        // the folder.
        WorkingRig maker;
        Bank* bank = maker.bank(name, {name + " sound"});
        // sub may name several levels, such as "sub/inner"; create_directories() makes them all
        // and accepts those that exist.
        const fs::path dir = sub.empty() ? m_aDir : m_aDir / sub;
        fs::create_directories(dir);
        const fs::path path = dir / (name + ".bnk");
        EXPECT_TRUE(bank->save(fileName(path), false));
        return path;
    }
    // The order file is a 32-bit count followed by that many strings. It is written through the
    // program's own stream class, so the test need not know how numbers and strings are laid out.
    void writeOrder(const std::vector<std::string>& entries)
    {
        QZ::GP::MemoryStream out;
        out.init(QZ::GP::IStorage::eReadWrite, 0, 256);
        out.writeS32(static_cast<int32_t>(entries.size()));
        for (const std::string& e : entries)
            out.writeString(e);
        // After the last write the position equals the number of bytes written, which is the part
        // of the buffer that belongs in the file.
        std::ofstream(m_aDir / BankManager::kOrderFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.getBuffer()), out.getPos());
    }
    // Order entries hold FileName's full form, not the system path, so the test converts each path
    // the same way before writing or comparing it.
    std::string full(const std::string& name) { return fileName(m_aDir / (name + ".bnk")).getFull(); }

    fs::path m_aDir;
    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
};

} // namespace

TEST_F(BankFolder, OrderFileCases)
{
    struct Case {
        std::vector<std::string> order; // "A" a bank file's path, others as they stand
        std::vector<std::string> files; // bank files in the folder
        std::vector<std::string> expected;
    };
    // In the first row the empty place between A and B stays and C, not listed, is appended. The
    // second drops empty places at the end. In the third a listed file that does not exist keeps
    // its place as "-", and in the fourth a repeated entry counts once.
    const std::vector<Case> cases = {
        {{"A", "<empty>", "B"}, {"A", "B", "C"}, {"A", "-", "B", "C"}},
        {{"A", "<empty>", "<empty>"}, {"A"}, {"A"}},
        {{"A", "Gone", "B"}, {"A", "B"}, {"A", "-", "B"}},
        {{"A", "A", "B"}, {"A", "B"}, {"A", "B"}},
        {{"", "B"}, {"B"}, {"-", "B"}},
        {{}, {"B", "A"}, {"A", "B"}}, // no order: new files by path
    };
    for (const Case& c : cases) {
        // SetUp() runs once for the whole test, so each case clears the folder itself; banks or an
        // order file of the previous case would otherwise be found again.
        fs::remove_all(m_aDir);
        fs::create_directories(m_aDir);
        for (const std::string& f : c.files)
            writeBank(f);
        std::vector<std::string> order;
        for (const std::string& o : c.order)
            order.push_back(o == "<empty>" || o.empty() ? o : full(o));
        // For the last case this means no order file at all, not one with a count of 0. Its files
        // are written B first, so the expected A, B can't come from the order of creation.
        if (!c.order.empty())
            writeOrder(order);
        WorkingRig rig;
        rig.manager().loadDirectory(folderName(m_aDir));
        EXPECT_EQ(places(rig.manager()), c.expected) << ::testing::PrintToString(c.order);
    }
}

TEST_F(BankFolder, MissingOrderFileSubfoldersAndDotFiles)
{
    writeBank("Top");
    writeBank("Deep", "sub/inner");
    writeBank("Hidden", ".hidden");
    // A copy of a valid bank, so nothing but its name keeps it out. If it were loaded, "Top" would
    // be listed twice.
    fs::copy_file(m_aDir / "Top.bnk", m_aDir / ".Dot.bnk");
    WorkingRig rig;
    rig.manager().loadDirectory(folderName(m_aDir));
    std::vector<std::string> names = places(rig.manager());
    // Sorted because this test asks which files are found, not in what order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Deep", "Top"}));
}

TEST_F(BankFolder, EmptyFolderGivesOneNewBankAndItsOrderFileReadsBackEmpty)
{
    {
        WorkingRig rig;
        rig.manager().loadDirectory(folderName(m_aDir));
        EXPECT_EQ(rig.manager().getNumBanks(), 1);
        EXPECT_EQ(rig.manager().getBank(0)->getFileName(), "");
        rig.manager().deInit(); // writes the order file: one place, no path
    }
    ASSERT_TRUE(fs::exists(m_aDir / BankManager::kOrderFileName));
    // The second rig calls loadMappedFiles() instead of loadDirectory(). That call makes no new
    // bank when it finds none, so a count of 0 shows that the place read from the file was
    // dropped.
    WorkingRig rig;
    rig.manager().loadMappedFiles(); // no folder yet: nothing
    EXPECT_EQ(rig.manager().getNumBanks(), 0);
    rig.manager().setBankDirectory(folderName(m_aDir));
    rig.manager().loadMappedFiles();
    EXPECT_EQ(rig.manager().getNumBanks(), 0); // a trailing empty place goes
}

TEST_F(BankFolder, OrderFileWrittenAtShutdownAndReloadOnlyNeverForAnEmptyList)
{
    writeBank("A");
    writeBank("B");
    WorkingRig rig;
    BankManager& m = rig.manager();
    m.loadDirectory(folderName(m_aDir));
    EXPECT_FALSE(fs::exists(m_aDir / BankManager::kOrderFileName)); // loading writes nothing
    // B goes in front of A, an order that sorting by path can't give. If it is still there after
    // the reload, the reload must have written the order file before reading the folder again.
    m.setBankOrder(m.getBank(1), 0);
    ASSERT_EQ(places(m), (std::vector<std::string>{"B", "A"}));
    m.reloadDirectory();
    EXPECT_EQ(places(m), (std::vector<std::string>{"B", "A"}));
    fs::remove(m_aDir / BankManager::kOrderFileName);
    // Empties the list with the bank folder still set, so the save that follows has somewhere to
    // write and must decline because there is nothing to list.
    m.resetManager(false, false);
    m.saveOrderMap();
    EXPECT_FALSE(fs::exists(m_aDir / BankManager::kOrderFileName));
}

TEST_F(BankFolder, DamagedBankIsSkippedAndTheOthersKeepTheirPlaces)
{
    writeBank("A");
    writeBank("B");
    writeBank("C");
    writeOrder({full("A"), full("B"), full("C")});
    {
        // The file stays in the folder under its name and loses its content, so the search still
        // finds it and the failure comes from loading. The scope closes the stream before the
        // manager reads the file.
        std::ofstream damaged(m_aDir / "B.bnk", std::ios::binary | std::ios::trunc);
        damaged << "not a bank";
    }
    WorkingRig rig;
    rig.manager().loadDirectory(folderName(m_aDir));
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"A", "-", "C"}));
}

TEST_F(BankFolder, RegistryKeysPrefixedThenUnprefixedAndNoDialogWithoutAWindow)
{
    writeBank("A");
    WorkingRig rig;
    using QZ::GP::Registry;
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-bank-folder"));
    // The prefixed key is asked first, so one left by an earlier run would hide the unprefixed key
    // that this step is about.
    Registry::remove("Korvane2PresetManagerDirectory", Registry::eSetApplication);
    Registry::set("PresetManagerDirectory", folderName(m_aDir).getFull(), Registry::eSetApplication);
    EXPECT_EQ(rig.manager().getBankDirectoryFromRegistry().getFull(), folderName(m_aDir).getFull());
    const std::string elsewhere = folderName(korvane_test::freshFolder("bank-folder-elsewhere")).getFull();
    // Both keys exist now and name different folders, which shows that the prefixed one wins and
    // is not merely used when the other is absent.
    Registry::set("Korvane2PresetManagerDirectory", elsewhere, Registry::eSetApplication);
    EXPECT_EQ(rig.manager().getBankDirectoryFromRegistry().getFull(), elsewhere);

    // Neither key: without a view the folder question is declined.
    Registry::remove("Korvane2PresetManagerDirectory", Registry::eSetApplication);
    Registry::remove("PresetManagerDirectory", Registry::eSetApplication);
    EXPECT_TRUE(rig.manager().getBankDirectoryFromRegistry().isEmpty());
    // With a window the chosen folder is stored under the prefixed key.
    FormView view;
    view.m_aFolder = folderName(m_aDir).getFull();
    rig.manager().setView(&view);
    rig.manager().loadDefaultDirectory();
    EXPECT_EQ(view.m_aFolderCaption, "Select folder for Korvane2 preset banks");
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
    std::string stored;
    Registry::get("Korvane2PresetManagerDirectory", "", stored, Registry::eGetApplication);
    EXPECT_EQ(stored, view.m_aFolder);

    // A folder chosen after the call returned: nothing is stored before the
    // answer; then the folder is stored and its banks load.
    Registry::remove("Korvane2PresetManagerDirectory", Registry::eSetApplication);
    // The view now keeps the callback instead of answering at once. The manager has to return an
    // empty folder and finish the work when the callback is run.
    view.m_bFolderLater = true;
    EXPECT_TRUE(rig.manager().getBankDirectoryFromRegistry().isEmpty()) << "the call does not wait";
    ASSERT_TRUE(view.m_folderChooser);
    stored.clear();
    Registry::get("Korvane2PresetManagerDirectory", "", stored, Registry::eGetApplication);
    EXPECT_EQ(stored, "");
    // The banks loaded earlier are cleared, so the ones seen after the answer can only have been
    // loaded by it.
    rig.manager().resetManager(false, false);
    view.m_folderChooser(view.m_aFolder);
    Registry::get("Korvane2PresetManagerDirectory", "", stored, Registry::eGetApplication);
    EXPECT_EQ(stored, view.m_aFolder);
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"A"}));
    // The view was declared after the rig and is destroyed before it, so the manager must let go
    // of the pointer first.
    rig.manager().setView(nullptr);
    Registry::removeAll(Registry::eSetApplication);
    Registry::deInit();
}

// The user's bank folder while none is chosen, in a fresh data folder.
fs::path userBankFolder(const fs::path& data)
{
    return data / BankManager::kUserFolderMaker / (std::string("Korvane2") + BankManager::kUserFolderSuffix);
}

// Reads the whole file unchanged; the empty braces give the end-of-stream iterator. A file that
// can't be opened yields an empty string, not an error.
std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(BankFolder, WithoutAFolderTheUserFolderStartsWithTheFactoryBankAndKeepsTheEdits)
{
    // The factory bank lies apart from the user's data folder, so the test can tell a write to the
    // original from a write to the copy.
    const fs::path factory = writeBank("Factory", "bundle");
    const std::string pristine = bytesOf(factory);
    // Points the user's data folder into the test's own, so the copy is made there and not among
    // the data of whoever runs the tests.
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", (m_aDir / "data").string());
    const fs::path user = userBankFolder(m_aDir / "data");
    {
        WorkingRig rig;
        rig.manager().setFactoryBankFile(fileName(factory));
        rig.manager().loadDefaultDirectory();
        ASSERT_EQ(places(rig.manager()), (std::vector<std::string>{"Factory"}));
        EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
        // The user's save goes to the user's copy.
        Bank* bank = rig.manager().getBank(0);
        bank->getPreset(0)->setName("Renamed");
        bank->save(false);
        rig.manager().deInit();
    }
    EXPECT_EQ(bytesOf(factory), pristine);
    // Counts the entries of the bundle folder. One means that neither an order file nor any other
    // file was written next to the original.
    EXPECT_EQ(std::distance(fs::directory_iterator(factory.parent_path()), fs::directory_iterator()), 1)
        << "nothing beside the factory bank";
    // The preset's name stands in the bank file as plain bytes, so searching the raw content is
    // enough to see that the save reached the copy.
    EXPECT_NE(bytesOf(user / BankManager::kUserFactoryCopy).find("Renamed"), std::string::npos);
    // The next instance finds the edit; a copy the user removed stays removed.
    {
        WorkingRig rig;
        rig.manager().setFactoryBankFile(fileName(factory));
        rig.manager().loadDefaultDirectory();
        ASSERT_EQ(rig.manager().getNumBanks(), 1);
        EXPECT_EQ(rig.manager().getBank(0)->getPreset(0)->getName(), "Renamed");
    }
    // The copy removed, its place waits for it, and a new bank is there to
    // work in.
    fs::remove(user / BankManager::kUserFactoryCopy);
    // The order file from the earlier sessions still names the removed copy. Its place is
    // therefore kept as "-", the factory bank is not copied again, and the new bank goes behind
    // it.
    WorkingRig rig;
    rig.manager().setFactoryBankFile(fileName(factory));
    rig.manager().loadDefaultDirectory();
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"-", "<new bank>"}));
}

// Loading the banks loads none of their presets, so none is shown as the
// one playing: with no folder chosen and with a chosen one, every bank
// starts with no slot selected and nothing loaded. Stepping forward then
// loads and selects the first preset; a bank select alone loads its bank's
// first.
TEST_F(BankFolder, LoadingTheBanksSelectsNoPresetAndLoadsNone)
{
    const fs::path factory = writeBank("Factory", "bundle");
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", (m_aDir / "data").string());
    {
        WorkingRig rig;
        rig.manager().setFactoryBankFile(fileName(factory));
        rig.manager().loadDefaultDirectory();
        ASSERT_EQ(rig.manager().getSelectedBankNumber(), 0);
        PresetCollection* bank = rig.manager().getSelectedBank();
        // -1 stands for no slot. The load count of the synth is checked as well, because a preset
        // could be loaded without being marked as selected.
        EXPECT_EQ(bank->getSelectedPresetNumber(), -1);
        EXPECT_EQ(bank->getSelectedPresetName(), "<none>");
        EXPECT_EQ(rig.synth().m_iLoads, 0);
        // Stepping on from -1 arrives at slot 0, so the first preset is not passed over.
        rig.manager().doProgramChangeNext();
        EXPECT_EQ(bank->getSelectedPresetNumber(), 0);
        EXPECT_EQ(rig.synth().m_aSound, "Factory sound");
    }
    writeBank("A", "chosen");
    writeBank("B", "chosen");
    using QZ::GP::Registry;
    // The registry is opened after the first half has finished, so that half ran with no folder
    // chosen and this one runs with the stored folder.
    ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-bank-folder"));
    Registry::set("Korvane2PresetManagerDirectory", folderName(m_aDir / "chosen").getFull(), Registry::eSetApplication);
    {
        WorkingRig rig;
        rig.manager().loadDefaultDirectory();
        ASSERT_EQ(places(rig.manager()), (std::vector<std::string>{"A", "B"}));
        for (int place = 0; place < rig.manager().getNumBanks(); ++place)
            EXPECT_EQ(rig.manager().getBank(place)->getSelectedPresetNumber(), -1) << place;
        EXPECT_EQ(rig.synth().m_iLoads, 0);
        // Bank 1 with -1 for the program is a bank select without a program change; it loads slot
        // 0 of the second bank, hence "B sound".
        rig.manager().carryOutProgramChange(1, -1);
        EXPECT_EQ(rig.manager().getSelectedBank()->getSelectedPresetNumber(), 0);
        EXPECT_EQ(rig.synth().m_aSound, "B sound");
    }
    Registry::removeAll(Registry::eSetApplication);
    Registry::deInit();
}

TEST_F(BankFolder, BankNumbersSurviveADamageAndRepairCycle)
{
    // With and without an order file; repaired between sessions and, with
    // a refresh, within one.
    for (const bool ordered : {true, false}) {
        // Gives four rounds, each starting from an emptied folder with two fresh banks.
        for (const bool refresh : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "ordered " << ordered << ", refresh " << refresh);
            fs::remove_all(m_aDir);
            fs::create_directories(m_aDir);
            writeBank("A");
            writeBank("B");
            if (ordered)
                writeOrder({full("A"), full("B")});
            const std::string good = bytesOf(m_aDir / "A.bnk");
            // The unnamed stream is closed at the end of the statement, so the content is on disk
            // before the manager looks at it.
            std::ofstream(m_aDir / "A.bnk", std::ios::binary | std::ios::trunc) << "damaged";
            WorkingRig rig;
            BankManager& m = rig.manager();
            m.loadDirectory(folderName(m_aDir));
            // The damaged bank keeps its place even without an order file: A comes first by path
            // and shows as "-", so B remains the second bank and its number does not change.
            EXPECT_EQ(places(m), (std::vector<std::string>{"-", "B"}));
            std::ofstream(m_aDir / "A.bnk", std::ios::binary | std::ios::trunc) << good;
            if (refresh) {
                m.refresh();
            } else {
                // Ending the session writes the order file, which must list the bank that failed
                // to load. Loading again then puts the repaired A back in front of B.
                m.deInit();
                m.loadDirectory(folderName(m_aDir));
            }
            EXPECT_EQ(places(m), (std::vector<std::string>{"A", "B"}));
        }
    }
}

TEST_F(BankFolder, AMissingBankKeepsItsPlaceInTheOrderFile)
{
    writeBank("A");
    writeBank("B", "drive");
    // B is listed before A, while by path A.bnk would precede drive/B.bnk. Seeing B first at the
    // end therefore proves that its entry survived.
    writeOrder({fileName(m_aDir / "drive" / "B.bnk").getFull(), full("A")});
    // Renamed to a dot folder, which the search skips, so B is missing at its listed path and is
    // not picked up as a new file elsewhere.
    fs::rename(m_aDir / "drive", m_aDir / ".unmounted");
    {
        WorkingRig rig;
        rig.manager().loadDirectory(folderName(m_aDir));
        EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"-", "A"}));
        // Writes the order file while B is away. Its path must be written for the empty place too,
        // or the next session could not put B back in front.
        rig.manager().deInit();
    }
    fs::rename(m_aDir / ".unmounted", m_aDir / "drive");
    WorkingRig rig;
    rig.manager().loadDirectory(folderName(m_aDir));
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"B", "A"}));
}

TEST_F(BankFolder, TheOrderFileReplacesALinkAndNeverWritesThroughIt)
{
    writeBank("A");
    writeBank("B");
    const std::string b = bytesOf(m_aDir / "B.bnk");
    // The order file's name now leads to a bank. Opening that name for writing would overwrite
    // B.bnk, so the save has to replace the link itself.
    fs::create_symlink(m_aDir / "B.bnk", m_aDir / BankManager::kOrderFileName);
    {
        WorkingRig rig;
        rig.manager().loadDirectory(folderName(m_aDir));
        rig.manager().deInit();
    }
    EXPECT_EQ(bytesOf(m_aDir / "B.bnk"), b);
    EXPECT_FALSE(fs::is_symlink(m_aDir / BankManager::kOrderFileName));
    EXPECT_TRUE(fs::is_regular_file(m_aDir / BankManager::kOrderFileName));
    // The bank read as an order file gave places of its own in front; the
    // banks follow them, in the order written.
    WorkingRig rig;
    rig.manager().loadDirectory(folderName(m_aDir));
    const std::vector<std::string> listed = places(rig.manager());
    // Makes sure that there are two elements to step back over before end() - 2 is formed.
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(listed.end() - 2, listed.end()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(BankFolder, LinksInTheFolderAreNotFollowed)
{
    writeBank("A");
    const fs::path elsewhere = m_aDir.parent_path() / ("elsewhere-" + m_aDir.filename().string());
    fs::create_directories(elsewhere);
    // This folder lies outside the one that SetUp() empties, so a copy from a broken-off run may
    // still be there and is overwritten.
    fs::copy_file(m_aDir / "A.bnk", elsewhere / "Elsewhere.bnk", fs::copy_options::overwrite_existing);
    // Three links to folders and one to a bank file. The linked bank is a valid one, so if a link
    // were followed it would appear in the list beside A. TearDown() deletes the links themselves,
    // as remove_all() does not follow them.
    fs::create_directory_symlink(elsewhere, m_aDir / "linked folder");
    fs::create_directory_symlink("/proc/self", m_aDir / "proc");
    fs::create_directory_symlink("/usr", m_aDir / "usr");
    fs::create_symlink(elsewhere / "Elsewhere.bnk", m_aDir / "Linked.bnk");
    WorkingRig rig;
    // Capturing starts right before the load and ends right after it, so the text holds what the
    // search reported about the links.
    testing::internal::CaptureStderr();
    rig.manager().loadDirectory(folderName(m_aDir));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(places(rig.manager()), (std::vector<std::string>{"A"}));
    EXPECT_NE(log.find("Linked.bnk\" is a link; it is skipped"), std::string::npos) << log;
    fs::remove_all(elsewhere);
}

TEST_F(BankFolder, ProcSelfAsTheBankFolderEnds)
{
    // /proc/self as the bank folder: endless through its links, large
    // without them. The search ends, at its bounds if need be.
    WorkingRig rig;
    // With saving off, the manager does not try to write its order file into /proc/self.
    rig.manager().setSaveOrderFile(false);
    rig.manager().loadDirectory(folderName("/proc/self"));
    EXPECT_EQ(rig.manager().getNumBanks(), 1); // no bank there: one new bank
}

TEST_F(BankFolder, RefreshKeepsTheEditedSoundAndAddsNewFiles)
{
    writeBank("A");
    WorkingRig rig;
    BankManager& m = rig.manager();
    m.loadDirectory(folderName(m_aDir));
    m.selectBank(0, false);
    m.getBank(0)->selectPreset(0, true);
    // Changes the sound without saving it. If the refresh loaded the selected preset again, the
    // edit would be replaced by what is in the file.
    rig.synth().edit("my edit");
    // Written after the folder was loaded, so the refresh has to search the folder again to list
    // it.
    writeBank("B");
    m.refresh();
    EXPECT_EQ(places(m), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(m.getSelectedBankNumber(), 0);
    EXPECT_EQ(rig.synth().m_aSound, "my edit");
}

TEST_F(BankFolder, FuzzedOrderFilesNeverCrash)
{
    writeBank("A");
    writeBank("B");
    writeOrder({full("A"), "<empty>", full("B")});
    std::vector<char> good;
    {
        std::ifstream in(m_aDir / BankManager::kOrderFileName, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A fixed seed makes the same bytes change in each run, so a failure can be repeated.
    std::mt19937 random(104);
    auto run = [&](const std::vector<char>& bytes) {
        std::ofstream(m_aDir / BankManager::kOrderFileName, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        WorkingRig rig;
        rig.manager().setSaveOrderFile(false);
        rig.manager().loadDirectory(folderName(m_aDir));
        // If none of the listed paths matches a file any more, the three places may stay and both
        // banks are appended as new: 3 + 2 = 5.
        EXPECT_LE(rig.manager().getNumBanks(), 5); // three places, two files
    };
    // Tries each shorter length from an empty file up to one byte missing, so the data breaks off
    // inside the count, inside a string and between two strings.
    for (size_t cut = 0; cut < good.size(); ++cut)
        run(std::vector<char>(good.begin(), good.begin() + static_cast<long>(cut)));
    for (int round = 0; round < 40; ++round) {
        std::vector<char> bytes = good;
        // Flips a single bit in a fresh copy of the good file, so changes do not add up over the
        // rounds. A hit in the count can announce far more strings than follow, or a negative
        // number of them.
        bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        run(bytes);
    }
}

TEST(FactoryBank, TheBundleShipsTheFactoryPresets)
{
    const fs::path file = fs::path(KORVANE_TEMPLATES_DIR).parent_path() / BankManager::kFactoryBankPath;
    ASSERT_TRUE(fs::exists(file)) << file;
    // A fresh data folder, because a copy of the factory bank already in the user's folder would
    // be loaded as it is and the test would not see the shipped one.
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", korvane_test::freshFolder("factory-bank-data").string());
    WorkingRig rig;
    rig.manager().setFactoryBankFile(fileName(file));
    rig.manager().loadDefaultDirectory(); // no folder chosen: the factory bank alone
    ASSERT_EQ(rig.manager().getNumBanks(), 1);
    Bank* bank = rig.manager().getBank(0);
    // Five slots are read to check four presets: the "-" in the fifth shows that the list ends
    // there.
    EXPECT_EQ(PresetRig::slots(*bank, 5), (std::vector<std::string>{"Clean", "Crunch", "Lead", "Ambient", "-"}));
    // A slot can carry a name without any sound data, so the size of each preset's chunk is
    // checked too.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_GT(bank->getPreset(slot)->getChunk()->getSize(), 0) << slot;
}

}  // namespace BankFolder_test
