// The rack view: frames and their layout, the deferred rebuild, undoable
// scrolling, the wheel, auto scroll, bringing components into view,
// minimise-all and the tool switches.
#include "RackRig.h"

#include "xgl/src/Resources/PictureManager_XGL.h"

#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoCommand_PM.h"
#include "uia/src/Events/EventData_UIA.h"

namespace RackView_test {

using namespace rack_test;

namespace {

// A panel that asks for a rebuild while it is being made.
class ReentrantPanel : public QZ::VANE::COMP::ComponentUI {
public:
    // The view makes panels while it rebuilds, so this request arrives in the middle of a rebuild.
    // It is placed before the base class sets up the panel.
    bool init() override
    {
        // The cast of a null form manager gives null, so a panel without a UI database skips the
        // request and is initialised as usual.
        if (auto* forms = dynamic_cast<QZ::VANE::GUI::KorvaneFormManagerKV*>(
                getUIDatabaseKV() != nullptr ? getUIDatabaseKV()->getFormManager() : nullptr))
            static_cast<Rack*>(forms->getRack())->setFullReArrange();
        return ComponentUI::init();
    }
};

// Shares ID 88400 with the pedal, for which the database creates a PedalStandIn. A test that needs
// this type has to make it with new.
class ReentrantStandIn : public PanelledStandIn<88400> {
public:
    // Replacing the mid panel is enough, as a component added without setting a view mode is shown
    // in mid.
    QZ::VANE::COMP::ComponentUI* createMidUI() override { return new ReentrantPanel(); }
};

// The height of a skin form, as the panel made on it has.
int formHeight(QZ::XGL::ResourceManager& resources, uint32_t formID)
{
    // The expected height is read from a throwaway form made from the same resource, so the tests
    // hold no pixel heights that would break when the skin changes.
    QZ::XGL::Form probe;
    probe.setResourceManager(&resources);
    EXPECT_TRUE(probe.create(formID)) << formID;
    return probe.getVisibleSize().y;
}

bool wheel(Rack& rack, int delta, uint32_t modifiers = 0)
{
    // The event goes through the general onEvent() entry, so the dispatch to the wheel handling is
    // tested as well. A negative delta scrolls down.
    QZ::UIA::MouseWheelEventData data;
    data.x = 100;
    data.y = 100;
    data.delta = delta;
    data.modifiers = modifiers;
    return rack.onEvent(QZ::UIA::eEvtMouseWheel, &data);
}

// An edit that is no scroll.
struct OtherCommand : QZ::PM::UndoCommand {
    // Changes nothing and reports success; it serves only to stand between two scrolls in the undo
    // list.
    bool traverseCommand(bool, eCommand) override { return true; }
};

} // namespace

TEST_F(RackTest, TheFormManagerMakesTheRackViewFromItsClass)
{
    ASSERT_NE(rack, nullptr);
    EXPECT_STREQ(Rack::getName(), "Rack");
    EXPECT_EQ(rack->getDatabasePtr(), &db);
    EXPECT_EQ(rack->getWorkArea().x1, 22);
    EXPECT_EQ(rack->getWorkArea().y1, 23);
    // The pane's pictures are the skin's 743 (handle), 742 (track), 58 and 10.
    auto* pictures = rack->getPictureManager();
    ASSERT_NE(pictures, nullptr);
    for (auto [picture, id] : {std::make_pair(rack->getVertScrollbarFGPicture(), 743u),
                               std::make_pair(rack->getVertScrollbarBGPicture(), 742u),
                               std::make_pair(rack->getVertZISUBtnPicture(), 58u),
                               std::make_pair(rack->getVertZOSDBtnPicture(), 10u)}) {
        // Equal pointers prove the same resource, because the picture manager shares one object
        // per ID. Each allocation here is paired with a release, so the reference count ends as it
        // began.
        EXPECT_EQ(picture, pictures->allocResource(id, false)) << id;
        pictures->releaseResource(id);
    }
    // The fixture has set the database, but no event has ended since, so the first rebuild is
    // still waiting.
    EXPECT_TRUE(rack->isRebuildPending());
    EXPECT_TRUE(rack->isVertScrollbarVisible());
}

TEST_F(RackTest, FramesTouchInRackOrderAndInvisibleComponentsGetNone)
{
    ASSERT_NE(rack, nullptr);
    auto* a = add<PedalStandIn>();
    auto* hidden = add<PedalStandIn>();
    auto* b = add<PedalStandIn>();
    // The mode is set before the event ends, so the first frame of b is already built on the small
    // form.
    b->initViewMode(Component::eSmall);
    hidden->setComponentVisible(false);
    afterEvent();
    std::vector<RackFrame*> withPanels;
    // Frames without height are left out, so that the counts and indexes below cover only frames
    // that show a panel.
    for (RackFrame* f : frames())
        if (f->getPosition().getHeight() > 0)
            withPanels.push_back(f);
    ASSERT_EQ(withPanels.size(), 2u);
    EXPECT_EQ(withPanels[0]->getComponent(), a);
    EXPECT_EQ(withPanels[1]->getComponent(), b);
    // A frame's ID is the component's UI ID plus 100, which makes it findable among the view's
    // controls.
    EXPECT_EQ(withPanels[0]->getID(), a->getComponentUIID() + 100);
    EXPECT_EQ(withPanels[1]->getID(), b->getComponentUIID() + 100);
    EXPECT_EQ(withPanels[0]->getPosition().getHeight(), formHeight(skin.resources, a->getMidUIID()));
    EXPECT_EQ(withPanels[1]->getPosition().getHeight(), formHeight(skin.resources, b->getSmallUIID()));
    // Touching means that the lower edge of one frame is the upper edge of the next, with no gap
    // where the hidden component stands.
    EXPECT_EQ(withPanels[1]->getPosition().y1, withPanels[0]->getPosition().y2);
    EXPECT_EQ(rack->getFrameFor(hidden), nullptr);
    // Each frame embeds the component's panel.
    EXPECT_EQ(withPanels[0]->getComponentUI(), a->getCurrentUI());
    EXPECT_EQ(withPanels[0]->getComponentUI()->getComponent(), a);
}

TEST_F(RackTest, TwoRequestsMakeOneRebuildAfterTheEvent)
{
    ASSERT_NE(rack, nullptr);
    afterEvent();
    const int before = rack->getRebuildCount();
    // A request only sets a mark. With n rebuilds before, the count stays n after both calls,
    // becomes n + 1 when the event ends, and stays there after an event without a request.
    rack->setFullReArrange();
    rack->setFullReArrange();
    EXPECT_EQ(rack->getRebuildCount(), before);
    afterEvent();
    EXPECT_EQ(rack->getRebuildCount(), before + 1);
    afterEvent();
    EXPECT_EQ(rack->getRebuildCount(), before + 1);
    // A structure change asks for one too.
    add<PedalStandIn>();
    EXPECT_TRUE(rack->isRebuildPending());
}

TEST_F(RackTest, ARebuildAskedForDuringARebuildIsCountedForTheNextEvent)
{
    ASSERT_NE(rack, nullptr);
    // Made by hand, since asking the database for 88400 gives a plain pedal; configureForRack()
    // then does the preparation for the rack.
    auto* c = static_cast<Component*>(new ReentrantStandIn());
    korvane_test::configureForRack(db, c);
    db.rack().insertComponent(c, nullptr, true, false, true);
    afterEvent();
    const int count = rack->getRebuildCount();
    // The panel's request came during the rebuild just finished. If the rebuild cleared the mark
    // at its end and not before making panels, the request would be lost here.
    EXPECT_TRUE(rack->isRebuildPending());
    afterEvent();
    EXPECT_EQ(rack->getRebuildCount(), count + 1);
}

TEST_F(RackTest, AViewModeChangeMakesANewFrame)
{
    ASSERT_NE(rack, nullptr);
    auto* pedal = add<PedalStandIn>();
    afterEvent();
    const uint32_t midID = rack->getFrameFor(pedal)->getID();
    pedal->setViewMode(Component::eSmall);
    EXPECT_TRUE(rack->isRebuildPending());
    afterEvent();
    RackFrame* frame = rack->getFrameFor(pedal);
    ASSERT_NE(frame, nullptr);
    // The view mode is part of the UI ID, and small lies one below mid. The changed ID means a new
    // frame, and the old one must be gone from the controls.
    EXPECT_EQ(frame->getID(), midID - 1);
    EXPECT_EQ(frame->getPosition().getHeight(), formHeight(skin.resources, pedal->getSmallUIID()));
    EXPECT_EQ(rack->getControl(midID), nullptr);
}

TEST_F(RackTest, ASeriesOfScrollsIsOneUndoStep)
{
    ASSERT_NE(rack, nullptr);
    // Six mid panels of 120 rows make 720, well over the view's height of 400, so the scrolls down
    // to -240 are not cut short.
    for (int i = 0; i < 6; ++i)
        add<PedalStandIn>();
    afterEvent();
    auto& undo = *db.getUndoBuffer();
    const int steps = undo.getNumUndos();
    rack->setOrigin(Point(0, -60), false);
    rack->setOrigin(Point(0, -120), false);
    rack->setOrigin(Point(0, -180), false);
    EXPECT_EQ(rack->getOrigin().y, -180);
    // Three scrolls in a row merge into one step that keeps the first start and the last end: undo
    // goes from -180 straight to 0, redo back to -180.
    EXPECT_EQ(undo.getNumUndos(), steps + 1);
    EXPECT_EQ(undo.getCurrentUndoName(), "Scroll Rack");
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(rack->getOrigin().y, 0);
    ASSERT_TRUE(redoOnce());
    EXPECT_EQ(rack->getOrigin().y, -180);
    // Another command ends the series.
    rack->addTheCommand(new OtherCommand(), QZ::VANE::eRackParameterEdit);
    rack->setOrigin(Point(0, -240), false);
    // The scroll to -240 opened a new step because another command lay in between. Had it joined
    // the old series, this undo would end at 0.
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(rack->getOrigin().y, -180);
}

TEST_F(RackTest, ScrollingWithRedoStepsMovesWithoutFlushingThem)
{
    ASSERT_NE(rack, nullptr);
    for (int i = 0; i < 6; ++i)
        add<PedalStandIn>();
    afterEvent();
    auto& undo = *db.getUndoBuffer();
    ASSERT_TRUE(undoOnce()); // the last insertion waits for its redo
    afterEvent();
    const int undos = undo.getNumUndos();
    ASSERT_EQ(undo.getNumRedos(), 1);
    // A new undo step would discard the waiting redo. The view therefore moves without recording a
    // step, which the two unchanged counts show.
    rack->setOrigin(Point(0, -100), false);
    EXPECT_EQ(rack->getOrigin().y, -100);
    EXPECT_EQ(undo.getNumRedos(), 1);
    EXPECT_EQ(undo.getNumUndos(), undos);
}

TEST_F(RackTest, TheWheelScrollsSixtyOrWithCommandOneHundredEightyPixels)
{
    ASSERT_NE(rack, nullptr);
    for (int i = 0; i < 8; ++i)
        add<PedalStandIn>();
    afterEvent();
    struct Case {
        int delta;
        uint32_t modifiers;
        int y;
    };
    const int steps = db.getUndoBuffer()->getNumUndos();
    // Traced from 0: down 60 to -60, down 180 to -240, up 60 to -180, up 180 to 0. The last turn
    // is stopped at the top and stays at 0. All of it is one undo step.
    for (const Case& c : {Case{-1, 0, -60}, Case{-1, QZ::UIA::eModCommand, -240}, Case{1, 0, -180},
                          Case{1, QZ::UIA::eModCommand, 0}, Case{1, 0, 0}}) {
        EXPECT_TRUE(wheel(*rack, c.delta, c.modifiers));
        EXPECT_EQ(rack->getOrigin().y, c.y) << c.delta << " " << c.modifiers;
    }
    EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps + 1);
}

TEST_F(RackTest, AutoScrollMovesTenPixelsPerTickInFiftyPixelBands)
{
    ASSERT_NE(rack, nullptr);
    for (int i = 0; i < 8; ++i)
        add<PedalStandIn>();
    afterEvent();
    // Starting at -200 leaves room in both directions, so a difference of 0 means no scrolling and
    // not the end of the content.
    rack->moveOrigin(Point(0, -200), false);
    const Point size = rack->getVisibleSize();
    struct Case {
        Point at;
        int dy;
    };
    // The upper band covers rows 0 to 49 and raises the origin by 10; the lower band starts at
    // size.y - 50 and lowers it by 10. Row size.y lies outside the view and scrolls nothing.
    for (const Case& c : {Case{Point(100, 10), 10}, Case{Point(100, 49), 10}, Case{Point(100, 50), 0},
                          Case{Point(100, size.y - 50), -10}, Case{Point(100, size.y - 51), 0},
                          Case{Point(100, size.y), 0}}) {
        const int y = rack->getOrigin().y;
        QZ::UIA::DragDropRequestEventData foreign;
        // The view refuses this format and sets no target, yet the position still drives the
        // scrolling.
        foreign.format = 0x7777;
        foreign.x = c.at.x;
        foreign.y = c.at.y;
        EXPECT_FALSE(rack->onDragDropRequest(&foreign));
        EXPECT_EQ(foreign.target, nullptr);
        // The tick is called directly, so the test does not depend on a running timer.
        rack->onTimer(0);
        EXPECT_EQ(rack->getOrigin().y - y, c.dy) << c.at.y;
    }
    rack->stopAutoScroll();
    const int y = rack->getOrigin().y;
    rack->onTimer(0);
    EXPECT_EQ(rack->getOrigin().y, y);
}

TEST_F(RackTest, ScrollToComponentBringsGroupsAndPendingTargetsIntoView)
{
    ASSERT_NE(rack, nullptr);
    for (int i = 0; i < 4; ++i)
        add<PedalStandIn>();
    auto* head = add<HeadStandIn>();
    afterEvent();
    const RackFrame* cab = rack->getFrameFor(head->getImplicitSubComponent(0));
    ASSERT_NE(cab, nullptr);
    rack->scrollToComponent(head, false);
    // For a group the lower edge of its last member counts: the origin is chosen so that the
    // cabinet's bottom meets the bottom of the work area.
    EXPECT_EQ(rack->getOrigin().y, rack->getWorkArea().y2 - cab->getPosition().y2);
    EXPECT_EQ(rack->getScrollTarget(), nullptr);
    // Not in the rack yet: the layout that shows it scrolls to it.
    auto* fresh = static_cast<Component*>(db.getComponentsDatabase()->createComponent(int(PedalStandIn::kTableID)));
    rack->scrollToComponent(fresh, false);
    // A component without a frame cannot be scrolled to, so it is remembered as the target until a
    // layout contains it.
    EXPECT_EQ(rack->getScrollTarget(), fresh);
    // Back to the top first, so that the position checked below can only come from the pending
    // target.
    rack->moveOrigin(Point(0, 0), false);
    db.rack().insertComponent(fresh, nullptr, true, false, true);
    afterEvent();
    EXPECT_EQ(rack->getScrollTarget(), nullptr);
    EXPECT_EQ(rack->getOrigin().y, rack->getWorkArea().y2 - rack->getFrameFor(fresh)->getPosition().y2);
}

TEST_F(RackTest, APointOnAFramesTopRowIsInNoFrame)
{
    ASSERT_NE(rack, nullptr);
    auto* a = add<PedalStandIn>();
    auto* b = add<PedalStandIn>();
    afterEvent();
    const Rect ra = rack->getFrameFor(a)->getPosition();
    const RackFrame* onTopRow = rack->getRackFrameAt(Point(30, ra.y1));
    // The row may belong to a neighbour or to no frame; the test only excludes the frame that
    // starts there.
    EXPECT_TRUE(onTopRow == nullptr || onTopRow->getComponent() != a);
    EXPECT_EQ(rack->getRackFrameAt(Point(30, ra.y1 + 1))->getComponent(), a);
    EXPECT_EQ(rack->getRackFrameAt(Point(30, ra.y2 - 1))->getComponent(), a);
    // The row ra.y2 itself is b's top row, so the first row certain to be in b is one further
    // down.
    EXPECT_EQ(rack->getRackFrameAt(Point(30, ra.y2 + 1))->getComponent(), b);
}

TEST_F(RackTest, RestoreAllReturnsEveryPanelToItsModeBeforeTheFirstMinimiseAll)
{
    ASSERT_NE(rack, nullptr);
    auto* a = add<PedalStandIn>();
    auto* b = add<PedalStandIn>();
    auto* c = add<PedalStandIn>();
    a->initViewMode(Component::eBig);
    b->initViewMode(Component::eMid);
    c->initViewMode(Component::eSmall);
    rack->minimizeAll();
    EXPECT_TRUE(rack->isAllMinimized());
    for (Component* x : {a, b, c})
        EXPECT_EQ(x->getViewMode(), Component::eSmall);
    b->setViewMode(Component::eMid); // reopened
    // The second call must not record the modes again: a is small by now and would otherwise come
    // back small and not big.
    rack->minimizeAll();
    rack->restoreAll();
    EXPECT_EQ(a->getViewMode(), Component::eBig);
    EXPECT_EQ(b->getViewMode(), Component::eMid);
    EXPECT_EQ(c->getViewMode(), Component::eSmall);
    EXPECT_FALSE(rack->isAllMinimized());
    EXPECT_TRUE(rack->isRebuildPending());
}

TEST_F(RackTest, ToolSwitchesShowAndHideTheTools)
{
    ASSERT_NE(rack, nullptr);
    Component* metronome = db.rack().getMetronom();
    ASSERT_NE(metronome, nullptr);
    // The state is read first and not assumed, because the fixture has hidden the fixed
    // components.
    const bool shown = rack->getMetronomVisibility();
    rack->switchMetronomVisibility();
    EXPECT_EQ(rack->getMetronomVisibility(), !shown);
    rack->switchMetronomVisibility();
    EXPECT_EQ(rack->getMetronomVisibility(), shown);
    Component* deck = db.rack().getSecondPlayer();
    ASSERT_NE(deck, nullptr);
    const bool deckShown = rack->getSecondPlayerVisibility();
    rack->switchSecondPlayerVisibility();
    EXPECT_EQ(rack->getSecondPlayerVisibility(), !deckShown);
    // Switching the deck also makes it the scroll target, which stays set until a layout has run.
    EXPECT_EQ(rack->getScrollTarget(), deck);
    EXPECT_TRUE(rack->isRebuildPending());
}

TEST(RackViewLife, TheDatabaseMayGoBeforeTheEditor)
{
    // This test has no fixture to set up the region pool, so it does so itself. The inner block
    // ensures that everything using regions is gone before deInit().
    QZ::GP::Region::init();
    {
        EditorSkin skin;
        // Plain pointers, because the order of deletion is what is tested: the database goes
        // first, the form manager with its view later.
        auto* db = new RackDatabase();
        auto* forms = new QZ::VANE::GUI::KorvaneFormManagerKV();
        Windowless container{nullptr, forms, false};
        forms->setManagerContainer(&container);
        container.setResourceManager(&skin.resources);
        forms->createAndAddForms();
        forms->setDatabase(db);
        auto* pedal = db->getComponentsDatabase()->createComponent(int(PedalStandIn::kTableID));
        db->rack().insertComponent(pedal, nullptr, true, false, true);
        // Together with the request below this leaves a drag of a new component open, so the
        // database goes in the middle of a drag.
        db->kv().getDNDComponentData().m_iComponentID = int32_t(PedalStandIn::kTableID);
        auto* rack = dynamic_cast<Rack*>(forms->getRack());
        ASSERT_NE(rack, nullptr);
        db->kv().postEventHandler(0);
        ASSERT_NE(rack->getFrameFor(pedal), nullptr);
        QZ::UIA::DragDropRequestEventData over;
        over.format = QZ::VANE::DB::UIDatabaseKV::getComponentDDFormat();
        over.x = 100;
        over.y = 60;
        rack->onDragDropRequest(&over);
        delete db;
        // The frames hold panels of components that went with the database, so the view must have
        // dropped them already at this point.
        EXPECT_TRUE(rack->getControls().empty());
        delete forms;
    }
    QZ::GP::Region::deInit();
}

// A rack view given a database that is not initialised yet keeps its
// rebuild request until the database is.
TEST(RackViewLife, RequestsBeforeTheDatabaseIsInitialisedWaitForIt)
{
    QZ::VANE::DB::Database db;
    Rack view;
    view.setDatabase(&db);
    view.setFullReArrange();
    const int before = view.getRebuildCount();
    // The end of an event must neither rebuild on an uninitialised database nor use up the
    // request; otherwise the rebuild after init() would never come.
    view.onEventHandlerFinished();
    EXPECT_TRUE(view.isRebuildPending());
    EXPECT_EQ(view.getRebuildCount(), before);
    ASSERT_TRUE(db.init());
    view.onEventHandlerFinished();
    EXPECT_FALSE(view.isRebuildPending());
    EXPECT_EQ(view.getRebuildCount(), before + 1);
    // Detaches the view while both objects are still alive, so neither destructor meets a
    // half-gone partner.
    view.setDatabase(nullptr);
}

}  // namespace RackView_test
