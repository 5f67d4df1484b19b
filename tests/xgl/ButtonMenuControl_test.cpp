// The button menu: its entries from a comma list, where the menu opens,
// the reports before opening, press-drag-release and click-then-pick with
// their edit brackets, dismissal and Escape, the value setters, listener
// registration, the record, the caption drawn after a choice, and the
// registration of the button menu and shade area classes.
#include "MenuTestKit.h"

#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/ShadeAreaControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"

#include <memory>

namespace ButtonMenuControl_test {

using namespace xgl_test;

namespace {

// Presses, moves and releases go through the form manager to a button menu, and a log on the
// button records what it reports. A press sends the opening report, starts the edit and opens the
// menu; a later press or release on a menu row makes the choice, which sets the button's value and
// caption. The edit ends with the button's own gesture, so the choice falls inside the bracket in
// a drag and after it in a click. The popup location is shared by all button menus, so the fixture
// sets it and puts it back.
constexpr uint32_t kEditBegin = 100004;
constexpr uint32_t kEditEnd = 100005;
constexpr uint32_t kOpening = 100101;
// The numbers don't follow the order of sending: a drag reports 100101, 100004, 100001, 100005.
constexpr uint32_t kChosen = 100001;

struct ButtonMenu : ManagedSurface {
    ButtonMenu()
    {
        // With location 1 the menu opens under the button, its top-left corner at (10, 40), and
        // leaves the button uncovered.
        ButtonMenuControl::setDefaultPopupLocation(1);
        button = place(new ButtonMenuControl, 7);
        button->setPosition(Rect(10, 20, 90, 40));
        // The separator takes a row but no value: "High" is row 3 with value 2. Tests pass the row
        // to menuRowPoint and expect the value in reports.
        button->setMenuItems("Low,Mid,-,High");
        button->addEventListener(&log);
    }
    // The location outlives the fixture, so it goes back to 0 for whatever runs next.
    ~ButtonMenu() override { ButtonMenuControl::setDefaultPopupLocation(0); }
    PopupMenu& menu() { return button->getPopupMenu(); }
    // Through the form manager, as the window hands events on.
    bool mouse(int32_t x, int32_t y, uint32_t action)
    {
        QZ::UIA::MouseButtonEventData data = mouseButton(x, y, action);
        return manager.sendEvent(QZ::UIA::eEvtMouseButton, &data);
    }
    bool move(int32_t x, int32_t y)
    {
        QZ::UIA::MouseMoveEventData data;
        data.x = x;
        data.y = y;
        return manager.sendEvent(QZ::UIA::eEvtMouseMove, &data);
    }
    // Long enough for the menu to take a release.
    void waitForRelease() { frames(2 * PopupMenu::kReleaseTicks); }
    // Shorter than log.events(): the opening and edit events add no value here, so one choice
    // gives one entry.
    std::vector<uint32_t> values() const
    {
        std::vector<uint32_t> out;
        for (const SwitchEventData& r : log.reports())
            out.push_back(r.value);
        return out;
    }
    // The form owns the button, so the fixture doesn't delete it.
    ButtonMenuControl* button;
    ReportLog<SwitchEventData> log;
};

} // namespace

TEST_F(ButtonMenu, ConstructionLeavesTheSwitchAndTheMenuQuiet)
{
    ButtonMenuControl fresh;
    EXPECT_FALSE(fresh.getAutoOnOff());
    EXPECT_TRUE(fresh.getUseMenuItemAsCaption());
    // The menu's own mode is eOpenNever; it is the button that opens it on a press.
    EXPECT_EQ(fresh.getPopupMenu().getPopupMode(), PopupMenu::eOpenNever);
    EXPECT_EQ(fresh.getPopupMenu().getEntryCount(), 0);
}

TEST_F(ButtonMenu, MenuItemsFromACommaList)
{
    // Values count the entries that aren't separators, so "Low,Mid,-,High" gives 0, 1, -1, 2. A
    // comma at the end adds no entry, while one at the start makes an entry with empty text.
    const struct {
        const char* items;
        std::vector<std::string> entries; // "-" for a separator
        std::vector<int32_t> userData;    // -1 for a separator
        const char* back;
    } cases[] = {
        {"Low,Mid,-,High", {"Low", "Mid", "-", "High"}, {0, 1, -1, 2}, "Low,Mid,-,High"},
        {"", {}, {}, ""},
        {"Low,", {"Low"}, {0}, "Low"},
        {",Low", {"", "Low"}, {0, 1}, "Low"},
        {"-,-", {"-", "-"}, {-1, -1}, "-,-"},
    };
    for (const auto& c : cases) {
        // The same button is used for every case, so each list must replace the one before.
        button->setMenuItems(c.items);
        std::vector<std::string> entries;
        std::vector<int32_t> userData;
        for (int i = 0; i < menu().getEntryCount(); ++i) {
            const PopupMenu::Entry& e = *menu().getEntry(i);
            entries.push_back(e.isSeparator() ? "-" : e.text);
            userData.push_back(e.userData);
        }
        EXPECT_EQ(entries, c.entries) << '"' << c.items << '"';
        EXPECT_EQ(userData, c.userData) << '"' << c.items << '"';
        EXPECT_EQ(button->getMenuItems(), c.back) << '"' << c.items << '"';
    }
}

TEST_F(ButtonMenu, ThePopupLocationDecidesWhereTheMenuOpens)
{
    const struct {
        int32_t location;
        bool opens;
        Point at;
    } cases[] = {{0, true, Point(10, 20)}, {1, true, Point(10, 40)}, {2, false, {}}, {-1, false, {}}};
    // The location is read at the press, so a change reaches a button that already exists. 0 opens
    // the menu over the button at (10, 20), 1 below it at (10, 40), and values outside these two
    // open nothing.
    for (const auto& c : cases) {
        ButtonMenuControl::setDefaultPopupLocation(c.location);
        mouse(50, 30, kPress);
        EXPECT_EQ(menu().isOpen(), c.opens) << c.location;
        if (c.opens) {
            EXPECT_EQ(menu().getMenuRect().getTopLeft(), c.at) << c.location;
            EXPECT_EQ(menu().getForm(), &manager.getOverlayForm());
        }
        // The menu must be gone before the release and the next case, or it would take their mouse
        // events.
        PopupMenu::closeCascade();
        mouse(50, 30, kRelease);
    }
}

TEST_F(ButtonMenu, TheOpeningReportStopsAtTheFirstListenerThatTakesItAndTheMenuStillOpens)
{
    struct Filler : ControlListener {
        bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
        {
            if (event != kOpening)
                return false;
            const auto* opening = static_cast<PopupMenuEventData*>(data);
            menuWasOpen = opening->menu->isOpen();
            // Entries can still be added during this report: the four rows become five before the
            // menu opens.
            opening->menu->addEntry("Extra", nullptr, 3);
            return true;
        }
        // Starts as true, so that false proves the report arrived and came before the opening.
        bool menuWasOpen = true;
    } filler;
    // Listeners are asked in the order they were added, so the log is taken out and put back
    // behind the filler.
    button->removeEventListener(&log);
    button->addEventListener(&filler);
    button->addEventListener(&log);
    mouse(50, 30, kPress);
    EXPECT_FALSE(filler.menuWasOpen);
    EXPECT_TRUE(menu().isOpen());
    EXPECT_EQ(menu().getEntryCount(), 5);
    EXPECT_EQ(log.events(), std::vector<uint32_t>{kEditBegin}); // 100101 stopped at the filler
    // The filler is a local and the button outlives it, so it has to be removed here.
    button->removeEventListener(&filler);
}

TEST_F(ButtonMenu, PressDragReleaseChoosesWithinOneEditBracket)
{
    mouse(50, 30, kPress);
    ASSERT_TRUE(menu().isOpen());
    move(50, 35); // still on the button: the menu takes over the gesture
    const Point high = menuRowPoint(menu(), 3);
    move(high.x, high.y);
    EXPECT_EQ(menu().getHighlightedIndex(), 3);
    // Without the wait the menu would treat the release as the end of the opening click and stay
    // open.
    waitForRelease();
    mouse(high.x, high.y, kRelease);
    EXPECT_FALSE(menu().isOpen());
    // The choice comes before the release has ended the edit, so it lies inside the bracket.
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{kOpening, kEditBegin, kChosen, kEditEnd}));
    // The report carries the entry's value 2, not its row 3.
    EXPECT_EQ(values(), std::vector<uint32_t>{2});
    EXPECT_EQ(button->getValue(), 2u);
    EXPECT_EQ(button->getText(), "High");
    EXPECT_EQ(button->getEditCount(), 0);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonMenu, ClickThenPickEndsTheBracketAtTheReleaseAndReportsTheChoiceAfter)
{
    mouse(50, 30, kPress);
    // This release comes too soon after the press to count as a choice: it ends the edit and
    // leaves the menu open.
    mouse(50, 30, kRelease);
    EXPECT_TRUE(menu().isOpen());
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{kOpening, kEditBegin, kEditEnd}));
    waitForRelease();
    const Point mid = menuRowPoint(menu(), 1);
    // In a menu left open by a click, the press already chooses; no release is needed.
    mouse(mid.x, mid.y, kPress);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{kOpening, kEditBegin, kEditEnd, kChosen}));
    EXPECT_EQ(values(), std::vector<uint32_t>{1});
    EXPECT_EQ(button->getText(), "Mid");
}

TEST_F(ButtonMenu, ClosingWithoutAChoiceKeepsValueAndCaption)
{
    // Gives the button a value and a caption to keep; the setter adds nothing to the log.
    button->setValue(0);
    mouse(50, 30, kPress);
    mouse(50, 30, kRelease);
    waitForRelease();
    mouse(190, 140, kPress); // outside every menu
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{kOpening, kEditBegin, kEditEnd}));
    EXPECT_EQ(button->getValue(), 0u);
    EXPECT_EQ(button->getText(), "Low");
}

TEST_F(ButtonMenu, EscapeClosesTheMenuAndCancelsTheEdit)
{
    mouse(50, 30, kPress);
    QZ::UIA::KeyDownEventData escape;
    // The shift bit is set on purpose: the menu must know the key whatever modifiers come with it.
    escape.key = 1 | QZ::UIA::eModShift;
    EXPECT_TRUE(button->sendEvent(QZ::UIA::eEvtKeyDown, &escape));
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(PopupMenu::getMasterPopup(), nullptr);
    // The edit ends without a mouse release, and no choice is reported.
    EXPECT_EQ(log.events(), (std::vector<uint32_t>{kOpening, kEditBegin, kEditEnd}));
    escape.key = 2;
    EXPECT_FALSE(button->sendEvent(QZ::UIA::eEvtKeyDown, &escape)); // closed: not the menu's key
}

TEST_F(ButtonMenu, ARightPressWithLeftButtonOnlyDoesNothing)
{
    // The last argument is the mouse button; the other click in these tests leaves it at its
    // default.
    EXPECT_FALSE(click(*button, 50, 30, kPress, 2));
    EXPECT_FALSE(menu().isOpen());
    EXPECT_TRUE(log.events().empty());
}

TEST_F(ButtonMenu, TheValueSettersMoveSelectionAndCaptionSilently)
{
    // Row 3 now shows "Loud" for the item "High", which tells whether the caption follows the
    // shown text.
    menu().setString(3, "High", "Loud");
    const struct {
        uint32_t value;
        int32_t selected;
        const char* caption;
    } cases[] = {{2, 3, "Loud"}, {0, 0, "Low"}, {1, 1, "Mid"}, {9, -1, "Mid"}};
    for (const auto& c : cases) {
        button->setIndex(c.value);
        EXPECT_EQ(button->getValue(), c.value);
        EXPECT_EQ(menu().getSelectedIndex(), c.selected) << c.value;
        EXPECT_EQ(button->getText(), c.caption) << c.value;
    }
    // With the switch off, the value moves to 0 and the caption stays as it was.
    button->setUseMenuItemAsCaption(false);
    button->setValue(0);
    EXPECT_EQ(button->getText(), "Mid");
    EXPECT_TRUE(log.events().empty());
}

TEST_F(ButtonMenu, TheButtonListensToItsMenuOnceWhileOnAForm)
{
    EXPECT_EQ(menu().getListenerCount(), 1u);
    EXPECT_EQ(menu().getID(), 7u);
    // A second onInit must not register the button again, or a choice would reach it twice.
    button->onInit(&form);
    EXPECT_EQ(menu().getListenerCount(), 1u);
    // Taking the control off the form hands it to the caller and ends the listening; addControl
    // takes it back and starts it again.
    std::unique_ptr<Control> detached(form.detachControl(7));
    EXPECT_EQ(menu().getListenerCount(), 0u);
    form.addControl(detached.release());
    EXPECT_EQ(menu().getListenerCount(), 1u);
}

TEST_F(ButtonMenu, TheRecordFollowsTheSwitchRecord)
{
    // False is not the default, so the copy can only have it from the record.
    button->setUseMenuItemAsCaption(false);
    Record record;
    ASSERT_TRUE(button->write(record.out));
    ButtonMenuControl copy;
    ASSERT_TRUE(copy.read(record.in()));
    EXPECT_FALSE(copy.getUseMenuItemAsCaption());
    EXPECT_EQ(copy.getMenuItems(), "Low,Mid,-,High");

    // Older and newer versions, built by hand after a switch record.
    const struct {
        uint32_t version;
        bool ok;
        bool caption;
    } cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {3, false, true}};
    for (const auto& c : cases) {
        Record r;
        // The button menu's record starts with a whole switch record; its own version, the caption
        // byte and the menu follow in that order.
        SwitchControl().write(r.out);
        r.out.writeU32(c.version);
        if (c.version >= 2)
            r.out.writeU8(0);
        PopupMenu items;
        items.addEntry("One", nullptr, 0);
        items.write(r.out);
        ButtonMenuControl read;
        EXPECT_EQ(read.read(r.in()), c.ok) << c.version;
        EXPECT_EQ(read.getUseMenuItemAsCaption(), c.caption) << c.version;
        if (c.ok) {
            EXPECT_EQ(read.getMenuItems(), "One");
        }
    }
}

TEST_F(ButtonMenu, TheCaptionIsDrawnAfterAChoice)
{
    // A plain switch with the caption the choice gives, as the reference.
    auto* reference = place(new SwitchControl, 8);
    // The same 80 by 20 size as the button, so the two pixel lists can be compared one to one.
    reference->setPosition(Rect(10, 100, 90, 120));
    reference->setText("High");
    auto textPixels = [&](const Rect& r) {
        std::vector<uint32_t> out;
        for (int32_t y = r.y1; y < r.y2; ++y)
            for (int32_t x = r.x1; x < r.x2; ++x)
                out.push_back(pixel(x, y));
        return out;
    };
    draw();
    // Taken before the choice, to show that the caption really changes and doesn't merely match at
    // the end.
    const std::vector<uint32_t> before = textPixels(button->getPosition());
    mouse(50, 30, kPress);
    mouse(50, 30, kRelease);
    waitForRelease();
    const Point high = menuRowPoint(menu(), 3);
    // The press chooses and closes the menu, so the next draw shows both controls without it.
    mouse(high.x, high.y, kPress);
    draw();
    const std::vector<uint32_t> after = textPixels(button->getPosition());
    EXPECT_NE(after, before);
    EXPECT_EQ(after, textPixels(reference->getPosition()));
}

TEST_F(ButtonMenu, NoListenerExceptionLeavesTheButton)
{
    struct Throwing : ControlListener {
        bool onControlEvent(uint32_t, uint32_t, ControlEventData*) override { throw std::runtime_error("panel"); }
    } throwing;
    button->addEventListener(&throwing);
    bool handled = false;
    // The exception must stop inside the button, and the press must still count as handled.
    EXPECT_NO_THROW(handled = click(*button, 50, 30, kPress));
    EXPECT_TRUE(handled);
    button->removeEventListener(&throwing);
}

TEST(ToolkitRegistration, ShadeAreaAndButtonMenuAreMadeByTheirNames)
{
    // This test has no fixture, so it registers the classes itself and removes them at the end.
    registerStandardControls();
    const struct {
        const char* name;
        bool shade;
    } cases[] = {{"ShadeArea", true}, {"Shade Area", true}, {"ButtonMenu", false}};
    for (const auto& c : cases) {
        std::unique_ptr<Control> made(Control::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<ShadeAreaControl*>(made.get()) != nullptr, c.shade) << c.name;
        EXPECT_EQ(dynamic_cast<ButtonMenuControl*>(made.get()) != nullptr, !c.shade) << c.name;
        EXPECT_EQ(made->getObjectClassID(), c.name);
    }
    Control::unregisterAllControlClasses();
}

}  // namespace ButtonMenuControl_test
