// The editor's layout in the session: the form manager's block byte for
// byte, older, newer and damaged blocks, and the UI section around it.
#include "EditorTestKit.h"

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/UIDatabaseKV_DB.h"

#include <cstring>
#include <vector>

namespace EditorState_test {

using namespace editor_test;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;
using QZ::VANE::DB::ChunkBlock;
using QZ::VANE::DB::ChunkBlockError;
using QZ::VANE::DB::UIDatabaseKV;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes the low byte first, whatever the byte order of the machine: 0x600DF00D becomes 0D F0 0D
// 60.
void putWord(Bytes& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(w >> (8 * i)));
}

// A layout block: header with that count and the end after the items (or at
// endOverride), then the items as given.
Bytes block(int32_t count, const Bytes& items, int64_t endOverride = -1)
{
    Bytes out;
    putWord(out, ChunkBlock::kMagic);
    putWord(out, ChunkBlock::kBlockFormat);
    putWord(out, 1);
    putWord(out, uint32_t(count));
    // The end counts from the start of the block and includes the five header words, 5 * 4 = 20
    // bytes. The default of -1 stands for the true end; a test passes another value to make the
    // header disagree with the items or to place the block inside a larger one.
    putWord(out, uint32_t(endOverride >= 0 ? endOverride : int64_t(20 + items.size())));
    out.insert(out.end(), items.begin(), items.end());
    return out;
}

// The ten items: the wishes, live mode, size, page, left frame.
Bytes items(std::initializer_list<uint8_t> bools, int32_t w, int32_t h, int32_t page, uint8_t left)
{
    // Each flag takes one byte: the rack is first, the component box second and live mode sixth.
    // Three words and the left frame byte follow, so ten items take 6 + 12 + 1 = 19 bytes.
    Bytes out(bools);
    putWord(out, uint32_t(w));
    putWord(out, uint32_t(h));
    putWord(out, uint32_t(page));
    out.push_back(left);
    return out;
}

struct Writer {
    MemoryStream stream;
    Writer() { stream.init(IStorage::eReadWrite, 0, 256); }
    // Copies from the start of the buffer to the current position, so it gives what was written as
    // long as nobody has moved the position back.
    Bytes bytes() const { return Bytes(stream.getBuffer(), stream.getBuffer() + stream.getPos()); }
};

struct Reader {
    Bytes data;
    MemoryStream stream;
    // The bytes are moved into the member first and the stream is then set up on that member, so a
    // temporary can be passed in.
    explicit Reader(Bytes d) : data(std::move(d)) { stream.init(IStorage::eRead, data.data(), data.size()); }
};

} // namespace

TEST_F(EditorLayout, SavedLayoutIsOneBlockOf39Bytes)
{
    manager->switchComponentBoxVisibility();
    manager->setLiveMode(true);
    manager->setOpenPreferencesPage(2);
    manager->setUserSize(Point(640, 720));
    Writer w;
    manager->save(w.stream);
    // The expected bytes are built by hand instead of being read back, so a change of order or
    // width shows even if save and load still agree with each other.
    EXPECT_EQ(w.bytes(), block(10, items({1, 1, 0, 0, 0, 1}, 640, 720, 2, 1)));
    EXPECT_EQ(w.bytes().size(), 39u);
}

TEST_F(EditorLayout, SavedLayoutRestoresIntoAFreshWindow)
{
    manager->switchPreferencesVisibility();
    manager->switchStompdeskVisibility();
    manager->setOpenPreferencesPage(1);
    manager->setUserSize(Point(700, 650));
    Writer w;
    manager->save(w.stream);

    // A second manager with its own defaults, so a value that was not saved or not loaded shows up
    // as a difference from the first.
    auto made = makeManager();
    TestFormManager& fresh = *made;
    Reader r(w.bytes());
    fresh.load(r.stream);
    const auto a = manager->getWishes();
    const auto b = fresh.getWishes();
    EXPECT_EQ(std::tie(a.rack, a.componentBox, a.presetManager, a.preferences, a.footController, a.liveMode, a.leftFrame),
              std::tie(b.rack, b.componentBox, b.presetManager, b.preferences, b.footController, b.liveMode, b.leftFrame));
    EXPECT_EQ(fresh.getUserSize(), Point(700, 650));
    EXPECT_EQ(fresh.getOpenPreferencesPage(), 1);
    EXPECT_TRUE(fresh.getWindowDefaultsApplied());
}

TEST_F(EditorLayout, ShortAndLongBlocksReadWhatTheyHave)
{
    struct Case {
        const char* name;
        Bytes data;
        Point size;
        bool leftFrame;
    };
    // Ten known items and one more byte. A reader that stops after the items it knows would leave
    // that byte in the stream, so it has to go to the end named in the header.
    Bytes eleven = items({0, 0, 0, 1, 0, 0}, 810, 620, 2, 0);
    eleven.push_back(0x7F); // an item of a newer writer
    const Bytes six = {1, 1, 0, 0, 0, 1};
    const Case cases[] = {
        {"six items", block(6, six), Point(50, 600), false},
        {"eleven items", block(11, eleven), Point(810, 620), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = makeManager();
        TestFormManager& target = *made;
        target.setOpenPreferencesPage(2);
        target.switchLeftFrameVisibility(); // off: the left frame wish is 'unchanged' when missing
        Bytes data = c.data;
        putWord(data, 0x600DF00D); // what follows the block
        Reader r(data);
        target.load(r.stream);
        EXPECT_EQ(target.getUserSize(), c.size);
        EXPECT_EQ(target.getWishes().leftFrame, c.leftFrame);
        EXPECT_TRUE(target.getWindowDefaultsApplied());
        EXPECT_EQ(r.stream.readU32(), 0x600DF00Du); // the block was left at its end
    }
    manager->setOpenPreferencesPage(2);
    Reader r(block(6, six));
    manager->load(r.stream);
    // Unlike the size and the left frame, a missing page does not keep its old value of 2 but
    // falls back to 0.
    EXPECT_EQ(manager->getOpenPreferencesPage(), 0);
    EXPECT_TRUE(manager->getWishes().componentBox && manager->getWishes().liveMode);
}

TEST_F(EditorLayout, BlockEndingEarlyKeepsTheRest)
{
    // The count promises ten items, the end comes after three bytes.
    Reader r(block(10, items({0, 1, 0, 0, 0, 0}, 900, 900, 1, 1), 23));
    // The end at 23 leaves room for three flags after the 20 header bytes. The reader must trust
    // the end over the count: it takes 0, 1, 0, leaves the 900 x 900 behind them untouched and
    // reports no error.
    manager->load(r.stream);
    EXPECT_FALSE(manager->getWishes().rack);
    EXPECT_TRUE(manager->getWishes().componentBox);
    EXPECT_FALSE(manager->getWishes().presetManager);
    EXPECT_EQ(manager->getUserSize(), Point(50, 600));
}

TEST_F(EditorLayout, TruncatedBlockFailsAndKeepsTheItemsBeforeTheDamage)
{
    Bytes data = block(10, items({0, 1, 0, 0, 0, 0}, 900, 900, 1, 1));
    // Twenty header bytes, six flags and two of the four bytes of the width. The header still
    // names the full length, so here the data itself runs out, which is an error, unlike an end
    // that comes early.
    data.resize(20 + 8); // the data ends inside the user width
    Reader r(data);
    EXPECT_THROW(manager->load(r.stream), ChunkBlockError);
    // Items take effect as they are read. The flags before the cut have changed the manager
    // although load threw, so a caller cannot count on the old state after a failure.
    EXPECT_FALSE(manager->getWishes().rack);
    EXPECT_TRUE(manager->getWishes().componentBox);
    EXPECT_EQ(manager->getUserSize(), Point(50, 600));
}

TEST_F(EditorLayout, StoredStateWithoutPageShowsNoLeftColumnUntilTheFrameIsTurnedOn)
{
    Reader r(block(10, items({1, 0, 0, 0, 0, 0}, 0, 600, 0, 1)));
    manager->load(r.stream);
    EXPECT_FALSE(manager->getLeftFrameVisibility());
    EXPECT_FALSE(manager->getWishes().leftFrame); // cleared by the height rule
    // Inside a host the left column keeps its place, covered by a plain fill.
    EXPECT_FALSE(manager->getPresetManagerVisibility());
    EXPECT_TRUE(manager->getLeftSideFill()->isVisible());
    // Turning the frame on by hand brings the page back, although the stored flag for it was 0.
    manager->switchLeftFrameVisibility();
    EXPECT_TRUE(manager->getPresetManagerVisibility());
}

// ---- the UI section around the block

struct UISection : EditorLayout {
    // Starts without a form manager; a test that wants an open editor passes one in with
    // setFormManager.
    UIDatabaseKV ui;
    Bytes saveSection()
    {
        Writer w;
        ui.save(w.stream);
        return w.bytes();
    }
};

TEST_F(UISection, WithoutEditorTheSectionIsAnEmptyBlock)
{
    const Bytes bytes = saveSection();
    // Just the header: the section is written even with no editor, with a count of 0 and an end of
    // 20, so a reader always finds a block here.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes, block(0, {}));
}

TEST_F(UISection, WrittenWithEditorIsSkippedWithoutOne)
{
    ui.setFormManager(manager.get());
    manager->switchComponentBoxVisibility();
    Bytes bytes = saveSection();
    // The section is a block of its own around the layout block: its 20 header bytes, then the 39
    // bytes of the layout.
    ASSERT_EQ(bytes.size(), 20u + 39u);
    // From here on there is no manager to load into, so the reader has to pass over the layout by
    // means of the section's end.
    ui.resetFormManager();
    putWord(bytes, 0x600DF00D);
    Reader r(bytes);
    ui.load(r.stream);
    EXPECT_EQ(r.stream.readU32(), 0x600DF00Du);
}

TEST_F(UISection, DamagedLayoutStillEndsAtTheSectionEnd)
{
    // The layout starts at byte 20 of the section, so its end is given as 20 + 39 = 59, counted
    // from the start of the section.
    Bytes inner = block(10, items({0, 1, 0, 0, 0, 0}, 900, 900, 1, 1), 20 + 39);
    inner[0] ^= 0xFF; // the layout block's header is damaged
    Bytes section;
    putWord(section, ChunkBlock::kMagic);
    putWord(section, ChunkBlock::kBlockFormat);
    putWord(section, 1);
    putWord(section, 0);
    putWord(section, uint32_t(20 + inner.size()));
    section.insert(section.end(), inner.begin(), inner.end());
    putWord(section, 0x600DF00D); // the next section
    ui.setFormManager(manager.get());
    Reader r(section);
    // The same damage that makes a direct load throw is caught at the section, so one bad layout
    // does not stop what follows from being read.
    EXPECT_NO_THROW(ui.load(r.stream));
    EXPECT_FALSE(manager->getWishes().componentBox); // nothing of it was taken
    EXPECT_EQ(r.stream.readU32(), 0x600DF00Du);
}

TEST_F(UISection, ALayoutReadBeforeTheEditorOpensIsWrittenAgainAndAppliedOnce)
{
    ui.setFormManager(manager.get());
    manager->switchComponentBoxVisibility();
    manager->setUserSize(Point(700, 650));
    // The expected result: the section as written at position 0.
    const Bytes layout = saveSection();
    // The section stands behind other data, the next section after it.
    Writer state;
    // Twelve bytes in front shift the section, so start and end positions no longer happen to
    // agree with those of a section at 0.
    for (int i = 0; i < 3; ++i)
        state.stream.writeU32(0xAAAAAAAA);
    ui.save(state.stream);
    state.stream.writeU32(0x600DF00D);
    ui.resetFormManager();
    UIDatabaseKV fresh;
    Reader r(state.bytes());
    r.stream.getStorage()->seek(12, IStorage::eFromBegin);
    fresh.load(r.stream);
    EXPECT_EQ(r.stream.readU32(), 0x600DF00Du);
    Writer before;
    fresh.save(before.stream);
    // With no editor open, the layout that was read is kept and written out again. It was read at
    // byte 12 and is written at byte 0, yet must equal the section saved there, so no position of
    // the old stream may remain in it.
    EXPECT_EQ(before.bytes(), layout);

    auto made = makeManager();
    // Setting the manager is what applies the kept layout.
    fresh.setFormManager(made.get());
    EXPECT_TRUE(made->getWishes().componentBox);
    EXPECT_EQ(made->getUserSize(), Point(700, 650));
    fresh.resetFormManager();
    Writer after;
    fresh.save(after.stream);
    EXPECT_EQ(after.bytes(), block(0, {})); // taken once, then forgotten
}

TEST_F(UISection, ADamagedLayoutReadBeforeTheEditorOpensChangesNothing)
{
    Bytes inner = block(10, items({0, 1, 0, 0, 0, 0}, 900, 900, 1, 1), 20 + 39);
    inner[0] ^= 0xFF;
    // Gives a count of 0 and an end of 20 + 39 = 59, the same header that the earlier test of a
    // damaged layout writes word by word.
    Bytes section = block(0, inner);
    putWord(section, 0x600DF00D);
    Reader r(section);
    EXPECT_NO_THROW(ui.load(r.stream));
    EXPECT_EQ(r.stream.readU32(), 0x600DF00Du);
    // The load could not judge the layout without an editor, so the damage may come to light here,
    // and this call must not throw either.
    EXPECT_NO_THROW(ui.setFormManager(manager.get()));
    EXPECT_FALSE(manager->getWishes().componentBox);
}

TEST_F(UISection, DefaultWindowSizeFollowsTheHeightChoice)
{
    struct Case {
        int32_t choice;
        bool open;
        Point size;
    };
    const Point current(900, 700);
    // Choices 0, 1 and 2 stand for heights of 600, 800 and 1000. Choice 3 keeps the height of the
    // open window, 700 here, and falls back to 600 when there is none. The width is the open
    // window's 900 if there is one, otherwise the 1000 passed in.
    for (const Case& c : {Case{0, false, {1000, 600}}, Case{1, false, {1000, 800}}, Case{2, false, {1000, 1000}},
                          Case{3, false, {1000, 600}}, Case{3, true, {900, 700}}, Case{2, true, {900, 1000}}}) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(UIDatabaseKV::defaultWindowSize(c.open ? &current : nullptr, 1000, c.choice), c.size);
    }
}

TEST_F(UISection, ComponentDragFormatIsRegisteredOncePerProcess)
{
    const auto format = UIDatabaseKV::getComponentDDFormat();
    EXPECT_NE(format, 0u);
    // A second database must not register another format, or a drag begun under the first value
    // would no longer be recognised.
    UIDatabaseKV second;
    EXPECT_EQ(UIDatabaseKV::getComponentDDFormat(), format);
}

TEST_F(UISection, ComponentDragDescriptorIsAnInAppDragOfTheComponentFormatAndDataRestsEmpty)
{
    UIDatabaseKV database;
    // The pointer serves as a recognisable value; the test just checks that it comes back
    // unchanged in the descriptor.
    auto* source = reinterpret_cast<QZ::UIA::EventTarget*>(&database);
    const auto descr = database.getDNDComponentDescriptor(source);
    EXPECT_EQ(descr.kind, 1u);
    EXPECT_EQ(descr.format, UIDatabaseKV::getComponentDDFormat());
    EXPECT_EQ(descr.sourceTarget, source);
    EXPECT_EQ(descr.data, nullptr);
    EXPECT_EQ(descr.sourceWindow, nullptr); // no editor open
    // Taken by reference, so the changes below are made to the database's own data.
    auto& data = database.getDNDComponentData();
    EXPECT_TRUE(data.isEmpty());
    // The id alone makes the data count as filled, without a component pointer. Reset has to
    // restore -1, not 0, as the resting id.
    data.m_iComponentID = 2000;
    EXPECT_FALSE(data.isEmpty());
    data.reset();
    EXPECT_EQ(data.m_pComponent, nullptr);
    EXPECT_EQ(data.m_iComponentID, -1);
}

}  // namespace EditorState_test
