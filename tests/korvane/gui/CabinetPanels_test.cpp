// The cabinet head's and the cabinets' panels on the built skin: forms,
// header IDs and bindings; the choices of cabinet, microphone and position
// through menus that list only the valid names, step buttons with one undo
// step each and pictures that show the chosen frames (checked pixel by
// pixel); what a lone cabinet, a full head and the D.I. box hide; the size
// of the cabinet picture; "add another cabinet"; the group drag; the head's
// meters; and parameter changes reported on another thread, which the panel
// applies on its own thread only. Screenshots of each view are kept.
#include "../BrowserRig.h"
#include "SkinPanelRig.h"

#include "src/components/Cabinet/CabinetMidBigUI_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadAudioData_COMP.h"
#include "src/components/CabinetHead/CabinetHeadMidBigUI_COMP.h"
#include "src/components/CabinetHead/CabinetHeadSmallUI_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "uia/src/Services/PictureProperties_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Detail/MenuEntry_XGL.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CabinetPanels_test {

using namespace skin_panel_test;
using namespace QZ::VANE::COMP;
using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::UIA::Picture;
using QZ::XGL::ButtonMenuControl;
using QZ::XGL::SelectorControl;

namespace {

using Ids = CabinetMidBigUI;

// Gives the row texts of the menu in order. A control that is absent, or is not a
// ButtonMenuControl, gives an empty list, so a comparison with the expected rows fails instead of
// dereferencing null.
std::vector<std::string> entries(const ComponentUI& ui, unsigned id)
{
    std::vector<std::string> texts;
    auto* menu = dynamic_cast<ButtonMenuControl*>(ui.getControl(id));
    if (menu == nullptr)
        return texts;
    for (int i = 0; i < menu->getPopupMenu().getEntryCount(); ++i)
        texts.push_back(menu->getPopupMenu().getEntry(i)->text);
    return texts;
}

// An ID with no control on the form counts as not visible. A check for false therefore passes for
// a hidden control and for an absent one alike; only a check for true proves that the control
// exists.
bool visible(const ComponentUI& ui, unsigned id)
{
    const QZ::XGL::Control* control = ui.getControl(id);
    return control != nullptr && control->isVisible();
}

// Absent controls count as disabled, by the same rule as in visible().
bool enabled(const ComponentUI& ui, unsigned id)
{
    const QZ::XGL::Control* control = ui.getControl(id);
    return control != nullptr && control->isEnabled();
}

// The result -1 marks a missing control or one of another class. The frames expected by the tests
// start at 0, so -1 can't match one by accident.
float selectorValue(const ComponentUI& ui, unsigned id)
{
    auto* selector = dynamic_cast<SelectorControl*>(ui.getControl(id));
    return selector != nullptr ? selector->getValue() : -1.0f;
}

// The panel drawn at its own size, as the rack shows it.
void drawPanel(ComponentUI& panel, Picture& surface)
{
    int width = 0;
    int height = 0;
    panel.getTotalSize(width, height);
    // The visible size is set to the total size before drawing, so the region passed to onDraw
    // covers the whole panel.
    panel.setVisibleSize(Point(width, height));
    surface.setSize(width, height, true);
    // An opaque black start gives the pixels that the panel doesn't paint a fixed value, so a
    // picture doesn't depend on what the surface held before.
    surface.clear(0xFF000000);
    panel.onDraw(surface, QZ::GP::Region(Rect(0, 0, width, height)));
}

// Adds up the differences of the three low bytes and ignores the top one, alpha. For 0xFF102030
// and 0x00112233 the sum is 1 + 2 + 3 = 6. Each byte becomes an int before the subtraction,
// because an unsigned difference would wrap around below zero.
int channelDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum;
}

// A strip pixel laid over the colour behind it by its alpha.
uint32_t over(uint32_t source, uint32_t behind)
{
    // Alpha 255 gives the source and alpha 0 the colour behind. The division truncates: source 200
    // over 100 at alpha 128 is (25600 + 12700) / 255 = 150. The result is opaque whatever the
    // source's alpha was.
    const uint32_t a = source >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const uint32_t s = (source >> shift) & 0xFF, b = (behind >> shift) & 0xFF;
        out |= ((s * a + b * (255 - a)) / 255) << shift;
    }
    return out;
}

// Which frame of the selector's strip the drawn panel shows in the area
// the control draws at the scale: the frame that, laid over the colour
// behind the control (its left neighbour's pixel) or, scaled, put in place,
// and sampled at the scale about the control's centre, differs least from
// what was drawn.
int frameDrawn(const Picture& drawn, const SelectorControl& control, float scale)
{
    const Picture* strip = control.getPicture();
    const int fw = strip->getAnimationWidth();
    const int fh = strip->getAnimationHeight();
    const bool sideBySide =
        strip->getAnimationOrientation() == QZ::UIA::PictureProperties::eFramesSideBySide;
    const Rect& r = control.getPosition();
    // One pixel stands for the background of the whole control, so the match is only as good as
    // that background is even. The control must not touch the left edge of the panel, or x1 - 1
    // would lie outside the picture.
    const uint32_t behind = drawn.getPixel(r.x1 - 1, r.y1 + 1);
    // At scale 1 the pixels are compared one to one, and only the blended colour counts, as the
    // other candidate below is the largest int. At any other scale the nearer of the two
    // candidates counts, pixel by pixel.
    const bool scaled = scale != 1.0f;
    // At least 2, because the sampling below divides by w - 1 and h - 1. A frame 3 pixels wide at
    // scale 0.5 would give int(1.5) = 1 and so a division by zero.
    const int w = std::max(2, int(float(fw) * scale));
    const int h = std::max(2, int(float(fh) * scale));
    // Centres the scaled frame in the control. A 100 pixel control with a 50 pixel frame starts 25
    // pixels in; a frame wider than the control starts to the left of x1.
    const int left = r.x1 + (r.getWidth() - w) / 2;
    const int top = r.y1 + (r.getHeight() - h) / 2;
    // Stays -1 if the strip has no frames, which matches no expected frame number.
    int best = -1;
    long bestDistance = std::numeric_limits<long>::max();
    for (int f = 0; f < int(strip->getNumAnimations()); ++f) {
        long distance = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A scaled frame spans the whole source over its size.
                const int sx = scaled ? std::min(fw - 1, int(float(x) * float(fw) / float(w - 1) + 0.5f)) : x;
                // Nearest source row, with the first and last rows mapped to the frame's own
                // edges. With fh = 100 and h = 50, row 0 reads 0, and row 49 gives int(100.5) =
                // 100, which the min brings back to 99. Without it the last row would be read from
                // the next frame of a stacked strip.
                const int sy = scaled ? std::min(fh - 1, int(float(y) * float(fh) / float(h - 1) + 0.5f)) : y;
                // Frame f starts f * fw pixels to the right in a side-by-side strip and f * fh
                // pixels down in a stacked one. Frame 3 of a side-by-side strip with frames 40
                // wide starts at x = 120.
                const uint32_t source = strip->getPixel(sideBySide ? f * fw + sx : sx, sideBySide ? sy : f * fh + sy);
                const uint32_t shown = drawn.getPixel(left + x, top + y);
                // Laid over what is behind, or (scaled) put in its place.
                distance += std::min(channelDistance(shown, over(source, behind)),
                                     scaled ? channelDistance(shown, source) : std::numeric_limits<int>::max());
            }
        // The strict comparison keeps the lowest frame on a tie, so two identical frames in a
        // strip would both be reported as the first of them.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = f;
        }
    }
    return best;
}

// A UI database that records the rack drags panels ask for.
struct DragRecordingUI : QZ::VANE::DB::UIDatabaseKV {
    // Only stores the pair and doesn't call the base class, so the test can look at the request
    // afterwards. The first member is the component to drag, the second the one that was grabbed.
    void startRackDragNDrop(Component* component, Component* grabbed) override { drags.push_back({component, grabbed}); }
    std::vector<std::pair<Component*, Component*>> drags;
};

// A database whose UI database is a DragRecordingUI, so that a test can read the drags its panels
// asked for.
class DragRecordingDatabase : public QZ::VANE::DB::Database {
public:
    // init() belongs in this constructor body: here virtual calls already reach this class's
    // createUIDatabase, and the nullptr initializer of m_pRecorder has already run, so it can't
    // overwrite the pointer stored there. Called from a base constructor, it would get the base
    // version.
    DragRecordingDatabase() { init(); }
    // Runs while this class is still whole, so virtual calls made by deInit() still reach its
    // overrides.
    ~DragRecordingDatabase() override { deInit(); }
    // Valid only after createUIDatabase has run, as the pointer is null until then.
    DragRecordingUI& recorder() { return *m_pRecorder; }

protected:
    // Hands the new object to the caller and keeps a plain pointer for recorder(). This class
    // never deletes it.
    QZ::VANE::DB::UIDatabaseBase* createUIDatabase() override { return m_pRecorder = new DragRecordingUI(); }

private:
    DragRecordingUI* m_pRecorder = nullptr;
};

// Makes a head by its table ID, puts it in the database's rack and sets its mid view. The
// static_cast relies on kTableID standing for CabinetHead. The tests use the returned pointer but
// never delete it.
CabinetHead* appendHead(QZ::VANE::DB::Database& db)
{
    auto* head = static_cast<CabinetHead*>(db.getComponentsDatabase()->createComponent(int(CabinetHead::kTableID)));
    db.getSoundDatabase()->getRack()->appendComponent(head, true, true);
    head->initViewMode(Component::eMid);
    return head;
}

// Google Test builds a new fixture for each test, so each starts with one fresh head, which
// already holds one cabinet. That is why addCabinets(1) gives two cabinets and addCabinets(6)
// gives seven.
struct CabinetPanels : SkinPanelTest {
    CabinetPanels() { head = appendHead(*db); }
    // Reads the head's list anew on each call, so cabinets added meanwhile are found. The index
    // must be below the current number of cabinets.
    Cabinet* cabinet(size_t i) const { return head->getCabinets()[i]; }
    void addCabinets(int n)
    {
        for (int i = 0; i < n; ++i)
            cabinet(0)->addSubCabinet();
    }
    // A panel of the component's view from its factory, on its form, owned
    // here (several may be open at once); one opened before for the same
    // view goes first, so that the factory makes a new one.
    template <class Panel>
    Panel& openPanel(Component* component, Component::eViewMode mode)
    {
        // A reference returned earlier for the same component and mode is dead after this line. A
        // test that calls shown(0) twice must go on with the second result only.
        std::erase_if(panels, [&](const tOpen& open) { return open.component == component && open.mode == mode; });
        ComponentUI* made = mode == Component::eSmall ? component->getSmallUI()
                            : mode == Component::eMid ? component->getMidUI()
                                                      : component->getBigUI();
        // The form is asked of the component for the same mode as the panel. It can change while
        // the test runs: a cabinet gets another form once it is no longer the last one.
        const uint32_t form = mode == Component::eSmall ? component->getSmallUIID()
                              : mode == Component::eMid ? component->getMidUIID()
                                                        : component->getBigUIID();
        EXPECT_NE(made, nullptr);
        panels.push_back({component, mode, std::unique_ptr<ComponentUI>(made)});
        made->setResourceManager(&resources);
        EXPECT_TRUE(made->create(form)) << "form " << form;
        // Checks that the factory made the class the test asked for. With ComponentUI as Panel any
        // panel passes, which suits tests that mix head and cabinet panels.
        auto* typed = dynamic_cast<Panel*>(made);
        EXPECT_NE(typed, nullptr);
        return *typed;
    }
    CabinetMidBigUI& openCabinet(size_t i) { return openPanel<CabinetMidBigUI>(cabinet(i), Component::eMid); }
    // The cabinet's mid panel after its first tick.
    CabinetMidBigUI& shown(size_t i = 0)
    {
        CabinetMidBigUI& ui = openCabinet(i);
        ui.onTimer(0);
        return ui;
    }
    // Looks the parameter up by its name, as in "Mic Pos". The callers use the result without a
    // check, so the name must exist on the component.
    ParameterBase* parameter(Component* c, const char* name) { return c->getAudio()->findParameterByName(name); }
    // Writes straight to the parameter and past the panel's controls, as a change from elsewhere
    // would. Tests that look at menus or pictures afterwards therefore tick the panel first.
    void set(const char* name, int value, size_t i = 0) { parameter(cabinet(i), name)->setValue(value); }
    int value(const char* name, size_t i = 0)
    {
        int v = -1;
        parameter(cabinet(i), name)->getValue(v);
        return v;
    }
    bool undoOnce()
    {
        QZ::PM::UndoBuffer& undo = *db->getUndoBuffer();
        // The buffer's lock is held around the undo, and the result is kept in a local so that it
        // can be returned after unlocking.
        undo.lockCriticalSection();
        const bool done = undo.undoCommand();
        undo.unlockCriticalSection();
        return done;
    }
    // The context menu the panel fills for a right click beside its plate.
    bool hasAddEntry(CabinetMidBigUI& ui, int* index = nullptr)
    {
        QZ::XGL::PopupMenuControl& menu = ui.getUIDatabaseKV()->getContextMenu();
        // The menu belongs to the UI database and is used for one panel after another. Without
        // clearing it, an entry left by an earlier call could be taken for one of this panel.
        menu.clear();
        EXPECT_TRUE(ui.fillContextMenu(menu, Point(2, 100)));
        // Menu positions are paths: the empty path is the top level, and {i} is its row i. Entries
        // in submenus are not searched.
        for (int i = 0; i < menu.getNumEntries({}); ++i) {
            const QZ::XGL::DETAIL::MenuEntry* entry = menu.getMenuEntry({i});
            if (entry != nullptr && int(entry->getUserID()) == CabinetMidBigUI::kAddCabinetCommand) {
                // Written only on a match, so a caller's start value of -1 survives a miss. The
                // menu stays filled on return, and the full-head test then sends its command with
                // that same menu.
                if (index != nullptr)
                    *index = i;
                return true;
            }
        }
        return false;
    }
    ~CabinetPanels() override
    {
        // Closes the panels in the reverse order of their opening, a fixed order that the vector's
        // own destructor wouldn't promise. This body runs before the base fixture is destroyed.
        while (!panels.empty())
            panels.pop_back();
    }

    // An open panel with the component and mode it was made for. This pair is the key by which
    // openPanel finds the one to replace.
    struct tOpen {
        Component* component;
        Component::eViewMode mode;
        std::unique_ptr<ComponentUI> panel;
    };
    CabinetHead* head = nullptr;
    std::vector<tOpen> panels;
};

} // namespace

TEST_F(CabinetPanels, EveryViewBindsItsTableOnItsForm)
{
    addCabinets(1);
    // Mid and big view share one form per component. With two cabinets in the head, the first is
    // on form 9 and the last one on form 60.
    struct {
        Component* component;
        Component::eViewMode mode;
        uint32_t form;
    } views[] = {{head, Component::eSmall, 33}, {head, Component::eMid, 59}, {head, Component::eBig, 59},
                 {cabinet(0), Component::eMid, 9}, {cabinet(0), Component::eBig, 9},
                 {cabinet(1), Component::eMid, 60}, {cabinet(1), Component::eBig, 60}};
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << "form " << view.form << " view " << int(view.mode));
        auto& ui = openPanel<TablePanelUI>(view.component, view.mode);
        EXPECT_EQ(ui.getID(), view.form);
        expectTableBindings(ui);
        const tPanelHeader& h = ui.getTable().aHeader;
        // A negative ID means that the header has no such control in this view, so it is skipped.
        for (int id : {h.iPresetName, h.iPresetMenu, h.iToSmall, h.iToMid, h.iToBig, h.iDelete, h.iOnOff}) {
            if (id >= 0) {
                EXPECT_NE(ui.getControl(unsigned(id)), nullptr) << "header control " << id;
            }
        }
        // Unlike the other header controls, the on/off switch is needed in each of these views:
        // its ID is used here without the test for a negative value.
        EXPECT_STREQ(boundParameter(ui, unsigned(h.iOnOff))->getDisplayName(), "On/Off");
    }
    // A cabinet has no small panel: in the head's small view it is hidden.
    EXPECT_EQ(cabinet(0)->createSmallUI(), nullptr);

    // The cabinet forms: the pictures and the six menus with their classes,
    // the head's meters.
    for (size_t i : {0u, 1u}) {
        CabinetMidBigUI& ui = openCabinet(i);
        EXPECT_EQ(ui.isLast(), i == 1);
        EXPECT_NE(dynamic_cast<QZ::VANE::GUI::ResizableSelectorControl*>(ui.getControl(Ids::eCabinetPicture)), nullptr);
        for (unsigned id : {Ids::ePositionPicture, Ids::eMicPicture})
            EXPECT_NE(dynamic_cast<SelectorControl*>(ui.getControl(id)), nullptr) << id;
        const bool last = ui.isLast();
        // The last cabinet's form has its own IDs for the cabinet names, cabinet numbers and
        // position names. The other three menus keep the same ID on both forms.
        for (unsigned id : {unsigned(last ? Ids::eCabinetNamesLast : Ids::eCabinetNames),
                            unsigned(last ? Ids::eCabinetNumbersLast : Ids::eCabinetNumbers), unsigned(Ids::eMicNames),
                            unsigned(Ids::eMicNumbers), unsigned(last ? Ids::ePositionNamesLast : Ids::ePositionNames),
                            unsigned(Ids::ePositionNumbers)})
            EXPECT_NE(dynamic_cast<ButtonMenuControl*>(ui.getControl(id)), nullptr) << id;
    }
    auto& mid = openPanel<CabinetHeadMidBigUI>(head, Component::eMid);
    for (unsigned id : {51u, 52u}) {
        auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(mid.getControl(id));
        ASSERT_NE(meter, nullptr) << id;
        EXPECT_FLOAT_EQ(meter->getPeakLevel(), 1.0f);
        EXPECT_FLOAT_EQ(meter->getHighLevel(), 0.75f);
        EXPECT_FALSE(meter->getFatPeakVisualisation());
    }
}

TEST_F(CabinetPanels, TheDIBoxOffersNoMicrophoneAndNoPosition)
{
    // The second cabinet makes cabinet 0 no longer the last one, so its panel uses the plain IDs
    // such as ePositionNames and ePrevMic.
    addCabinets(1);
    CabinetMidBigUI& ui = shown();
    set("Cabinet", 25);
    ui.onTimer(0);
    for (unsigned id : {unsigned(Ids::eMicNames), unsigned(Ids::ePositionNames)})
        EXPECT_EQ(entries(ui, id), std::vector<std::string>{"NO MIC"}) << id;
    // The numbers menus still get one row, "1/1", although they are hidden.
    for (unsigned id : {unsigned(Ids::eMicNumbers), unsigned(Ids::ePositionNumbers)}) {
        EXPECT_EQ(entries(ui, id), std::vector<std::string>{"1/1"}) << id;
        EXPECT_FALSE(visible(ui, id)) << id;
    }
    for (unsigned id : {Ids::eNextMic, Ids::ePrevMic, Ids::eNextPosition, Ids::ePrevPosition})
        EXPECT_FALSE(enabled(ui, id)) << id;
    EXPECT_FLOAT_EQ(selectorValue(ui, Ids::ePositionPicture), 6.0f);
    EXPECT_FLOAT_EQ(selectorValue(ui, Ids::eMicPicture), 9.0f);
    EXPECT_FLOAT_EQ(selectorValue(ui, Ids::eCabinetPicture), 25.0f);

    // Back on a guitar cabinet everything returns.
    set("Cabinet", 3);
    ui.onTimer(0);
    EXPECT_EQ(entries(ui, Ids::eMicNames).size(), 5u);
    EXPECT_TRUE(visible(ui, Ids::eMicNumbers));
    EXPECT_TRUE(enabled(ui, Ids::ePrevMic));
}

TEST_F(CabinetPanels, AClosedCabinetStepsOverFourPositions)
{
    CabinetMidBigUI& ui = shown();
    EXPECT_TRUE(ui.isLast());
    set("Cabinet", 12);
    set("Mic Pos", 3);
    ui.onTimer(0);
    EXPECT_EQ(entries(ui, Ids::ePositionNamesLast), (std::vector<std::string>{"ON AXIS", "OFF AXIS", "EDGE", "FAR"}));
    EXPECT_EQ(entries(ui, Ids::ePositionNumbers), (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
    // Calls the panel's handler directly, as a click on the button would. Position 3 is the last
    // of four here, so the step wraps to 0, and the step back wraps to 3 again.
    ui.onEventControlData(Ids::eNextPosition, nullptr);
    EXPECT_EQ(value("Mic Pos"), 0);
    ui.onEventControlData(Ids::ePrevPosition, nullptr);
    EXPECT_EQ(value("Mic Pos"), 3);
    // An open cabinet has the rear position as a fifth.
    set("Cabinet", 2);
    // No tick comes between the change of cabinet and this step, so the step has to count the
    // positions of the new cabinet itself. With the old count of four, 3 would wrap to 0 instead
    // of going to 4.
    ui.onEventControlData(Ids::eNextPosition, nullptr);
    EXPECT_EQ(value("Mic Pos"), 4);
}

TEST_F(CabinetPanels, PicturesFollowCabinetMicrophoneAndPosition)
{
    CabinetMidBigUI& ui = shown();
    // The microphone's frame depends on all three choices. Microphone 4 shows frame 4 on cabinet
    // 10 but frame 7 on cabinet 20, and on cabinet 2 the rear position shows frame 3 although
    // microphone 2 is chosen. Where the microphone is fixed in this way, micSteps is false.
    const struct {
        int cabinet, mic, position;
        float positionFrame, micFrame;
        bool micSteps;
    } cases[] = {
        {17, 1, 4, 5, 8, false}, // the horn: its own frame and microphone
        {16, 0, 2, 2, 5, true},  // bass cabinets' alternative microphones
        {19, 3, 1, 1, 6, true},  {20, 4, 0, 0, 7, true}, {2, 2, 4, 4, 3, false}, // the rear position
        {21, 0, 1, 1, 8, false}, {23, 0, 0, 0, 3, false}, {10, 4, 3, 3, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cabinet " << c.cabinet << " mic " << c.mic << " position " << c.position);
        set("Cabinet", c.cabinet);
        set("Mic", c.mic);
        set("Mic Pos", c.position);
        ui.onTimer(0);
        EXPECT_FLOAT_EQ(selectorValue(ui, Ids::ePositionPicture), c.positionFrame);
        EXPECT_FLOAT_EQ(selectorValue(ui, Ids::eMicPicture), c.micFrame);
        EXPECT_FLOAT_EQ(selectorValue(ui, Ids::eCabinetPicture), float(c.cabinet));
        EXPECT_EQ(enabled(ui, Ids::eNextMic), c.micSteps);
        // A lone cabinet is also the last one, and on its form the button for the previous
        // microphone is ePrevMicLast. The button for the next one has the same ID on both forms.
        EXPECT_EQ(enabled(ui, Ids::ePrevMicLast), c.micSteps);
    }
}

TEST_F(CabinetPanels, StepsWrapAsOneUndoStepNamedAfterCabinetAndParameter)
{
    CabinetMidBigUI& ui = shown();
    ASSERT_EQ(value("Cabinet"), 0);
    // Stepping back from 0 wraps to 25, the last of the 26 cabinets. One undo must then bring back
    // 0 directly.
    ui.onEventControlData(Ids::ePrevCabinet, nullptr);
    EXPECT_EQ(value("Cabinet"), 25);
    EXPECT_EQ(db->getUndoBuffer()->getCurrentUndoName(), "Cabinet&Mic Cabinet");
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(value("Cabinet"), 0);

    set("Cabinet", 25);
    ui.onEventControlData(Ids::eNextCabinet, nullptr);
    EXPECT_EQ(value("Cabinet"), 0);
    ui.onEventControlData(Ids::ePrevMicLast, nullptr);
    EXPECT_EQ(value("Mic"), 4);
    EXPECT_EQ(db->getUndoBuffer()->getCurrentUndoName(), "Cabinet&Mic Mic");
    ui.onEventControlData(Ids::eNextMic, nullptr);
    EXPECT_EQ(value("Mic"), 0);
}

TEST_F(CabinetPanels, AMenuChoiceSetsTheParameter)
{
    CabinetMidBigUI& ui = shown();
    const struct {
        unsigned menu;
        const char* parameter;
        uint32_t choice;
    } choices[] = {{Ids::eCabinetNamesLast, "Cabinet", 14}, {Ids::eCabinetNumbersLast, "Cabinet", 6},
                   {Ids::eMicNames, "Mic", 2},              {Ids::eMicNumbers, "Mic", 4},
                   {Ids::ePositionNamesLast, "Mic Pos", 1}, {Ids::ePositionNumbers, "Mic Pos", 2}};
    for (const auto& c : choices) {
        // Stands for a user's pick: first the menu gets its new row, then the panel is told which
        // control changed. The names and numbers menus write the same parameter, each with the row
        // index as the value.
        static_cast<ButtonMenuControl*>(ui.getControl(c.menu))->setIndex(c.choice);
        ui.onEventControlData(c.menu, nullptr);
        EXPECT_EQ(value(c.parameter), int(c.choice)) << c.menu;
    }
    // The names menu lists every cabinet by name; both menus show the choice.
    ui.onTimer(0);
    const std::vector<std::string> cabinets = entries(ui, Ids::eCabinetNamesLast);
    ASSERT_EQ(cabinets.size(), 26u);
    EXPECT_EQ(cabinets[14], "4x12 VEZAVADEZ");
    EXPECT_EQ(entries(ui, Ids::eCabinetNumbersLast)[25], "26/26");
    // This menu was itself set to row 14. It shows 6 because the later choice in the numbers menu
    // changed the parameter and the tick brought both menus into line.
    EXPECT_EQ(static_cast<ButtonMenuControl*>(ui.getControl(Ids::eCabinetNamesLast))->getValue(), 6u);
}

TEST_F(CabinetPanels, AFullHeadOffersNoFurtherCabinet)
{
    addCabinets(6);
    ASSERT_EQ(head->getNumPluggedInSubCabs(), 7);
    // Cabinet 3 is not the last of the seven, so this also shows that the add button isn't limited
    // to the last panel.
    CabinetMidBigUI& seven = shown(3);
    EXPECT_TRUE(visible(seven, Ids::eAddCabinet));
    int index = -1;
    ASSERT_TRUE(hasAddEntry(seven, &index));
    const QZ::XGL::PopupMenuControl& menu = seven.getUIDatabaseKV()->getContextMenu();
    EXPECT_TRUE(seven.onContextMenuCommand({index}, menu));
    ASSERT_EQ(head->getNumPluggedInSubCabs(), 8);
    EXPECT_EQ(head->getCabinets().size(), 8u);
    EXPECT_EQ(db->getUndoBuffer()->getCurrentUndoName(), "insert Cabinet&Mic");

    // From here on, shown(3) replaces the panel behind the reference "seven", which must not be
    // used any more.
    for (size_t i = 0; i < 8; ++i) {
        CabinetMidBigUI& ui = shown(i);
        EXPECT_FALSE(visible(ui, Ids::eAddCabinet)) << i;
        EXPECT_FALSE(visible(ui, Ids::eAddCompanion)) << i;
        EXPECT_FALSE(hasAddEntry(ui)) << i;
    }
}

TEST_F(CabinetPanels, ALoneCabinetCannotBeDeletedSwitchedOffOrDistanced)
{
    CabinetMidBigUI& lone = shown();
    for (unsigned id : {Ids::eDeleteSwitch, Ids::eDeleteCompanion, Ids::eDeleteCompanionLast, Ids::eOnOffSwitch,
                        Ids::eOnOffCompanion, Ids::eOnOffCompanion2, Ids::eDistanceKnob, Ids::eDistanceCompanion,
                        Ids::eDistanceCompanion2})
        EXPECT_FALSE(visible(lone, id)) << id;
    EXPECT_TRUE(visible(lone, Ids::eAddCabinet));

    // The add button copies the cabinet below it; the new panels show all.
    set("Cabinet", 7);
    // The new cabinet must hold 7, the value just set, and not the 0 with which a fresh cabinet
    // starts.
    lone.onEventControlData(Ids::eAddCabinet, nullptr);
    ASSERT_EQ(head->getCabinets().size(), 2u);
    EXPECT_EQ(value("Cabinet", 1), 7);
    for (size_t i : {0u, 1u}) {
        // The panels are opened anew because cabinet 0 has moved from the last form to the other
        // one. This also ends the panel behind "lone".
        CabinetMidBigUI& ui = shown(i);
        for (unsigned id : {Ids::eDeleteSwitch, Ids::eOnOffSwitch, Ids::eDistanceKnob, Ids::eDistanceCompanion})
            EXPECT_TRUE(visible(ui, id)) << i << " " << id;
    }
}

TEST_F(CabinetPanels, SizeScalesTheCabinetPicture)
{
    CabinetMidBigUI& ui = shown();
    auto* picture = static_cast<QZ::VANE::GUI::ResizableSelectorControl*>(ui.getControl(Ids::eCabinetPicture));
    ParameterBase* size = parameter(cabinet(0), "Size");
    // The scale grows by equal factors and not by equal amounts: 0.70 is the square root of 0.49 *
    // 1.0, so each half of the range enlarges the picture about 1.43 times. No tick is needed, as
    // the change comes on the panel's own thread.
    size->setNormedValue(0.0f);
    EXPECT_NEAR(picture->getScale(), 0.49f, 0.005f);
    size->setNormedValue(0.5f);
    EXPECT_NEAR(picture->getScale(), 0.70f, 0.005f);
    size->setNormedValue(1.0f);
    EXPECT_NEAR(picture->getScale(), 1.0f, 0.005f);
}

TEST_F(CabinetPanels, MenusAreRebuiltOnTheTickAfterAChoiceChanges)
{
    CabinetMidBigUI& ui = shown();
    EXPECT_FALSE(ui.areMenusDirty());
    // The volume stands for the parameters that no menu depends on; changing it must not cause a
    // rebuild.
    parameter(cabinet(0), "Volume")->setNormedValue(0.2f);
    EXPECT_FALSE(ui.areMenusDirty());
    for (const char* name : {"Cabinet", "Mic", "Mic Pos"}) {
        set(name, 1);
        EXPECT_TRUE(ui.areMenusDirty()) << name;
        ui.onTimer(0);
        EXPECT_FALSE(ui.areMenusDirty()) << name;
    }
    // Until the tick the menus keep what they showed.
    set("Cabinet", 25);
    EXPECT_EQ(entries(ui, Ids::eMicNames).size(), 5u);
    ui.onTimer(0);
    EXPECT_EQ(entries(ui, Ids::eMicNames), std::vector<std::string>{"NO MIC"});
}

TEST_F(CabinetPanels, AChangeReportedOnAnotherThreadIsAppliedOnThePanelsThread)
{
    addCabinets(1);
    CabinetMidBigUI& ui = shown(1);
    ParameterBase* cab = parameter(cabinet(1), "Cabinet");
    ParameterBase* size = parameter(cabinet(1), "Size");
    auto* picture = static_cast<QZ::VANE::GUI::ResizableSelectorControl*>(ui.getControl(Ids::eCabinetPicture));
    const float scaleBefore = picture->getScale();
    // Both kinds of update are covered: the cabinet number, which rebuilds the menus on a tick,
    // and the size, which takes effect at once when set on the panel's own thread.
    std::thread other([&] {
        cab->setValue(25);
        size->setNormedValue(0.0f);
    });
    // Joining first means that the checks below never run alongside the other thread. What they
    // see is the state it left behind before any tick.
    other.join();
    // Nothing of the panel changed on the other thread.
    EXPECT_TRUE(visible(ui, Ids::eMicNumbers));
    EXPECT_EQ(entries(ui, Ids::eMicNames).size(), 5u);
    EXPECT_FLOAT_EQ(picture->getScale(), scaleBefore);
    ui.onTimer(0);
    EXPECT_FALSE(visible(ui, Ids::eMicNumbers));
    EXPECT_EQ(entries(ui, Ids::eMicNames), std::vector<std::string>{"NO MIC"});
    EXPECT_NEAR(picture->getScale(), 0.49f, 0.005f);
}

TEST_F(CabinetPanels, DraggingACabinetPanelDragsTheWholeGroup)
{
    // A local database, destroyed at the end of the test body and so before the fixture's
    // destructor closes its panels. The panel opened on it has to be closed by hand before that.
    DragRecordingDatabase recording;
    CabinetHead* other = appendHead(recording);
    other->getCabinets().front()->addSubCabinet();
    Cabinet* second = other->getCabinets()[1];
    auto& ui = openPanel<CabinetMidBigUI>(second, Component::eMid);
    // The press comes first and the drag then moves 10 pixels down from the same point, beside the
    // plate where no control takes the mouse.
    ui.onMouseLDown(Point(2, 100), 0);
    ui.onMouseLDrag(Point(2, 100), Point(2, 110), 0);
    ASSERT_EQ(recording.recorder().drags.size(), 1u);
    EXPECT_EQ(recording.recorder().drags[0].first, other);
    EXPECT_EQ(recording.recorder().drags[0].second, second);
    panels.clear(); // before its database goes
}

TEST_F(CabinetPanels, HeadMetersShowTheKernelsPeaksAndTakeThem)
{
    auto& mid = openPanel<CabinetHeadMidBigUI>(head, Component::eMid);
    auto& small = openPanel<CabinetHeadSmallUI>(head, Component::eSmall);
    auto* left = static_cast<QZ::VANE::GUI::LevelMeter*>(mid.getControl(51));
    auto* right = static_cast<QZ::VANE::GUI::LevelMeter*>(mid.getControl(52));
    auto kernelPeaks = [&] {
        float l = 0.0f, r = 0.0f;
        // The blocker is passed to getAudioData and lives until the lambda returns, so it is still
        // there while the kernel is read.
        QZ::VANE::AUDIO::RackBlocker blocker;
        static_cast<CabinetHeadAudioData*>(head->getAudioData(blocker))->getKernel().displayVolume(&l, &r);
        return l + r;
    };
    // At 0.05 radians per sample a period is about 126 samples, so the 4096 samples hold some 32
    // periods and the wave comes close to its full amplitude many times.
    auto tone = [](float amplitude) {
        std::vector<float> wave(4096);
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = amplitude * std::sin(0.05f * float(i));
        return wave;
    };
    const std::vector<float> loud = tone(0.5f), quiet = tone(0.05f);
    // Without a tick a loud passage's peak holds through a quiet one; the
    // tick of either head panel takes it, so the quiet passage reads quiet.
    for (ComponentUI* panel : {static_cast<ComponentUI*>(&mid), static_cast<ComponentUI*>(&small)}) {
        for (const auto* passage : {&loud, &quiet, &quiet})
            korvane_test::runRack(*db, *passage, *passage);
        const float held = kernelPeaks();
        // The loud passage runs again because the check needs a fresh peak for the tick to take,
        // whatever the reading above did to the old one.
        for (const auto* passage : {&loud, &quiet})
            korvane_test::runRack(*db, *passage, *passage);
        EXPECT_TRUE(panel->onTimer(0));
        korvane_test::runRack(*db, quiet, quiet);
        const float after = kernelPeaks();
        // The quiet tone has a tenth of the loud one's amplitude. A peak that was taken should
        // leave a ratio near 0.1, and one still held a ratio near 1, so 0.3 separates the two
        // clearly.
        EXPECT_LT(after, 0.3f * held) << after << " " << held;
    }
    korvane_test::runRack(*db, loud, loud);
    mid.onTimer(0);
    EXPECT_GT(left->getLevel(), 0.0f);
    EXPECT_GT(right->getLevel(), 0.0f);
}

TEST_F(CabinetPanels, DrawnPicturesShowTheChosenFrames)
{
    CabinetMidBigUI& ui = shown();
    const struct {
        int cabinet, mic, position;
    } cases[] = {{4, 2, 1}, {17, 0, 4}, {25, 0, 0}, {11, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cabinet " << c.cabinet);
        set("Cabinet", c.cabinet);
        set("Mic", c.mic);
        set("Mic Pos", c.position);
        // The full size gives the comparison of the cabinet picture the most pixels to tell the
        // frames apart.
        parameter(cabinet(0), "Size")->setNormedValue(1.0f);
        ui.onTimer(0);
        Picture drawn;
        drawPanel(ui, drawn);
        auto& cabinetPicture = *static_cast<QZ::VANE::GUI::ResizableSelectorControl*>(ui.getControl(Ids::eCabinetPicture));
        auto& micPicture = *static_cast<SelectorControl*>(ui.getControl(Ids::eMicPicture));
        auto& positionPicture = *static_cast<SelectorControl*>(ui.getControl(Ids::ePositionPicture));
        EXPECT_EQ(frameDrawn(drawn, cabinetPicture, cabinetPicture.getScale()), c.cabinet);
        // The expected frames come from the panel class's own functions, so this test is about the
        // drawing. The frame numbers themselves are checked against literal values in
        // PicturesFollowCabinetMicrophoneAndPosition.
        EXPECT_EQ(frameDrawn(drawn, micPicture, 1.0f), CabinetMidBigUI::microphoneFrame(c.cabinet, c.mic, c.position));
        EXPECT_EQ(frameDrawn(drawn, positionPicture, 1.0f), CabinetMidBigUI::positionFrame(c.cabinet, c.position));
    }
}

TEST_F(CabinetPanels, ScreenshotsOfEveryView)
{
    // Two cabinets bring both cabinet forms into the pictures: the first one's in the mid view and
    // the last one's in the big view.
    addCabinets(1);
    set("Cabinet", 9, 0);
    set("Mic", 1, 0);
    set("Cabinet", 19, 1);
    set("Mic Pos", 2, 1);
    const struct {
        Component* component;
        Component::eViewMode mode;
        const char* file;
    } shots[] = {{head, Component::eSmall, "panel-11000-small"}, {head, Component::eMid, "panel-11000-mid"},
                 {head, Component::eBig, "panel-11000-big"},     {cabinet(0), Component::eMid, "panel-10000-mid"},
                 {cabinet(1), Component::eBig, "panel-10000-big"}};
    for (const auto& shot : shots) {
        auto& ui = openPanel<ComponentUI>(shot.component, shot.mode);
        ui.onTimer(0);
        Picture drawn;
        drawPanel(ui, drawn);
        // The picture is only written out and compared with nothing. The test fails only through
        // checks made on the way, such as those in openPanel.
        browser_test::writeScreenshot(drawn, shot.file);
    }
}

}  // namespace CabinetPanels_test
