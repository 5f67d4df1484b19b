// The rack's selection and clipboard: masters with their implicit
// sub-components, fixed components never selected, plain and additive
// clicks, the clipboard content byte for byte, copy, cut, paste and clear as
// single undo steps with one recompilation, pasting between instances, and
// damaged content.
#include "RoutingRack.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/RackSelection_DB.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "uia/src/Services/ClipBoard_UIA.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace RackClipboard_test {

using namespace korvane_test;
using QZ::VANE::DB::RackSelection;

namespace {

// The same type constant names the entry that the selection writes on copy and reads on paste, so
// these tests can both inspect that entry and replace it.
const QZ::UIA::ClipBoardFormat kFormat{QZ::VANE::APP::KorvaneAppModuleBase::kComponentsClipboardType};

// Returns an empty vector when the clipboard has no data in this format.
// CutThenUndoRestoresBothInOneStep relies on that to tell that content is still there.
std::vector<uint8_t> clipboardBytes()
{
    QZ::GP::MemoryStream stream;
    if (!QZ::UIA::ClipBoard::getData(kFormat, stream))
        return {};
    // The clipboard's buffer has spare bytes after the data.
    QZ::GP::MemoryStorage& storage = stream.getMemoryStorage();
    // getSize() counts the spare bytes too, so they are taken off the end. Without that,
    // content.size() would not match the end offset stored in the content's own header.
    return std::vector<uint8_t>(storage.getBuffer(),
                                storage.getBuffer() + storage.getSize() - QZ::UIA::ClipBoard::kSpareBytes);
}

uint32_t word(const std::vector<uint8_t>& b, size_t at)
{
    // Copying through memcpy allows an offset of any alignment and reads in the machine's byte
    // order. Nothing checks the range: the caller must make sure that at + 4 lies within b.
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class RackClipboard : public ::testing::Test {
protected:
    RackClipboard() : m_db(routingTypes()) {}
    void SetUp() override
    {
        // The clipboard is not part of m_db and outlasts each fixture object, so it is emptied
        // before and after every test.
        QZ::UIA::ClipBoard::clear();
        // Reading the counter also resets it. A later expectation of 1 therefore covers only what
        // happened since the previous call, which is why tests call it bare just before the edit
        // they measure.
        m_db.compiles();
    }
    void TearDown() override { QZ::UIA::ClipBoard::clear(); }

    DB::Rack& rack() { return m_db.rack(); }
    RackSelection& selection() { return m_db.getRackSelection(); }
    // With before left null, the stage lands behind the ones added earlier, so successive calls
    // build the chain in call order.
    GainStageComponent* stage(float gain, Component* before = nullptr)
    {
        GainStageComponent* s = m_db.addGainStage(before);
        setGain(s, gain);
        return s;
    }
    // Only A is created and appended here; B and Mix come with it as its implicit sub-components,
    // so one call adds three components.
    SplitA* split()
    {
        auto* a = static_cast<SplitA*>(m_db.getComponentsDatabase()->createComponent(SplitA::kTableID));
        rack().appendComponent(a, true, true);
        return a;
    }
    // The gains of the gain stages in chain order.
    std::vector<float> gains()
    {
        // Walks the whole list and skips other types, so fixed components and splits do not show
        // up in the result.
        std::vector<float> out;
        for (Component* c = rack().getComponentList(); c != nullptr; c = c->getNext()) {
            if (c->getComponentsTableID() == GainStageComponent::kTableID)
                out.push_back(gainOf(c));
        }
        return out;
    }
    // Counts by type in the chain of table IDs. B and Mix have IDs of their own, so a whole split
    // counts once under each of three IDs.
    int count(unsigned long id)
    {
        int n = 0;
        for (unsigned long c : m_db.chain())
            n += c == id ? 1 : 0;
        return n;
    }

    FixedRackDatabase m_db;
};

} // namespace

TEST_F(RackClipboard, AMasterIsSelectedWithItsSubComponents)
{
    SplitA* a = split();
    // Asserted rather than expected, because indexes 0 and 1 are used right after.
    ASSERT_EQ(a->getNumImplicitSubComponents(), 2);
    Component* b = a->getImplicitSubComponent(0);
    Component* mix = a->getImplicitSubComponent(1);
    // The click lands on a part, not on the master: the selection has to go up to A and from there
    // down to Mix as well.
    selection().onComponentSelection(b, false, false);
    EXPECT_TRUE(selection().getComponentSelected(a));
    EXPECT_TRUE(selection().getComponentSelected(b));
    EXPECT_TRUE(selection().getComponentSelected(mix));
    EXPECT_EQ(selection().getNumSelectedComponents(), 3);
    EXPECT_EQ(selection().getNumSelectedIndependentComponents(), 1);
    // The last selected component is the one clicked, not its master. Paste uses it as the target.
    EXPECT_EQ(selection().getLastSelectedComponent(), b);

    // A fixed component changes nothing.
    selection().onComponentSelection(rack().getTuner(), false, false);
    // A plain click would normally replace the selection. On the tuner it must leave the old one
    // whole, including the last selected component.
    EXPECT_EQ(selection().getNumSelectedComponents(), 3);
    EXPECT_EQ(selection().getLastSelectedComponent(), b);
}

TEST_F(RackClipboard, PlainAndAdditiveClicks)
{
    GainStageComponent* one = stage(0.1f);
    GainStageComponent* two = stage(0.2f);
    GainStageComponent* three = stage(0.3f);
    selection().onComponentSelection(one, true, false);
    selection().onComponentSelection(two, true, false);
    selection().onComponentSelection(three, false, false);
    // The additive clicks had collected one and two; the plain click on three drops both.
    EXPECT_EQ(selection().getNumSelectedComponents(), 1);
    EXPECT_TRUE(selection().getComponentSelected(three));
    // A plain click on a component that is already selected keeps it, while the additive click
    // below toggles it off and leaves nothing selected.
    selection().onComponentSelection(three, false, false);
    EXPECT_TRUE(selection().getComponentSelected(three));
    selection().onComponentSelection(three, true, false);
    EXPECT_EQ(selection().getNumSelectedComponents(), 0);
}

TEST_F(RackClipboard, SelectAllTakesEveryUserComponentAndNothingFixed)
{
    // The rack holds only fixed components at this point, so selecting all must find nothing.
    selection().onSelectAll();
    EXPECT_EQ(selection().getNumSelectedComponents(), 0);
    stage(0.1f);
    split();
    selection().onSelectAll();
    // One gain stage plus A, B and Mix makes four; only the stage and A count as independent.
    EXPECT_EQ(selection().getNumSelectedComponents(), 4);
    EXPECT_EQ(selection().getNumSelectedIndependentComponents(), 2);
}

TEST_F(RackClipboard, TheContentHoldsTheComponentsInChainOrderByteForByte)
{
    GainStageComponent* first = stage(0.1f);
    GainStageComponent* second = stage(0.2f);
    GainStageComponent* third = stage(0.3f);
    // Clicked as third, first, second, so a content in chain order cannot come from the order of
    // the clicks.
    for (Component* c : {static_cast<Component*>(third), static_cast<Component*>(first),
                         static_cast<Component*>(second)})
        selection().onComponentSelection(c, true, false);
    selection().onCopy();
    const std::vector<uint8_t> content = clipboardBytes();
    // The header is six words of four bytes; the reads below need all 24.
    ASSERT_GE(content.size(), 24u);
    EXPECT_EQ(word(content, 0), 0xCB566362u);
    EXPECT_EQ(word(content, 4), 2u);
    EXPECT_EQ(word(content, 8), 1u);  // item version
    EXPECT_EQ(word(content, 12), 1u); // one counted item
    // The end is stored as an absolute offset, here the end of the whole content. The word after
    // it is the number of entries.
    EXPECT_EQ(word(content, 16), content.size());
    EXPECT_EQ(word(content, 20), 3u);
    size_t at = 24;
    for (Component* c : {first, second, third}) {
        // Saved at the same offset: the save's blocks hold absolute ends.
        std::vector<uint8_t> save = saveToBytes([&](QZ::GP::Stream& s) {
            // Writes filler up to where this component's data starts in the content, so that the
            // ends come out equal. For the first entry at is 24, and its data starts at 48.
            s.writeRaw(content.data(), at + 24);
            c->save(s);
        });
        // Drops the filler again, leaving just the component's own bytes.
        save.erase(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(at + 24));
        // Keeps the slice compared below inside the content.
        ASSERT_LE(at + 24 + save.size(), content.size());
        EXPECT_EQ(word(content, at), 0xCB566362u);
        EXPECT_EQ(word(content, at + 8), 1u);
        EXPECT_EQ(word(content, at + 12), 1u);
        EXPECT_EQ(word(content, at + 16), at + 24 + save.size());
        EXPECT_EQ(word(content, at + 20), GainStageComponent::kTableID);
        EXPECT_EQ(std::vector<uint8_t>(content.begin() + at + 24, content.begin() + at + 24 + save.size()), save);
        // Each entry is a 24-byte header followed by the component's save, and the next entry
        // follows without a gap.
        at += 24 + save.size();
    }
    EXPECT_EQ(at, content.size());
}

TEST_F(RackClipboard, PasteGoesBeforeTheLastSelectedComponentAsOneStep)
{
    GainStageComponent* one = stage(0.1f);
    GainStageComponent* two = stage(0.2f);
    selection().onComponentSelection(one, false, false);
    selection().onCopy();
    selection().onComponentSelection(two, false, false);
    // Discards the compiles of the two insertions, so that the count below is the paste's alone.
    m_db.compiles();
    selection().onPaste();
    EXPECT_EQ(gains(), (std::vector<float>{0.1f, 0.1f, 0.2f}));
    EXPECT_EQ(rack().getPrevComponent(two, false)->getComponentsTableID(), GainStageComponent::kTableID);
    EXPECT_EQ(m_db.undoName(), "Paste Components");
    EXPECT_EQ(m_db.compiles(), 1);
    // The paste must release every suppression it took; a leftover count would keep later edits
    // from compiling.
    EXPECT_EQ(rack().getRecompilationSuppression(), 0);
    EXPECT_FALSE(rack().isLoadingOrPasting());

    // Without a target (the last selected one is gone): the append position.
    rack().removeComponent(two, false);
    selection().onPaste();
    EXPECT_EQ(gains(), (std::vector<float>{0.1f, 0.1f, 0.1f}));
    // All three gains are equal and cannot show the position, so the neighbour does: the third
    // stage stands right before tape deck 2.
    EXPECT_EQ(rack().getNextComponent(rack().getComponentAt(2, true), false), rack().getSecondPlayer());
}

TEST_F(RackClipboard, CutThenUndoRestoresBothInOneStep)
{
    stage(0.1f);
    GainStageComponent* two = stage(0.2f);
    GainStageComponent* three = stage(0.3f);
    const std::vector<unsigned long> before = m_db.chain();
    selection().onComponentSelection(two, true, false);
    selection().onComponentSelection(three, true, false);
    m_db.compiles();
    selection().onCut();
    EXPECT_EQ(gains(), std::vector<float>{0.1f});
    EXPECT_EQ(m_db.undoName(), "Cut Components");
    EXPECT_EQ(m_db.compiles(), 1);
    // The removed components must also leave the selection, or it would still refer to components
    // outside the rack.
    EXPECT_EQ(selection().getNumSelectedComponents(), 0);
    ASSERT_TRUE(m_db.undoStep());
    EXPECT_EQ(m_db.chain(), before);
    // The chain only proves the types and their order; the gains show that the settings came back
    // too.
    EXPECT_EQ(gains(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_FALSE(clipboardBytes().empty());
}

TEST_F(RackClipboard, ClearRemovesMastersWithTheirParts)
{
    SplitA* a = split();
    stage(0.4f);
    // Selecting Mix alone is enough: its master and B join the selection and are cleared with it.
    selection().onComponentSelection(a->getImplicitSubComponent(1), false, false);
    m_db.compiles();
    selection().onClear();
    EXPECT_EQ(count(SplitA::kTableID) + count(SplitB::kTableID) + count(SplitMix::kTableID), 0);
    EXPECT_EQ(gains(), std::vector<float>{0.4f});
    EXPECT_EQ(m_db.undoName(), "Clear Selected Components");
    EXPECT_EQ(m_db.compiles(), 1);
}

TEST_F(RackClipboard, AParallelPathIsCopiedWhole)
{
    SplitA* a = split();
    selection().onComponentSelection(a, false, false);
    selection().onCopy();
    // A is still selected, so the copy goes before it. Two of each type afterwards means that B
    // and Mix came with the new master and were not added a second time.
    selection().onPaste();
    EXPECT_EQ(count(SplitA::kTableID), 2);
    EXPECT_EQ(count(SplitB::kTableID), 2);
    EXPECT_EQ(count(SplitMix::kTableID), 2);
    EXPECT_EQ(rack().getRecompilationSuppression(), 0);
}

TEST_F(RackClipboard, PastingWorksBetweenInstances)
{
    GainStageComponent* one = stage(0.35f);
    selection().onComponentSelection(one, false, false);
    selection().onCopy();
    // A second rack with its own selection and nothing selected; only the clipboard connects the
    // two.
    FixedRackDatabase other(routingTypes());
    other.getRackSelection().onPaste();
    std::vector<float> pasted;
    for (Component* c = other.rack().getComponentList(); c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == GainStageComponent::kTableID)
            pasted.push_back(gainOf(c));
    }
    EXPECT_EQ(pasted, std::vector<float>{0.35f});
}

TEST_F(RackClipboard, DamagedContentKeepsWhatWasInsertedAndCompilesOnce)
{
    GainStageComponent* one = stage(0.1f);
    SplitA* a = split();
    selection().onComponentSelection(one, true, false);
    selection().onComponentSelection(a, true, false);
    selection().onCopy();
    const std::vector<uint8_t> valid = clipboardBytes();
    selection().onComponentSelection(one, false, false); // paste before it
    // The fixed seed makes every run damage the same bits, so a failure can be repeated.
    std::mt19937 random(99);
    auto paste = [&](const std::vector<uint8_t>& bytes) {
        QZ::UIA::ClipBoard::setData(kFormat, bytes.data(), static_cast<uint32_t>(bytes.size()));
        m_db.compiles();
        // A failed assertion leaves only this lambda; the loops below go on with the next content.
        ASSERT_NO_THROW(selection().onPaste());
        // One compile is expected even when nothing could be inserted, so the paste has to end its
        // suppression on the failing paths too.
        EXPECT_EQ(m_db.compiles(), 1);
        EXPECT_EQ(rack().getRecompilationSuppression(), 0);
        EXPECT_FALSE(rack().isLoadingOrPasting());
    };
    // Cuts at 0, 7, 14 and so on, starting with empty content and ending inside headers as well as
    // inside saves.
    for (size_t cut = 0; cut < valid.size(); cut += 7)
        paste(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = valid;
        // Flips one bit of a fresh copy per round. The damage does not add up in the bytes, but
        // components pasted by earlier rounds stay in the rack.
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        paste(bytes);
    }
    // An entry of a type this build does not know is passed over.
    const int splits = count(SplitA::kTableID);
    // Counted only now, because the rounds above may have left any number of components behind.
    const size_t gainStages = gains().size();
    std::vector<uint8_t> unknown = valid;
    const uint32_t id = 999000;
    // Offset 44 is the type word of the first entry, 24 bytes of header plus 20. That entry is the
    // gain stage, so the split behind it is still pasted while the number of stages stays the
    // same.
    std::memcpy(unknown.data() + 24 + 20, &id, 4);
    paste(unknown);
    EXPECT_EQ(count(SplitA::kTableID), splits + 1);
    EXPECT_EQ(gains().size(), gainStages);
    // A count beyond what the content can hold pastes nothing.
    const int before = rack().getNumNonFixComponents();
    std::vector<uint8_t> greedy = valid;
    const uint32_t huge = 1000000;
    // Offset 20 holds the number of entries. A million of them would need 24 million bytes for
    // their headers alone.
    std::memcpy(greedy.data() + 20, &huge, 4);
    paste(greedy);
    EXPECT_EQ(rack().getNumNonFixComponents(), before);
}

}  // namespace RackClipboard_test
