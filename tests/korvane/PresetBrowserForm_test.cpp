// The product's preset browser offscreen on a small preset manager: the
// five view modes, the split, keys left to the host, the bank view, bank
// list and search result view at work, the product's look read back pixel
// by pixel, and screenshots of each view.
#include "PresetBrowserFixture.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "src/gui/Browser/VanePMToolBox_GUI.h"
#include "src/pm/GUI/DragDropBank_PM.h"
#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/GUI/InfoDialogWindow_PM.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"
#include "src/pm/GUI/MenuControl_PM.h"
#include "src/pm/GUI/PresetPropertyPage_PM.h"
#include "src/pm/GUI/PresetSearchPage_PM.h"
#include "src/pm/GUI/ReiterControl_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

namespace PresetBrowserForm_test {

using namespace browser_test;
using QZ::PM::GUI::DNDExplorerControl;
namespace UIA = QZ::UIA;


TEST_F(Browser, OpensAttachedInTheBankListView)
{
    // Nothing has set a view mode yet, so mode 5 is what the form opens in. The bank view has 128
    // cells although the bank was made with five places, while the list has just one for each of
    // the two banks.
    EXPECT_EQ(rig.manager().getView(), form.get());
    EXPECT_EQ(form->getViewMode(), 5u);
    EXPECT_EQ(editor().getNumCells(), 128);
    EXPECT_EQ(list().getNumCells(), 2);
    EXPECT_TRUE(list().isVisible());
    EXPECT_FALSE(results().isVisible());
    draw();
    writeScreenshot(surface, "browser-banklist");
}

TEST_F(Browser, ViewModesShowTheirControls)
{
    struct Case {
        uint32_t mode;
        bool properties, search, result, list, menu, tab, resize;
        const char* shot;
    };
    // Mode 1 shows the bank view alone. The resize bar belongs to modes 4 and 5, where a list
    // shares the height with the bank view; the two pages of modes 2 and 3 have the menu and tab
    // but no bar.
    const Case cases[] = {
        {1, false, false, false, false, false, false, false, "browser-onebank"},
        {2, true, false, false, false, true, true, false, "browser-properties"},
        {3, false, true, false, false, true, true, false, "browser-search"},
        {4, false, false, true, false, true, true, true, "browser-results"},
        {5, false, false, false, true, true, true, true, "browser-banklist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        form->setViewMode(c.mode, true);
        EXPECT_EQ(form->getViewMode(), c.mode);
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(form->getPresetPropertyPage()->isVisible(), c.properties);
        EXPECT_EQ(form->getPresetSearchPage()->isVisible(), c.search);
        EXPECT_EQ(results().isVisible(), c.result);
        EXPECT_EQ(list().isVisible(), c.list);
        EXPECT_EQ(form->getMenuControl()->isVisible(), c.menu);
        EXPECT_EQ(form->getReiterControl()->isVisible(), c.tab);
        EXPECT_EQ(form->getControl(8)->isVisible(), c.resize);
        // The form is 400 high, so the bank view ends at 381 in each mode, whatever stands above
        // it.
        EXPECT_EQ(editor().getPosition().y2, 400 - 19) << "the bank view fills the form to 19 above its bottom";
        draw();
        writeScreenshot(surface, c.shot);
    }
}

TEST_F(Browser, TheSplitStaysWithinItsLimits)
{
    struct Case {
        int position;
        float ratio;
        int listBottom;
    };
    // Menu 44 high: a list keeps 48 pixels below it and never ends within 150
    // of the bottom.
    const Case cases[] = {{200, 0.5f, 200}, {390, 0.75f, 250}, {120, 0.3f, 120}, {100, 0.25f, 100}};
    // The ratio is the position divided by the height of 400, so 120 gives 0.3. Position 390 would
    // give 0.975 but is held at 0.75; that is still 300 pixels, so the second limit ends the list
    // at 400 - 150 = 250. The stored ratio can therefore differ from where the list really ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        form->reArrange(c.position);
        EXPECT_FLOAT_EQ(form->getSplitRatio(), c.ratio);
        EXPECT_EQ(list().getPosition().y2, c.listBottom);
        EXPECT_EQ(editor().getPosition().y1, c.listBottom + 6 + 24) << "resize bar and tab below the list";
    }
    // 10 of 400 is 0.025, raised to the smallest ratio 0.1. That is 40 pixels, still inside the
    // menu, so the list's minimum height decides and it ends at 92.
    form->reArrange(10);
    EXPECT_FLOAT_EQ(form->getSplitRatio(), 0.1f);
    EXPECT_EQ(list().getPosition().y2, 44 + 48) << "a few places below the menu";
}

// The column views (the bank view, the search result) fit their columns to
// the list's width at every width and split: a column that begins in the
// cell area ends in it, and the whole columns shown fill it.
TEST_F(Browser, ColumnsFitTheListAtEveryWidthAndSplit)
{
    for (const uint32_t mode : {5u, 4u})
        for (const int width : {200, 260, 390, 520})
            for (const float ratio : {0.1f, 0.3f, 0.5f, 0.75f}) {
                // Names the combination in a failure message, since 32 of them run through the
                // same checks.
                SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(width) + " " + std::to_string(ratio));
                form->setViewMode(mode, false);
                container.resizeForm(*form, width, 400);
                // The split is set after the resize, so the columns are measured in the layout for
                // the new width.
                form->reArrange(int(ratio * 400));
                for (QZ::PM::GUI::ExplorerControl* view : {static_cast<QZ::PM::GUI::ExplorerControl*>(&editor()),
                                                           static_cast<QZ::PM::GUI::ExplorerControl*>(&results())}) {
                    // The results are hidden in mode 5, and a view without cells has no column to
                    // measure.
                    if (!view->isVisible() || view->getNumCells() == 0)
                        continue;
                    // Starts from the first column, so that the positions below are counted from
                    // the left edge of the work area.
                    view->scrollToCell(0);
                    const Rect work = view->getWorkArea();
                    int shown = 0, right = work.x1;
                    for (int column = 0; column < view->getNumCols(); ++column) {
                        Rect cell;
                        // Cells run down the columns, so column times cells per column is the top
                        // cell of each column, and its sides are the column's sides.
                        view->getCellRect(column * view->getNumCellsPerColumn(), cell);
                        // A column that begins at or past the right edge is not on screen, and
                        // those after it lie further right still.
                        if (cell.x1 >= work.x2)
                            break;
                        EXPECT_LE(cell.x2, work.x2) << "column " << column << " is cut at the right edge";
                        right = cell.x2;
                        ++shown;
                    }
                    EXPECT_GE(shown, 1);
                    // Whole-pixel columns can leave a remainder, so one pixel is allowed for each
                    // column shown. Three columns of 33 in a width of 100 end at 99, and anything
                    // from 97 up would pass.
                    EXPECT_GE(right, work.x2 - shown) << "the columns fill the list";
                }
            }
    // Back to the bank list at the usual size, so the screenshot doesn't depend on the last
    // combination of the loops.
    form->setViewMode(5, false);
    container.resizeForm(*form, 200, 400);
    form->reArrange(120);
    draw();
    writeScreenshot(surface, "browser-columns");
}

TEST_F(Browser, KeysAreLeftToTheHostInThePlugIn)
{
    // The key is one the explorer views know, so false means the form passes it on by choice and
    // not because the key is unknown to it.
    for (uint32_t event : {UIA::eEvtKeyDown, UIA::eEvtKeyUp, UIA::eEvtChar}) {
        UIA::KeyDownEventData key;
        key.key = QZ::PM::GUI::ExplorerControl::kKeyDown;
        EXPECT_FALSE(form->onEvent(event, &key));
    }
}

// ---- the bank view at work

TEST_F(Browser, SelectingAPresetLoadsIt)
{
    // The counter is compared with its value before the click, because the set-up may already have
    // caused loads.
    const int loads = rig.synth().m_iLoads;
    clickCell(editor(), 3);
    EXPECT_EQ(first->getSelectedPresetNumber(), 3);
    EXPECT_GT(rig.synth().m_iLoads, loads);
}

TEST_F(Browser, RenameInPlaceShowsTheMarkAsBlankAndEscapeChangesNothing)
{
    ASSERT_TRUE(editor().onEditCell(1));
    auto* edit = editor().getTextEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The stored name ends in the mark character 0x1F; the field shows a blank in its place, hence
    // the trailing space.
    EXPECT_EQ(edit->getText(), "Crunch ");
    Rect cell;
    editor().getCellRect(1, cell);
    EXPECT_EQ(edit->getPosition().y1, cell.y1 - 1);
    // The field stops 16 pixels short of the cell's right side.
    EXPECT_EQ(edit->getPosition().x2, cell.x2 - 16);
    draw();
    writeScreenshot(surface, "browser-rename");
    edit->setText("Heavy");
    // setText only fills the field, so the events are sent by hand. The value-changed event
    // carries the text over to the preset, and the mark is put back behind the name; the edit-end
    // event below only closes the field.
    EXPECT_TRUE(editor().onControlEvent(QZ::PM::GUI::BankControl::kTextEditID, QZ::XGL::eCtlValueChanged, nullptr));
    EXPECT_EQ(first->getPreset(1)->getName(), std::string("Heavy") + '\x1F');
    EXPECT_EQ(rig.undoName(), "change preset name");
    EXPECT_TRUE(editor().onControlEvent(QZ::PM::GUI::BankControl::kTextEditID, QZ::XGL::eCtlEditEnd, nullptr));
    EXPECT_FALSE(edit->isVisible());

    // This time edit-end comes without a value change before it, as when the user gives up, so the
    // typed text must be dropped.
    ASSERT_TRUE(editor().onEditCell(3));
    edit->setText("Nothing");
    editor().onControlEvent(QZ::PM::GUI::BankControl::kTextEditID, QZ::XGL::eCtlEditEnd, nullptr);
    EXPECT_EQ(first->getPreset(3)->getName(), std::string("Lead") + '\x1F');
}

TEST_F(Browser, ContextMenusByCondition)
{
    using Entries = std::vector<std::string>;
    EXPECT_EQ(menuOf(editor(), 0),
              (Entries{"rename", "cut", "copy", "paste", "delete", "select all", "Clean-up (erase empty)"}));
    // With two places marked, the entry for saving the selection appears as the seventh, at index
    // 6, just before the clean-up.
    clickCell(editor(), 0);
    clickCell(editor(), 1, UIA::eModShift);
    EXPECT_EQ(menuOf(editor(), 0).at(6), "save selection as bank(s)");
    first->lockBank();
    // A locked bank loses the entries that would change its presets: rename, cut, paste and
    // delete.
    EXPECT_EQ(menuOf(editor(), 0), (Entries{"copy", "select all", "save selection as bank(s)", "Clean-up (erase empty)"}));
    form->setViewMode(5, true);
    EXPECT_EQ(menuOf(list(), 0), (Entries{"remove bank (delete from disk)", "load a bank", "refresh bank list"}));
    EXPECT_TRUE(list().canContextMenu(centre(list(), 0)));
    EXPECT_FALSE(list().canContextMenu(centre(list(), 1))) << "only over the selected place";
}

TEST_F(Browser, CopyAndPasteKeepTheOrderAndDeleteEmptiesTheMarkedPlaces)
{
    clickCell(editor(), 0);
    clickCell(editor(), 1, UIA::eModShift);
    editor().onMenuCommandCopy();
    // Place 6 leaves place 5 empty between the old presets and the pasted ones, so the expected
    // list shows both the start and the order of the paste. An empty place reads as "-".
    clickCell(editor(), 6);
    editor().onMenuCommandPaste();
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 8),
              (std::vector<std::string>{"Clean", "Crunch", "-", "Lead", "Solo", "-", "Clean", "Crunch"}));
    EXPECT_EQ(rig.undoName(), "insert clipboard");
    clickCell(editor(), 3);
    clickCell(editor(), 4, UIA::eModShift);
    // The places stay where they are and are only emptied; nothing moves up to close the gap.
    editor().onMenuCommandDelete();
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 5), (std::vector<std::string>{"Clean", "Crunch", "-", "-", "-"}));
    EXPECT_EQ(rig.undoName(), "delete presets");
}

TEST_F(Browser, PresetsDraggedOntoABankOfTheListMoveThere)
{
    clickCell(editor(), 0);
    clickCell(editor(), 1, UIA::eModShift);
    const uint32_t format = form->getPresetDragDropHandle();
    // The drag is played by hand in the order of a real one: the source view makes the payload,
    // the target judges the drag-over, takes the data, and the source is then told that the drag
    // is finished.
    QZ::UIA::DragDropData* payload = editor().onGetDragDropData(format);
    ASSERT_NE(payload, nullptr);
    UIA::DragDropRequestEventData over;
    over.format = format;
    const Point target = centre(list(), 1);
    over.x = target.x;
    // Slightly above the middle of the cell, where the answer must still be a drop on the bank and
    // not between two banks.
    over.y = target.y - 4;
    EXPECT_TRUE(list().onEvent(UIA::eEvtDragOver, &over));
    EXPECT_EQ(list().getDropInfo(), std::make_pair(1, int(DNDExplorerControl::eDropReplace)))
        << "presets drop anywhere on a place holding a bank";
    draw();
    writeScreenshot(surface, "browser-drag");
    list().onSetDragDropData(format, payload);
    editor().onDragDropFinished(nullptr);
    // Although the drop information says replace, the target bank keeps Bass and takes the two
    // presets behind it. They leave empty places in the source bank, since this is a move.
    EXPECT_EQ(preset_test::PresetRig::slots(*second, 3), (std::vector<std::string>{"Bass", "Clean", "Crunch"}));
    EXPECT_EQ(preset_test::PresetRig::slots(*first, 2), (std::vector<std::string>{"-", "-"}));
}

TEST_F(Browser, BanksAreNeverDroppedAtOrAfterTheLastPlace)
{
    const uint32_t format = form->getBankDragDropHandle();
    // With two banks the last place is 1, so a bank can be inserted only before place 0. Replacing
    // a bank by a dragged one is refused even there.
    EXPECT_TRUE(list().canElementsBeInserted(format, 0));
    EXPECT_FALSE(list().canElementsBeInserted(format, 1));
    EXPECT_FALSE(list().canElementsBeReplaced(format, 0));
}

TEST_F(Browser, SearchResultsLeadBackToTheirSourceBank)
{
    QZ::PM::MGR::SearchQuery query;
    query.setName("lead");
    // The query is in lower case and still has to find "Lead". The search can go on after this
    // call returns, so the test polls for up to two seconds.
    form->performSearch(query);
    test_support::waitUntil(std::chrono::seconds(2), [&] { return !rig.manager().getIsSearchInProcess(); },
                            test_support::pauseBetweenPolls(std::chrono::milliseconds(5)));
    // The wait may end by running out of time, so the state is asked again before the results are
    // read.
    ASSERT_FALSE(rig.manager().getIsSearchInProcess());
    EXPECT_EQ(form->getViewMode(), 4u);
    ASSERT_EQ(results().getNumCells(), 1);
    std::string text;
    results().getCellText(0, text);
    EXPECT_EQ(text, std::string("Lead") + '\x1F' + " (Factory)");
    // Moves to the other bank first; otherwise the command could do nothing and the checks on the
    // selection would still pass.
    rig.manager().selectBank(1, false);
    EXPECT_TRUE(results().onContextMenuCommand(0, "load source bank", QZ::PM::GUI::SearchResultView::kLoadSourceBank,
                                               Point()));
    EXPECT_EQ(rig.manager().getSelectedBankNumber(), 0);
    EXPECT_EQ(first->getSelectedPresetNumber(), 3);
    draw();
    writeScreenshot(surface, "browser-results");
}

// ---- the product's look, pixel by pixel

namespace {

// Lays src over an opaque dst, channel by channel, and gives an opaque result. Adding 127 rounds
// the division instead of cutting it off: 0x64FF0000 over black has alpha 100, so red is (255 *
// 100 + 127) / 255 = 100.
uint32_t blend(uint32_t dst, uint32_t src)
{
    const uint32_t a = src >> 24;
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Allows a difference of 3 in each colour channel for rounding in the real drawing, and ignores
// alpha. The channels are made int before subtracting, since an unsigned difference below zero
// would wrap to a huge number.
bool near(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

} // namespace

TEST_F(Browser, VeilSelectionPictureGridAndLockedColour)
{
    form->setViewMode(1, true);
    draw();
    Rect selected, other;
    editor().getCellRect(0, selected);
    editor().getCellRect(10, other);
    // An unselected cell is the background under a quarter-opaque veil; the
    // gap right of it shows the background alone.
    const int y = other.y1 + 6;
    // The background is read from the drawn surface, so the expected colours follow the skin
    // instead of being fixed here.
    const uint32_t gap = surface.getPixel(other.x2 + 1, y);
    EXPECT_TRUE(near(surface.getPixel(other.x2 - 4, y), blend(gap, QZ::VANE::GUI::VanePMToolBox::kVeilColor)));
    // The selected cell shows picture 488 stretched over it.
    Picture alone;
    // The picture is drawn with the same rectangle on a bitmap large enough to hold it, so both
    // pixels are read at the same coordinates. The match is exact, without the tolerance used for
    // blended colours.
    alone.setSize(400, 400, true);
    alone.clear(0xFF000000);
    QZ::VANE::GUI::VanePMToolBox::drawPanel(QZ::VANE::GUI::VanePMToolBox::getSelectedPresetBackground(), alone,
                                            selected);
    EXPECT_EQ(surface.getPixel(selected.x2 - 4, selected.y1 + 6), alone.getPixel(selected.x2 - 4, selected.y1 + 6));
    // The dotted grid: a dot every fifth pixel, 2 above each row, from half a
    // spacing left of the first column.
    const int dotY = selected.y1 - 2;
    // The dots checked lie at -1 and +4 from the cell's left side, five apart. The pixel at +1
    // falls between them and must not have the grid's colour.
    EXPECT_EQ(surface.getPixel(selected.x1 - 1, dotY), QZ::VANE::GUI::VanePMToolBox::kGridColor);
    EXPECT_EQ(surface.getPixel(selected.x1 + 4, dotY), QZ::VANE::GUI::VanePMToolBox::kGridColor);
    EXPECT_NE(surface.getPixel(selected.x1 + 1, dotY), QZ::VANE::GUI::VanePMToolBox::kGridColor);
    // A locked bank covers its cells with translucent grey under the veil.
    first->lockBank();
    // The cells are marked for redrawing so that the draw below paints them in their locked state.
    editor().invalidate(0);
    draw();
    // The nested blend keeps the drawing order, grey first and the veil on top. The other way
    // round would give a different colour.
    EXPECT_TRUE(near(surface.getPixel(other.x2 - 4, y), blend(blend(gap, 0x32969696), QZ::VANE::GUI::VanePMToolBox::kVeilColor)));
    writeScreenshot(surface, "browser-locked");
}

TEST_F(Browser, ADropMarkerWarnsOfTheReplacedCell)
{
    form->setViewMode(1, true);
    draw();
    Rect cell;
    editor().getCellRect(3, cell);
    // Taken before the drag starts, as the ground on which the marker's red is laid.
    const uint32_t before = surface.getPixel(cell.x2 - 4, cell.y1 + 6);
    UIA::DragDropRequestEventData over;
    over.format = form->getPresetDragDropHandle();
    over.x = cell.x1 + 20;
    // Half the cell's height, so the drop is read as a replacement; a marker between cells would
    // not tint this pixel.
    over.y = (cell.y1 + cell.y2) / 2;
    EXPECT_TRUE(editor().onEvent(UIA::eEvtDragOver, &over));
    EXPECT_EQ(editor().getDropInfo(), std::make_pair(3, int(DNDExplorerControl::eDropReplace)));
    draw();
    EXPECT_TRUE(near(surface.getPixel(cell.x2 - 4, cell.y1 + 6), blend(before, 0x64FF0000)));
    writeScreenshot(surface, "browser-dropmarker");
}

// ---- pages, tab, menu and questions

TEST_F(Browser, APropertyEditIsOneUndoStepAndAnUnchangedNameIsLeftAlone)
{
    form->setViewMode(2, true);
    auto& page = *form->getPresetPropertyPage();
    auto* author = page.getSub<QZ::XGL::TextEditControl>(26);
    ASSERT_NE(author, nullptr);
    const std::string stored = first->getPreset(0)->getName();
    author->setText("Ann");
    // setText doesn't stand for a user's edit here, so the event is sent by hand with the id of
    // the changed field.
    page.onControlEvent(26, QZ::XGL::eCtlValueChanged, nullptr);
    EXPECT_EQ(first->getPreset(0)->getAuthor(), "Ann");
    // The stored name carries the mark character, so writing the field's text back without need
    // could alter it.
    EXPECT_EQ(first->getPreset(0)->getName(), stored) << "the name field showed the same name";
    EXPECT_EQ(rig.undoName(), "change properties");
    // A single undo brings the empty author back, so the edit was recorded as one step.
    EXPECT_TRUE(rig.undoStep());
    EXPECT_EQ(first->getPreset(0)->getAuthor(), "");
    draw();
    writeScreenshot(surface, "browser-properties");
}

TEST_F(Browser, AnEmptyPlaceShowsThePageEmpty)
{
    form->setViewMode(2, true);
    // Place 2 is the one the fixture leaves empty between Crunch and Lead.
    clickCell(editor(), 2);
    auto& page = *form->getPresetPropertyPage();
    EXPECT_EQ(page.getFieldText(11), "<no preset>");
    EXPECT_EQ(page.getSub<QZ::XGL::TextPanelControl>(17)->getText(), "<none>");
}

TEST_F(Browser, TheLastChangeIsShownInLocalTime)
{
    const long stored = 1700000000;
    std::time_t t = stored;
    std::tm local{};
    // The expected text goes through the C library's own conversion, so the test holds in any time
    // zone. asctime_r ends its text with a line break, which getDateString must return too.
    localtime_r(&t, &local);
    char expected[64];
    asctime_r(&local, expected);
    EXPECT_EQ(QZ::PM::GUI::PresetPropertyPage::getDateString(stored), expected);
}

TEST_F(Browser, TheSearchPageOffersTheYearsSinceTwoThousandThree)
{
    auto& page = *form->getPresetSearchPage();
    // 2003 to 2026 are 24 years, and one entry stands before them, so "2003" is at index 1. The
    // year is passed in, which keeps the test independent of the clock.
    page.initYearMenu(2026);
    auto* years = page.getSub<QZ::XGL::ButtonMenuControl>(23);
    ASSERT_NE(years, nullptr);
    EXPECT_EQ(years->getPopupMenu().getEntryCount(), 1 + 24);
    EXPECT_EQ(years->getPopupMenu().getEntry(1)->text, "2003");
    // A year before 2003 leaves only the leading entry. It also shows that a second call replaces
    // the old entries instead of adding to them.
    page.initYearMenu(2002);
    EXPECT_EQ(years->getPopupMenu().getEntryCount(), 1);
    page.initBankMenu();
    auto* banks = page.getSub<QZ::XGL::ButtonMenuControl>(17);
    EXPECT_EQ(banks->getPopupMenu().getEntry(0)->text, "All");
    // "All" comes first, so each bank stands one index later than in the manager: bank 1 is entry
    // 2.
    EXPECT_EQ(banks->getPopupMenu().getEntry(2)->text, "Mine");
}

TEST_F(Browser, TheBankTabShowsTheBankAndMakesANewPreset)
{
    auto& tab = *form->getReiterControl();
    // The panels are brought up to date before they are read. The bank number is shown counting
    // from 1, so bank 0 reads "1".
    tab.invalidate(0);
    EXPECT_EQ(tab.getSub<QZ::XGL::TextPanelControl>(6)->getText(), "1");
    EXPECT_EQ(tab.getSub<QZ::XGL::TextPanelControl>(7)->getText(), "Factory");
    EXPECT_TRUE(tab.onControlEvent(3, QZ::XGL::eCtlValueChanged, nullptr));
    // The place is asked for after the click because the new preset becomes the selected one,
    // wherever it was put.
    const int selected = first->getSelectedPresetNumber();
    EXPECT_EQ(first->getPreset(selected)->getName(), std::string("new preset") + '\x1F');
}

TEST_F(Browser, TheSearchLampActsOnEveryEleventhTick)
{
    auto& menu = *form->getMenuControl();
    int acted = 0;
    // 33 ticks in a row hold three multiples of eleven wherever the tick counter stood at the
    // start, so the count doesn't depend on earlier ticks.
    for (int tick = 0; tick < 33; ++tick) {
        const uint32_t before = menu.getSwitchValue(6);
        // The lamp is lit before each tick so that acting can be seen as a change to 0, then gets
        // its former value back.
        menu.setSwitchValue(6, 1);
        menu.flashSearchLamp();
        acted += menu.getSwitchValue(6) == 0 ? 1 : 0;
        menu.setSwitchValue(6, before);
    }
    EXPECT_EQ(acted, 3) << "no search runs: the lamp goes dark when it acts";
}

TEST_F(Browser, TheInfoDialogShowsTheButtonsItsFlagsAskFor)
{
    QZ::XGL::Form dialog;
    dialog.setResourceManager(&resources);
    ASSERT_TRUE(dialog.create(QZ::PM::GUI::InfoDialogWindow::kFormID));
    dialog.init();
    // Both places are copied before setUpForm runs, because it moves the buttons.
    const Rect cancelPlace = dialog.getControl(4)->getPosition();
    const Rect noPlace = dialog.getControl(5)->getPosition();
    QZ::PM::GUI::InfoDialogWindow::setUpForm(dialog, 17, "A new Controller was added to your controller preferences page.");
    EXPECT_TRUE(dialog.getControl(7)->isVisible());
    EXPECT_FALSE(dialog.getControl(4)->isVisible());
    EXPECT_EQ(dialog.getControl(7)->getPosition(), cancelPlace) << "a lone acknowledge takes cancel's place";
    EXPECT_TRUE(dialog.getControl(1)->isVisible());
    // Set up a second time on the same dialog: the acknowledge button shown by the first call must
    // be hidden again, so no state may carry over.
    QZ::PM::GUI::InfoDialogWindow::setUpForm(dialog, 28, "You are about to overwrite a preset. Continue Anyway?");
    EXPECT_TRUE(dialog.getControl(6)->isVisible());
    EXPECT_TRUE(dialog.getControl(5)->isVisible());
    EXPECT_FALSE(dialog.getControl(7)->isVisible());
    EXPECT_NE(dialog.getControl(6)->getPosition(), noPlace);
    Picture shot;
    // The dialog is drawn straight into a picture of its own, as no window exists to show it.
    shot.setSize(300, 140, true);
    dialog.onDraw(shot, QZ::GP::Region(Rect(0, 0, 300, 140)));
    writeScreenshot(shot, "browser-infodialog");
    dialog.deInit();
}

TEST_F(Browser, WithoutAWindowAQuestionIsNotShownAndCountsAsNo)
{
    // This form doesn't report a shown window, so the question gets no answer and the overwriting
    // is declined.
    EXPECT_FALSE(QZ::PM::GUI::BankControl::askIfOverwritingPreset(rig.manager()));
}

TEST_F(Browser, DroppedBankFilesLoadOnceAndOtherFilesAreRefused)
{
    using QZ::GP::FileTypeManager;
    FileTypeManager::init(); // kept for the process, as the product does
    const FileTypeManager::RegistrationHandle registration = FileTypeManager::beginRegister();
    const QZ::GP::FileTypeHandle type =
        FileTypeManager::registerType("Test bank", "Test banks", "bnk", QZ::GP::makeMacMagic("KVtb"));
    // The type must be registered before its handle is given to the manager, because both the
    // saving and the check of dragged files below depend on it.
    FileTypeManager::endRegister(registration);
    ASSERT_TRUE(bool(type));
    rig.manager().setFileTypeHandle(type, type);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "browser-drop";
    std::filesystem::create_directories(folder);
    auto fileName = [](const std::filesystem::path& path) {
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path.string());
        return name;
    };
    const QZ::GP::FileName fresh = fileName(folder / "Fresh.bnk");
    // The bank is saved under two names. Fresh.bnk becomes a file no listed bank belongs to, and
    // Mine.bnk the file of the second bank, so the drop meets one new file and one already loaded.
    ASSERT_TRUE(second->save(fresh, false));
    second->setFileName(fileName(folder / "Mine.bnk"));
    ASSERT_TRUE(second->save(second->getFile(), false));
    UIA::DragDropFileNameData files;
    // notes.txt is never written to disk, so the refusal has to come from its name.
    files.m_collFileNames.push_back(fileName(folder / "notes.txt"));
    UIA::DragDropRequestEventData over;
    over.format = UIA::DragDropManager::eFileNames;
    // The event only points at the list, so the names added further down are seen when the same
    // event is sent again.
    over.data = &files;
    form->onEvent(UIA::eEvtDragOver, &over);
    EXPECT_EQ(over.target, nullptr) << "no bank file: refused at drag-over";
    files.m_collFileNames.push_back(fresh);
    files.m_collFileNames.push_back(second->getFile());
    // One bank file among the names is enough for the form to accept the whole drag and make
    // itself the target.
    EXPECT_TRUE(form->onEvent(UIA::eEvtDragOver, &over));
    EXPECT_EQ(over.target, form.get());
    UIA::DragDropReceiveEventData drop;
    drop.format = UIA::DragDropManager::eFileNames;
    drop.data = &files;
    form->onEvent(UIA::eEvtDrop, &drop);
    // Three files are dropped on two banks: notes.txt is passed over, Mine.bnk is already listed,
    // and only Fresh.bnk is added, which makes three.
    ASSERT_EQ(rig.manager().getNumBanks(), 3) << "the listed bank is skipped";
    EXPECT_EQ(rig.manager().getBank(2)->getName(), "Fresh");
    std::filesystem::remove_all(folder);
    FileTypeManager::unregister(registration);
}

}  // namespace PresetBrowserForm_test
