// Controls and forms take their pictures and fonts by ID from the form's
// managers when they join an initialised form and give them back when they
// leave: use counts through whole forms, the form's picture background,
// and the host's highlight codes as automation states.
#include "SkinTestKit.h"

#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"

namespace ControlResources_test {

using namespace xgl_test;

namespace {

// Both strips have frames of 40 x 20; this one has two frames and kOtherStrip one, so a pixel can
// tell frame 0 (0xFF100000) from frame 1 (0xFF200007).
constexpr uint32_t kStrip = 20;
constexpr uint32_t kOtherStrip = 21;
constexpr uint32_t kFont = 30;

struct ControlResources : SkinResourcesFixture {
    ControlResources()
    {
        addStrip(kStrip, 40, 20, 2);
        addStrip(kOtherStrip, 40, 20, 1);
        addFont(kFont, 130, 10);
    }
    // Sets the picture and font IDs before the label joins the form, so the counts rise on joining
    // and not in the setters. The rectangle is 40 x 20, the size of one frame, and labels placed
    // 50 apart do not overlap.
    LabelControl* label(uint32_t id, int32_t x)
    {
        auto* l = new LabelControl;
        l->setPosition(Rect(x, 10, x + 40, 30));
        l->setDrawMode(eDrawPicture);
        l->setPictureID(kStrip);
        l->setFontID(kFont);
        l->setText("A");
        return place(l, id);
    }
};

} // namespace

TEST_F(ControlResources, ControlsShareOnePictureByUseCount)
{
    LabelControl* first = label(1, 0);
    label(2, 50);
    LabelControl* third = label(3, 100);
    auto* scope = new ScopeControl;
    scope->setPosition(Rect(0, 100, 40, 120));
    scope->setBackgroundDrawMode(eDrawPicture);
    scope->setBackgroundPictureID(kStrip);
    place(scope, 4);
    // Three labels and the scope's background make four users of the strip. The scope takes no
    // font, so the font has three.
    EXPECT_EQ(useCount(kStrip), 4u);
    EXPECT_EQ(fontUseCount(kFont), 3u);
    ASSERT_NE(first->getPicture(), nullptr);
    // The same pointer in two kinds of control shows that the manager loads the picture once and
    // only counts the further users.
    EXPECT_EQ(first->getPicture(), scope->getBackgroundPicture());

    draw();
    // This point lies inside the first label, which spans (0, 10) to (40, 30), but clear of the
    // centred caption, so the strip shows. The caption's glyph covers the centre at (20, 20).
    EXPECT_EQ(pixel(35, 25), frameColor(0));      // the label's panel
    EXPECT_EQ(pixel(20, 20), glyphColor('A'));    // its caption in the skin font, centred
    EXPECT_EQ(pixel(35, 115), frameColor(0));     // the scope's background

    // Changing the ID on an initialised form swaps the resource at once: kStrip drops from 4 to 3
    // and kOtherStrip rises from 0 to 1.
    third->setPictureID(kOtherStrip);
    EXPECT_EQ(useCount(kStrip), 3u);
    EXPECT_EQ(useCount(kOtherStrip), 1u);

    // A form that is initialised again loads nothing twice.
    form.deInit();
    // Labels 1 and 2 and the scope still use kStrip. If deInit did not give their pictures back
    // before this second init took them again, the count would be 6 and not 3.
    form.init();
    EXPECT_EQ(useCount(kStrip), 3u);

    // Label 2 and the scope keep the strip, and labels 2 and 3 keep the font, so both counts end
    // at 2.
    form.removeControl(first->getID());
    EXPECT_EQ(useCount(kStrip), 2u);
    EXPECT_EQ(fontUseCount(kFont), 2u);
    form.removeAllControls();
    EXPECT_EQ(useCount(kStrip), 0u);
    EXPECT_EQ(useCount(kOtherStrip), 0u);
    EXPECT_EQ(fontUseCount(kFont), 0u);
    // The manager's entry outlives its picture: the last release drops the resource, but the entry
    // can still be found.
    EXPECT_EQ(resources.getPictureManager()->findEntry(kStrip)->getResource(), nullptr);
}

TEST_F(ControlResources, KnobAndMeterStripsComeFromTheManager)
{
    // Set up off the form, as a form record does: only the IDs are known.
    auto* knob = new SelectorControl;
    knob->setPosition(Rect(10, 60, 100, 100));
    knob->setAnimation(true);
    knob->setSteps(1);
    knob->setPictureID(kStrip);
    auto* meter = new LevelMonitorControl;
    meter->setPosition(Rect(110, 60, 190, 100));
    meter->setNumPeakPictures(0);
    meter->setPictureID(kStrip);
    // Without a form there is no manager to ask, so the setter stores the ID and the picture stays
    // null.
    EXPECT_EQ(knob->getPicture(), nullptr);
    EXPECT_EQ(useCount(kStrip), 0u);

    place(knob, 1);
    place(meter, 2);
    EXPECT_EQ(useCount(kStrip), 2u);
    // Joining the form loads the strip, and only then is the frame size known. The knob's 90 x 40
    // rectangle shrinks to 40 x 20 and keeps its top left corner.
    EXPECT_EQ(knob->getPosition(), Rect(10, 60, 50, 80)); // one frame of the strip
    EXPECT_EQ(meter->getPosition(), Rect(110, 60, 150, 80));
    // The top of the range has to select the last of the two frames, so the meter shows frame 1
    // while the untouched knob shows frame 0.
    meter->setLevel(meter->getRange());
    draw();
    EXPECT_EQ(pixel(11, 61), frameColor(0));
    EXPECT_EQ(pixel(111, 61), frameColor(1));

    knob->setPictureID(kOtherStrip);
    EXPECT_EQ(useCount(kStrip), 1u);
    EXPECT_EQ(useCount(kOtherStrip), 1u);
    form.removeAllControls();
    EXPECT_EQ(useCount(kStrip) + useCount(kOtherStrip), 0u);
}

// Follows one item through both situations: first on a control without a form, where the calls
// only store IDs, then on a placed control, where the stored IDs turn into counted resources.
TEST_F(ControlResources, ItemOperationsWithoutAFormStoreOnly)
{
    TestControl loose;
    QZ::XGL::DETAIL::SelectableTextPanelItem item;
    item.setPictureID(kStrip);
    EXPECT_EQ(loose.allocPicture(kStrip), nullptr);
    loose.releasePicture(kStrip);
    EXPECT_FALSE(loose.initSelectableTextPanelItem(item));
    // False says that nothing was loaded, not that the ID was refused: the item holds the new ID
    // afterwards, as the getters below confirm.
    EXPECT_FALSE(loose.setPanelItemPictureID(item, kOtherStrip));
    EXPECT_FALSE(loose.setTextItemFontID(item, kFont));
    EXPECT_EQ(item.getPictureID(), kOtherStrip);
    EXPECT_EQ(item.getFontID(), kFont);
    EXPECT_EQ(useCount(kOtherStrip) + fontUseCount(kFont), 0u);

    auto* placed = place(new TestControl(Rect(0, 0, 10, 10)));
    // Each call counts as a use of its own, even from the same control, so two calls need two
    // releases.
    EXPECT_NE(placed->allocPicture(kStrip), nullptr);
    EXPECT_NE(placed->allocPicture(kStrip), nullptr);
    EXPECT_EQ(useCount(kStrip), 2u);
    placed->releasePicture(kStrip);
    placed->releasePicture(kStrip);
    EXPECT_EQ(useCount(kStrip), 0u);

    // The item still carries kOtherStrip and kFont from the calls on the loose control, and this
    // step takes both from the managers.
    EXPECT_TRUE(placed->initSelectableTextPanelItem(item));
    EXPECT_EQ(useCount(kOtherStrip), 1u);
    EXPECT_EQ(fontUseCount(kFont), 1u);
    // ID 0 means no font: the old one is given back and the call still succeeds. That leaves only
    // the picture for the deInit below to release.
    EXPECT_TRUE(placed->setTextItemFontID(item, 0));
    EXPECT_EQ(fontUseCount(kFont), 0u);
    placed->deInitSelectableTextPanelItem(item);
    EXPECT_EQ(useCount(kOtherStrip), 0u);
}

TEST_F(ControlResources, VersionOneFormTakesItsPictureBackgroundFromTheManager)
{
    constexpr uint32_t kFormID = 10001;
    addStrip(7, 64, 32, 1);
    Record record;
    record.out.writeU32(1); // version: a background picture only
    record.out.writeU32(7);
    record.out.writeS32(0); // no controls
    record.in();
    addRecord("FRM ", kFormID, record.bytes);

    Form picture;
    picture.setResourceManager(&resources);
    ASSERT_TRUE(picture.create(kFormID));
    EXPECT_EQ(picture.getBackgroundDrawMode(), eDrawPicture);
    EXPECT_EQ(picture.getBackgroundPictureID(), 7u);
    // The record holds no size. The form takes it from the picture's frame, 64 x 32, and follows
    // again when the background changes to a 40 x 20 strip below.
    EXPECT_EQ(picture.getVisibleSize(), Point(64, 32));
    EXPECT_FALSE(picture.isTransparent());
    EXPECT_EQ(useCount(7), 1u);

    Picture target;
    target.setSize(64, 32, false);
    picture.onDraw(target, Region(Rect(0, 0, 64, 32)));
    // The last pixel of the surface shows that the picture reaches the far corner of the form.
    EXPECT_EQ(target.getPixel(63, 31), frameColor(0));

    picture.setBackgroundPictureID(kOtherStrip);
    EXPECT_EQ(useCount(7), 0u);
    EXPECT_EQ(useCount(kOtherStrip), 1u);
    EXPECT_EQ(picture.getVisibleSize(), Point(40, 20));
    picture.deInit();
    EXPECT_EQ(useCount(kOtherStrip), 0u);
}

TEST(AutomationHighlight, HostCodesBecomeStatesAndBack)
{
    struct Case {
        int32_t code;
        Control::eAutomationState state;
        int32_t back;
    };
    // Codes 1 to 4 survive the way there and back. Codes outside the known set, such as 7 and -1,
    // become eAutomationNone and so come back as 0, which is why the expected code has a field of
    // its own.
    const Case cases[] = {
        {0, Control::eAutomationNone, 0},      {1, Control::eAutomationYellow, 1},
        {2, Control::eAutomationGreen, 2},     {3, Control::eAutomationHostRed, 3},
        {4, Control::eAutomationBlue, 4},      {7, Control::eAutomationNone, 0},
        {-1, Control::eAutomationNone, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Control::getAutomationStateForHostCode(c.code), c.state) << c.code;
        EXPECT_EQ(Control::getHostCodeForAutomationState(c.state), c.back) << c.code;
    }
    // eAutomationRed has no host code and gives 0, unlike eAutomationHostRed, which gives 3. The
    // two must not be used for each other.
    EXPECT_EQ(Control::getHostCodeForAutomationState(Control::eAutomationRed), 0);

    // The host adaptor turns the host's highlight colours 0-3 into codes
    // 3, 4, 2, 1: on the control they are states 3, 5, 2, 4.
    const int32_t codeOfColour[] = {3, 4, 2, 1};
    // Plain numbers pin the values of the enumerators as well as the mapping. Colour 1, for
    // example, becomes code 4, which is eAutomationBlue with the value 5.
    const int32_t stateOfColour[] = {3, 5, 2, 4};
    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ(Control::getAutomationStateForHostCode(codeOfColour[colour]), stateOfColour[colour]) << colour;
}

}  // namespace ControlResources_test
