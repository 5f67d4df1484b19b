// The self-drawn popup menu: size and placement, the release guard after
// opening, choosing and its reports, sub-menus and paths, the overlay and a
// lost capture, the record, the class-wide look and the drawn box.
#include "MenuTestKit.h"

#include <stdexcept>

namespace PopupMenu_test {

using namespace xgl_test;

namespace {

// Fixture with one menu on a 200 x 150 form and a log of what that menu reports. Tests add
// entries, open the menu with openAndArm(), or with popup() when the release guard matters, then
// send mouse events and read back state and log.
struct Popup : FormSurface {
    Popup()
    {
        menu = place(new PopupMenu, 40);
        menu->addEventListener(&log);
    }
    // closeCascade() is static, so it closes whatever cascade a test left open. This body runs
    // before log and the form surface are destroyed, so a closing report still finds its listener
    // alive.
    ~Popup() override { PopupMenu::closeCascade(); }
    // Empty-text rows are as wide as their shadow and margins: 9 pixels.
    void addRows(PopupMenu& m, int n)
    {
        // Empty texts keep the expected rectangles independent of the font, and each row's user
        // data equals its index.
        for (int i = 0; i < n; ++i)
            m.addEntry("", nullptr, i);
    }
    // Opens the menu and sends the kReleaseTicks ticks after which a release counts as a choice.
    // Without them release() would be handled but choose nothing.
    void openAndArm(Point at = Point(10, 10))
    {
        menu->popup(at, &form, false, true);
        for (int i = 0; i < PopupMenu::kReleaseTicks; ++i)
            tick(*menu);
    }
    // Sends only a release, with no press before it, to the root menu. The point may also lie in
    // an open sub-menu, because the root handles the mouse for the whole cascade. Returns whether
    // the event was handled.
    bool release(const Point& p) { return click(*menu, p.x, p.y, kRelease); }
    PopupMenu* menu;
    ReportLog<PopupMenuEventData> log;
};

} // namespace

TEST_F(Popup, AnEmptyMenuIsNineByNine)
{
    // Starting from -1 shows that getContentSize() really writes the zeros. The 9 pixels of the
    // opened box are then margins and shadow alone.
    int w = -1, h = -1;
    menu->getContentSize(w, h);
    EXPECT_EQ(Point(w, h), Point(0, 0));
    menu->popup(Point(20, 30), &form, false, false);
    EXPECT_EQ(menu->getMenuRect(), Rect(20, 30, 29, 39));
    EXPECT_EQ(menu->getPosition(), menu->getMenuRect());
}

// A menu that would cross the right or bottom edge is moved back by the excess. Three rows of 12
// pixels plus 9 make a 9 x 45 box, so opening at (195, 140) would end at (204, 185) and the box
// moves to (191, 105). Negative positions are raised to 0.
TEST_F(Popup, PlacementCutsToTheSpaceAndPushesInside)
{
    // The form is 200 x 150.
    const struct {
        int rows;
        Point at;
        Rect rect;
        bool scrolling;
    } cases[] = {
        {3, Point(10, 10), Rect(10, 10, 19, 10 + 3 * kMenuRow + 9), false},
        {3, Point(195, 140), Rect(191, 105, 200, 150), false},
        {3, Point(-5, -8), Rect(0, 0, 9, 45), false},
        // Too tall: cut to the space height, 16 pixels wider, pushed up.
        {20, Point(10, 100), Rect(10, 0, 10 + 9 + 16, 150), true},
        {20, Point(190, 100), Rect(175, 0, 200, 150), true},
    };
    for (const auto& c : cases) {
        // The same menu serves every case, so the rows of the previous case must go first, and
        // closeCascade() below ends each opening before the next.
        menu->clear();
        addRows(*menu, c.rows);
        menu->popup(c.at, &form, false, false);
        EXPECT_EQ(menu->getMenuRect(), c.rect) << c.rows << " rows at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(menu->isScrolling(), c.scrolling);
        PopupMenu::closeCascade();
    }
    // The content of the scrolling menu leaves room for the bar.
    EXPECT_EQ(menu->getContentRect(), Rect(179, 4, 180, 145));
}

TEST_F(Popup, TheReleaseOfTheOpeningPressChoosesNothing)
{
    addRows(*menu, 3);
    menu->popup(Point(10, 10), &form, false, true);
    const Point row1 = menuRowPoint(*menu, 1);
    // Before each tick up to the limit, a release on a valid row is swallowed: handled, yet the
    // menu stays open. Only the release after the last tick chooses row 1.
    for (int i = 0; i < PopupMenu::kReleaseTicks; ++i) {
        EXPECT_TRUE(release(row1));
        EXPECT_TRUE(menu->isOpen()) << "after " << i << " ticks";
        tick(*menu);
    }
    EXPECT_TRUE(release(row1));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(menu->getSelectedIndex(), 1);
}

TEST_F(Popup, ChoosingReportsTheEntryThenTheClosingAndTogglesTheMark)
{
    addRows(*menu, 3);
    menu->setState(2, 1);
    // Each choice flips the mark between 1 and 2. Starting from 1, three choices give 2, 1 and 2,
    // so the state has to survive closing and reopening.
    for (int32_t expected : {2, 1, 2}) {
        log.log.clear();
        openAndArm();
        EXPECT_TRUE(release(menuRowPoint(*menu, 2)));
        // 100001 reports the chosen entry and 100101 the closing, in that order. Only the first
        // shows up in reports(), with the menu and index.
        EXPECT_EQ(log.events(), (std::vector<uint32_t>{100001, 100101}));
        ASSERT_EQ(log.reports().size(), 1u);
        EXPECT_EQ(log.reports()[0].index, 2);
        EXPECT_EQ(log.reports()[0].menu, menu);
        EXPECT_EQ(log.log[0].uiaEvent, 1000u);
        EXPECT_EQ(menu->getState(2), expected);
        EXPECT_EQ(PopupMenu::getMasterPopup(), nullptr);
    }
}

TEST_F(Popup, AClickOutsideClosesWithOnlyTheClosingReport)
{
    addRows(*menu, 3);
    openAndArm();
    // The menu covers (10, 10) to (19, 55), so this point is outside. A press is enough to close;
    // no release is needed.
    EXPECT_TRUE(click(*menu, 150, 140, kPress));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(log.events(), std::vector<uint32_t>{100101});
    EXPECT_EQ(menu->getSelectedIndex(), -1);
}

TEST_F(Popup, EntriesThatCannotBeChosenLeaveTheMenuOpen)
{
    menu->addEntry("", nullptr, 0);
    menu->addSeparator();
    menu->addEntry("", nullptr, 2);
    menu->disableEntry(2, true);
    menu->addEntry("", nullptr, 3);
    menu->setSubMenu(3, new PopupMenu);
    openAndArm();
    // Row 1 is a separator, row 2 is disabled and row 3 carries a sub-menu, which bars it from
    // being chosen even though that sub-menu is empty.
    for (int row : {1, 2, 3}) {
        EXPECT_TRUE(click(*menu, menuRowPoint(*menu, row).x, menuRowPoint(*menu, row).y, kPress));
        EXPECT_TRUE(menu->isOpen()) << row;
    }
    EXPECT_TRUE(log.events().empty());
    // Four entries make 3 the last valid index. Out of range, setState() refuses and getState()
    // answers 0.
    EXPECT_FALSE(menu->setState(4, 1));
    EXPECT_EQ(menu->getState(-1), 0);
}

TEST_F(Popup, HoveringOpensTheSubMenuAndAChoiceThereNamesItsPath)
{
    std::string path = "x";
    // With nothing selected the call fails but still overwrites the string, leaving just the
    // leading colon.
    EXPECT_FALSE(menu->getSelectedMenuAsPath(path));
    EXPECT_EQ(path, ":");

    menu->addEntry("Top", nullptr, 1);
    menu->addEntry("Root", nullptr, 2);
    auto* sub = new PopupMenu;
    sub->addEntry("Other", nullptr, 20);
    sub->addEntry("Entry", nullptr, 21);
    menu->setSubMenu(1, sub);
    openAndArm();
    const Rect rootRect = menu->getMenuRect();
    EXPECT_FALSE(moveTo(*menu, menuRowPoint(*menu, 0).x, rootRect.y1 + 1)); // the margin: no row
    EXPECT_TRUE(moveTo(*menu, menuRowPoint(*menu, 1).x, menuRowPoint(*menu, 1).y));
    ASSERT_TRUE(sub->isOpen());
    // The sub-menu starts one pixel right of the root and level with the row that opened it: 4
    // pixels of margin plus one row of 12 below the root's top.
    EXPECT_EQ(sub->getMenuRect().getTopLeft(), Point(rootRect.x2 + 1, rootRect.y1 + 4 + kMenuRow));
    // The root's control covers the cascade.
    EXPECT_EQ(menu->getPosition(), Rect(rootRect.x1, rootRect.y1, sub->getMenuRect().x2, sub->getMenuRect().y2));

    // The point lies in the sub-menu but the event goes to the root. The guard was already passed
    // when the root was armed, so the newly opened sub-menu needs no ticks of its own.
    EXPECT_TRUE(release(menuRowPoint(*sub, 1)));
    ASSERT_EQ(log.reports().size(), 1u);
    // The listener is on the root only, so a choice in a sub-menu is reported there, with the
    // sub-menu and the index within it.
    EXPECT_EQ(log.reports()[0].menu, sub);
    EXPECT_EQ(log.reports()[0].index, 1);
    EXPECT_FALSE(sub->isOpen());
    EXPECT_EQ(menu->getSelectedMenu(), sub);
    EXPECT_TRUE(menu->getSelectedMenuAsPath(path));
    EXPECT_EQ(path, ":Root:Entry");

    // Selects by user data rather than by index: 1 belongs to "Top". A value that no entry has,
    // such as 99 below, also clears the earlier selection.
    EXPECT_TRUE(menu->selectCascadeEntryFromUserData(1));
    EXPECT_TRUE(menu->getSelectedMenuAsPath(path));
    EXPECT_EQ(path, ":Top");
    EXPECT_FALSE(menu->selectCascadeEntryFromUserData(99));
    EXPECT_EQ(menu->getSelectedMenu(), nullptr);
}

TEST_F(Popup, MovingToAnotherRowClosesTheOpenSubMenu)
{
    menu->addEntry("Sub", nullptr, 1);
    menu->addEntry("Plain", nullptr, 2);
    auto* sub = new PopupMenu;
    sub->addEntry("Inner", nullptr, 3);
    menu->setSubMenu(0, sub);
    openAndArm();
    moveTo(*menu, menuRowPoint(*menu, 0).x, menuRowPoint(*menu, 0).y);
    ASSERT_TRUE(sub->isOpen());
    EXPECT_TRUE(moveTo(*menu, menuRowPoint(*menu, 1).x, menuRowPoint(*menu, 1).y));
    EXPECT_FALSE(sub->isOpen());
    EXPECT_EQ(menu->getHighlightedIndex(), 1);
}

TEST_F(Popup, AsOverlayItOpensInWindowCoordinatesAndALostCaptureClosesIt)
{
    FormManager manager;
    WindowlessContainer container(&manager);
    Form panel;
    panel.resize(Point(300, 200));
    panel.init();
    manager.addForm(&panel, true);
    manager.setFormPosition(panel, Point(50, 20));
    PopupMenu overlay;
    overlay.setID(41);
    addRows(overlay, 2);
    ReportLog<PopupMenuEventData> overlayLog;
    overlay.addEventListener(&overlayLog);

    // The position is relative to the panel, but the menu moves to the manager's overlay form,
    // which uses window coordinates: (10, 10) plus the panel's (50, 20) gives (60, 30).
    overlay.popup(Point(10, 10), &panel, true, true);
    EXPECT_TRUE(overlay.isOverlay());
    EXPECT_EQ(overlay.getForm(), &manager.getOverlayForm());
    EXPECT_EQ(overlay.getMenuRect().getTopLeft(), Point(60, 30));
    EXPECT_TRUE(overlay.hasMouseCapture());

    QZ::UIA::EventData lost;
    // The lost capture is announced to the manager, not to the menu, and must reach the overlay
    // from there. Closing then detaches the menu and hides the overlay form.
    manager.sendEvent(QZ::UIA::eEvtCancelTracking, &lost);
    EXPECT_FALSE(overlay.isOpen());
    EXPECT_EQ(overlayLog.events(), std::vector<uint32_t>{100101});
    EXPECT_EQ(overlayLog.log[0].uiaEvent, 100001u);
    EXPECT_EQ(overlay.getForm(), nullptr);
    EXPECT_FALSE(manager.getOverlayForm().isVisible());
    // Runs while the panel is still alive; being declared after the manager, the panel is
    // destroyed before it.
    manager.resetForms();
}

TEST_F(Popup, ARightPressOpensItInTheModesThatAllowIt)
{
    addRows(*menu, 2);
    const struct {
        PopupMenu::ePopupMode mode;
        bool right, left;
    } cases[] = {
        {PopupMenu::eOpenNever, false, false},
        {PopupMenu::eOpenRight, true, false},
        {PopupMenu::eOpenLeft, false, true},
        {PopupMenu::eOpenEither, true, true},
    };
    for (const auto& c : cases) {
        menu->setPopupMode(c.mode);
        // The last argument is the button, 2 for right and 1 for left. The closeCascade() calls
        // make each press meet a closed menu; otherwise the second would act on the one just
        // opened.
        EXPECT_EQ(click(*menu, 30, 40, kPress, 2), c.right) << c.mode;
        EXPECT_EQ(menu->isOpen(), c.right);
        PopupMenu::closeCascade();
        EXPECT_EQ(click(*menu, 30, 40, kPress, 1), c.left) << c.mode;
        EXPECT_EQ(menu->isOpen(), c.left);
        if (c.left) {
            EXPECT_EQ(menu->getMenuRect().getTopLeft(), Point(30, 40));
        }
        PopupMenu::closeCascade();
    }
}

TEST_F(Popup, TheWheelAndTheHandleScrollATallMenu)
{
    addRows(*menu, 20);
    openAndArm(Point(10, 0));
    ASSERT_TRUE(menu->isScrolling());
    // Offsets run from 0 down to this value. The view is 141 pixels high and the rows take 240, so
    // the lowest is -99, and the wheel step of -100 rows stops there.
    const int32_t lowest = menu->getContentRect().getHeight() - 20 * kMenuRow;
    QZ::UIA::MouseWheelEventData wheel;
    wheel.delta = -3;
    EXPECT_TRUE(menu->sendEvent(QZ::UIA::eEvtMouseWheel, &wheel));
    EXPECT_EQ(menu->getScrollOffset().y, -3 * kMenuRow);
    wheel.delta = -100;
    menu->sendEvent(QZ::UIA::eEvtMouseWheel, &wheel);
    EXPECT_EQ(menu->getScrollOffset().y, lowest);

    menu->setScrollOffset(Point());
    draw(); // lays out the scroll bar
    const Rect c = menu->getContentRect();
    // Ten pixels right of the content, within the 20 that separate it from the menu's right edge,
    // and near the top, where the handle sits at offset 0.
    const Point handle(c.x2 + 4 + 6, c.y1 + 4);
    EXPECT_TRUE(click(*menu, handle.x, handle.y, kPress));
    EXPECT_TRUE(moveTo(*menu, handle.x, handle.y + 30));
    // The bar stands for 240 pixels of rows in a shorter track, so dragging the handle 30 down
    // moves the content up by more than 30.
    EXPECT_LT(menu->getScrollOffset().y, -30);
    // Ending the drag chooses nothing.
    EXPECT_TRUE(release(Point(handle.x, handle.y + 30)));
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(log.events().empty());
}

TEST_F(Popup, TheRecordKeepsEntriesAndWritesDisabledOnesAsSeparators)
{
    menu->addEntry("Low", "caption", 7);
    menu->addSeparator();
    menu->addEntry("Gone", nullptr, 9);
    menu->disableEntry(2, true);
    Record record;
    ASSERT_TRUE(menu->write(record.out));
    PopupMenu copy;
    ASSERT_TRUE(copy.read(record.in()));
    ASSERT_EQ(copy.getEntryCount(), 3);
    EXPECT_EQ(copy.getEntry(0)->text, "Low");
    // The caption passed to addEntry() is not recorded; after reading, it equals the text.
    EXPECT_EQ(copy.getEntry(0)->caption, "Low");
    EXPECT_EQ(copy.getEntry(0)->userData, 7);
    // Entry 2 was a disabled command, but its text "Gone" is not written, so it comes back just
    // like the separator.
    for (int i : {1, 2}) {
        EXPECT_TRUE(copy.getEntry(i)->text.empty());
        EXPECT_EQ(copy.getEntry(i)->disabled, 1);
    }
}

TEST_F(Popup, NewerOrShortRecordsAreRefused)
{
    // The control base record, then the menu's: version, count, entries.
    auto header = [](Record& r, uint32_t version, uint32_t count) {
        Control base;
        base.write(r.out);
        r.out.writeU32(version);
        r.out.writeU32(count);
    };
    Record newer;
    header(newer, 2, 0);
    EXPECT_FALSE(PopupMenu().read(newer.in()));

    Record oldest;
    header(oldest, 0, 1);
    // An entry starts with a byte. After 1 nothing more follows, while after 0 come a text and a
    // number, as in the short record below.
    oldest.out.writeU8(1);
    PopupMenu fromOldest;
    EXPECT_TRUE(fromOldest.read(oldest.in()));
    EXPECT_EQ(fromOldest.getEntryCount(), 1);

    // A count far beyond the entries stored stops at the first failed read.
    Record shortRecord;
    header(shortRecord, 1, 0xFFFFFFFF);
    shortRecord.out.writeU8(0);
    shortRecord.out.writeString("One");
    shortRecord.out.writeS32(1);
    shortRecord.out.writeU8(0);
    shortRecord.out.writeString("Cut");
    PopupMenu cut;
    EXPECT_FALSE(cut.read(shortRecord.in()));
    // A failed read does not empty the menu: the complete "One" stays, and "Cut", whose number is
    // missing, is not added.
    EXPECT_EQ(cut.getEntryCount(), 1);
}

TEST_F(Popup, NewMenusTakeTheClassLookAndDrawWithIt)
{
    PopupMenu::init(1, 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, true);
    auto* styled = place(new PopupMenu, 42);
    // A menu copies the class look when it is constructed, so this call leaves styled unchanged.
    // It also matters for later menus, as the look is static and would otherwise keep the first
    // call's colours.
    PopupMenu::init(1, 0xFFB0B0B0, 0xFFFFFFFF, 0xFF0F0F0F, 0xFFF0F0F0, false);
    EXPECT_EQ(styled->getBackgroundColor(), 0xFF102030u);
    EXPECT_EQ(styled->getSelectionColor(), 0xFF405060u);
    EXPECT_EQ(styled->getShadowColor(), 0xFF708090u);
    EXPECT_EQ(styled->getContentColor(), 0xFFA0B0C0u);
    EXPECT_TRUE(styled->getUseSelectionFont());
    EXPECT_EQ(menu->getBackgroundColor(), 0xFFB0B0B0u);

    addRows(*styled, 2);
    styled->addSeparator();
    styled->popup(Point(20, 20), &form, false, true);
    // The highlight must be set before draw(), since the row 1 pixel below expects the selection
    // colour. With content starting at y 24, rows begin at 24, 36 and 48, and the separator line
    // is at 54.
    moveTo(*styled, menuRowPoint(*styled, 1).x, menuRowPoint(*styled, 1).y);
    draw();
    const Rect r = styled->getMenuRect(); // (20, 20, 29, 65)
    const Rect c = styled->getContentRect();
    const struct {
        Point p;
        uint32_t colour;
    } pixels[] = {
        {Point(r.x1, r.y1), kSurfaceColor},          // the body's corner is left out
        {Point(r.x1 + 1, r.y1), 0xFF102030},          // body
        {Point(r.x1, r.y1 + 1), 0xFF102030},
        {Point(r.x2 - 1, r.y1 + 3), 0xFF708090},      // right shadow
        {Point(r.x1 + 2, r.y2 - 1), 0xFF708090},      // bottom shadow
        {Point(r.x1, r.y2 - 1), kSurfaceColor},
        {Point(c.x1, c.y1 + 1), 0xFF102030},          // row 0
        {Point(c.x1, c.y1 + kMenuRow + 1), 0xFF405060},  // row 1, highlighted
        {Point(c.x1, c.y1 + 2 * kMenuRow + kMenuRow / 2), 0xFFA0B0C0}, // separator line
        {Point(c.x1, c.y1 + 2 * kMenuRow + 1), 0xFF102030},
    };
    for (const auto& px : pixels)
        EXPECT_EQ(pixel(px.p.x, px.p.y), px.colour) << px.p.x << "," << px.p.y;

    PopupMenu::closeCascade();
    draw();
    EXPECT_EQ(pixel(r.x1 + 1, r.y1), kSurfaceColor); // closed: nothing drawn
}

TEST_F(Popup, NoExceptionOfAListenerLeavesTheEventDispatch)
{
    // Throws at every report, so the release must still count as handled and the menu must still
    // close.
    struct Throwing : ControlListener {
        bool onControlEvent(uint32_t, uint32_t, ControlEventData*) override { throw std::out_of_range("no path"); }
    } throwing;
    addRows(*menu, 2);
    menu->addEventListener(&throwing);
    openAndArm();
    bool handled = false;
    EXPECT_NO_THROW(handled = release(menuRowPoint(*menu, 0)));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(menu->isOpen());
    // The listener is local to this test while the menu belongs to the fixture, so it has to be
    // removed before it goes out of scope.
    menu->removeEventListener(&throwing);
}

TEST_F(Popup, CloseMenuChoosesTheLastHighlightedRowOrOnlyCloses)
{
    addRows(*menu, 3);
    const struct {
        bool hover, choose;
        std::vector<uint32_t> events;
    } cases[] = {
        {true, true, {100001, 100101}},
        {true, false, {100101}},
        {false, true, {100101}},
    };
    // The last case follows two that hovered over row 1 and still reports no choice, so reopening
    // must forget the old highlight.
    for (const auto& c : cases) {
        log.log.clear();
        openAndArm();
        if (c.hover)
            moveTo(*menu, menuRowPoint(*menu, 1).x, menuRowPoint(*menu, 1).y);
        menu->closeMenu(c.choose);
        EXPECT_FALSE(menu->isOpen());
        EXPECT_EQ(log.events(), c.events) << c.hover << c.choose;
        // closeMenu() is called directly and not from an event, so the reports carry 0 as their
        // source event.
        for (const auto& entry : log.log)
            EXPECT_EQ(entry.uiaEvent, 0u);
        if (c.events.size() == 2) {
            EXPECT_EQ(log.reports()[0].index, 1);
        }
    }
}

}  // namespace PopupMenu_test
