// The component box on the built skin with the product's registry: the icon
// grid, the looks of hover, press and selection with the info they explain,
// the double click that appends a type with what it brings as one undo step,
// and the drops onto the box.
#include "ComponentBoxRig.h"

#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "uia/src/Services/Picture_UIA.h"

#include <vector>

namespace ComponentBox_test {

using namespace compbox_test;

namespace {

constexpr int kZeruz = 34000;

// The types of a category in registration order.
std::vector<int> typesOf(korvane_test::ProductDatabase& db, const std::string& category)
{
    std::vector<int> ids;
    for (const auto* type : db.getComponentsDatabase()->getOrderedComponentList())
        if (type->getCategory() == category)
            ids.push_back(static_cast<int>(type->getTableID()));
    return ids;
}

const VANE::COMP::ComponentDescriptor& typeOf(korvane_test::ProductDatabase& db, int tableID)
{
    return *db.getComponentsDatabase()->getDescriptor(static_cast<unsigned long>(tableID));
}

} // namespace

TEST_F(ComponentBoxRig, TheFirstCategoryShowsOneIconPerTypeInRegistrationOrder)
{
    EXPECT_EQ(box().getCategory(), "Amps");
    const std::vector<int> amps = typesOf(db, "Amps");
    ASSERT_EQ(box().getControls().size(), amps.size());
    for (size_t i = 0; i < amps.size(); ++i) {
        SCOPED_TRACE(amps[i]);
        const XGL::Control* icon = box().getControls()[i];
        EXPECT_EQ(icon->getID(), static_cast<uint32_t>(amps[i] + 1000));
        EXPECT_EQ(look(amps[i]), ComponentIcon::eNormal);
        EXPECT_EQ(box().getComponentIDAt(centreOf(amps[i])), amps[i]);
    }
    EXPECT_EQ(box().getCellSize(), Point(56, 56));
    EXPECT_EQ(box().getComponentIDAt(Point(-5, -5)), -1);
    // The category's own page is shown, after one page per type.
    EXPECT_EQ(shownPage(), 419u);
    EXPECT_EQ(info().getStackedForm()->getFormCount(), amps.size() + 1);
}

TEST_F(ComponentBoxRig, RowsAreTheCellsThatFitBelowAOnePixelGap)
{
    // Cells of 56 + 1 pixels: H / 57, one less when it divides evenly; 0 rows
    // place icon i at column i, row i.
    struct Case {
        int height;
        int rows;
        int col4;
        int row4;
    };
    const Case cases[] = {{172, 3, 1, 1}, {171, 2, 2, 0}, {200, 3, 1, 1}, {100, 1, 4, 0}, {57, 0, 4, 4}, {40, 0, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        box().resize(Point(box().XGL::Form::getVisibleSize().x, c.height));
        EXPECT_EQ(box().getNumRows(), c.rows);
        EXPECT_EQ(box().getCol(4), c.col4);
        EXPECT_EQ(box().getRow(4), c.row4);
        const GP::Rect& work = box().getWorkArea();
        EXPECT_EQ(box().getElementsPosition(4), Point(work.x1 + 1 + 57 * c.col4, work.y1 + 1 + 57 * c.row4));
    }
}

TEST_F(ComponentBoxRig, APaneTallerThanItsCategoryNeedsSpreadsItOverTheColumnsItShows)
{
    // The view is the skin's 192 pixels wide: three columns of 57. A
    // category that fits takes the fewest rows that hold it; one that does
    // not keeps every row that fits.
    struct Case {
        const char* category;
        int height;
        int rows;
    };
    const Case cases[] = {{"Amps", 400, 3}, {"Amps", 1200, 3}, {"Amps", 172, 3}, {"Amps", 120, 2},
                          {"Reverb & Delay", 400, 2}, {"Tools", 400, 1}, {"Mod", 400, 4}};
    ASSERT_EQ(box().getVisibleSize().x, 192);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.height));
        box().setCategory(c.category);
        box().resize(Point(box().XGL::Form::getVisibleSize().x, c.height));
        const int count = static_cast<int>(typesOf(db, c.category).size());
        EXPECT_EQ(box().getNumRows(), c.rows);
        EXPECT_EQ(box().getCol(count - 1), (count - 1) / c.rows);
    }
}

TEST_F(ComponentBoxRig, ArrangedIconsFillColumnsAndTheFormIsAsWideAsTheGrid)
{
    box().resize(Point(10, 172)); // three rows
    box().arrangeIcons();
    const std::vector<int> amps = typesOf(db, "Amps");
    for (size_t i = 0; i < amps.size(); ++i) {
        SCOPED_TRACE(i);
        const GP::Rect& r = box().getIcon(amps[i])->getPosition();
        EXPECT_EQ(Point(r.x1, r.y1), box().getElementsPosition(static_cast<int>(i)));
    }
    const int last = static_cast<int>(amps.size()) - 1;
    EXPECT_EQ(box().getTotalWidth(), box().getElementsPosition(last).x + 56 + 1);
    EXPECT_EQ(box().XGL::Form::getVisibleSize().x, box().getTotalWidth());
}

TEST_F(ComponentBoxRig, HoverExplainsUntilAClickThenTheClickedTypeStaysExplained)
{
    const std::vector<int> amps = typesOf(db, "Amps");
    const int a = amps[1], b = amps[2], c = amps[3];
    box().onMouseMove(Point(), centreOf(a), 0);
    EXPECT_EQ(look(a), ComponentIcon::eHighlighted);
    EXPECT_EQ(shownPage(), typeOf(db, a).getInfoForm());
    box().onMouseMove(centreOf(a), centreOf(b), 0);
    EXPECT_EQ(look(a), ComponentIcon::eNormal);
    EXPECT_EQ(shownPage(), typeOf(db, b).getInfoForm());

    // A press selects and explains b; hovering c highlights without
    // explaining it.
    EXPECT_TRUE(box().onMouseLDown(centreOf(b), 0));
    EXPECT_EQ(look(b), ComponentIcon::ePressed);
    EXPECT_EQ(box().getSelectedID(), b);
    EXPECT_TRUE(box().onMouseLUp(centreOf(b), 0));
    EXPECT_EQ(look(b), ComponentIcon::eHighlighted);
    box().onMouseMove(centreOf(b), centreOf(c), 0);
    EXPECT_EQ(look(c), ComponentIcon::eHighlighted);
    EXPECT_EQ(look(b), ComponentIcon::eHighlighted); // the selected icon keeps its look
    EXPECT_EQ(shownPage(), typeOf(db, b).getInfoForm());

    // Pressing another icon returns the old selection to normal.
    box().onMouseLDown(centreOf(a), 0);
    EXPECT_EQ(look(b), ComponentIcon::eNormal);
    EXPECT_EQ(look(a), ComponentIcon::ePressed);
    // A release elsewhere keeps the selected icon's look.
    box().onMouseLUp(Point(-50, -50), 0);
    EXPECT_EQ(look(a), ComponentIcon::ePressed);
    EXPECT_FALSE(ComponentBox().onMouseLUp(Point(), 0)); // nothing pressed
}

TEST_F(ComponentBoxRig, ACategoryChangeClearsSelectionAndHoverAndShowsItsPage)
{
    const int amp = typesOf(db, "Amps")[0];
    box().onMouseMove(Point(), centreOf(amp), 0);
    box().onMouseLDown(centreOf(amp), 0);
    box().setCategory("Mod");
    EXPECT_EQ(box().getSelectedID(), -1);
    EXPECT_EQ(box().getHoveredID(), -1);
    EXPECT_EQ(box().getPressedID(), -1);
    EXPECT_EQ(box().getControls().size(), typesOf(db, "Mod").size());
    EXPECT_EQ(shownPage(), 423u);
}

TEST_F(ComponentBoxRig, ADoubleClickAppendsTheAmplifierAndItsCabinetsAsOneUndoStep)
{
    using VANE::COMP::CabinetHead;
    const int before = undo().getNumUndos();
    EXPECT_TRUE(box().onMouseLDblClick(centreOf(kZeruz), 0));
    EXPECT_EQ(countInRack(kZeruz), 1);
    EXPECT_EQ(countInRack(CabinetHead::kTableID), 1);
    EXPECT_EQ(undo().getNumUndos(), before + 1);
    EXPECT_EQ(undo().getCurrentUndoName(), "Insert Zeruz Amp");
    // The head follows the amplifier.
    for (VANE::COMP::Component* c = rack().getComponentList(); c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == kZeruz) {
            EXPECT_EQ(c->getNext()->getComponentsTableID(), CabinetHead::kTableID);
        }
    }

    ASSERT_TRUE(undoStep());
    EXPECT_EQ(countInRack(kZeruz), 0);
    EXPECT_EQ(countInRack(CabinetHead::kTableID), 0);

    // Outside the icons nothing is inserted.
    EXPECT_TRUE(box().onMouseLDblClick(Point(-50, -50), 0));
    EXPECT_EQ(undo().getNumUndos(), before);
}

TEST_F(ComponentBoxRig, ARackComponentDroppedOnTheBoxLeavesTheRack)
{
    VANE::COMP::Component* amp = db.getComponentsDatabase()->createComponent(kZeruz);
    korvane_test::insertIntoRack(db, amp);
    VANE::GUI::DragDropComponent& data = ui().getDNDComponentData();
    data.m_pComponent = amp;
    UIA::DragDropReceiveEventData drop;
    drop.format = VANE::DB::UIDatabaseKV::getComponentDDFormat();
    drop.data = &data;
    EXPECT_TRUE(box().onDragDropReceive(&drop));
    EXPECT_EQ(countInRack(kZeruz), 0);
    EXPECT_EQ(undo().getCurrentUndoName(), "remove Zeruz Amp");

    // Not in the rack any more, a type from the box, or a foreign format:
    // nothing happens.
    EXPECT_FALSE(box().onDragDropReceive(&drop));
    data.reset();
    data.m_iComponentID = kZeruz;
    EXPECT_FALSE(box().onDragDropReceive(&drop));
    drop.format = VANE::DB::UIDatabaseKV::getComponentDDFormat() + 1;
    EXPECT_FALSE(box().onDragDropReceive(&drop));
    data.reset();
}

TEST_F(ComponentBoxRig, DragsOfComponentsAreTakenOthersRefused)
{
    UIA::DragDropRequestEventData over;
    over.format = VANE::DB::UIDatabaseKV::getComponentDDFormat() + 1;
    EXPECT_FALSE(box().onDragDropRequest(&over));
    EXPECT_EQ(over.target, nullptr);
    over.format = VANE::DB::UIDatabaseKV::getComponentDDFormat();
    over.data = &ui().getDNDComponentData();
    EXPECT_TRUE(box().onDragDropRequest(&over));
    EXPECT_EQ(over.target, &box());

    // The box hands out the instance's drag data and lets go of the press
    // when the drag ends.
    const int amp = typesOf(db, "Amps")[0];
    box().onMouseLDown(centreOf(amp), 0);
    UIA::DragDropGetDataEventData get;
    EXPECT_TRUE(box().onDragDropGetData(&get));
    EXPECT_EQ(get.data, &ui().getDNDComponentData());
    ui().getDNDComponentData().m_iComponentID = amp;
    UIA::DragDropFinishedEventData finished;
    EXPECT_TRUE(box().onDragDropFinished(&finished));
    EXPECT_EQ(box().getPressedID(), -1);
    EXPECT_EQ(look(amp), ComponentIcon::eHighlighted);
    EXPECT_TRUE(ui().getDNDComponentData().isEmpty());
}

TEST_F(ComponentBoxRig, AnIconLightsUpUnderTheMouseAndDarkensWhenPressed)
{
    // The mean brightness of each look of the amplifier's icon, drawn from
    // the skin.
    auto brightness = [&](int look) {
        ComponentIcon* icon = box().getIcon(kZeruz);
        icon->showLook(static_cast<ComponentIcon::eLook>(look));
        UIA::Picture picture;
        EXPECT_TRUE(picture.setSize(56, 56, true));
        picture.clear(0xFF000000);
        icon->getEmbeddedForm()->onDraw(picture, GP::Region(GP::Rect(0, 0, 56, 56)));
        double sum = 0;
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 56; ++x) {
                const uint32_t c = picture.getPixel(x, y);
                sum += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255);
            }
        return sum / (56.0 * 56.0 * 3.0);
    };
    const double normal = brightness(ComponentIcon::eNormal);
    const double lit = brightness(ComponentIcon::eHighlighted);
    const double pressed = brightness(ComponentIcon::ePressed);
    EXPECT_GT(normal, 30.0); // drawn, not black
    EXPECT_GT(lit, normal + 5.0);
    EXPECT_LT(pressed, normal - 5.0);
}

}  // namespace ComponentBox_test
