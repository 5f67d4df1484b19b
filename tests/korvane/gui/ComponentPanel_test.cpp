// The component panel base: header IDs and hints, the right-click menu, the
// mouse on the background, the "switch off" step, the local-preset menu and
// the pollers.
#include "PanelRig.h"

#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/Framework/ComponentPreset_COMP.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/database/RackSelection_DB.h"
#include "uia/src/Services/ClipBoard_UIA.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Detail/MenuControl_XGL.h"

namespace ComponentPanel_test {

using namespace panel_test;
using QZ::XGL::PopupMenuControl;

namespace {

// The text is copied, not pointed to, so a list of rows can still be compared after the next right
// click has changed the menu.
struct Row {
    std::string text;
    int id;
    bool enabled;
};

// The menu rows under a path, sub-menu rows with id -1.
std::vector<Row> rows(const PopupMenuControl& menu, const std::list<int>& path)
{
    // Goes one level deep only. Each entry is looked up by its full path from the root, so path
    // {1} with i = 2 asks for {1, 2}, the third row of the second sub-menu. To list what lies
    // below a sub-menu row, call again with that row's index appended.
    std::vector<Row> out;
    for (int i = 0; i < menu.getNumEntries(path); ++i) {
        std::list<int> at = path;
        at.push_back(i);
        // The cast is unchecked: it relies on the menu holding nothing but CommonMenuEntry
        // objects, which carry the text and the user ID.
        const auto* entry = static_cast<const QZ::XGL::DETAIL::CommonMenuEntry*>(menu.getMenuEntry(at));
        const bool sub = entry->getMenuEntryType() == QZ::XGL::DETAIL::MenuEntry::eMenuEntrySubMenu;
        out.push_back({entry->getText(), sub ? -1 : int(entry->getUserID()), entry->isEnabled()});
    }
    return out;
}

// Puts text, order, command ID and enabling into one string such as "cut=5, paste=7(off)", so that
// a single comparison covers a whole menu and a failure prints all of it.
std::string describe(const std::vector<Row>& list)
{
    std::string out;
    for (const Row& r : list)
        out += (out.empty() ? "" : ", ") + r.text + "=" + std::to_string(r.id) + (r.enabled ? "" : "(off)");
    return out;
}

// The clipboard is shared state that a test can inherit. Plain text replaces whatever was there,
// so "paste" starts out disabled.
void clipboardWithoutRackComponents() { QZ::UIA::ClipBoard::setText("not components"); }

} // namespace

TEST_F(PanelTest, TheBaseHasNoHeaderControlsAndBindsNothing)
{
    // Binds the base class itself, without the header IDs that HeaderPanel adds, to pin down the
    // defaults a derived panel starts from. -1 stands for "no such control".
    ComponentUI& base = bind<ComponentUI>(amp);
    for (int id : {base.getPresetNameTextEditID(), base.getPresetButtonMenuID(), base.getSwitchToSmallViewID(),
                   base.getSwitchToMidViewID(), base.getSwitchToBigViewID(), base.getDeleteComponentSwitchID(),
                   base.getOnOffSwitchID(), base.getOnOffLamp()})
        EXPECT_EQ(id, -1);
    EXPECT_EQ(base.getNumPollers(), 0u);
    // The text is filled beforehand to show that a getter returning false leaves its argument
    // untouched.
    std::string text = "kept";
    EXPECT_FALSE(base.getPresetNameTextEditValue(text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(base.isControlUsable(-1));
}

TEST_F(PanelTest, HintsFollowTheViewMode)
{
    HeaderPanel& mid = bind();
    // The panel has no hint of its own for the on/off switch; the text comes from the control,
    // which names its parameter and value.
    EXPECT_EQ(mid.hint(33), "");
    std::string onOff;
    ASSERT_TRUE(mid.control<QZ::VANE::GUI::HintSwitch>(33)->getHintText(onOff));
    EXPECT_EQ(onOff, "On/Off: on") << "the on/off switch tells its parameter";
    EXPECT_EQ(mid.hint(32), "Delete");
    EXPECT_EQ(mid.hint(41), "Minimize");
    EXPECT_EQ(mid.hint(42), "Maximize");
    EXPECT_EQ(mid.hint(31), "Maximize");
    // The view mode is changed on the component, and init() runs again before the hint is read.
    // Switch 42 then has the opposite meaning: "Maximize" in the mid view, "Minimize" in the big
    // one.
    amp->initViewMode(Component::eBig);
    mid.init();
    EXPECT_EQ(mid.hint(42), "Minimize");
}

TEST_F(PanelTest, RegisteringBindsOnOffAndThePanelsControlsAndDisconnectUnbindsThemAll)
{
    HeaderPanel& p = bind();
    auto* onOff = p.control<QZ::VANE::GUI::VaneSwitchControl>(33);
    auto* knob = p.control<QZ::VANE::GUI::VaneSelectorControl>(60);
    // The two are "On/Off" on switch 33 and the level parameter on selector 60. The checks after
    // disconnect() look at the controls as well as the count, because a control that kept its
    // parameter would still point into the component.
    ASSERT_EQ(p.getNumPollers(), 2u);
    EXPECT_EQ(onOff->getParameter(), amp->getAudio()->findParameterByName("On/Off"));
    EXPECT_EQ(knob->getParameter(), amp->unit()->m_pLevel);
    p.disconnect();
    EXPECT_EQ(p.getNumPollers(), 0u);
    EXPECT_FALSE(onOff->hasParameter());
    EXPECT_FALSE(knob->hasParameter());
    // An unknown parameter or a control without poller binds nothing.
    EXPECT_FALSE(p.connectPoller(60, "No such"));
    // "Bass" is a parameter the amplifier does register, so here the refusal comes from control
    // 50, while in the line before it comes from the name.
    EXPECT_FALSE(p.connectPoller(50, "Bass"));
    EXPECT_EQ(p.getNumPollers(), 0u);
}

// Reading an initialised panel again from a record lets go of its bound
// controls before they are deleted (the record here does not exist).
TEST_F(PanelTest, CreatingAnInitialisedPanelAgainUnbindsBeforeTheControlsGo)
{
    HeaderPanel& p = bind();
    ASSERT_EQ(p.getNumPollers(), 2u);
    // The call fails, yet the pollers and control 60 are gone afterwards: the old content is torn
    // down before the record is read. Pointers to the panel's controls must not be kept across
    // create(), whatever it returns.
    EXPECT_FALSE(p.create(1));
    EXPECT_EQ(p.getNumPollers(), 0u);
    EXPECT_EQ(p.getControl(60), nullptr);
}

TEST_F(PanelTest, ContextMenuHoldsItsEntriesInOrderWithTheirEnabling)
{
    // Must come before the right click, since the enabling of "paste" is worked out from the
    // clipboard at that moment.
    clipboardWithoutRackComponents();
    HeaderPanel& p = bind();
    p.show(31, false); // no usable big-view switch
    PopupMenuControl& menu = db.panelUI().getContextMenu();
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    EXPECT_EQ(describe(rows(menu, {})), "View=-1, Edit=-1, switch off=4");
    EXPECT_EQ(describe(rows(menu, {0})), "minimize=0, normal=1, expert custom mode=2(off)");
    EXPECT_EQ(describe(rows(menu, {1})),
              "cut=5, copy=6, paste=7(off), clear selected=9, select all=8, delete component=3");
    // Rack components on the clipboard enable paste.
    QZ::UIA::ClipBoardFormat format{QZ::VANE::APP::KorvaneAppModuleBase::kComponentsClipboardType};
    // Four arbitrary bytes are enough: what enables "paste" is the clipboard type, not whether the
    // data could be read as components.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    QZ::UIA::ClipBoard::setData(format, bytes, 4);
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    EXPECT_TRUE(rows(menu, {1})[2].enabled);
    // A suspended component offers "switch on"; without on/off switch the
    // entry goes.
    amp->suspend();
    // Every change of state needs a new right click before the rows are read, because the menu
    // gets its texts and enabling when it is opened.
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    EXPECT_EQ(rows(menu, {}).back().text, "switch on");
    p.show(33, false);
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    EXPECT_EQ(rows(menu, {}).size(), 2u);
    // Leaves no component data behind on the shared clipboard for the tests that follow.
    clipboardWithoutRackComponents();
}

TEST_F(PanelTest, ContextMenuOpensOverLabelsAndTheBackgroundButNotOverOtherControls)
{
    HeaderPanel& p = bind();
    struct Case {
        Point at;
        bool opens;
    };
    for (const Case& c : {Case{Point(300, 90), true}, Case{Point(10, 50), true}, Case{Point(220, 60), false},
                          Case{Point(5, 5), false}})
        EXPECT_EQ(p.onMouseRDown(c.at, 0), c.opens) << c.at.x << "," << c.at.y;
}

TEST_F(PanelTest, FixedComponentsOfferNoCutCopyOrClear)
{
    HeaderPanel& p = bind<HeaderPanel>(db.rack().getAudioIn());
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    // The indices follow the order of the Edit menu: 0 is cut, 1 copy, 3 clear selected and 4
    // select all. A new entry in that menu shifts them.
    const auto edit = rows(db.panelUI().getContextMenu(), {1});
    EXPECT_FALSE(edit[0].enabled);
    EXPECT_FALSE(edit[1].enabled);
    EXPECT_FALSE(edit[3].enabled);
    EXPECT_TRUE(edit[4].enabled);
}

TEST_F(PanelTest, MenuLevelsAreStyledBeforeTheyOpen)
{
    HeaderPanel& p = bind();
    PopupMenuControl& menu = db.panelUI().getContextMenu();
    // The level is built by hand for the root path, so the styling can be checked without a menu
    // on the screen. The panel reaches it through the event data, which holds plain pointers; path
    // and level must therefore outlive the call.
    QZ::XGL::PopupMenuControlBase::tMenuLevel level(menu, {}, 0);
    QZ::XGL::PopupMenuControlBase::MenuEventData data;
    const std::list<int> path;
    data.path = &path;
    data.level = &level;
    EXPECT_TRUE(p.onControlEvent(QZ::VANE::DB::UIDatabaseKV::kContextMenuID, 100101, &data));
    EXPECT_EQ(int(level.getBackgroundDrawMode()), 3);
    EXPECT_EQ(level.getBackgroundPictureID(), 919u);
    EXPECT_EQ(level.getListDisabledColor(), 0x96F7F4EFu);
    EXPECT_TRUE(level.getListDrawDisabledOnTop());
    EXPECT_EQ(level.getPaneBorders(), Rect(8, 8, 8, 8));
}

TEST_F(PanelTest, ContextMenuCommandsReachTheComponentAndTheRack)
{
    HeaderPanel& p = bind();
    PopupMenuControl& menu = db.panelUI().getContextMenu();
    // The right click fills the shared context menu. The events below carry only a path, which is
    // resolved against those entries: {0, 0} is View, minimize and {1, 4} is Edit, select all.
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    QZ::XGL::PopupMenuControlBase::MenuEventData chosen;
    const std::list<int> minimize = {0, 0};
    chosen.path = &minimize;
    EXPECT_TRUE(p.onControlEvent(QZ::VANE::DB::UIDatabaseKV::kContextMenuID, 100001, &chosen));
    EXPECT_EQ(amp->getViewMode(), Component::eSmall);
    ASSERT_EQ(db.panelUI().scrolls.size(), 1u);
    EXPECT_EQ(db.panelUI().scrolls[0], std::make_pair(static_cast<Component*>(amp), true));
    // The sub-menu rows themselves are no command.
    const std::list<int> view = {0};
    chosen.path = &view;
    EXPECT_FALSE(p.onControlEvent(QZ::VANE::DB::UIDatabaseKV::kContextMenuID, 100001, &chosen));
    // "select all" selects the amplifier.
    const std::list<int> all = {1, 4};
    chosen.path = &all;
    EXPECT_TRUE(p.onControlEvent(QZ::VANE::DB::UIDatabaseKV::kContextMenuID, 100001, &chosen));
    EXPECT_TRUE(selection().getComponentSelected(amp));
    (void)menu;
}

TEST_F(PanelTest, SwitchOffIsOneNamedUndoStep)
{
    HeaderPanel& p = bind();
    // Makes sure the amplifier is on, so that the third top-level row, path {2}, reads "switch
    // off" and the step has a value to change.
    amp->resume();
    auto* onOff = amp->getAudio()->findParameterByName("On/Off");
    ASSERT_TRUE(p.onMouseRDown(Point(300, 90), 0));
    const int before = undo().getNumUndos();
    QZ::XGL::PopupMenuControlBase::MenuEventData chosen;
    const std::list<int> path = {2};
    chosen.path = &path;
    EXPECT_TRUE(p.onControlEvent(QZ::VANE::DB::UIDatabaseKV::kContextMenuID, 100001, &chosen));
    // Starts as the opposite of the expected value, so a getValue() that wrote nothing would fail
    // the check. The same holds after the undo, when it is still false and true is expected.
    bool on = true;
    onOff->getValue(on);
    EXPECT_FALSE(on);
    EXPECT_EQ(undo().getNumUndos(), before + 1);
    EXPECT_EQ(undo().getCurrentUndoName(), "Zeruz Amp On/Off");
    ASSERT_TRUE(undoOnce());
    onOff->getValue(on);
    EXPECT_TRUE(on);
}

TEST_F(PanelTest, AReleaseNearerThanFivePixelsSelects)
{
    HeaderPanel& p = bind();
    // A second amplifier gives the selection somewhere else to be, so a release that does not
    // select can be told from one that does.
    Component* other = db.getComponentsDatabase()->createComponent(int(controls_test::ZeruzStandIn::kTableID));
    db.rack().insertComponent(other, nullptr, true, false, true);
    struct Case {
        Point release;
        bool selects;
    };
    // The distance is the straight line from the press at (100, 50). (104, 53) is 4 across and 3
    // down, exactly 5, and does not select; (103, 52) is about 3.6 and does, although its offsets
    // add up to 5.
    for (const Case& c : {Case{Point(104, 50), true}, Case{Point(105, 50), false}, Case{Point(104, 53), false},
                          Case{Point(103, 52), true}}) {
        // Runs in each round, otherwise the amplifier selected by the round before would make a
        // failing release look like a success.
        selection().onComponentSelection(other, false, false); // only the other one selected
        p.onMouseLDown(Point(100, 50), 1);
        EXPECT_TRUE(p.onMouseLUp(c.release, 0));
        EXPECT_EQ(selection().getComponentSelected(amp), c.selects) << c.release.x << "," << c.release.y;
    }
}

TEST_F(PanelTest, AFivePixelDragStartsARackDragButNeverForFixedComponents)
{
    HeaderPanel& p = bind();
    p.onMouseLDown(Point(100, 50), 1);
    EXPECT_TRUE(p.onMouseLDrag(Point(100, 50), Point(104, 50), 1));
    EXPECT_TRUE(db.panelUI().drags.empty());
    // (100, 55) lies exactly five pixels from the press, so the limit itself already starts the
    // drag, while the four pixels before it did not.
    EXPECT_TRUE(p.onMouseLDrag(Point(104, 50), Point(100, 55), 1));
    ASSERT_EQ(db.panelUI().drags.size(), 1u);
    EXPECT_EQ(db.panelUI().drags[0], amp);

    HeaderPanel& fixed = bind<HeaderPanel>(db.rack().getAudioIn());
    fixed.onMouseLDown(Point(100, 50), 1);
    EXPECT_TRUE(fixed.onMouseLDrag(Point(100, 50), Point(100, 80), 1));
    // The list still holds only the amplifier's drag, although the fixed component was pulled 30
    // pixels.
    EXPECT_EQ(db.panelUI().drags.size(), 1u);
}

TEST_F(PanelTest, DoubleClickSwitchesBetweenSmallAndTheStoredView)
{
    HeaderPanel& p = bind();
    amp->initViewMode(Component::eBig);
    p.onMouseLDblClick(Point(100, 50), 1);
    EXPECT_EQ(amp->getViewMode(), Component::eSmall);
    p.onMouseLDblClick(Point(100, 50), 1);
    EXPECT_EQ(amp->getViewMode(), Component::eBig);
    // A stored small view opens to mid.
    amp->initViewMode(Component::eSmall);
    // With small as the stored view, going back to it would leave the component small and the
    // double click without effect; mid is the fallback.
    amp->storeViewMode();
    p.onMouseLDblClick(Point(100, 50), 1);
    EXPECT_EQ(amp->getViewMode(), Component::eMid);
}

TEST_F(PanelTest, HeaderSwitchesChangeTheViewAndDeleteRemoves)
{
    HeaderPanel& p = bind();
    EXPECT_TRUE(p.onControlEvent(31, 100001, nullptr));
    EXPECT_EQ(amp->getViewMode(), Component::eBig);
    EXPECT_TRUE(p.onControlEvent(41, 100001, nullptr));
    EXPECT_EQ(amp->getViewMode(), Component::eSmall);
    EXPECT_EQ(db.panelUI().scrolls.size(), 2u);
    EXPECT_FALSE(p.onControlEvent(50, 100001, nullptr));
    EXPECT_TRUE(p.onControlEvent(32, 100001, nullptr));
    EXPECT_FALSE(db.rack().isComponentInRack(amp));
    // The panel is let go before the undo changes the rack again. The check after it uses the same
    // pointer, so deleting must take the amplifier out of the rack without destroying it.
    panel.reset();
    ASSERT_TRUE(undoOnce());
    EXPECT_TRUE(db.rack().isComponentInRack(amp));
}

// ---- local presets

struct PresetPanelTest : PanelTest {
    // Two stored presets, A and B, of the amplifier.
    HeaderPanel& withPresets()
    {
        QZ::VANE::DB::LocalPresetsDB& presets = *db.getComponentsDatabase()->getLocalPresetsDB();
        const auto type = QZ::VANE::DB::ComponentsTable(amp->getComponentsTableID());
        // The list for the type has to exist first, because getPresetsList() is dereferenced below
        // without a check.
        presets.createList(type);
        for (const char* name : {"A", "B"}) {
            QZ::VANE::COMP::ComponentPreset preset;
            presets.createPreset(amp, preset);
            preset.m_sName = name;
            presets.getPresetsList(type)->push_back(preset);
        }
        return bind();
    }
    static QZ::XGL::PopupMenu& popup(HeaderPanel& p) { return p.control<QZ::XGL::ButtonMenuControl>(39)->getPopupMenu(); }
    static std::string entries(HeaderPanel& p)
    {
        // A preset's number is its place in the list, while the commands have negative numbers, so
        // the two cannot be confused: "A=0 B=1 | save as...=-16".
        std::string out;
        for (int i = 0; i < popup(p).getEntryCount(); ++i) {
            const auto* e = popup(p).getEntry(i);
            out += (out.empty() ? "" : " ") + (e->isSeparator() ? std::string("|") : e->text + "=" + std::to_string(e->userData));
        }
        return out;
    }
    // The user opens the menu and picks the entry at index.
    static void choose(HeaderPanel& p, int index)
    {
        // The order matters: opening may refill the menu, so the index is set after it, and the
        // final event makes the panel act on the index selected by then.
        p.onControlEvent(39, 100101, nullptr);
        popup(p).setSelectedIndex(index);
        p.onControlEvent(39, 100001, nullptr);
    }
    static std::string field(HeaderPanel& p) { return p.getTextEditText(); }
};

TEST_F(PresetPanelTest, TheMenuOffersSaveOverwriteAndDeleteByTheNameRule)
{
    HeaderPanel& p = withPresets();
    p.fillPresetMenu();
    EXPECT_EQ(entries(p), "A=0 B=1 | save as...=-16");
    choose(p, 1);
    EXPECT_EQ(field(p), "B");
    EXPECT_EQ(amp->getLastSelectedPresetNumber(), 1u);
    // The commands depend on the name in the text field at the time of filling. A stored name such
    // as "B" gets save, overwrite and delete, a new valid one only save, and one without a letter
    // "save as...".
    p.fillPresetMenu();
    EXPECT_EQ(entries(p), "A=0 B=1 | save=-15 overwrite=-14 delete=-13");
    struct Case {
        const char* name;
        const char* menu;
    };
    for (const Case& c : {Case{"Other", "A=0 B=1 | save=-15"}, Case{"123", "A=0 B=1 | save as...=-16"},
                          Case{"", "A=0 B=1 | save as...=-16"},
                          Case{"7a", "A=0 B=1 | save=-15"}}) {
        p.setTextEditText(40, c.name);
        p.fillPresetMenu();
        EXPECT_EQ(entries(p), c.menu) << c.name;
    }
}

TEST_F(PresetPanelTest, NextAndPreviousNeverWrapNorLandOnCommands)
{
    HeaderPanel& p = withPresets();
    choose(p, 1);
    p.fillPresetMenu(); // B, with save, overwrite and delete after it
    // B is the last preset at index 1, followed by the separator at 2 and the commands from 3 on.
    // Next must stay at 1 here, or it would step onto "save".
    popup(p).setSelectedIndex(1);
    p.doPresetNext();
    EXPECT_EQ(p.getSelectedMenuIndex(), 1);
    EXPECT_EQ(field(p), "B");
    p.doPresetPrev();
    EXPECT_EQ(p.getSelectedMenuIndex(), 0);
    EXPECT_EQ(field(p), "A");
    EXPECT_EQ(amp->getLastSelectedPresetNumber(), 0u);
    p.doPresetPrev();
    EXPECT_EQ(p.getSelectedMenuIndex(), 0);
}

TEST_F(PresetPanelTest, NamesOfPresetsAreValidOnlyWithALetter)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // One ASCII letter anywhere is enough, as in "12Z". Digits, punctuation and blanks do not
    // count, nor do bytes outside ASCII.
    for (const Case& c : {Case{"", false}, Case{"123", false}, Case{"-_ ", false}, Case{"a", true},
                          Case{"12Z", true}, Case{"\xC3\xA9", false}})
        EXPECT_EQ(ComponentUI::isPresetNameValid(c.name), c.valid) << c.name;
}

TEST_F(PresetPanelTest, APresetLoadShowsTheTemplateNameElseTheLastLocalPreset)
{
    HeaderPanel& p = withPresets();
    amp->setLastSelectedPresetNumber(0);
    p.onPresetLoad();
    EXPECT_EQ(field(p), "A");
    // The last preset number is still 0 at this point, so the second load shows that the template
    // name wins over it.
    amp->setComponentTemplateNameFromPreset("Template");
    p.onPresetLoad();
    EXPECT_EQ(field(p), "Template");
}

}  // namespace ComponentPanel_test
