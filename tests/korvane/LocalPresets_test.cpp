// The component-local presets: the ".lpd" file format and the versions it
// reads, file names, the list order, adding, overwriting and deleting,
// loading as one undo step, the first preset of a new component, the head
// presets the amplifiers bring, and damaged files.
#include "ProductEngine.h"
#include "ProductRack.h"
#include "support/DSPStart.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/AmplifierComponent_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace LocalPresets_test {

using namespace korvane_test;
using QZ::GP::Registry;
using QZ::VANE::COMP::AC30;
using QZ::VANE::COMP::Cabinet;
using QZ::VANE::COMP::CabinetHead;
using QZ::VANE::COMP::ComponentPreset;
using QZ::VANE::DB::ComponentsTable;
using QZ::VANE::DB::LocalPresetsDB;

namespace {

// The preset calls take a ComponentsTable, while the head class gives its table ID as a constant
// of its own, so the cast is made once here.
constexpr auto kHead = static_cast<ComponentsTable>(CabinetHead::kTableID);

// A file that cannot be opened gives an empty vector rather than an error. The bundle test relies
// on this when it checks for emptiness before reading.
std::vector<uint8_t> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters where one name is written again and again: a shorter content must not keep
// the tail of the longer one before it. The folder has to exist, since opening a stream creates
// none.
void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little- or big-endian words, strings and chunk blocks, for files written
// by hand.
struct Bytes {
    std::vector<uint8_t> b;
    // Applies to the words u32() writes, and so to the lengths in front of strings and data too.
    // Text and raw bytes are the same in both orders.
    bool big = false;
    // The value 3 becomes 03 00 00 00, or 00 00 00 03 when big is set. Returning the object lets a
    // record be written as one chain.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(big ? v >> (24 - 8 * i) : v >> (8 * i)));
        return *this;
    }
    // The length comes first and no terminator follows: "One" takes 4 + 3 = 7 bytes.
    Bytes& str(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Adds no length of its own, so data() writes the size before it calls this.
    Bytes& raw(const std::vector<uint8_t>& r)
    {
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    // Magic, format 2, version 1, count; the end position is patched by
    // close().
    size_t open(uint32_t count)
    {
        u32(0xCB566362u).u32(2).u32(1).u32(count);
        // The offset of the placeholder, not a pointer to it: the vector may move its storage as
        // the items are appended.
        const size_t at = b.size();
        u32(0);
        return at;
    }
    // Call this after the last item of the block, with the offset open() returned. The value
    // written is the size of the whole file so far, counted from its first byte and not from the
    // start of the block.
    void close(size_t at)
    {
        // Takes over the byte order, so that the patched word matches the rest of the file.
        // Overwriting its four bytes in place leaves the positions of the items unchanged.
        Bytes end{{}, big};
        end.u32(static_cast<uint32_t>(b.size()));
        std::memcpy(b.data() + at, end.b.data(), 4);
    }
};

// The data record: version 1, size, bytes.
Bytes& data(Bytes& out, const std::vector<uint8_t>& d) { return out.u32(1).u32(static_cast<uint32_t>(d.size())).raw(d); }

// Gives each test an empty template folder and a fresh product database. The registry carries the
// folder's path to the presets database, which searches it for files when a list is asked for.
// Tests either add presets through a component and look at the files, or put files in the folder
// by hand and look at the list. A file written by hand after a list was loaded shows up only after
// reset().
class LocalPresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-local-presets"));
        ASSERT_TRUE(QZ::GP::FileTypeManager::init());
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Local presets database", "Local presets database", "lpd",
                                              QZ::GP::makeMacMagic("aLPD"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
        m_aRoot = std::filesystem::path(std::getenv("TMPDIR")) / "templates";
        // Files left by a run that stopped early would be listed as presets and upset the counts,
        // so the folder is emptied before it is made.
        std::filesystem::remove_all(m_aRoot);
        std::filesystem::create_directories(m_aRoot);
        // The key holds an HFS-style path that ends in a colon, not a POSIX path. The tests that
        // answer the folder question pass the same form.
        Registry::set(LocalPresetsDB::kFolderKey, QZ::GP::FileName::POSIX2HFSPath(m_aRoot.string()) + ":",
                      Registry::eSetApplication);
        m_pDatabase = std::make_unique<ProductDatabase>();
    }
    void TearDown() override
    {
        // The database goes first, while the registry and the file type it was created under still
        // exist.
        m_pDatabase.reset();
        Registry::remove(LocalPresetsDB::kFolderKey, Registry::eSetApplication);
        Registry::deInit();
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        std::filesystem::remove_all(m_aRoot);
    }

    ProductDatabase& db() { return *m_pDatabase; }
    DB::Rack& rack() { return *db().getSoundDatabase()->getRack(); }
    LocalPresetsDB& presets() { return *db().getComponentsDatabase()->getLocalPresetsDB(); }
    // Only names the folder, which addPreset() makes itself when it writes the first head preset.
    // Tests that write files by hand call makeHeadFolder() instead.
    std::filesystem::path headFolder() { return m_aRoot / "Cabinet Head"; }
    std::filesystem::path makeHeadFolder()
    {
        std::filesystem::create_directories(headFolder());
        return headFolder();
    }
    // Once the list holds a head preset, a head inserted here comes with the first one loaded.
    // Tests that count cabinets have to allow for that.
    CabinetHead* insertHead()
    {
        auto* head = static_cast<CabinetHead*>(db().getComponentsDatabase()->createComponent(CabinetHead::kTableID));
        rack().appendComponent(head, true, true);
        return head;
    }
    // The call for the number is what makes an unloaded list search the folder, so this also
    // serves to load the list. Names come in list order.
    std::vector<std::string> names(ComponentsTable type)
    {
        std::vector<std::string> out;
        for (int i = 0; i < presets().getNumPresets(type); ++i)
            out.push_back(presets().getPreset(type, i)->m_sName);
        return out;
    }
    // A complete version 3 file: version word, header text, then a block of two items, the table
    // ID with the name and the data record. The data 1, 2, 3 is no real head state, which is
    // enough because the tests that use this list the preset without loading it into a head.
    std::vector<uint8_t> validFile(const std::string& name)
    {
        Bytes f;
        f.u32(3).str(LocalPresetsDB::kHeaderText);
        const size_t at = f.open(2);
        f.u32(CabinetHead::kTableID).str(name);
        data(f, {1, 2, 3});
        f.close(at);
        return f.b;
    }
    std::string undoName()
    {
        QZ::PM::UndoBuffer& undo = *db().getUndoBuffer();
        // The lock spans both calls, so the step that canUndo() saw is the one whose name is
        // copied. An empty string means there is nothing to undo.
        undo.lockCriticalSection();
        const std::string name = undo.canUndo() ? undo.getCurrentUndoName() : std::string();
        undo.unlockCriticalSection();
        return name;
    }

    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
    std::filesystem::path m_aRoot;
    std::unique_ptr<ProductDatabase> m_pDatabase;
};

} // namespace

TEST(LocalPresetNames, TheFailSafeFormKeepsLettersDigitsAndInnerHyphensAndBlanks)
{
    struct Case {
        const char* text;
        const char* safe;
    };
    // Hyphens and blanks are dropped until the first kept character: "--a b/c" loses both hyphens,
    // keeps the inner blank and loses the slash, giving "a bc". A hyphen at the end stays, as in
    // "x-". The bytes of a UTF-8 accented letter are dropped one by one, and a text with nothing
    // left, like a null one, becomes "Default".
    const Case cases[] = {
        {"--a b/c", "a bc"},
        {"???", "Default"},
        {"", "Default"},
        {nullptr, "Default"},
        {"Cabinet&Mic", "CabinetMic"},
        {"DA Rir", "DA Rir"},
        {" -x-", "x-"},
        {"\xC3\xA9t\xC3\xA9", "t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalPresetsDB::generateFailSafeFileName(c.text), c.safe) << (c.text ? c.text : "null");
    // The second argument tells whether the character would be the first of the name, the one
    // place where a hyphen is refused.
    EXPECT_FALSE(LocalPresetsDB::isCharFileNameFailSafe('-', true));
    EXPECT_TRUE(LocalPresetsDB::isCharFileNameFailSafe('-', false));
    std::string text = "AbC";
    LocalPresetsDB::stdStringLower(text);
    EXPECT_EQ(text, "abc");
}

TEST(LocalPresetOrder, InitAndDefaultFirstThenByteOrderAsAStrictWeakOrdering)
{
    std::vector<ComponentPreset> list;
    // Both spellings of "init" are mixed in with ordinary names, to show that the special names
    // are recognised whatever their case.
    for (const char* name : {"b", "init", "A", "default", "B", "INIT"})
        list.push_back({name, "", "", {}});
    // A stable sort keeps equal items in input order, and "init" is put in before "INIT". That
    // "INIT" still comes out first shows that the two do not compare equal: byte order decides
    // between them.
    std::stable_sort(list.begin(), list.end(), &LocalPresetsDB::goesBefore);
    std::vector<std::string> order;
    for (const ComponentPreset& p : list)
        order.push_back(p.m_sName);
    EXPECT_EQ(order, (std::vector<std::string>{"INIT", "init", "default", "A", "B", "b"}));
    // A comparison that put an item before itself would break what the standard sorts require and
    // could send them outside the range.
    for (const ComponentPreset& p : list)
        EXPECT_FALSE(LocalPresetsDB::goesBefore(p, p)) << p.m_sName;
}

TEST_F(LocalPresets, AnAddedPresetIsWrittenByteForByteInVersionThree)
{
    CabinetHead* head = insertHead();
    presets().addPreset(head, "Clean");
    ASSERT_EQ(presets().getNumPresets(kHead), 1);
    const std::vector<uint8_t> file = fileBytes(headFolder() / "Clean.lpd");

    ComponentPreset expected{"Clean", "", "", {}};
    // Fills in the data from the head as it stands. The head has not changed since addPreset(), so
    // this must be the same state the file holds.
    presets().createPreset(head, expected);
    Bytes f;
    // The header text and, below, the table ID are written out instead of taken from the
    // constants. A changed constant would make existing files unreadable, and this way it fails
    // the test.
    f.u32(3).str("QZ Korvane Component Template");
    // The placeholder lies at 4 + 4 + 29 + 16 = 53: version, text length, text, and the four words
    // of the block. The end position written there is 78 plus the size of the data.
    const size_t at = f.open(2);
    f.u32(11000).str("Clean");
    data(f, expected.m_aData);
    f.close(at);
    EXPECT_EQ(file, f.b);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(headFolder()), {}), 1);
}

TEST_F(LocalPresets, OlderVersionsAreReadAndEverythingElseIsSkipped)
{
    const std::filesystem::path dir = makeHeadFolder();
    // Version 2 has the block but no header text. It is built in both byte orders, since both have
    // to be read.
    auto version2 = [](const std::string& name, bool big) {
        Bytes f;
        f.big = big;
        f.u32(2);
        const size_t at = f.open(2);
        f.u32(CabinetHead::kTableID).str(name);
        data(f, {9});
        f.close(at);
        return f.b;
    };
    Bytes v1;
    // Version 1 has neither header text nor block, just the name and the data record. With no
    // table ID in it, the folder alone tells which component it belongs to.
    v1.u32(1).str("One");
    data(v1, {7, 7});
    Bytes otherHeader;
    otherHeader.u32(3).str("QZ Other Component Template");
    Bytes otherType;
    otherType.u32(3).str(LocalPresetsDB::kHeaderText);
    size_t at = otherType.open(2);
    // A sound file in every other respect, but of another component's table ID, so it must not
    // appear among the head presets even though it lies in their folder.
    otherType.u32(7000).str("Split");
    data(otherType, {1});
    otherType.close(at);
    Bytes oneItem;
    oneItem.u32(3).str(LocalPresetsDB::kHeaderText);
    // The block announces one item and ends after the table ID, so there is no data record to
    // read.
    at = oneItem.open(1);
    oneItem.u32(CabinetHead::kTableID);
    oneItem.close(at);
    std::vector<uint8_t> unfinished = validFile("Unfinished");
    // Overwrites the version word, which then reads as 0xFFFFFFFF in either byte order.
    std::memset(unfinished.data(), 0xFF, 4);
    std::vector<uint8_t> version4 = validFile("Four");
    version4[0] = 4;
    std::vector<uint8_t> bigThree = validFile("BigThree");
    // Turns the version word 03 00 00 00 into 00 00 00 03, a big-endian 3, while the rest stays
    // little-endian. Big-endian is accepted for version 2 above but not here.
    bigThree[0] = 0;
    bigThree[3] = 3;
    std::vector<uint8_t> hugeData = validFile("Huge");
    // The last three bytes are the data, so the four before them are its size. It changes from 3
    // to 0x7F000003, far more than the file holds.
    hugeData[hugeData.size() - 4] = 0x7F; // the size's top byte

    std::filesystem::create_directories(dir / "Sub");
    writeBytes(dir / "One.lpd", v1.b);
    writeBytes(dir / "Two.lpd", version2("Two", false));
    writeBytes(dir / "BigTwo.lpd", version2("BigTwo", true));
    // Files in a subfolder are listed together with those of the folder itself.
    writeBytes(dir / "Sub" / "Three.lpd", validFile("Three"));
    writeBytes(dir / "OtherHeader.lpd", otherHeader.b);
    writeBytes(dir / "OtherType.lpd", otherType.b);
    writeBytes(dir / "OneItem.lpd", oneItem.b);
    writeBytes(dir / "Unfinished.lpd", unfinished);
    writeBytes(dir / "Four.lpd", version4);
    writeBytes(dir / "BigThree.lpd", bigThree);
    writeBytes(dir / "Huge.lpd", hugeData);
    const std::vector<uint8_t> cut = validFile("Cut");
    // With the 29-character header text, 37 bytes precede the block, so the cut at 40 falls inside
    // the magic word.
    writeBytes(dir / "Cut.lpd", std::vector<uint8_t>(cut.begin(), cut.begin() + 40));
    writeBytes(dir / "Empty.lpd", {});

    // Four of the thirteen files remain, in byte order of their names. The indices used below
    // follow from that: 0 is BigTwo, 1 is One.
    EXPECT_EQ(names(kHead), (std::vector<std::string>{"BigTwo", "One", "Three", "Two"}));
    EXPECT_EQ(presets().getPreset(kHead, 0)->m_aData, std::vector<uint8_t>{9});
    EXPECT_EQ(presets().getPreset(kHead, 1)->m_aData, (std::vector<uint8_t>{7, 7}));
    EXPECT_TRUE(presets().getPreset(kHead, 0)->m_sInfo.empty());
}

TEST_F(LocalPresets, NamesNumbersAndFileNames)
{
    CabinetHead* head = insertHead();
    // The same name three times must not overwrite anything: the later files get " 1" and " 2"
    // appended. The long name added next is shortened for its file.
    for (int i = 0; i < 3; ++i)
        presets().addPreset(head, "N");
    presets().addPreset(head, std::string(30, 'x'));
    for (const char* file : {"N.lpd", "N 1.lpd", "N 2.lpd", "xxxxxxxxxxxxxxxxxxxxxxxx.lpd"})
        EXPECT_TRUE(std::filesystem::exists(headFolder() / file)) << file;
    EXPECT_EQ(presets().getNumPresets(kHead), 4);

    // Found by file name: with N.lpd gone, "N 1" finds its preset, "N" none.
    ASSERT_EQ(presets().getPreset(kHead, 0)->m_sName, "N");
    // Deleting takes both the index and the name, and they have to agree. The index is looked up
    // just before, because it shifts as presets come and go.
    presets().deletePreset(head, presets().getPresetNumber(kHead, "N"), "N");
    EXPECT_FALSE(std::filesystem::exists(headFolder() / "N.lpd"));
    EXPECT_EQ(presets().getPresetNumber(kHead, "N"), -1);
    EXPECT_GE(presets().getPresetNumber(kHead, "N 1"), 0);
    // A name that does not match the preset at the index deletes nothing.
    presets().deletePreset(head, 0, "M");
    EXPECT_EQ(presets().getNumPresets(kHead), 3);
}

TEST_F(LocalPresets, OverwritingKeepsNameAndFile)
{
    CabinetHead* head = insertHead();
    presets().addPreset(head, "Keep");
    // A copy, since overwriting replaces the data in the list entry.
    const std::vector<uint8_t> before = presets().getPreset(kHead, 0)->m_aData;
    // Changes the head's state. Without this the new data would equal the old and the comparison
    // below could not tell whether anything was written.
    head->getCabinets().front()->addSubCabinet();
    presets().overwritePreset(head, 0);
    ASSERT_EQ(presets().getNumPresets(kHead), 1);
    EXPECT_EQ(presets().getPreset(kHead, 0)->m_sName, "Keep");
    EXPECT_NE(presets().getPreset(kHead, 0)->m_aData, before);
    EXPECT_TRUE(std::filesystem::exists(headFolder() / "Keep.lpd"));
    // Overwriting must reuse the file, not add a numbered one as adding the same name again would.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(headFolder()), {}), 1);
}

TEST_F(LocalPresets, DeletingTheLastPresetLeavesAnEmptyListUntilReset)
{
    CabinetHead* head = insertHead();
    presets().addPreset(head, "Only");
    presets().deletePreset(head, 0, "Only");
    // An emptied list still counts as loaded, unlike one whose search found nothing. That is why
    // the file written next stays unseen until reset() drops the list.
    EXPECT_TRUE(presets().isListLoaded(kHead));
    writeBytes(headFolder() / "Later.lpd", validFile("Later"));
    EXPECT_EQ(presets().getNumPresets(kHead), 0); // not searched again
    presets().reset();
    EXPECT_FALSE(presets().isListLoaded(kHead));
    EXPECT_EQ(names(kHead), std::vector<std::string>{"Later"});
}

TEST_F(LocalPresets, AFolderWithoutPresetsIsSearchedAgainAtEachCall)
{
    makeHeadFolder();
    EXPECT_EQ(presets().getNumPresets(kHead), 0);
    // A search without result is not remembered, so a file put in later is found with no reset()
    // in between.
    EXPECT_FALSE(presets().isListLoaded(kHead));
    writeBytes(headFolder() / "New.lpd", validFile("New"));
    EXPECT_EQ(presets().getNumPresets(kHead), 1);
}

TEST_F(LocalPresets, LoadingIsOneUndoStepThatNamesTheTemplate)
{
    CabinetHead* head = insertHead();
    head->getCabinets().front()->addSubCabinet();
    presets().addPreset(head, "Two Cabs");
    CabinetHead* other = insertHead();
    ASSERT_EQ(other->getCabinets().size(), 2u); // a new head loads the first preset
    // Takes the head back to one cabinet, so that the count of two after loading can only come
    // from the preset.
    rack().removeComponent(other->getCabinets().back(), false);
    ASSERT_EQ(other->getCabinets().size(), 1u);

    presets().loadPreset(other, "Two Cabs");
    EXPECT_EQ(other->getCabinets().size(), 2u);
    EXPECT_EQ(other->getComponentTemplateNameFromPreset(), "Two Cabs");
    EXPECT_EQ(other->getLastSelectedPresetNumber(), 0u);
    EXPECT_EQ(undoName(), "load local preset");
    // A name no file has changes nothing.
    presets().loadPreset(other, "Missing");
    EXPECT_EQ(undoName(), "load local preset");
    EXPECT_EQ(other->getCabinets().size(), 2u);
}

TEST_F(LocalPresets, EachAmplifierGivesItsHeadTheNamedCabinet)
{
    // The files have to be there before the first head is inserted, as the list and the head's
    // starting preset come from them.
    ASSERT_TRUE(QZ::VANE::COMP::CabinetHeadPresets::writeFiles(makeHeadFolder().string()));
    EXPECT_EQ(presets().getNumPresets(kHead), QZ::VANE::COMP::CabinetHeadPresets::kNumInitPresets);
    Component* amp = db().getComponentsDatabase()->createComponent(AC30::c_uTableID);
    rack().appendComponent(amp, true, true);
    Component* head = db().getComponentsDatabase()->createComponent(CabinetHead::kTableID);
    rack().appendComponent(head, true, true);
    // The amplifier chooses the cabinet here, after both components are in the rack: it gives the
    // head the preset of its own name in place of the one a new head starts with.
    amp->initAutoFollowingComponent(0, head);
    auto* h = static_cast<CabinetHead*>(head);
    ASSERT_EQ(h->getCabinets().size(), 1u);
    Cabinet* cabinet = h->getCabinets().front();
    // Starts at a value the test does not expect, so a getValue() that wrote nothing would be
    // noticed.
    int value = -1;
    cabinet->getAudio()->findParameterByName("Cabinet")->getValue(value);
    EXPECT_EQ(value, 5);
    cabinet->getAudio()->findParameterByName("Mic Pos")->getValue(value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(head->getComponentTemplateNameFromPreset(), "DA Rir INIT");

    // A state that names the template finds its number again.
    const std::vector<uint8_t> state = saveToBytes([&](QZ::GP::Stream& s) { head->save(s); });
    // Drops the list between saving and loading, so the number has to be found again by the saved
    // name in a freshly read list.
    presets().reset();
    auto* again = static_cast<CabinetHead*>(db().getComponentsDatabase()->createComponent(CabinetHead::kTableID));
    rack().appendComponent(again, true, true);
    loadFromBytes(state, [&](QZ::GP::Stream& s) { again->load(s); });
    EXPECT_EQ(again->getComponentTemplateNameFromPreset(), "DA Rir INIT");
    EXPECT_EQ(static_cast<int>(again->getLastSelectedPresetNumber()), presets().getPresetNumber(kHead, "DA Rir INIT"));
}

TEST_F(LocalPresets, DamagedFilesNeverEscapeAndTheOthersStayListed)
{
    const std::filesystem::path dir = makeHeadFolder();
    writeBytes(dir / "Good.lpd", validFile("Good"));
    const std::vector<uint8_t> valid = validFile("Fuzz");
    // A fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 random(4711);
    auto check = [&](const std::vector<uint8_t>& bytes) {
        writeBytes(dir / "Fuzz.lpd", bytes);
        // Without this the list of the previous round would be checked instead of the new file.
        presets().reset();
        int n = 0;
        ASSERT_NO_THROW(n = presets().getNumPresets(kHead));
        // Good.lpd must survive each round. The damaged file may be listed or not: a flipped bit
        // in the name or data can leave it readable, and two flips of the same bit cancel out.
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 2);
        EXPECT_GE(presets().getPresetNumber(kHead, "Good"), 0);
    };
    // Tries every length from the empty file up to one byte short of the whole.
    for (size_t cut = 0; cut < valid.size(); ++cut)
        check(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = valid;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        check(bytes);
    }
}

#if defined(KORVANE_TEMPLATES_DIR)
// Reads the files directly with readPresetFile(), so it needs neither the registry nor a database,
// and compares them with what the head's own table writes today.
TEST(ShippedHeadPresets, TheBundleHoldsEveryHeadPresetAsTheHeadWritesIt)
{
    const std::filesystem::path dir = std::filesystem::path(KORVANE_TEMPLATES_DIR) / "Cabinet Head";
    for (const auto& preset : QZ::VANE::COMP::CabinetHeadPresets::s_InitPresets) {
        const std::vector<uint8_t> bytes = fileBytes(dir / (std::string(preset.name) + ".lpd"));
        ASSERT_FALSE(bytes.empty()) << preset.name;
        QZ::GP::MemoryStream stream;
        // The stream takes a non-const pointer but is opened for reading. It works on the vector's
        // memory, which therefore has to outlive it.
        stream.init(QZ::GP::IStorage::eRead, const_cast<uint8_t*>(bytes.data()), bytes.size());
        ComponentPreset read;
        ASSERT_TRUE(LocalPresetsDB::readPresetFile(stream, kHead, read)) << preset.name;
        EXPECT_EQ(read.m_sName, preset.name);
        QZ::GP::MemoryStream expected;
        expected.init(QZ::GP::IStorage::eReadWrite, 128, 128);
        QZ::VANE::COMP::CabinetHeadPresets::write(preset, expected);
        // Only the part up to the write position counts; the buffer behind it may be larger.
        EXPECT_EQ(read.m_aData, std::vector<uint8_t>(expected.getBuffer(), expected.getBuffer() + expected.getPos()));
    }
}
#endif

TEST_F(LocalPresets, WithoutAFolderTheEditorWindowAsksForOneBeforeWriting)
{
    // Undoes what SetUp() stored, so that no folder is known. A separate database with a scripted
    // user interface then records the questions and gives the answers.
    Registry::remove(LocalPresetsDB::kFolderKey, Registry::eSetApplication);
    FixedRackDatabase db;
    LocalPresetsDB& presets = *db.getComponentsDatabase()->getLocalPresetsDB();
    const auto type = static_cast<ComponentsTable>(GainStageComponent::kTableID);
    GainStageComponent* stage = db.addGainStage();

    // No window: no question, nothing written.
    presets.addPreset(stage, "Quiet");
    EXPECT_TRUE(db.ui().m_aFolderQuestions.empty());
    EXPECT_EQ(presets.getNumPresets(type), 0);

    // A cancelled question writes nothing either.
    db.ui().m_bWindowOpen = true;
    presets.addPreset(stage, "Cancelled");
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(db.ui().m_aFolderQuestions.size(), 1u);
    EXPECT_EQ(db.ui().m_aFolderQuestions.front(), "select folder for component templates...");
    EXPECT_EQ(presets.getNumPresets(type), 0);

    db.ui().m_sChosenFolder = QZ::GP::FileName::POSIX2HFSPath(m_aRoot.string()) + ":";
    presets.addPreset(stage, "Chosen");
    EXPECT_TRUE(std::filesystem::exists(m_aRoot / "Gain Stage" / "Chosen.lpd"));
    EXPECT_EQ(presets.getNumPresets(type), 1);
    std::string stored;
    // The chosen folder is stored under the key as well, which spares the user the question next
    // time.
    Registry::get(LocalPresetsDB::kFolderKey, "", stored, Registry::eGetApplicationThenShared);
    EXPECT_EQ(stored, db.ui().m_sChosenFolder);
    std::filesystem::remove_all(m_aRoot / "Gain Stage");
}

// In a host the folder comes after the call that asked (the chooser runs no
// loop of its own): the preset is stored then, as the panel was when the
// user asked, and listed.
TEST_F(LocalPresets, APresetWaitsForTheFolderTheUserChoosesLater)
{
    Registry::remove(LocalPresetsDB::kFolderKey, Registry::eSetApplication);
    const auto type = static_cast<ComponentsTable>(GainStageComponent::kTableID);
    // Declared outside the block so that the callback can outlive the database it was made for.
    DB::UIDatabaseBase::tChosenName answer;
    {
        FixedRackDatabase db;
        LocalPresetsDB& presets = *db.getComponentsDatabase()->getLocalPresetsDB();
        GainStageComponent* stage = db.addGainStage();
        db.ui().m_bWindowOpen = true;
        db.ui().m_bAnswerLater = true;
        setGain(stage, 0.25f);
        presets.addPreset(stage, "First");
        // Changes the gain between the question and its answer. The preset has to hold 0.25, taken
        // when addPreset() was called, and not the 0.75 set by the time the file is written.
        setGain(stage, 0.75f);
        EXPECT_EQ(db.ui().m_aFolderQuestions,
                  std::vector<std::string>{"select folder for component templates..."});
        EXPECT_FALSE(std::filesystem::exists(m_aRoot / "Gain Stage"));
        ASSERT_TRUE(db.ui().m_aLaterAnswer);
        db.ui().m_aLaterAnswer(QZ::GP::FileName::POSIX2HFSPath(m_aRoot.string()) + ":");
        EXPECT_TRUE(std::filesystem::exists(m_aRoot / "Gain Stage" / "First.lpd"));
        ASSERT_EQ(presets.getNumPresets(type), 1);
        presets.loadPreset(stage, 0);
        EXPECT_FLOAT_EQ(gainOf(stage), 0.25f) << "the settings it had when the user asked";
        // The callback has already served once. It is kept for a second call after the block has
        // destroyed the database.
        answer = std::move(db.ui().m_aLaterAnswer);
    }
    // An answer after the instance went stores the folder and nothing else.
    std::filesystem::remove_all(m_aRoot / "Gain Stage");
    // Calling it now must not reach the destroyed instance. The folder was removed just before, so
    // a preset written again would show.
    ASSERT_TRUE(answer);
    answer(QZ::GP::FileName::POSIX2HFSPath(m_aRoot.string()) + ":");
    EXPECT_FALSE(std::filesystem::exists(m_aRoot / "Gain Stage"));
    std::filesystem::remove_all(m_aRoot / "Gain Stage");
}

TEST_F(LocalPresets, EveryAmplifierBringsTheCabinetItsPresetNames)
{
    startDSPOnce();
    ASSERT_TRUE(QZ::VANE::COMP::CabinetHeadPresets::writeFiles(makeHeadFolder().string()));
    int amplifiers = 0;
    for (QZ::VANE::COMP::ComponentDescriptor* type : db().getComponentsDatabase()->getOrderedComponentList()) {
        Component* component = db().getComponentsDatabase()->createComponent(static_cast<int>(type->getTableID()));
        // The list holds components of all kinds, and the cast picks out the amplifiers. The
        // others never enter the rack, so they have to be released here.
        auto* amp = dynamic_cast<QZ::VANE::COMP::AmplifierComponent*>(component);
        if (amp == nullptr) {
            QZ::VANE::DB::ComponentsDatabase::releaseComponent(component);
            continue;
        }
        ++amplifiers;
        SCOPED_TRACE(amp->getCabinetHeadPreset());
        // Removes the previous amplifier and its head, so each pair is tested alone.
        rack().clearRack();
        rack().appendComponent(amp, true, true);
        ASSERT_TRUE(amp->wantsAutoFollowingComponents());
        auto* head = static_cast<CabinetHead*>(db().getComponentsDatabase()->createComponent(CabinetHead::kTableID));
        rack().appendComponent(head, true, true);
        amp->initAutoFollowingComponent(0, head);
        // Looks up the table entry by the name the amplifier gives. A null result means it names a
        // cabinet preset that does not exist, and the values below could not be compared.
        const auto* expected = QZ::VANE::COMP::CabinetHeadPresets::find(amp->getCabinetHeadPreset());
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(head->getComponentTemplateNameFromPreset(), expected->name);
        ASSERT_EQ(head->getCabinets().size(), 1u);
        int cabinet = -1;
        int mic = -1;
        int position = -1;
        head->getCabinets().front()->getAudio()->findParameterByName("Cabinet")->getValue(cabinet);
        head->getCabinets().front()->getAudio()->findParameterByName("Mic")->getValue(mic);
        head->getCabinets().front()->getAudio()->findParameterByName("Mic Pos")->getValue(position);
        EXPECT_EQ(cabinet, expected->cabinet);
        EXPECT_EQ(mic, expected->mic);
        EXPECT_EQ(position, expected->position);
    }
    // Guards against a loop that finds no amplifiers and so passes without checking anything.
    EXPECT_GE(amplifiers, 8);
}

}  // namespace LocalPresets_test
