// Component drags over the rack view: drop positions, the drop as one undo
// step with the automatic followers, moves of groups, refused drops, the
// preview component, the shadow and the marks the frames draw.
#include "RackRig.h"

#include "src/database/RackSelection_DB.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

namespace RackDragDrop_test {

using namespace rack_test;

namespace {

// A rack of P1, a head with its cabinet, and P2, laid out.
struct DragTest : RackTest {
    DragTest()
    {
        // Components are added from top to bottom, so the user's chain reads 88400 (p1), 88200
        // (head), 88300 (cabinet), 88400 (p2). The head makes its cabinet on the first request and
        // hands out the same object afterwards, so cab can be compared by pointer throughout a
        // test.
        p1 = add<PedalStandIn>();
        head = add<HeadStandIn>();
        cab = head->getImplicitSubComponent(0);
        p2 = add<PedalStandIn>();
        // Adding a component only asks for a rebuild; the frames come into being when an event
        // ends. Without this call getFrameFor() would have nothing to return and frameOf() would
        // dereference null.
        afterEvent();
    }
    ~DragTest() override
    {
        // The drag process is static state that outlives the fixture. Some tests end without
        // finish(), so a drag still running here is ended before the next test starts.
        if (QZ::UIA::DragDropManager::isInAppDragProcess())
            QZ::UIA::DragDropManager::endDragProcess();
    }
    // Works only for a component that has a frame, which means it is visible and a rebuild has run
    // since it was added.
    Rect frameOf(Component* c) const { return rack->getFrameFor(c)->getPosition(); }
    // A view point over content row y.
    static Point at(int y) { return Point(100, y); }
    QZ::VANE::GUI::DragDropComponent& data() { return db.kv().getDNDComponentData(); }
    // A drag over the view at the point; the drag data as given.
    bool dragOver(const Point& p, uint32_t format = QZ::VANE::DB::UIDatabaseKV::getComponentDDFormat())
    {
        // Besides the answer, this checks the contract of the event on each call: a view that
        // takes the drag enters itself as the target, and a view that refuses leaves the target
        // null.
        QZ::UIA::DragDropRequestEventData event;
        event.format = format;
        event.x = p.x;
        event.y = p.y;
        const bool taken = rack->onDragDropRequest(&event);
        EXPECT_EQ(event.target, taken ? static_cast<QZ::UIA::EventTarget*>(rack) : nullptr);
        return taken;
    }
    bool drop()
    {
        // The event is given no coordinates, so the drop lands where the last dragOver() put the
        // position. Call dragOver() first.
        QZ::UIA::DragDropReceiveEventData event;
        event.format = QZ::VANE::DB::UIDatabaseKV::getComponentDDFormat();
        event.data = &data();
        return rack->onDragDropReceive(&event);
    }
    void finish()
    {
        QZ::UIA::DragDropFinishedEventData event;
        rack->onDragDropFinished(&event);
    }
    // A null component with a table ID describes a component still to be created; dragMove() sets
    // the reverse, a component with the ID -1.
    void dragNew(unsigned long tableID)
    {
        data().m_pComponent = nullptr;
        data().m_iComponentID = int32_t(tableID);
    }
    void dragMove(Component* c)
    {
        data().m_pComponent = c;
        data().m_iComponentID = -1;
        rack->startDragNDrop(c, nullptr);
    }

    PedalStandIn* p1 = nullptr;
    HeadStandIn* head = nullptr;
    Component* cab = nullptr;
    PedalStandIn* p2 = nullptr;
};

} // namespace

TEST_F(DragTest, DropPositionsOfANewComponent)
{
    ASSERT_NE(rack, nullptr);
    dragNew(PedalStandIn::kTableID);
    const Rect r1 = frameOf(p1);
    const Rect rh = frameOf(head);
    const Rect rc = frameOf(cab);
    const Rect r2 = frameOf(p2);
    // A null "before" stands for the append position at the end of the user's chain.
    struct Case {
        const char* what;
        int y;
        Component* before;
    };
    // The middle row still counts as the upper half: in a frame from 0 to 120, row 60 gives p1 and
    // row 61 gives the next component. Over the cabinet even the upper half gives p2, since a drop
    // must not part the head from its cabinet. The last two points are not inside p2's frame,
    // whose own top row does not count, and still give p2.
    for (const Case& c : {Case{"upper half", r1.y1 + 5, p1}, Case{"middle row", (r1.y1 + r1.y2) / 2, p1},
                          Case{"lower half", (r1.y1 + r1.y2) / 2 + 1, head}, Case{"head, lower half", rh.y2 - 5, head},
                          Case{"cabinet, upper half", rc.y1 + 5, p2}, Case{"last, lower half", r2.y2 - 5, nullptr},
                          Case{"below the last frame", r2.y2 + 60, p2}, Case{"on a top row", r2.y1, p2}}) {
        ASSERT_TRUE(dragOver(at(c.y)));
        // Appending is not reported as null: the drop position is then whatever follows p2 in the
        // rack, so the case is recognised by p2 being its predecessor.
        if (c.before != nullptr)
            EXPECT_EQ(rack->getDropBefore(), c.before) << c.what;
        else
            EXPECT_EQ(db.rack().getPrevComponent(rack->getDropBefore(), false), p2) << c.what;
    }
    // Never before the first component of the rack.
    EXPECT_FALSE(rack->isDroppingPossibe(db.rack().getComponentList(), p1));
    EXPECT_FALSE(rack->isDroppingPossibe(nullptr, p1));
}

TEST_F(DragTest, AMoveOntoItsOwnPlaceOrJustBelowHasNoPosition)
{
    ASSERT_NE(rack, nullptr);
    // The upper half of p1's frame means "before p1" and the lower half "before head". Both leave
    // p1 where it is, so neither is a position for this move, although the view still takes the
    // drag.
    dragMove(p1);
    const Rect r1 = frameOf(p1);
    ASSERT_TRUE(dragOver(at(r1.y1 + 5)));
    EXPECT_EQ(rack->getDropBefore(), nullptr);
    ASSERT_TRUE(dragOver(at(r1.y2 - 5)));
    EXPECT_EQ(rack->getDropBefore(), nullptr);
    EXPECT_EQ(rack->getDropBeforeFrame(), nullptr);
    EXPECT_EQ(rack->getDropAfterFrame(), nullptr);
    // A refusal must leave no trace: no undo step, the same chain, and drag data emptied just as
    // after a successful drop.
    const int steps = db.getUndoBuffer()->getNumUndos();
    EXPECT_FALSE(drop()) << "a refused drop answers false";
    EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps);
    EXPECT_EQ(userChain(), (std::vector<unsigned long>{88400, 88200, 88300, 88400}));
    EXPECT_TRUE(data().isEmpty());
}

TEST_F(DragTest, ANewAmplifierLandsWithItsFollowersInOneUndoStep)
{
    ASSERT_NE(rack, nullptr);
    // One drop yields three components: the amplifier 88100 names head 88200 as its follower, and
    // the head owns cabinet 88300.
    dragNew(AmpStandIn::kTableID);
    ASSERT_TRUE(dragOver(at(frameOf(p1).y1 + 5)));
    EXPECT_EQ(rack->getDropBefore(), p1);
    const int steps = db.getUndoBuffer()->getNumUndos();
    EXPECT_TRUE(drop());
    finish();
    EXPECT_EQ(userChain(), (std::vector<unsigned long>{88100, 88200, 88300, 88400, 88200, 88300, 88400}));
    EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps + 1);
    EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "Drag'n Drop Amp");
    // Zero shows that the suppression count is balanced again after the drop; a count left above
    // zero would carry over into later edits.
    EXPECT_EQ(db.rack().getRecompilationSuppression(), 0);
    EXPECT_TRUE(data().isEmpty());
    // A single undo has to take out amplifier, head and cabinet together, which fails if the
    // followers were inserted as steps of their own.
    ASSERT_TRUE(undoOnce());
    EXPECT_EQ(userChain(), (std::vector<unsigned long>{88400, 88200, 88300, 88400}));
}

TEST_F(DragTest, AMovedGroupMovesWhole)
{
    ASSERT_NE(rack, nullptr);
    dragMove(head);
    ASSERT_TRUE(dragOver(at(frameOf(p2).y2 - 5)));
    // The lower half of the last frame is the append position, which is still a real component
    // behind p2 and not null.
    ASSERT_NE(rack->getDropBefore(), nullptr);
    EXPECT_TRUE(drop());
    finish();
    // Only the head was dragged, yet 88300 follows 88200 to the end, and the undo name mentions
    // just the head.
    EXPECT_EQ(userChain(), (std::vector<unsigned long>{88400, 88400, 88200, 88300}));
    EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "Drag'n Drop Head");
}

// The user's components from the top.
std::vector<Component*> order(QZ::VANE::DB::Rack& rack)
{
    // Pointers are collected because table IDs cannot tell p1 from p2: both are 88400, so a swap
    // of the two would go unnoticed in userChain().
    std::vector<Component*> out;
    for (Component* c = rack.getComponentList(); c != nullptr; c = c->getNext())
        if (!c->isFix())
            out.push_back(c);
    return out;
}

TEST_F(DragTest, ADraggedAmplifierTakesTheCabinetHeadBehindItAlongInOneUndoStep)
{
    ASSERT_NE(rack, nullptr);
    Component* amp = add<AmpStandIn>(head); // P1, amp, head, cabinet, P2
    afterEvent();
    const std::vector<Component*> before = order(db.rack());
    dragMove(amp);
    ASSERT_TRUE(dragOver(at(frameOf(p2).y2 - 5)));
    const int steps = db.getUndoBuffer()->getNumUndos();
    EXPECT_TRUE(drop());
    finish();
    // The amplifier and the head are separate components, not a unity group, but the head stands
    // directly behind the amplifier and therefore travels with it, bringing its cabinet.
    EXPECT_EQ(order(db.rack()), (std::vector<Component*>{p1, p2, amp, head, cab}));
    EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps + 1);
    EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "Drag'n Drop Amp");
    ASSERT_TRUE(undoOnce());
    // Undo and redo are compared by pointer, so the same objects must return to their places, not
    // new ones of the same type.
    EXPECT_EQ(order(db.rack()), before);
    ASSERT_TRUE(redoOnce());
    EXPECT_EQ(order(db.rack()), (std::vector<Component*>{p1, p2, amp, head, cab}));
}

TEST_F(DragTest, TheRackModelMovesAnAmplifierWithTheHeadRightBehindItOnly)
{
    Component* amp = add<AmpStandIn>(head); // P1, amp, head, cabinet, P2
    const std::vector<Component*> start = order(db.rack());
    struct Case {
        const char* what;
        Component* target;
        std::vector<Component*> expected; // empty: no edit
    };
    // The last three targets lie inside the block of amplifier, head and cabinet or directly
    // behind it. Moving before p2 would put the block where it already stands, so these count as
    // no edit.
    const Case cases[] = {
        {"to the top", p1, {amp, head, cab, p1, p2}},
        {"to the append position", nullptr, {p1, p2, amp, head, cab}},
        {"behind its own head and cabinet", p2, {}},
        {"before its own head", head, {}},
        {"between its head and the cabinet", cab, {}},
    };
    // Each case starts from the same chain, because a case that edits is undone at its end and the
    // others change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int steps = db.getUndoBuffer()->getNumUndos();
        db.rack().moveComponent(amp, c.target);
        if (c.expected.empty()) {
            EXPECT_EQ(order(db.rack()), start);
            EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps);
            continue;
        }
        EXPECT_EQ(order(db.rack()), c.expected);
        EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps + 1);
        // A move through the model is named "move Amp", while the same move by a drop is named
        // "Drag'n Drop Amp".
        EXPECT_EQ(db.getUndoBuffer()->getCurrentUndoName(), "move Amp");
        ASSERT_TRUE(undoOnce());
        EXPECT_EQ(order(db.rack()), start);
    }
    // With a pedal between them the head is not the amplifier's follower:
    // the amplifier moves alone.
    db.rack().moveComponent(p2, head); // P1, amp, P2, head, cabinet
    db.rack().moveComponent(amp, p1);
    EXPECT_EQ(order(db.rack()), (std::vector<Component*>{amp, p1, p2, head, cab}));
    // The head moves without the amplifier above it.
    db.rack().moveComponent(head, p1);
    EXPECT_EQ(order(db.rack()), (std::vector<Component*>{amp, head, cab, p1, p2}));
}

TEST_F(DragTest, AComponentThatLeftTheRackIsRefused)
{
    ASSERT_NE(rack, nullptr);
    dragMove(p2);
    ASSERT_TRUE(dragOver(at(frameOf(p1).y1 + 5)));
    // The drop position was found while p2 was still in the rack. The drop therefore has to look
    // at the rack again and cannot rely on the drag accepted before.
    db.rack().removeComponent(p2, true);
    EXPECT_FALSE(drop());
    EXPECT_EQ(userChain(), (std::vector<unsigned long>{88400, 88200, 88300}));
}

TEST_F(DragTest, OnePreviewPerDragAndTypeReleasedWhenTheDragEnds)
{
    ASSERT_NE(rack, nullptr);
    dragNew(PedalStandIn::kTableID);
    ASSERT_TRUE(dragOver(at(frameOf(p1).y1 + 5)));
    Component* preview = rack->getPreviewComponent();
    ASSERT_NE(preview, nullptr);
    // The preview exists only to be shown during the drag; it must not enter the chain.
    EXPECT_FALSE(db.rack().isComponentInRack(preview));
    // A further request with the same table ID keeps the preview object; only the change of type
    // below replaces it.
    ASSERT_TRUE(dragOver(at(frameOf(p1).y1 + 8)));
    EXPECT_EQ(rack->getPreviewComponent(), preview);
    EXPECT_EQ(rack->getDraggedComponent(), preview);
    dragNew(AmpStandIn::kTableID);
    ASSERT_TRUE(dragOver(at(frameOf(p1).y1 + 8)));
    ASSERT_NE(rack->getPreviewComponent(), nullptr);
    EXPECT_EQ(rack->getPreviewComponent()->getComponentsTableID(), AmpStandIn::kTableID);
    const int steps = db.getUndoBuffer()->getNumUndos();
    // The drag ends here without a drop, so the preview goes and no undo step may remain.
    finish();
    EXPECT_EQ(rack->getPreviewComponent(), nullptr);
    EXPECT_EQ(rack->getDraggedComponent(), nullptr);
    EXPECT_EQ(db.getUndoBuffer()->getNumUndos(), steps);
}

TEST_F(DragTest, TheShadowOfANewComponentIsEightyHighAndOfAMoveItsGroupsHeight)
{
    ASSERT_NE(rack, nullptr);
    dragNew(PedalStandIn::kTableID);
    ASSERT_TRUE(dragOver(at(100)));
    EXPECT_EQ(rack->getGrabOffset(), Point(20, 20));
    // The shadow belongs to the UI database, so this one reference serves both drags below.
    auto& shadow = db.kv().getDNDShadow();
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.getPosition().getHeight(), 80);
    EXPECT_EQ(shadow.getFormResourceID(), 0u);
    finish();
    EXPECT_FALSE(shadow.isVisible());

    dragMove(head);
    ASSERT_TRUE(dragOver(at(frameOf(p2).y1 + 5)));
    // The height runs from the head's top to the cabinet's bottom. With two touching panels of 120
    // rows that is 240.
    EXPECT_EQ(shadow.getPosition().getHeight(), frameOf(cab).y2 - frameOf(head).y1);
    finish();
}

TEST_F(DragTest, TheMarksSitOnTheFramesAroundTheDropPosition)
{
    ASSERT_NE(rack, nullptr);
    dragNew(PedalStandIn::kTableID);
    // The lower half of p1 means "before head", so the gap between the two frames is marked from
    // both sides: one mark on the head, the other on p1.
    ASSERT_TRUE(dragOver(at(frameOf(p1).y2 - 5)));
    EXPECT_EQ(rack->getDropBeforeFrame(), rack->getFrameFor(head));
    EXPECT_EQ(rack->getDropAfterFrame(), rack->getFrameFor(p1));
    QZ::UIA::DragDropLeavedEventData left;
    EXPECT_TRUE(rack->onDragDropLeaved(&left));
    EXPECT_EQ(rack->getDropBeforeFrame(), nullptr);
    EXPECT_FALSE(rack->isAutoScrolling());
}

TEST(RackFrameMarks, AlphasFadeAndGrowOverFourteenRowsAndTheOutlineOverSevenRings)
{
    // The values fit a linear ramp over 14 rows with the fraction dropped: the last row of the
    // fading mark has 255 / 14 = 18, that of the growing mark 255 * 13 / 14 = 236. The outline
    // differs in reaching 0 on its last ring.
    EXPECT_EQ(RackFrame::dropBeforeAlpha(0), 255u);
    EXPECT_EQ(RackFrame::dropBeforeAlpha(13), 18u);
    EXPECT_EQ(RackFrame::dropAfterAlpha(0), 0u);
    EXPECT_EQ(RackFrame::dropAfterAlpha(13), 236u);
    EXPECT_EQ(RackFrame::outlineAlpha(0), 255u);
    EXPECT_EQ(RackFrame::outlineAlpha(6), 0u);
}

TEST_F(DragTest, MarksAndOutlineArePaintedOverThePanels)
{
    ASSERT_NE(rack, nullptr);
    QZ::UIA::Picture picture;
    picture.setSize(600, 400, true);
    // Each paint starts from opaque black, so pixels of an earlier paint cannot pass for marks of
    // the current one.
    auto paint = [&] {
        picture.fillArea(0, 0, 600, 400, 0xFF000000);
        rack->onDraw(picture, QZ::GP::Region(Rect(0, 0, 600, 400)));
    };
    const Rect r1 = frameOf(p1);
    const Rect rh = frameOf(head);
    paint();
    const uint32_t plain = picture.getPixel(r1.x1 + 100, rh.y1);
    dragNew(PedalStandIn::kTableID);
    ASSERT_TRUE(dragOver(at(r1.y2 - 5)));
    paint();
    // Setting the top byte on the read pixel takes alpha out of the comparison. Row 0 of the mark
    // has alpha 255 and hides the panel; row 13 has 18 and lets it show through.
    EXPECT_EQ(picture.getPixel(r1.x1 + 100, rh.y1) | 0xFF000000u, 0xFFFFFFFFu) << "the head's top row is white";
    EXPECT_NE(picture.getPixel(r1.x1 + 100, rh.y1 + 13), picture.getPixel(r1.x1 + 100, rh.y1));
    EXPECT_NE(picture.getPixel(r1.x1 + 100, rh.y1), plain);
    finish();
    const Rect rc = frameOf(cab);
    paint();
    // Sampled after finish() and before anything is selected, so it is the bare panel, without
    // marks or outline.
    const uint32_t cabinetTop = picture.getPixel(rc.x1 + 100, rc.y1);
    // Two selected: both outlined; the head and its cabinet as one block.
    auto& selection = db.getRackSelection();
    // The second call passes true so that p1 stays selected beside the head.
    selection.onComponentSelection(p1, false, false);
    selection.onComponentSelection(head, true, false);
    paint();
    EXPECT_EQ(picture.getPixel(r1.x1 + 100, r1.y1) | 0xFF000000u, 0xFFFFFFFFu);
    // Sixty rows down is far from the seven rings at the top edge, so this pixel can only be white
    // through the outline's left side.
    EXPECT_EQ(picture.getPixel(rh.x1, rh.y1 + 60) | 0xFF000000u, 0xFFFFFFFFu) << "left side of the head";
    EXPECT_EQ(picture.getPixel(rc.x1 + 100, rc.y1), cabinetTop) << "no line between head and cabinet";
}

}  // namespace RackDragDrop_test
