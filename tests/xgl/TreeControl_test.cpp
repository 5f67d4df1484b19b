// The tree view: building and looking nodes up, its record, the mouse
// rules of selection and expansion with their notices, geometry and
// scrolling, and what a row draws.
#include "SkinTestKit.h"

#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/TreeControl_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <memory>
#include <string>

namespace TreeControl_test {

using namespace xgl_test;
using Node = TreeControl::Node;

namespace {

// One notice of the tree. The expanded flag is copied during the callback, because some notices
// come before the flag changes and others after it. Two notices are equal only if they name the
// same node object, not merely the same name.
struct TreeNotice {
    uint32_t event;
    const Node* node;
    uint32_t uiaEvent;
    bool expandedThen; // the node's expanded flag while the listener ran
    bool operator==(const TreeNotice&) const = default;
};

// Lets a failed comparison print names instead of addresses. It reads the node, so a logged node
// must still exist when the notice is printed.
std::ostream& operator<<(std::ostream& out, const TreeNotice& n)
{
    return out << '{' << n.event << ", " << (n.node ? n.node->name : "null") << ", " << n.uiaEvent
               << (n.expandedThen ? ", expanded}" : "}");
}

// Takes the data of each event to be the tree's own type, so it must be attached to trees only.
// The node may be null, as for a click beside the rows.
struct TreeLog : ControlListener {
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        const auto* tree = static_cast<TreeControl::TreeControlEventData*>(data);
        notices.push_back({event, tree->node, tree->uiaEvent, tree->node && tree->node->expanded});
        return false;
    }
    // The notices other than mouse-button reports.
    std::vector<TreeNotice> changes() const
    {
        std::vector<TreeNotice> out;
        for (const TreeNotice& n : notices)
            if (n.event != TreeControl::eTreeMouseButton)
                out.push_back(n);
        return out;
    }
    std::vector<TreeNotice> notices;
};

constexpr uint32_t kItemFont = 1;
constexpr int32_t kGlyph = 6;  // glyph width of the test font
constexpr int32_t kRow = 11;   // item height 10 + line spacing 1
constexpr int32_t kInset = 3;  // pane border

// A tree over the whole form with a 10-pixel font of 6-pixel glyphs:
//   <root>
//     alpha
//       one
//       two
//     beta
struct TreeFixture : SkinResourcesFixture {
    // The font ID is set before place(), so that initialisation loads it. The expanded flag is
    // written directly, which sends no notice but needs the invalidate by hand. The listener comes
    // last, so the log starts out empty.
    TreeFixture()
    {
        addFont(kItemFont, 100, 10, kGlyph);
        tree = new TreeControl;
        tree->getItem().setFontID(kItemFont);
        tree->setPosition(Rect(0, 0, 200, 150));
        place(tree);
        Node& root = tree->getRootNode();
        alpha = tree->addSubNode(root, "alpha", 1, false, nullptr);
        one = tree->addSubNode(*alpha, "one", 11, false, nullptr);
        two = tree->addSubNode(*alpha, "two", 12, false, nullptr);
        beta = tree->addSubNode(root, "beta", 2, false, nullptr);
        alpha->expanded = true;
        tree->invalidate(0);
        tree->addEventListener(&log);
    }
    // A point on the text of the node in visible row `row` at `level`.
    static Point textPoint(int row, int level) { return {kInset + level * 4 + 10 + 3 + 2, kInset + row * kRow + 5}; }
    // A row's icon starts 4 pixels further right for each level. Row 2 at level 2 gives (3 + 8 +
    // 2, 3 + 22 + 5) = (13, 30), within the row's 25 to 35. textPoint adds the 10 pixels of the
    // icon and the gap of 3.
    static Point iconPoint(int row, int level) { return {kInset + level * 4 + 2, kInset + row * kRow + 5}; }
    bool clickAt(Point p, uint32_t action = kPress, uint32_t modifiers = 0)
    {
        return click(*tree, p.x, p.y, action, 1, modifiers);
    }
    // The names come in display order, whatever the order in which the nodes were selected.
    std::vector<std::string> selectedNames()
    {
        std::vector<Node*> nodes;
        tree->getSelectedNodes(nodes, tree->getRootNode());
        std::vector<std::string> names;
        for (Node* n : nodes)
            names.push_back(n->name);
        return names;
    }

    TreeControl* tree = nullptr;
    Node *alpha = nullptr, *one = nullptr, *two = nullptr, *beta = nullptr;
    TreeLog log;
};

using TreeControlTest = TreeFixture;

} // namespace

TEST_F(TreeControlTest, RegisteredAsTreeView)
{
    registerStandardControls();
    std::unique_ptr<Control> made(Control::createObject("Tree View"));
    EXPECT_NE(dynamic_cast<TreeControl*>(made.get()), nullptr);
    Control::unregisterAllControlClasses();
}

TEST_F(TreeControlTest, NewTreeShowsTheRootWithAPlus)
{
    TreeControl* fresh = place(new TreeControl, 2);
    // This tree is already on the form, so the font collection is handed over here instead of
    // being found during initialisation.
    fresh->getItem().setFontID(kItemFont, &fonts(), false);
    fresh->setPosition(Rect(0, 0, 120, 40));
    // Both trees start at the form's corner, so the fixture's tree is hidden to keep its rows out
    // of the pixels read below.
    tree->setVisible(false);
    EXPECT_EQ(fresh->getRootNode().name, "<root>");
    EXPECT_TRUE(fresh->getRootNode().expanded);
    draw();
    const int y = kInset + 5;
    // Without an icon picture a plus is drawn, even for a root that has no children and is already
    // expanded.
    EXPECT_EQ(pixel(kInset + 1 + 1, y), glyphColor('+'));
    const int textX = kInset + 10 + 3 + 1; // icon, gap, text border
    EXPECT_EQ(pixel(textX + 1, y), glyphColor('<'));
    EXPECT_EQ(pixel(textX + kGlyph + 1, y), glyphColor('r'));
    EXPECT_EQ(pixel(textX + 1, y + kRow), kSurfaceColor); // one row only
}

TEST_F(TreeControlTest, RowsAreIndentedByLevel)
{
    draw();
    const struct {
        int row, level;
        char first;
    } rows[] = {{0, 0, '<'}, {1, 1, 'a'}, {2, 2, 'o'}, {3, 2, 't'}, {4, 1, 'b'}};
    // The first letter identifies the node: row 4 at level 1 must show the "b" of beta at y 3 + 44
    // + 5 = 52. The plus stands in front of leaves and expanded nodes as well.
    for (const auto& r : rows) {
        const int x = kInset + r.level * 4;
        const int y = kInset + r.row * kRow + 5;
        EXPECT_EQ(pixel(x + 2, y), glyphColor('+')) << r.row;
        EXPECT_EQ(pixel(x + 10 + 3 + 2, y), glyphColor(uint8_t(r.first))) << r.row;
    }
    EXPECT_EQ(pixel(kInset + 2, kInset + 5 * kRow + 5), kSurfaceColor);
}

TEST_F(TreeControlTest, SortedInsertionIgnoresCase)
{
    Node& root = tree->getRootNode();
    tree->deleteSubNodes(root);
    for (const char* name : {"m", "C", "x", "c", "a", "M"})
        tree->addSubNode(root, name, 0, true, nullptr);
    std::string order;
    for (Node* child : root.children)
        order += child->name + ' ';
    // Names equal but for case keep the order in which they were added: "C" came before "c", and
    // "m" before "M".
    EXPECT_EQ(order, "a C c m M x ");
}

TEST_F(TreeControlTest, UnsortedInsertionFollowsTheAfterNode)
{
    // Null appends, the parent itself means the front, and a child means the place right behind
    // it. A node that is not a child of this parent, such as "one", counts like null.
    const struct {
        Node* after;
        size_t index;
    } cases[] = {{nullptr, 2}, {&tree->getRootNode(), 0}, {alpha, 1}, {beta, 2}, {one, 2}};
    for (const auto& c : cases) {
        Node* made = tree->addSubNode(tree->getRootNode(), "new", 0, false, c.after);
        auto& children = tree->getRootNode().children;
        EXPECT_EQ(std::find(children.begin(), children.end(), made) - children.begin(), ptrdiff_t(c.index));
        EXPECT_EQ(made->level, 1);
        // Taking the new node out again gives the next row the same two children to start from.
        tree->deleteNode(made);
    }
}

// Follows the selection through plain clicks, shift clicks and a click on the root. A plain click
// first deselects the old node and then selects the new one; selecting what is already selected
// sends nothing. The root is never selected itself: clicking it deselects the others in display
// order. The UIA event is that of the click for a selection and 0 for the deselections it brings
// about.
TEST_F(TreeControlTest, ClickSelectsAndRootClears)
{
    EXPECT_TRUE(clickAt(textPoint(2, 2))); // one
    EXPECT_TRUE(clickAt(textPoint(2, 2))); // again: nothing
    EXPECT_TRUE(clickAt(textPoint(4, 1), kPress, QZ::UIA::eModShift)); // beta, shift without multiple: plain
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"beta"}));
    tree->setMultipleSelection(true);
    EXPECT_TRUE(clickAt(textPoint(1, 1), kPress, QZ::UIA::eModShift)); // alpha added
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(clickAt(textPoint(0, 0))); // root clears all
    EXPECT_TRUE(selectedNames().empty());
    EXPECT_EQ(log.changes(), (std::vector<TreeNotice>{
                                 {TreeControl::eTreeSelected, one, 1000, false},
                                 {TreeControl::eTreeDeselected, one, 0, false},
                                 {TreeControl::eTreeSelected, beta, 1000, false},
                                 {TreeControl::eTreeSelected, alpha, 1000, true},
                                 {TreeControl::eTreeDeselected, alpha, 0, true},
                                 {TreeControl::eTreeDeselected, beta, 0, false},
                             }));
}

TEST_F(TreeControlTest, ClicksBesideTheRowsAreNotHandled)
{
    // Selecting by code sends no notice, so the four clicks below account for the whole log.
    tree->setSelectedNode(one);
    // At level 2 the text starts at about x 24 and its three glyphs end near 42, so x 44 is on the
    // row but beside the text.
    const Point rightOfText(kInset + 8 + 10 + 3 + 3 * kGlyph + 2, kInset + 2 * kRow + 5);
    EXPECT_FALSE(clickAt(rightOfText));
    EXPECT_FALSE(clickAt({20, kInset + 5 * kRow + 3})); // below the last row
    EXPECT_FALSE(click(*tree, textPoint(4, 1).x, textPoint(4, 1).y, kPress, 2)); // right button
    EXPECT_FALSE(clickAt(textPoint(4, 1), kRelease));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"one"}));
    EXPECT_TRUE(log.changes().empty());
    // Each click is reported as a mouse-button notice even when the tree does not handle it. The
    // node is null beside the rows and set when the click was on a text.
    ASSERT_EQ(log.notices.size(), 4u);
    EXPECT_EQ(log.notices[0].node, nullptr);
    EXPECT_EQ(log.notices[2].node, beta);
}

// The two ways to expand report at different moments. The icon changes the flag first, so the
// listener sees the new state; a double click on the text sends its notice first, so beta is
// logged as not expanded although it ends up expanded.
TEST_F(TreeControlTest, ExpanderShowsNewStateDoubleClickOld)
{
    EXPECT_TRUE(clickAt(iconPoint(1, 1))); // collapse alpha
    EXPECT_TRUE(one->expanded == false && !alpha->expanded);
    EXPECT_TRUE(clickAt(textPoint(2, 1), kDoubleClick)); // beta now in row 2: expand by double click
    EXPECT_FALSE(clickAt(iconPoint(2, 1), kDoubleClick)); // the icon zone ignores double clicks
    EXPECT_EQ(log.changes(), (std::vector<TreeNotice>{
                                 {TreeControl::eTreeCollapsed, alpha, 1000, false},
                                 {TreeControl::eTreeExpanded, beta, 1000, false},
                             }));
    EXPECT_TRUE(beta->expanded);
}

TEST_F(TreeControlTest, CollapsingKeepsOrClearsTheSubtree)
{
    Node* deep = tree->addSubNode(*one, "deep", 0, false, nullptr);
    one->expanded = true;
    // Two clicks on the icon close alpha and open it again.
    clickAt(iconPoint(1, 1));
    clickAt(iconPoint(1, 1));
    EXPECT_TRUE(one->expanded); // a click keeps the descendants' flags
    log.notices.clear();
    // Unlike the click, collapseNode also clears the flags below and works from the inside out:
    // "one" is reported before alpha. "deep" was not expanded and gets no notice.
    tree->collapseNode(*alpha);
    EXPECT_FALSE(one->expanded);
    EXPECT_EQ(log.changes(), (std::vector<TreeNotice>{{TreeControl::eTreeCollapsed, one, 0, false},
                                                     {TreeControl::eTreeCollapsed, alpha, 0, false}}));
    log.notices.clear();
    tree->expandNode(*alpha);
    tree->expandNode(*alpha);
    // The second call finds alpha already expanded and sends nothing.
    EXPECT_EQ(log.changes(), (std::vector<TreeNotice>{{TreeControl::eTreeExpanded, alpha, 0, true}}));
    EXPECT_EQ(deep->level, 3);
}

// Paths are made of names, never labels, and leave out the node they start from. From a node to
// itself the path is empty and the output string is not touched; nor is it when the target does
// not lie below the start. Looking up is case-sensitive and goes one level per part, so "two"
// alone is not found under the root.
TEST_F(TreeControlTest, PathsAndLabels)
{
    two->label = "Second";
    std::string out = "unchanged";
    EXPECT_TRUE(tree->getPath(*alpha, *alpha, ':', out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(tree->getPath(tree->getRootNode(), *two, ':', out));
    EXPECT_EQ(out, "alpha:two");
    EXPECT_TRUE(tree->getPath(*alpha, *two, '/', out));
    EXPECT_EQ(out, "two");
    out = "kept";
    EXPECT_FALSE(tree->getPath(*beta, *two, ':', out));
    EXPECT_EQ(out, "kept");
    const struct {
        std::string path;
        Node* node;
    } cases[] = {{"", &tree->getRootNode()}, {"alpha:two", two}, {"alpha:Second", nullptr},
                 {"Alpha:two", nullptr}, {"beta", beta}, {"two", nullptr}};
    for (auto c : cases)
        EXPECT_EQ(tree->getByPath(tree->getRootNode(), ':', c.path), c.node) << c.path;
    draw();
    EXPECT_EQ(pixel(textPoint(3, 2).x, textPoint(3, 2).y), glyphColor('S'));
    // The label replaces the name on the screen and in the geometry: six glyphs wide for "Second"
    // instead of three.
    EXPECT_EQ(tree->getNodePos(two).getWidth(), 6 * kGlyph);
}

TEST_F(TreeControlTest, WalksInDisplayOrder)
{
    Node& root = tree->getRootNode();
    EXPECT_EQ(tree->getNextNode(root), alpha);
    EXPECT_EQ(tree->getNextNode(*two), beta);
    EXPECT_EQ(tree->getNextNode(*beta), nullptr);
    EXPECT_EQ(tree->getPrevNode(*beta), two);
    // The root is above alpha on the screen, but walking backwards never returns it.
    EXPECT_EQ(tree->getPrevNode(*alpha), nullptr);
    EXPECT_EQ(tree->getPrevNode(root), nullptr);
    alpha->expanded = false;
    EXPECT_EQ(tree->getPrevNode(*two), nullptr); // hidden under a collapsed node
    EXPECT_EQ(tree->getNextNode(*alpha), beta);
    // Looking up by user data ignores expansion: alpha is collapsed here, and the node below it is
    // still found.
    EXPECT_EQ(tree->findFromUserData(12), two);
    EXPECT_EQ(tree->findFromUserData(99), nullptr);
}

TEST_F(TreeControlTest, NodePositions)
{
    // The rectangle covers the text only and is relative to the content, without the pane border:
    // x from 8 + 13 = 21 to 39, y from 23 to 33 for row 2. A node hidden below a collapsed one
    // gets an empty rectangle.
    EXPECT_EQ(tree->getNodePos(one), Rect(8 + 13, 2 * kRow + 1, 8 + 13 + 3 * kGlyph, 3 * kRow));
    alpha->expanded = false;
    EXPECT_EQ(tree->getNodePos(one), Rect());
    tree->getRootNode().expanded = false;
    EXPECT_EQ(tree->getNodePos(beta).y1, 1); // every node counts as row 0
    EXPECT_FALSE(tree->scrollToNode(nullptr, false));
}

TEST_F(TreeControlTest, ScrollToNodeCentresIt)
{
    Node* last = nullptr;
    for (int i = 0; i < 40; ++i)
        last = tree->addSubNode(*two, ("n" + std::to_string(i)).c_str(), 0, false, nullptr);
    alpha->expanded = false;
    Node* middle = two->children[20];
    EXPECT_FALSE(tree->scrollToNode(middle, false)); // hidden and not asked to expand
    // Asked to expand, it opens the ancestors that hide the node, here alpha and "two", before it
    // works out the row.
    EXPECT_TRUE(tree->scrollToNode(middle, true));
    EXPECT_TRUE(alpha->expanded && two->expanded);
    // Root, alpha, "one" and "two" take rows 0 to 3, so child 20 is in row 24 and its top at 264.
    // The origin moves up by that much from the middle of the work area.
    const int rowTop = (4 + 20) * kRow;
    EXPECT_EQ(tree->getOrigin().y, tree->getWorkArea().getHeight() / 2 - rowTop);
    EXPECT_TRUE(tree->scrollToNode(last, false));
    int width = 0, height = 0;
    tree->getTotalSize(width, height);
    // The five rows of the fixture and the 40 new ones make 45, or 495 pixels.
    EXPECT_EQ(height, 45 * kRow);
    EXPECT_EQ(tree->getOrigin().y, tree->getWorkArea().getHeight() - height); // as far as the content allows
}

TEST_F(TreeControlTest, DeletingNodes)
{
    tree->deleteNode(&tree->getRootNode());
    // The root cannot be deleted: the call leaves it and its two children in place.
    EXPECT_EQ(tree->getRootNode().children.size(), 2u);
    tree->deleteNode(alpha);
    EXPECT_EQ(tree->getRootNode().children, (std::vector<Node*>{beta}));
}

TEST_F(TreeControlTest, DragFinishedIsReported)
{
    QZ::UIA::DragDropRequestEventData over;
    EXPECT_TRUE(tree->sendEvent(QZ::UIA::eEvtDragOver, &over));
    QZ::UIA::DragDropFinishedEventData finished;
    EXPECT_TRUE(tree->sendEvent(QZ::UIA::eEvtDragFinished, &finished));
    // The drag-over event is handled without a notice of its own, and the finish is reported
    // without a node.
    EXPECT_EQ(log.changes(), (std::vector<TreeNotice>{{TreeControl::eTreeDragFinished, nullptr, 1304, false}}));
}

namespace {

// Writes a tree record by hand in the layout of the given version. Versions 0 and 1 end after the
// number. From 2 on a common head follows; then 2 to 4 store single colours, with a flag added in
// 4 and a font in 3 and 4, while 5 and later store an item height and whole panel items. Version 6
// ends with the scrollable pane's part.
void writeTreeRecord(QZ::GP::Stream& out, uint32_t version)
{
    Control base;
    base.write(out);
    out.writeU32(version);
    if (version < 2)
        return;
    out.writeBoolean(true);
    out.writeS32(4);  // line spacing
    out.writeS32(5);  // icon gap
    out.writeS32(6);  // indent
    out.writeU32(70); // icon picture
    if (version >= 5) {
        out.writeU32(17);
        QZ::XGL::DETAIL::SelectableTextPanelItem item;
        item.setSelectedColor(0x12121212);
        item.write(out);
        QZ::XGL::DETAIL::PanelItem background;
        background.setColor(0x34343434);
        background.write(out);
        if (version == 6) {
            TreeControl pane;
            pane.setLayout(QZ::XGL::DETAIL::ScrollablePane::eLayoutScrollButtons);
            static_cast<QZ::XGL::DETAIL::ScrollablePane&>(pane).write(out);
        }
        return;
    }
    out.writeU32(0xFF343434); // background
    out.writeU32(0xFF565656); // item
    out.writeU32(0x12121212); // selection
    out.writeU32(0x80800000);
    if (version == 4)
        out.writeBoolean(false);
    if (version >= 3) {
        out.writeU32(1);
        out.writeU32(kItemFont);
    }
}

} // namespace

// Reads a record of each version and checks what it carries against the defaults kept for the
// rest. Versions 0 and 1 change nothing, so spacing stays 1 and indent 4.
TEST_F(TreeControlTest, ReadsEveryRecordVersion)
{
    for (uint32_t version = 0; version <= 6; ++version) {
        SCOPED_TRACE(version);
        Record record;
        writeTreeRecord(record.out, version);
        TreeControl read;
        ASSERT_TRUE(read.read(record.in()));
        const bool fields = version >= 2;
        EXPECT_EQ(read.getMultipleSelection(), fields);
        EXPECT_EQ(read.getLineSpacing(), fields ? 4 : 1);
        EXPECT_EQ(read.getIndent(), fields ? 6 : 4);
        EXPECT_EQ(read.getIconPictureID(), fields ? 70u : 0u);
        EXPECT_EQ(read.getItemSelectionColor(), fields ? 0x12121212u : 0x80FFFFFFu);
        // Versions 2 to 4 store no item height and leave 0, which means that it is worked out at
        // initialisation. Versions 5 and 6 bring the 17 written above, and the default is 10.
        EXPECT_EQ(read.getItemHeight(), version >= 5 ? 17u : version >= 2 ? 0u : 10u);
        EXPECT_EQ(read.getItem().getFontID(), version == 3 || version == 4 ? kItemFont : 0u);
        if (version >= 2 && version <= 4) {
            EXPECT_EQ(read.getBackgroundDrawMode(), eDrawColor);
            EXPECT_EQ(read.getItemColor(), 0xFF565656u);
            // The old records have one colour for both: the item's also becomes the scroll bar's
            // foreground.
            EXPECT_EQ(read.getVertScrollbarFGColor(), 0xFF565656u);
            EXPECT_EQ(read.getItem().getTextBorderTop(), 1);
        }
        EXPECT_EQ(static_cast<QZ::XGL::DETAIL::ScrollablePane&>(read).getWorkMode(), 0u);
        // Reading one more byte has to fail, which shows that the record was used up. It goes
        // through the reader directly, because in() would start again from the beginning.
        record.reader.readU8();
        EXPECT_FALSE(record.reader.isOk()); // every byte consumed
    }
}

TEST_F(TreeControlTest, RefusesNewerRecords)
{
    Record record;
    // Number 7 gets the body of version 5, so a reader that ignored the number could get through
    // it.
    writeTreeRecord(record.out, 7);
    TreeControl read;
    EXPECT_FALSE(read.read(record.in()));
}

TEST_F(TreeControlTest, WritesSixOrFourForOldToolkits)
{
    tree->setItemSelectionColor(0x55667788);
    for (auto asked : {Lib::eWriteVersionNewest, Lib::eWriteVersion3000004}) {
        Lib::setWriteVersion(asked);
        Record record;
        ASSERT_TRUE(tree->write(record.out));
        Lib::setWriteVersion(Lib::eWriteVersionNewest);
        QZ::GP::Stream& in = record.in();
        Control base;
        ASSERT_TRUE(base.read(in));
        const uint32_t version = in.readU32();
        EXPECT_EQ(version, asked == Lib::eWriteVersionNewest ? 6u : 4u);
        if (version == 4) {
            // That is 1 + 16 + 12 = 29 bytes, which leaves the reader at the fourth colour, the
            // same fixed value as in the record written by hand.
            for (int skip = 0; skip < 1 + 4 * 4 + 3 * 4; ++skip)
                in.readU8(); // flag, three s32 and the icon ID, three colours
            EXPECT_EQ(in.readU32(), 0x80800000u);
        }
        TreeControl read;
        // in() starts at the beginning again, so the whole record is read a second time, now by a
        // tree. Colour and font must come through in both versions, though each stores them in a
        // different place.
        ASSERT_TRUE(read.read(record.in()));
        EXPECT_EQ(read.getItemSelectionColor(), 0x55667788u);
        EXPECT_EQ(read.getItem().getFontID(), kItemFont);
    }
}

TEST_F(TreeControlTest, LineHeightNeverBelowOne)
{
    tree->setLineSpacing(-40);
    // An item height of 10 with a spacing of -40 would give -30. Held at 1, the height still lets
    // a click be turned into a row number.
    EXPECT_EQ(tree->getLineHeight(), 1);
    bool onIcon = false;
    EXPECT_EQ(tree->findFromClick({kInset + 1, kInset}, onIcon), &tree->getRootNode());
}

TEST_F(TreeControlTest, SelectedRowShowsTheSelectionColour)
{
    tree->setItemDrawMode(eDrawColor);
    tree->setItemColor(0xFF0000FF);
    tree->setItemSelectionColor(0xFF00FF00);
    tree->setSelectedNode(beta);
    draw();
    // Item and selection colours fill the row to the right of the text as well, so reading them
    // here avoids the glyphs.
    const int x = 150; // right of every text
    EXPECT_EQ(pixel(x, kInset + 4 * kRow + 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(x, kInset + 3 * kRow + 5), 0xFF0000FFu);
    // Row 3 starts at y 36 and its item is 10 pixels high, so y 46 is the one pixel of line
    // spacing.
    EXPECT_EQ(pixel(x, kInset + 3 * kRow + 10), kSurfaceColor); // the line spacing stays empty
}

TEST_F(TreeControlTest, IconFramesFollowTheExpandedState)
{
    addStrip(200, 8, 8, 3);
    auto* iconic = new TreeControl;
    iconic->setIconPictureID(200);
    // This has to be set before place(), because initialisation is what turns 0 into a height.
    iconic->setItemHeight(0); // worked out at init: the larger of font and icon
    iconic->setPosition(Rect(0, 0, 100, 60));
    tree->setVisible(false);
    place(iconic, 2);
    // Placing the tree takes one use of the picture, and removing it at the end must give it back.
    EXPECT_EQ(useCount(200), 1u);
    EXPECT_EQ(iconic->getIconWidth(), 8);
    EXPECT_EQ(iconic->getItemHeight(), 10u); // 10 without a font, more than the icon's 8
    Node* open = iconic->addSubNode(iconic->getRootNode(), "open", 0, false, nullptr);
    Node* shut = iconic->addSubNode(iconic->getRootNode(), "shut", 0, false, nullptr);
    iconic->addSubNode(*open, "leaf", 0, false, nullptr);
    open->expanded = true;
    // Each node names its own frames, so the one drawn shows which state the tree took it to be
    // in.
    for (Node* n : {open, shut}) {
        n->collapsedIconFrame = 0;
        n->expandedIconFrame = 1;
    }
    iconic->invalidate(0);
    draw();
    const int row = int(iconic->getItemHeight()) + 1;
    EXPECT_EQ(pixel(kInset + 4 + 1, kInset + row + 1), frameColor(1)); // open, with children
    // The leaf below "open" takes row 2, which moves "shut" down to row 3.
    EXPECT_EQ(pixel(kInset + 4 + 1, kInset + 3 * row + 1), frameColor(0)); // shut
    form.removeControl(2);
    EXPECT_EQ(useCount(200), 0u);
}

}  // namespace TreeControl_test
