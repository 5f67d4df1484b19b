// The preset browser's small controls and remaining bank view rules on the
// built skin: the menu's switches, tooltips and save rules per view mode,
// the bank tab's append button (a click appends once, a drag hands the
// current sound to a place), the resize bar, the search page's Return and
// reset, the shared panels of the list views, Option copies inside a bank,
// and the overwrite question of a replacing drop.
#include "PresetBrowserFixture.h"
#include "support/WaitUntil.h"

#include "gp/src/Common/MemoryStream_GP.h"

#include "src/gui/Browser/VaneBrowserControls_GUI.h"
#include "src/gui/Browser/VanePMToolBox_GUI.h"
#include "src/gui/Controls/HintTextBase_GUI.h"
#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/GUI/MenuControl_PM.h"
#include "src/pm/GUI/PresetSearchPage_PM.h"
#include "src/pm/GUI/ReiterControl_PM.h"
#include "src/pm/GUI/SavePresetSwitch_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace PresetBrowserControls_test {

using namespace browser_test;
using QZ::PM::GUI::DNDExplorerControl;

namespace {

// The accessors look their control up through form on each call instead of keeping it, because a
// test may destroy the form and open another. A reference taken from one of them is good only as
// long as that form.
struct BrowserControls : Browser {
    QZ::PM::GUI::MenuControl& menu() { return *form->getMenuControl(); }
    QZ::XGL::Control* menuButton(uint32_t id) { return menu().getSubControl(id); }
    QZ::PM::GUI::SavePresetSwitch& appendButton()
    {
        return *form->getReiterControl()->getSub<QZ::PM::GUI::SavePresetSwitch>(4);
    }
    // A null preset marks an empty place, so this counts the occupied places of the whole bank,
    // wherever they lie. Tests compare it before and after, which shows that something was added
    // without depending on where.
    int presetCount(QZ::PM::MGR::Bank& bank)
    {
        int n = 0;
        for (int i = 0; i < QZ::PM::MGR::Bank::kNumSlots; ++i)
            n += bank.getPreset(i) != nullptr ? 1 : 0;
        return n;
    }
    // A drag of the bank view's selected presets onto the middle of a cell
    // (replacing it), then the drop.
    void dragWithinBank(int to, bool copy)
    {
        // The payload is taken from the view's current selection, so the caller has to click the
        // cells to be dragged first. It is fetched before the drag-over, as the drop below hands
        // over this same object.
        const uint32_t format = form->getPresetDragDropHandle();
        UIA::DragDropData* payload = editor().onGetDragDropData(format);
        Rect cell;
        editor().getCellRect(to, cell);
        UIA::DragDropRequestEventData over;
        over.format = format;
        // Half the cell's height keeps the pointer away from the upper and lower parts, where a
        // drop would insert between cells instead of replacing this one.
        over.x = cell.x1 + 20;
        over.y = (cell.y1 + cell.y2) / 2;
        // Both assertions stand before the copy flag is set, so a failure that returns early
        // cannot leave the flag on for later tests. An ASSERT leaves only this helper; the calling
        // test goes on.
        ASSERT_TRUE(editor().onEvent(UIA::eEvtDragOver, &over));
        ASSERT_EQ(editor().getDropInfo(), std::make_pair(to, int(DNDExplorerControl::eDropReplace)));
        // The flag is static and stands in for a held Option key. It is set only around the drop
        // and cleared straight after, since a later drag would otherwise copy too.
        preset_test::TestBank::s_bCopyModifier = copy;
        editor().onSetDragDropData(format, payload);
        editor().onDragDropFinished(nullptr);
        preset_test::TestBank::s_bCopyModifier = false;
    }
};

// A null control and one of another class both give "-", because dynamic_cast yields null for
// either. A missing button therefore shows up as a readable text mismatch, not as a crash.
std::string hintOf(QZ::XGL::Control* control)
{
    auto* hinted = dynamic_cast<QZ::VANE::GUI::HintTextBase<QZ::XGL::SwitchControl>*>(control);
    return hinted != nullptr ? hinted->getHintTextString() : std::string("-");
}

} // namespace

TEST_F(BrowserControls, TheMenuShowsTheViewModeAndOffersTheBankButtonsInTheBankListOnly)
{
    // The four view switches and the mode each is on in.
    const std::vector<std::pair<uint32_t, uint32_t>> switches = {{5, 2}, {2, 3}, {4, 4}, {3, 5}};
    // Every mode is entered in turn, so each switch is seen off as well as on. Mode 1 is checked
    // for the hidden menu alone, as the switches and bank buttons mean nothing there.
    for (uint32_t mode = 1; mode <= 5; ++mode) {
        form->setViewMode(mode, true);
        if (mode == 1) {
            EXPECT_FALSE(menu().isVisible()) << "one bank alone shows no menu";
            continue;
        }
        // Each pair is a switch id and its mode. In mode 3, for example, switch 2 must read 1
        // while 5, 4 and 3 read 0; in mode 5 only switch 3 is on.
        for (const auto& [id, on] : switches)
            EXPECT_EQ(menu().getSwitchValue(id), on == mode ? 1u : 0u) << "switch " << id << " in mode " << mode;
        for (uint32_t id : {7u, 8u, 9u, 10u}) {
            ASSERT_NE(menuButton(id), nullptr);
            EXPECT_EQ(menuButton(id)->isVisible(), mode == 5) << "bank button " << id << " in mode " << mode;
        }
    }
    // Clicking a view switch changes the mode.
    EXPECT_TRUE(menu().onControlEvent(2, QZ::XGL::eCtlValueChanged, nullptr));
    // The loop ended in mode 5, so reaching 3 proves that the event for switch 2 changed the mode.
    EXPECT_EQ(form->getViewMode(), 3u);
}

TEST_F(BrowserControls, EveryButtonTellsWhatItDoes)
{
    const std::vector<std::pair<uint32_t, const char*>> menuHints = {
        {7, "Create new Bank"},     {15, "Load Bank"},         {8, "Save Preset and Bank"},
        {9, "Save Bank as"},        {3, "Manage Banks"},       {2, "Open Search Page"},
        {4, "Show current Search Result"}, {5, "Open Properties Page"}, {10, "Protect current Bank of changes"}};
    for (const auto& [id, text] : menuHints)
        EXPECT_EQ(hintOf(menuButton(id)), text) << "menu button " << id;
    auto& tab = *form->getReiterControl();
    // Ids are counted within the parent control: 3, 5 and 8 exist in the menu as well, but name
    // other buttons there.
    const std::vector<std::pair<uint32_t, const char*>> tabHints = {
        {3, "Create a new empty Preset"},
        {5, "Delete Presets"},
        {8, "Click to compare your changes to the original preset"}};
    for (const auto& [id, text] : tabHints)
        EXPECT_EQ(hintOf(tab.getSubControl(id)), text) << "tab button " << id;
    auto* append = tab.getSub<QZ::VANE::GUI::VaneSavePresetSwitch>(4);
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(append->getHintTextString(), "Click or Drag'n Drop here to append Presets");
    auto& search = *form->getPresetSearchPage();
    EXPECT_EQ(hintOf(search.getSubControl(10)), "Reset Search Page");
    EXPECT_EQ(hintOf(search.getSubControl(9)), "Go !");
}

TEST_F(BrowserControls, SaveIsOfferedOnlyWithSomethingToSave)
{
    // The bank buttons show in mode 5 only, so the whole save sequence runs there. After each
    // change to the bank the button states are refreshed by hand before they are read.
    form->setViewMode(5, true);
    menu().updateButtonValues();
    EXPECT_TRUE(menuButton(8)->isEnabled()) << "the sound differs from the preset (the small product always says so)";
    first->lockBank();
    menu().updateButtonValues();
    EXPECT_FALSE(menuButton(8)->isEnabled()) << "a protected bank does not take the sound";
    EXPECT_TRUE(menuButton(9)->isEnabled());
    // The bank is still locked here. Saving covers two things, the current sound and the bank's
    // own unsaved changes, and the lock rules out only the first, so the button comes back on.
    first->setCollectionModified(true, false);
    menu().updateButtonValues();
    EXPECT_TRUE(menuButton(8)->isEnabled()) << "but its unsaved changes can be saved";
    form->setViewMode(4, true);
    EXPECT_FALSE(menuButton(8)->isVisible()) << "outside the bank list the bank buttons go";
}

// The button decides between click and drag when the drag finishes: if its data was requested in
// between, somebody else took the sound and nothing is appended. Both paths start with the same
// control event.
TEST_F(BrowserControls, AClickOnAppendAppendsTheSoundOnceAndADragHandsItToAPlace)
{
    auto& tab = *form->getReiterControl();
    const int before = presetCount(*first);
    // A click: the append drag starts; nobody asks for its data.
    EXPECT_TRUE(tab.onControlEvent(4, QZ::XGL::eCtlValueChanged, nullptr));
    UIA::DragDropFinishedEventData finished;
    appendButton().onEvent(UIA::eEvtDragFinished, &finished);
    EXPECT_EQ(presetCount(*first), before + 1);
    // A second finish without a new control event must find nothing pending, or one click could
    // append twice.
    appendButton().onEvent(UIA::eEvtDragFinished, &finished);
    EXPECT_EQ(presetCount(*first), before + 1) << "appended once";

    // A drag onto the empty place 2 of the bank view: the view asks the
    // button for the current sound and stores it there; nothing is appended.
    form->setViewMode(1, true);
    EXPECT_TRUE(tab.onControlEvent(4, QZ::XGL::eCtlValueChanged, nullptr));
    UIA::DragDropGetDataEventData request;
    // This request is what turns the gesture into a drag. Without it the finish event further down
    // would append a preset, as in the first half of the test.
    EXPECT_TRUE(appendButton().onEvent(UIA::eEvtDragGetData, &request));
    auto* payload = dynamic_cast<QZ::PM::GUI::DragDropPreset*>(request.data);
    ASSERT_NE(payload, nullptr);
    EXPECT_TRUE(payload->isEditBuffer());
    UIA::DragDropRequestEventData over;
    over.format = form->getPresetDragDropHandle();
    // The centre of the cell gives a replacing drop even though place 2 is empty; nearer the upper
    // or lower edge the drop would insert between places.
    const Point place = centre(editor(), 2);
    over.x = place.x;
    over.y = place.y;
    ASSERT_TRUE(editor().onEvent(UIA::eEvtDragOver, &over));
    ASSERT_EQ(editor().getDropInfo(), std::make_pair(2, int(DNDExplorerControl::eDropReplace)));
    editor().onSetDragDropData(over.format, payload);
    appendButton().onEvent(UIA::eEvtDragFinished, &finished);
    EXPECT_NE(first->getPreset(2), nullptr) << "the place took the current sound";
    // The total is two above the start: one preset from the click and one from the drop. A third
    // would mean that the finish event had appended as well.
    EXPECT_EQ(presetCount(*first), before + 2) << "and nothing was appended";
}

TEST_F(BrowserControls, TheResizeBarMovesTheSplitOnlyWhileDragged)
{
    form->setViewMode(5, true);
    QZ::XGL::Control& bar = *form->getControlByID(8);
    // Sends one mouse event at the bar's present centre, shifted down by dy. The position is read
    // anew on each call because the bar moves with the split. Action 1 presses and 2 releases; for
    // a move it is ignored.
    auto mouse = [&bar](uint32_t event, int dy, int action) {
        const Rect r = bar.getPosition();
        if (event == UIA::eEvtMouseButton) {
            UIA::MouseButtonEventData e;
            e.x = (r.x1 + r.x2) / 2;
            e.y = (r.y1 + r.y2) / 2 + dy;
            e.button = 1;
            e.action = action;
            return bar.sendEvent(event, &e);
        }
        UIA::MouseMoveEventData e;
        e.x = (r.x1 + r.x2) / 2;
        e.y = (r.y1 + r.y2) / 2 + dy;
        return bar.sendEvent(event, &e);
    };
    const float ratio = form->getSplitRatio();
    // The same 40 pixel move is sent before and after the press, so the button state is the only
    // difference between the move that must do nothing and the one that must raise the ratio.
    mouse(UIA::eEvtMouseMove, 40, 0);
    EXPECT_FLOAT_EQ(form->getSplitRatio(), ratio) << "moving without a button moves nothing";
    EXPECT_TRUE(mouse(UIA::eEvtMouseButton, 0, 1));
    EXPECT_TRUE(mouse(UIA::eEvtMouseMove, 40, 0));
    const float dragged = form->getSplitRatio();
    EXPECT_GT(dragged, ratio);
    mouse(UIA::eEvtMouseButton, 300, 2); // released far outside the bar
    // A further move after the release would shift the split again if the bar still believed it
    // was being dragged.
    mouse(UIA::eEvtMouseMove, 80, 0);
    EXPECT_FLOAT_EQ(form->getSplitRatio(), dragged) << "the release ended the drag";
}

// The browser's state read back into the open browser keeps the ratio it
// was saved with, wherever the split stood when it was read.
TEST_F(BrowserControls, AStateReadIntoTheOpenBrowserKeepsItsSplitRatio)
{
    // reArrange takes the split as a pixel position, so the wanted fractions are multiplied by the
    // visible height. The ratio read back afterwards is the reference, not 0.6 itself.
    form->setViewMode(5, true);
    form->reArrange(int(0.6f * float(form->getVisibleSize().y)));
    const float saved = form->getSplitRatio();
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 64);
    form->getChunk(stream);
    form->reArrange(int(0.25f * float(form->getVisibleSize().y)));
    // Makes sure the split really went elsewhere before the state is read. From 0.6 to 0.25 is
    // nominally 0.35, well over the 0.2 asked for, so a load that did nothing could not pass the
    // last check.
    ASSERT_LT(form->getSplitRatio(), saved - 0.2f);
    // Writing left the stream at its end, so it is rewound before the same bytes are read back.
    stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    form->setChunk(stream);
    // The split sits on whole pixels, so a ratio that went through a pixel position can come back
    // slightly off; hence a tolerance and not equality.
    EXPECT_NEAR(form->getSplitRatio(), saved, 0.01f);
}

TEST_F(BrowserControls, ReturnSearchesOnlyWhileTheSearchPageIsShownAndResetEmptiesIt)
{
    // One Return event is sent twice to the same page object, first while another view is shown
    // and then in mode 3. Only the second may lead to mode 4, the search result.
    auto& page = *form->getPresetSearchPage();
    UIA::CharEventData enter;
    enter.character = '\r';
    form->setViewMode(1, true);
    page.sendEvent(UIA::eEvtChar, &enter);
    EXPECT_EQ(form->getViewMode(), 1u) << "hidden: no search";
    form->setViewMode(3, true);
    auto* name = page.getSub<QZ::XGL::TextEditControl>(11);
    ASSERT_NE(name, nullptr);
    name->setText("lead");
    page.sendEvent(UIA::eEvtChar, &enter);
    EXPECT_EQ(form->getViewMode(), 4u) << "shown: Return searches";
    // The search goes on after the view has already changed, so the number of results is read only
    // once the manager reports it finished. The wait polls every 5 milliseconds for at most 2
    // seconds.
    test_support::waitUntil(std::chrono::seconds(2), [&] { return !rig.manager().getIsSearchInProcess(); },
                            test_support::pauseBetweenPolls(std::chrono::milliseconds(5)));
    EXPECT_EQ(results().getNumCells(), 1);
    page.onControlEvent(10, QZ::XGL::eCtlValueChanged, nullptr);
    EXPECT_EQ(name->getText(), "");
}

TEST_F(BrowserControls, TheListViewsShareTheirPanelsLoadedOnceAndReleasedWithTheLast)
{
    using QZ::VANE::GUI::VanePMToolBox;
    // The count is static and shared by all the views, so it tells how many of them hold the
    // panels. The pictures must stay loaded until it falls to 0.
    EXPECT_EQ(VanePMToolBox::getInitCount(), 3) << "bank view, bank list and search result view";
    EXPECT_TRUE(VanePMToolBox::getSelectedPresetBackground().isPictureLoaded());
    // The form is taken out of the container before it is destroyed, so that the container is not
    // left with a pointer to a dead form.
    container.removeForm(form.get());
    form.reset();
    EXPECT_EQ(VanePMToolBox::getInitCount(), 0);
    EXPECT_FALSE(VanePMToolBox::getSelectedPresetBackground().isPictureLoaded()) << "released with the last view";
    // Opening again shows that release is not final: the count starts from 0 and the pictures are
    // loaded a second time.
    open();
    EXPECT_EQ(VanePMToolBox::getInitCount(), 3);
    EXPECT_TRUE(VanePMToolBox::getSelectedPresetBackground().isPictureLoaded()) << "loaded again";
}

TEST_F(BrowserControls, DraggingWithinTheBankMovesAndOptionCopies)
{
    form->setViewMode(1, true);
    // The click selects what the drag will carry. Place 2 is empty at the start, so the copy fills
    // a gap and Clean stands in both 0 and 2.
    clickCell(editor(), 0);
    dragWithinBank(2, true);
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 7),
              (std::vector<std::string>{"Clean", "Crunch", "Clean", "Lead", "Solo", "-", "-"}))
        << "Option copies";
    clickCell(editor(), 1);
    // Without the copy flag the source is emptied: Crunch leaves place 1 and appears in 6, while
    // the copy made before stays where it is.
    dragWithinBank(6, false);
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 7),
              (std::vector<std::string>{"Clean", "-", "Clean", "Lead", "Solo", "-", "Crunch"}))
        << "a plain drag moves";
}

TEST_F(BrowserControls, AReplacingDropIsRefusedWithoutAnAnswerAndAnsweredYesDuringADrag)
{
    form->setViewMode(1, true);
    // The dropped preset is Clean and the target is place 3, so the name found there afterwards
    // tells whether the overwrite took place.
    dropOntoLead();
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 4)[3], "Lead") << "no window to ask: no overwrite";

    // In a shown window, while the drag runs, the question answers yes
    // without showing.
    openAs<WindowedBrowserForm>(*this);
    form->setViewMode(1, true);
    UIA::DragDropManager::DragProcessDescr drag;
    drag.kind = 1;
    drag.format = form->getPresetDragDropHandle();
    // The drag process is global state, not part of the form. It has to run while the drop
    // happens, as that is what answers the question, and it is ended before the check so that
    // later tests start without one.
    UIA::DragDropManager::startDragProcess(drag);
    dropOntoLead();
    UIA::DragDropManager::endDragProcess();
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 4)[3], "Clean") << "the drop replaced Lead";
}

TEST_F(BrowserControls, AnEmptySearchResultSaysSoInTheMiddleOfItsFirstCell)
{
    QZ::PM::MGR::SearchQuery query;
    query.setName("no such sound");
    form->performSearch(query);
    test_support::waitUntil(std::chrono::seconds(2), [&] { return !rig.manager().getIsSearchInProcess(); },
                            test_support::pauseBetweenPolls(std::chrono::milliseconds(5)));
    ASSERT_EQ(form->getViewMode(), 4u);
    // There are no cells, yet the rectangle of cell 0 is still asked for below, because the
    // message is drawn where the first cell would be.
    ASSERT_EQ(results().getNumCells(), 0);
    draw();
    writeScreenshot(surface, "browser-noresults");
    Rect cell;
    results().getCellRect(0, cell);
    // The cell's picture is even along each row: text shows as pixels that
    // differ from their row's at the left end. The words stand in the middle
    // of the cell, clear of both ends.
    const auto inked = [this, &cell](int from, int to) {
        // Each pixel is compared with the one 4 pixels in from the left on its own row, so a
        // background that changes from row to row does not count as text. The range takes in from
        // and leaves out to.
        int n = 0;
        for (int y = cell.y1; y < cell.y2; ++y)
            for (int x = from; x < to; ++x)
                n += surface.getPixel(x, y) != surface.getPixel(cell.x1 + 4, y) ? 1 : 0;
        return n;
    };
    const int w = cell.x2 - cell.x1;
    // The middle third has to hold ink: in a cell 300 wide that is offsets 100 to 199. The two
    // strips below are 10 pixels wide and start 4 pixels in, which leaves out the cell's outermost
    // pixels.
    EXPECT_GT(inked(cell.x1 + w / 3, cell.x2 - w / 3), 10) << "\"no presets found\"";
    EXPECT_EQ(inked(cell.x1 + 4, cell.x1 + 14), 0);
    EXPECT_EQ(inked(cell.x2 - 14, cell.x2 - 4), 0);
}

}  // namespace PresetBrowserControls_test
