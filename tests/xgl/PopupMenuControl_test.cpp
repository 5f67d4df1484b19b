// The tree-structured popup menu on a form manager without a window: levels
// created, placed and removed, sub-menus on the timer, choosing, closing,
// the pointer threshold, highlight paths, and the standard level's look
// checked at chosen pixels of the overlay drawn offscreen.
#include "SkinTestKit.h"

#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Detail/SeparatorMenuEntry_XGL.h"
#include "xgl/src/Detail/StandardMenuControl_XGL.h"
#include "xgl/src/Detail/SubMenuMenuEntry_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <memory>
#include <stdexcept>

namespace PopupMenuControl_test {

using namespace xgl_test;
using QZ::XGL::DETAIL::CheckboxMenuEntry;
using QZ::XGL::DETAIL::CommonMenuEntry;
using QZ::XGL::DETAIL::MenuEntry;
using QZ::XGL::DETAIL::SeparatorMenuEntry;
using QZ::XGL::DETAIL::StandardMenuControl;
using QZ::XGL::DETAIL::SubMenuMenuEntry;
using tPath = QZ::XGL::DETAIL::tMenuIndexPath;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Rows without a font: the text height of 8 and text borders of 2 + 2.
constexpr int kRowBorder = 2;
constexpr int kRowHeight = QZ::XGL::DETAIL::TextPanelItem::kNoFontCharHeight + 2 * kRowBorder;

Point operator+(const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); }

// An application entry that leaves the menu open when chosen.
struct StayOpenEntry : CommonMenuEntry {
    using CommonMenuEntry::CommonMenuEntry;
    // This override is all that sets the entry apart from "Plain", so the kind returned here
    // decides that the menu stays open after a choice.
    int32_t getMenuEntryType() const override { return eMenuEntryApplication; }
};

// A form manager of 400 x 300 without a window.
struct Host : ManagerContainer {
    explicit Host(ResourceManager& resources)
    {
        setResourceManager(&resources);
        background.resize(Point(kWidth, kHeight));
        background.init();
        getFormManager()->addForm(&background, true);
    }
    // The background form is a member and dies before the base class with its form manager, so the
    // manager has to let go of it here.
    ~Host() override { getFormManager()->resetForms(); }
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
    Form background;
};

// Records the menu's events with their paths and gives each new level rows
// of a fixed height.
struct MenuLog : ControlListener {
    // Compares event and path together, so a test can check a whole sequence of events, order
    // included, with one vector comparison.
    struct Seen {
        uint32_t event;
        tPath path;
        bool operator==(const Seen&) const = default;
    };
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        // The cast relies on the log being attached to nothing but popup menus. The path is copied
        // because data belongs to the event being sent.
        auto* menu = static_cast<PopupMenuControlBase::MenuEventData*>(data);
        seen.push_back({event, *menu->path});
        if (event == PopupMenuControlBase::eMnuLevelCreated) {
            // A new level is dressed here, before it is placed, so its size already reflects the
            // borders: text height 8 plus 2 + 2 gives rows of 12 pixels.
            auto* level = static_cast<StandardMenuControl*>(menu->level);
            level->setListTextBorderTop(kRowBorder);
            level->setListTextBorderBottom(kRowBorder);
            EXPECT_EQ(level->getForm(), nullptr); // not placed yet
            level->setCheckBoxPictureID(checkBoxPictureID, nullptr);
            level->setSubMenuPictureID(arrowPictureID, nullptr);
            // The check box and arrow IDs above are passed on even when 0, while the separator
            // changes its draw mode only if a picture was set.
            if (separatorPictureID != 0) {
                level->setSeparatorDrawMode(QZ::XGL::eDrawPicture);
                level->setSeparatorPictureID(separatorPictureID);
            }
        }
        // Comes last, so an event that throws has already been recorded and a new level is already
        // set up.
        if (throwOn == event)
            throw std::runtime_error("listener failed");
        return false;
    }
    // Hands out the events seen so far and leaves the log empty, so the next check covers just
    // what happened in between.
    std::vector<Seen> take()
    {
        std::vector<Seen> out;
        out.swap(seen);
        return out;
    }
    std::vector<Seen> seen;
    uint32_t throwOn = 0;
    // Pictures given to new levels when set.
    uint32_t separatorPictureID = 0;
    uint32_t checkBoxPictureID = 0;
    uint32_t arrowPictureID = 0;
};

// The test menu on a form manager whose resources hold the fonts a test adds.
struct Menu : SkinResourcesFixture {
    Menu()
    {
        // Root: 0 "Plain", 1 separator, 2 "Check", 3 "More" >, 4 "Stay", 5 "Deep" >
        menu.appendEntry({}, new CommonMenuEntry("Plain"));
        menu.appendEntry({}, new SeparatorMenuEntry);
        menu.appendEntry({}, new CheckboxMenuEntry("Check", true));
        menu.appendEntry({}, new SubMenuMenuEntry("More"));
        menu.appendEntry({}, new StayOpenEntry("Stay"));
        menu.appendEntry({}, new SubMenuMenuEntry("Deep"));
        // A parent has to be in the tree before its path can be used, as appendEntry throws for a
        // path that leads nowhere; hence the root rows come first and {5, 0} before {5, 0, 0}.
        menu.appendEntry({3}, new CommonMenuEntry("More 0"));
        menu.appendEntry({3}, new CheckboxMenuEntry("More 1"));
        menu.appendEntry({5}, new SubMenuMenuEntry("Deeper"));
        menu.appendEntry({5, 0}, new SubMenuMenuEntry("Deepest"));
        menu.appendEntry({5, 0, 0}, new CommonMenuEntry("End"));
        menu.addEventListener(&log);
    }
    FormManager& manager() { return *host.getFormManager(); }
    Form& inner() { return *menu.getEmbeddedForm(); }
    // The embedded form holds the levels as its controls in order of depth. The result is null
    // while no form exists and for a depth beyond the last open level, which the tests use to see
    // that a level is closed.
    StandardMenuControl* level(uint32_t depth)
    {
        return menu.getEmbeddedForm() ? static_cast<StandardMenuControl*>(inner().getControl(depth)) : nullptr;
    }
    // A level's rectangle in window coordinates.
    Rect onScreen(uint32_t depth)
    {
        // Level positions count from the menu control, so its top-left is added: a root level at
        // (0, 0) in a menu at (40, 30) lies at (40, 30). The level has to be open, as null is not
        // checked.
        Rect r = level(depth)->getPosition();
        r.moveBy(menu.getPosition().x1, menu.getPosition().y1);
        return r;
    }
    // The window point at the middle of a level's row.
    Point rowPoint(uint32_t depth, int row)
    {
        // Cell positions do not include scrolling, so the level's origin is added: with an origin
        // of (0, -5) the row shows 5 pixels higher. The result goes stale when the menu moves or
        // scrolls.
        StandardMenuControl* l = level(depth);
        const Rect cell = l->getCellPos(row, 0);
        const Rect at = onScreen(depth);
        return Point(at.x1 + cell.x1 + l->getOrigin().x + cell.getWidth() / 2,
                     at.y1 + cell.y1 + l->getOrigin().y + cell.getHeight() / 2);
    }
    bool move(const Point& p)
    {
        QZ::UIA::MouseMoveEventData data;
        data.x = p.x;
        data.y = p.y;
        // Sent through the form manager rather than to the menu, so the event is routed to the
        // overlay as input from a window would be. The result tells whether it was handled.
        return manager().sendEvent(QZ::UIA::eEvtMouseMove, &data);
    }
    bool button(const Point& p, uint32_t action)
    {
        QZ::UIA::MouseButtonEventData data = mouseButton(p.x, p.y, action);
        return manager().sendEvent(QZ::UIA::eEvtMouseButton, &data);
    }
    // The first move onto a level, which rows do not follow yet: a corner
    // pixel of the level that no other level covers, away from every row's middle.
    void enter(uint32_t depth)
    {
        const Rect r = onScreen(depth);
        // x2 and y2 lie just past the last pixel, hence the - 1. A corner under another level is
        // passed over, since the move could reach that level instead.
        for (const Point& p : {Point(r.x2 - 1, r.y2 - 1), Point(r.x1, r.y2 - 1), Point(r.x2 - 1, r.y1), r.getTopLeft()}) {
            bool covered = false;
            // Depths have no gaps, so the first null level ends the search.
            for (uint32_t other = 0; level(other); ++other)
                covered = covered || (other != depth && onScreen(other).contains(p.x, p.y));
            if (!covered) {
                move(p);
                return;
            }
        }
        ADD_FAILURE() << "level " << depth << " has no free corner";
    }
    // Needs an earlier enter on the same level: the first move onto a level highlights nothing,
    // wherever it lands.
    void hover(uint32_t depth, int row) { move(rowPoint(depth, row)); }
    bool release(const Point& p) { return button(p, kRelease); }
    void ticks(int n)
    {
        // Time passes for the menu just by these calls, so a test sets a delay exactly: after 9
        // ticks a hovered sub-menu is still closed, after 10 it is open.
        for (int i = 0; i < n; ++i)
            tick(menu);
    }
    void openAt(const Point& p)
    {
        // The creation of the root level is dropped from the log, and entering it adds no event,
        // so tests start with an empty log and a pointer that rows will follow.
        menu.popup(p, &manager());
        log.take();
        enter(0);
    }
    Picture& draw()
    {
        surface.setSize(kWidth, kHeight, true);
        // Pixels the menu leaves alone keep this colour, so marks made by inverting can be told
        // from it. The picture returned is the fixture's own and is overwritten by the next draw.
        surface.clear(kSurfaceColor);
        manager().getOverlayForm().onDraw(surface, Region(Rect(0, 0, kWidth, kHeight)));
        return surface;
    }

    // Members die in reverse order, so the host and its form manager are still there when a menu
    // left open at the end of a test is destroyed.
    Host host{resources};
    MenuLog log; // outlives the menu, which reports its levels' removal when it is destroyed
    PopupMenuControl menu;
};

using Seen = MenuLog::Seen;

} // namespace

TEST_F(Menu, PopupShowsTheRootLevelAsOverlayAndTheControlCoversItsLevels)
{
    EXPECT_EQ(menu.getID(), 0xFFFABCu);
    menu.popup(Point(40, 30), &manager());
    ASSERT_TRUE(menu.isOpen());
    EXPECT_EQ(log.take(), (std::vector<Seen>{Seen{PopupMenuControlBase::eMnuLevelCreated, {}}}));
    ASSERT_NE(level(0), nullptr);
    EXPECT_EQ(menu.getLevelCount(), 1);
    // With one level open the control takes the popup point and the level's size, while the level
    // itself sits at the control's origin.
    EXPECT_EQ(level(0)->getPosition().getTopLeft(), Point(0, 0));
    EXPECT_EQ(menu.getPosition().getTopLeft(), Point(40, 30));
    EXPECT_EQ(menu.getPosition().getWidth(), level(0)->getPosition().getWidth());
    EXPECT_EQ(menu.getPosition().getHeight(), level(0)->getPosition().getHeight());
    EXPECT_EQ(level(0)->getNumRows(), 6);
}

TEST_F(Menu, ASecondPopupClosesTheFirstBeforeShowingItsRootLevel)
{
    openAt(Point(40, 30));
    hover(0, 3);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    // Drops the highlight and the creation of level {3}, so that the list below holds the second
    // popup's events alone: the deepest level goes first, then the root, and then the new root is
    // made.
    log.take();
    menu.popup(Point(100, 50), &manager());
    EXPECT_EQ(log.take(), (std::vector<Seen>{{PopupMenuControlBase::eMnuLevelDestroyed, {3}},
                                             {PopupMenuControlBase::eMnuLevelDestroyed, {}},
                                             {PopupMenuControlBase::eMnuLevelCreated, {}}}));
    EXPECT_EQ(menu.getLevelCount(), 1);
    EXPECT_EQ(level(1), nullptr);
    EXPECT_EQ(menu.getPosition().getTopLeft(), Point(100, 50));
}

TEST_F(Menu, HoveringASubMenuRowOpensItsLevelOnTheTenthTick)
{
    openAt(Point(40, 30));
    hover(0, 3);
    EXPECT_EQ(log.take(), (std::vector<Seen>{Seen{PopupMenuControlBase::eMnuEntryHighlighted, {3}}}));
    ticks(9);
    EXPECT_EQ(level(1), nullptr);
    ticks(1);
    ASSERT_NE(level(1), nullptr);
    EXPECT_EQ(level(1)->getPath(), tPath{3});
    EXPECT_EQ(level(1)->getNumRows(), 2);
    // 10 pixels inside the bottom-right corner of the row as it shows.
    const Rect parent = onScreen(0);
    const Rect cell = level(0)->getCellPos(3, 0);
    // The sub-level overlaps the row's corner by 10 x 10 pixels, so the pointer can pass from one
    // level to the other without leaving the menu.
    EXPECT_EQ(onScreen(1).getTopLeft(), Point(parent.x1 + cell.x2 - 10, parent.y1 + cell.y2 - 10));
    EXPECT_EQ(level(0)->getHighlightedRow(), 3);

    // Resting on another row of the root closes the sub-menu after the delay.
    hover(0, 0);
    // The same ten ticks that open a sub-menu also close it; a shorter rest on row 0 is not tested
    // here.
    ticks(10);
    EXPECT_EQ(level(1), nullptr);
    EXPECT_EQ(menu.getLevelCount(), 1);
}

TEST_F(Menu, ChoosingByKindOfEntry)
{
    struct Case {
        int row;
        bool staysOpen;
    };
    // The common entry (0) and the check box (2) close the menu; the application entry (4) and the
    // sub-menu entry (3) leave it open.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{4, true}, Case{3, true}}) {
        SCOPED_TRACE(c.row);
        openAt(Point(40, 30));
        hover(0, c.row);
        // Without this the highlight event would stand at the front of the log instead of the
        // choice. Events after the choice, such as levels being removed, are allowed.
        log.take();
        EXPECT_TRUE(release(rowPoint(0, c.row)));
        ASSERT_FALSE(log.seen.empty());
        EXPECT_EQ(log.seen.front(), (Seen{PopupMenuControlBase::eMnuEntryChosen, {c.row}}));
        EXPECT_EQ(menu.isOpen(), c.staysOpen);
        // Closes the menu for the cases that stay open, so that each round starts from a fresh
        // root level.
        menu.close();
    }
}

TEST_F(Menu, ClickingASubMenuEntryOpensItOnTheNextTick)
{
    openAt(Point(40, 30));
    hover(0, 5);
    release(rowPoint(0, 5));
    // The release itself creates no level; it cuts the wait from ten ticks to one, and the level
    // appears on that tick.
    EXPECT_EQ(level(1), nullptr);
    ticks(1);
    ASSERT_NE(level(1), nullptr);
    EXPECT_EQ(level(1)->getPath(), tPath{5});
}

TEST_F(Menu, ASeparatorIsOnePixelHighNeverHighlightedAndNeverChosen)
{
    openAt(Point(40, 30));
    EXPECT_EQ(level(0)->getRowHeight(1), 1);
    EXPECT_EQ(level(0)->getRowHeight(0), kRowHeight);
    // Highlights a neighbour first, so that ignoring the separator shows as row 0 keeping its
    // highlight and not just as no highlight at all.
    hover(0, 0);
    log.take();
    // With a height of 1 the half height is 1 / 2 = 0, so the point falls on the separator's
    // single line of pixels.
    const Point onSeparator = rowPoint(0, 1);
    move(onSeparator);
    EXPECT_EQ(level(0)->getHighlightedRow(), 0);
    release(onSeparator);
    EXPECT_TRUE(log.seen.empty() || log.seen.front().event != PopupMenuControlBase::eMnuEntryChosen);
    EXPECT_TRUE(menu.isOpen());
}

TEST_F(Menu, ASeparatorPictureSetsTheSeparatorRowHeightAndIsGivenBack)
{
    addStrip(9, 30, 3, 1);
    // Has to be set before the menu opens, because the log passes it on when a level is created.
    // The strip is 3 pixels high and so becomes the row height.
    log.separatorPictureID = 9;
    openAt(Point(40, 30));
    EXPECT_EQ(level(0)->getRowHeight(1), 3);
    EXPECT_EQ(useCount(9), 1u);
    menu.close();
    // The level took one use of the picture and gives it back when it closes; a count still at 1
    // would keep the picture in use with no menu showing.
    EXPECT_EQ(useCount(9), 0u);
}

TEST_F(Menu, AButtonPressOutsideEveryLevelClosesTheMenuUnhandled)
{
    openAt(Point(40, 30));
    const Rect root = onScreen(0);
    EXPECT_TRUE(button(Point(root.x1 + 5, root.y1 + 5), kPress));
    EXPECT_TRUE(menu.isOpen());
    // The press closes the menu but is reported as unhandled, in contrast to the press inside the
    // root level above.
    EXPECT_FALSE(button(Point(root.x2 + 50, root.y2 + 50), kPress));
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(menu.getLevelCount(), 0);
}

TEST_F(Menu, RowsFollowThePointerOnlyAfterItMovedFivePixels)
{
    // Uses popup and not openAt, whose enter would already spend the first move that this test is
    // about.
    menu.popup(Point(40, 30), &manager());
    const Point first = rowPoint(0, 0);
    struct Step {
        Point at;
        int highlighted;
    };
    // 3-4-5: the first move at 5 pixels switches the threshold off for good.
    for (const Step& s : {Step{first, -1}, Step{first + Point(3, 3), -1}, Step{first + Point(4, 0), -1},
                          Step{first + Point(3, 4), 0}, Step{rowPoint(0, 2), 2}, Step{rowPoint(0, 2) + Point(1, 0), 2}}) {
        // The distance counts from the first point, not from step to step: (3, 3) is about 4.2
        // away and (4, 0) is 4, both too near, though together the pointer travelled over 7. (3,
        // 4) is exactly 5 and enough, and lies 10 pixels down in a 12 pixel row, so row 0 lights
        // up.
        move(s.at);
        EXPECT_EQ(level(0)->getHighlightedRow(), s.highlighted);
    }
}

TEST_F(Menu, LeavingTheDeepestLevelClearsItsHighlightButALevelWithASubMenuKeepsIt)
{
    openAt(Point(40, 30));
    hover(0, 0);
    // The last pixel of the form, which lies outside the level.
    move(Point(kWidth - 1, kHeight - 1));
    EXPECT_EQ(level(0)->getHighlightedRow(), -1);

    hover(0, 3);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    move(Point(kWidth - 1, kHeight - 1));
    // Row 3 stays lit because it leads to the open sub-level; only a level with nothing opened
    // from it loses its highlight.
    EXPECT_EQ(level(0)->getHighlightedRow(), 3);
}

TEST_F(Menu, ScrollingALevelClosesTheLevelsOpenedFromIt)
{
    openAt(Point(40, 30));
    hover(0, 3);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    // The sub-level was placed against row 3 as it showed; after a shift of 5 pixels it would no
    // longer meet its row.
    level(0)->setOrigin(Point(0, -5), false);
    EXPECT_EQ(level(1), nullptr);
    EXPECT_EQ(menu.getLevelCount(), 1);
}

TEST_F(Menu, PressingALevelsScrollBarHandleClosesTheLevelsOpenedFromIt)
{
    // Makes 46 rows, 45 of 12 pixels and a separator of 1, so 541 pixels in a form 300 high: the
    // root has to scroll.
    for (int i = 0; i < 40; ++i)
        menu.appendEntry({}, new CommonMenuEntry("Long"));
    openAt(Point(40, 10));
    ASSERT_TRUE(level(0)->isVertScrollbarVisible());
    hover(0, 3);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    Rect handle = level(0)->getPanelRect(QZ::XGL::DETAIL::ScrollablePane::eVertHandle);
    // Adding the menu's position is enough because the root level sits at the control's origin; a
    // level elsewhere would need its own offset too.
    handle.moveBy(menu.getPosition().x1, menu.getPosition().y1);
    EXPECT_TRUE(button(Point((handle.x1 + handle.x2) / 2, (handle.y1 + handle.y2) / 2), kPress));
    EXPECT_EQ(level(1), nullptr);
    EXPECT_TRUE(menu.isOpen());
}

TEST_F(Menu, ASubLevelHighlightsThePathThatLeadsToIt)
{
    openAt(Point(40, 30));
    hover(0, 5);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    enter(1);
    hover(1, 0);
    ticks(10);
    ASSERT_NE(level(2), nullptr);
    // Takes the highlight off both parents by hand. Invalidating the deepest level then restores
    // it from that level's path {5, 0}: row 5 in the root, row 0 in level 1.
    level(0)->setRowSelected(5, false);
    level(1)->setRowSelected(0, false);
    level(2)->invalidate(0);
    EXPECT_EQ(level(1)->getHighlightedRow(), 0);
    EXPECT_EQ(level(0)->getHighlightedRow(), 5);
}

TEST_F(Menu, LevelsOpenLeftWhereTheRightHasNoRoomAndKeepGoingLeft)
{
    // Root near the right edge: every level opens to the left of its parent.
    openAt(Point(kWidth - 10, 10));
    const Rect root = onScreen(0);
    EXPECT_EQ(root.x2, kWidth); // pushed inside
    hover(0, 5);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    // root holds window coordinates taken before the sub-level opened, so it can still be compared
    // after the control has grown to the left.
    EXPECT_LT(onScreen(1).x1, root.x1);
    enter(1);
    hover(1, 0);
    ticks(10);
    ASSERT_NE(level(2), nullptr);
    EXPECT_LT(onScreen(2).x1, onScreen(1).x1);

    // The control still covers exactly the union of its levels.
    const Rect all = menu.getAllControlsBoundRect();
    // Levels to the left of the root would have negative positions, so the control moves left and
    // its levels shift right until their union starts at (0, 0) again.
    EXPECT_EQ(all.getTopLeft(), Point(0, 0));
    EXPECT_EQ(menu.getPosition().getWidth(), all.getWidth());
    EXPECT_EQ(menu.getPosition().getHeight(), all.getHeight());
}

TEST_F(Menu, MoveInsidePushesARectangleIntoTheBoundsEndingFlushRightAndBottom)
{
    const Rect bounds(0, 0, 100, 80);
    struct Case {
        Rect in, out;
    };
    // The size is kept and only the place changes: the first case moves by (5, 6), the second by
    // (-10, -10). The third is 140 wide in bounds of 100, so both sides cannot fit; the right edge
    // wins and it starts at 100 - 140 = -40.
    for (const Case& c : {Case{Rect(-5, -6, 15, 14), Rect(0, 0, 20, 20)}, Case{Rect(90, 70, 110, 90), Rect(80, 60, 100, 80)},
                          Case{Rect(-10, 0, 130, 10), Rect(-40, 0, 100, 10)}, Case{Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)}})
        EXPECT_EQ(PopupMenuControlBase::moveInside(bounds, c.in), c.out);
}

TEST_F(Menu, TheStandardLookIndentsForCheckBoxesAndArrowsAndHighlightsTranslucently)
{
    openAt(Point(40, 30));
    hover(0, 3);
    ticks(10);
    StandardMenuControl* root = level(0);
    StandardMenuControl* more = level(1);
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(root->getHasCheckBoxes());
    EXPECT_TRUE(root->getHasSubmenus());
    EXPECT_FALSE(more->getHasSubmenus());
    // The root has arrows and "More" has none, which makes 20 pixels on the right; both have check
    // boxes, so their left borders agree.
    EXPECT_EQ(root->getListTextBorderRight() - more->getListTextBorderRight(), 20);
    EXPECT_EQ(root->getListTextBorderLeft(), more->getListTextBorderLeft());
    EXPECT_EQ(root->getListSelectionColor(), 0x7D7D7D7Du);
    EXPECT_EQ(root->getListColor(), 0u);

    // "Deep" opens sub-menus only: no check-box indent, the arrow space kept.
    hover(0, 5);
    ticks(10);
    // The ticks replaced the level of "More" with that of "Deep", so the level is fetched again
    // and the pointer more must not be used from here on.
    StandardMenuControl* deep = level(1);
    ASSERT_EQ(deep->getPath(), tPath{5});
    EXPECT_EQ(root->getListTextBorderLeft() - deep->getListTextBorderLeft(), 20);
    EXPECT_EQ(root->getListTextBorderRight(), deep->getListTextBorderRight());
}

TEST_F(Menu, LevelsTakeTheMenuFontsTheStandardOneStandingInForUnsetOnes)
{
    constexpr uint32_t kUnset = PopupMenuControl::kUnsetFontID;
    struct Case {
        uint32_t disabled, selected, wantDisabled, wantSelected;
    };
    menu.setStandardFontID(3);
    // With the standard font 3, a disabled font of 8 and no selected font give 8 and 3. Just IDs
    // are compared, so no font needs to be added.
    for (const Case& c : {Case{kUnset, kUnset, 3, 3}, Case{8, kUnset, 8, 3}, Case{kUnset, 9, 3, 9}, Case{8, 9, 8, 9}}) {
        menu.setDisabledFontID(c.disabled);
        menu.setSelectedFontID(c.selected);
        // createMenuControl hands the level to its caller; it is not opened, so the test has to
        // delete it.
        std::unique_ptr<PopupMenuControlBase::tMenuLevel> made(menu.createMenuControl({}, 0));
        const auto* level = static_cast<const StandardMenuControl*>(made.get());
        EXPECT_EQ(level->getListFontID(), 3u);
        EXPECT_EQ(level->getHeaderFontID(), 3u);
        EXPECT_EQ(level->getListDisabledFontID(), c.wantDisabled);
        EXPECT_EQ(level->getListSelectedFontID(), c.wantSelected);
    }
}

TEST_F(Menu, TheStandardFontSizesTheRowsAndTheColumn)
{
    addFont(3, 4, 12); // glyphs 10 x 12
    menu.setStandardFontID(3);
    openAt(Point(40, 30));
    StandardMenuControl* root = level(0);
    ASSERT_NE(root->getListFont(), nullptr);
    EXPECT_EQ(root->getRowHeight(0), 12 + 2 * kRowBorder);
    // The longest labels, "Plain" and "Check", have 5 letters of 10 pixels, so the text takes 50
    // pixels and the borders come on top.
    EXPECT_EQ(root->getColumnWidth(0), 5 * 10 + root->getListTextBorderLeft() + root->getListTextBorderRight());
}

TEST_F(Menu, ALevelOpeningLeftBeyondTheFormOpensRightInstead)
{
    // Wide levels from a root at the right edge: the first sub-level opens
    // left, the next one would start left of the form and opens right.
    addFont(3, 4, 12);
    menu.setStandardFontID(3);
    // Labels of 12 characters at 10 pixels each make columns of about 120 pixels before borders.
    // Three of them need some 360 of the form's 400, and with the borders added the third finds no
    // room on the left.
    menu.appendEntry({}, new SubMenuMenuEntry("Wide level 0")); // root row 6
    menu.appendEntry({6}, new SubMenuMenuEntry("Wide level 1"));
    menu.appendEntry({6, 0}, new SubMenuMenuEntry("Wide level 2"));
    menu.appendEntry({6, 0, 0}, new CommonMenuEntry("End"));
    openAt(Point(kWidth - 10, 10));
    const Rect root = onScreen(0);
    EXPECT_EQ(root.x2, kWidth);
    hover(0, 6);
    ticks(10);
    ASSERT_NE(level(1), nullptr);
    const Rect first = onScreen(1);
    EXPECT_LT(first.x1, root.x1);
    EXPECT_GE(first.x1 - PopupMenuControlBase::kSubMenuOffset, 0);
    enter(1);
    hover(1, 0);
    ticks(10);
    ASSERT_NE(level(2), nullptr);
    // The direction turns here: level 2 starts to the right of level 1 although level 1 itself
    // opened to the left.
    EXPECT_GT(onScreen(2).x1, first.x1);
    EXPECT_GE(onScreen(2).x1, 0);
}

TEST_F(Menu, CheckBoxesAndArrowsAreDrawnByInvertingPixels)
{
    menu.appendEntry({}, new CheckboxMenuEntry("Off", false)); // row 6
    openAt(Point(40, 30));
    Picture& picture = draw();
    StandardMenuControl* root = level(0);
    const Rect at = onScreen(0);
    const uint32_t white = 0xFFFFFFFF;
    const uint32_t inverted = white ^ 0x00FFFFFF; // colour inverted, alpha kept

    // The box of a row: s = min(b - 4, h - 4) square at the centre of the left border.
    auto box = [&](int row) {
        const Rect cell = root->getCellPos(row, 0);
        const int b = root->getListTextBorderLeft();
        // Rows are 12 high and the left border is wider, so the height decides: s = 8, and the box
        // starts (12 - 8) / 2 = 2 pixels below the row's top.
        const int s = std::min(b - 4, cell.getHeight() - 4);
        const int x0 = at.x1 + cell.x1 + (b - s) / 2;
        const int y0 = at.y1 + cell.y1 + (cell.getHeight() - s) / 2;
        return Rect(x0, y0, x0 + s, y0 + s);
    };
    for (const int row : {2, 6}) {
        SCOPED_TRACE(row);
        const Rect r = box(row);
        EXPECT_EQ(picture.getPixel(r.x1 + 1, r.y1), inverted);     // top edge
        EXPECT_EQ(picture.getPixel(r.x1, r.y1 + 1), inverted);     // left edge
        EXPECT_EQ(picture.getPixel(r.x2 - 1, r.y2 - 2), inverted); // right edge
        EXPECT_EQ(picture.getPixel(r.x1, r.y1), white);            // corners are inverted twice
        EXPECT_EQ(picture.getPixel(r.x2 - 1, r.y2 - 1), white);
        EXPECT_EQ(picture.getPixel(r.x1 + 1, r.y1 + 1), white); // the gap inside the outline
        // The filling starts two pixels in, behind the outline and its gap; row 2 was created
        // checked and row 6 unchecked, so this pixel alone differs between them.
        EXPECT_EQ(picture.getPixel(r.x1 + 2, r.y1 + 2), row == 2 ? inverted : white);
        EXPECT_EQ(picture.getPixel(r.x1 - 1, r.y1 + 2), white);
    }

    // The arrow of "More" (row 3): a triangle pointing right in the right
    // border, its pixels inverted whole (the alpha too).
    const auto flipped = [&](int x, int y) { return (picture.getPixel(x, y) & 0x00FFFFFF) == 0; };
    const Rect cell = root->getCellPos(3, 0);
    const int e = root->getListTextBorderRight();
    const int s = std::min(cell.getHeight() - 4, e - 4);
    // Forces an odd height so that the triangle has a middle line and a tip of one pixel: s = 8
    // gives n = 7.
    const int n = s % 2 ? s : s - 1;
    const int yMid = at.y1 + cell.y1 + cell.getHeight() / 2;
    int tip = -1, widest = 0, tipColumn = -1;
    // Scans the right border column by column. The first column with flipped pixels sets widest,
    // each later one overwrites tip, so a height of 7 at first and 1 at last means the arrow
    // points right.
    for (int x = at.x1 + cell.x2 - e; x < at.x1 + cell.x2; ++x) {
        int column = 0;
        for (int y = at.y1 + cell.y1; y < at.y1 + cell.y2; ++y)
            column += flipped(x, y);
        if (column > 0) {
            if (widest == 0)
                widest = column;
            tip = column;
            tipColumn = x;
        }
    }
    EXPECT_EQ(widest, n);
    EXPECT_EQ(tip, 1);
    EXPECT_TRUE(flipped(tipColumn, yMid));
}

TEST_F(Menu, CheckBoxAndArrowPicturesReplaceTheInvertedMarks)
{
    menu.appendEntry({}, new CheckboxMenuEntry("Off", false)); // row 6
    addStrip(11, 8, 8, 2);                                     // box: frame 0 unchecked, 1 checked
    addStrip(12, 6, 8, 1);                                     // arrow
    log.checkBoxPictureID = 11;
    log.arrowPictureID = 12;
    openAt(Point(40, 30));
    StandardMenuControl* root = level(0);
    {
        // A level without marks, for the text borders they grow from.
        std::unique_ptr<PopupMenuControlBase::tMenuLevel> made(menu.createMenuControl({}, 0));
        const auto* plain = static_cast<const StandardMenuControl*>(made.get());
        // The borders grow by the widths of the pictures, 8 and 6, where the inverted marks take
        // 20 each.
        EXPECT_EQ(root->getListTextBorderLeft() - plain->getListTextBorderLeft(), 8);
        EXPECT_EQ(root->getListTextBorderRight() - plain->getListTextBorderRight(), 6);
    }
    Picture& picture = draw();
    const Rect at = onScreen(0);
    struct Case {
        int row;
        int dx; // from the cell's left, or from its right when negative
        uint32_t colour;
    };
    // Checked row 2 shows frame 1 and unchecked row 6 frame 0, both from the cell's left edge. The
    // arrow is 6 wide and flush right, so it begins at -6.
    for (const Case& c : {Case{2, 0, frameColor(1)}, Case{6, 0, frameColor(0)}, Case{3, -6, frameColor(0)}}) {
        SCOPED_TRACE(c.row);
        const Rect cell = root->getCellPos(c.row, 0);
        const int x = at.x1 + (c.dx < 0 ? cell.x2 + c.dx : cell.x1 + c.dx);
        EXPECT_EQ(picture.getPixel(x, at.y1 + cell.y1), c.colour);
    }
    // Two rows show the check box picture, yet the level holds it once.
    EXPECT_EQ(useCount(11), 1u);
    menu.close();
    EXPECT_EQ(useCount(11), 0u);
    EXPECT_EQ(useCount(12), 0u);
}

TEST_F(Menu, AddEntryRefusesPositionsOutsideTheChildrenAndPathsOutsideThrow)
{
    PopupMenuControl fresh;
    fresh.appendEntry({}, new CommonMenuEntry("a"));
    // With one child the positions 0 and 1 are valid, the latter meaning the end; 2 and -1 are
    // refused by the return value, while a path that leads nowhere throws.
    EXPECT_FALSE(fresh.addEntry({}, 2, new CommonMenuEntry("x")));
    EXPECT_FALSE(fresh.addEntry({}, -1, new CommonMenuEntry("x")));
    EXPECT_EQ(fresh.getNumEntries({}), 1);
    EXPECT_TRUE(fresh.addEntry({}, 0, new CommonMenuEntry("first")));
    EXPECT_TRUE(fresh.addEntry({}, 2, new SubMenuMenuEntry("last")));
    EXPECT_EQ(static_cast<CommonMenuEntry*>(fresh.getMenuEntry({0}))->getText(), "first");
    EXPECT_EQ(fresh.getMenuEntryType({2}), MenuEntry::eMenuEntrySubMenu);

    EXPECT_THROW(fresh.appendEntry({3}, new CommonMenuEntry("x")), std::out_of_range);
    EXPECT_THROW(fresh.addEntry({0, 1}, 0, new CommonMenuEntry("x")), std::out_of_range);
    EXPECT_THROW(fresh.getNumEntries({5}), std::out_of_range);
    EXPECT_THROW(fresh.getMenuEntry({-1}), std::out_of_range);
    EXPECT_THROW(fresh.getMenuEntryType({3}), std::out_of_range);
    // The five failed calls above have left the three root entries as they were.
    EXPECT_EQ(fresh.getNumEntries({}), 3);

    fresh.clear();
    EXPECT_EQ(fresh.getNumEntries({}), 0);
}

TEST_F(Menu, AnExceptionDuringAnEventClosesTheMenuAndStaysInside)
{
    openAt(Point(40, 30));
    // Set after opening, so the root level's creation is unaffected. The log throws on the
    // highlight; the menu catches it, closes, and lets nothing reach the sender of the mouse
    // event.
    log.throwOn = PopupMenuControlBase::eMnuEntryHighlighted;
    EXPECT_NO_THROW(hover(0, 0));
    EXPECT_FALSE(menu.isOpen());
}

TEST_F(Menu, ATreeEmptiedUnderAnOpenMenuShowsNoRowsInsteadOfThrowing)
{
    openAt(Point(40, 30));
    // The open level outlives the entries it shows. It reports 0 rows and a null entry, where the
    // menu's own lookup would throw for such a path, so drawing and ticks can go on.
    menu.clear();
    EXPECT_EQ(level(0)->getNumRows(), 0);
    EXPECT_EQ(level(0)->getMenuEntry(3), nullptr);
    EXPECT_NO_THROW(draw());
    EXPECT_NO_THROW(ticks(2));
}

}  // namespace PopupMenuControl_test
