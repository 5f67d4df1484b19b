// The label: fits itself to its panel picture, shows the chosen frame,
// repaints only on real changes, and keeps its record in both versions.
#include "ControlTestKit.h"

#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace LabelControl_test {

using namespace xgl_test;

namespace {

// The strip holds four frames of 20 x 10. A label gets only strip.get(), so the fixture keeps
// ownership of the picture.
struct Label : FormSurface {
    Label() : strip(makeStrip(20, 10, 4)) {}
    std::unique_ptr<Picture> strip;
};

} // namespace

TEST_F(Label, APictureLabelTakesOneFrameAtItsTopLeftAndShowsTheChosenFrame)
{
    auto* label = place(new LabelControl);
    label->setPosition(Rect(30, 40, 100, 100));
    label->setDrawMode(eDrawPicture);
    // The label keeps its corner (30, 40) and trades its 70 x 60 size for that of one frame, 20 x
    // 10, hence the far corner (50, 50).
    label->setExternalPicture(strip.get());
    EXPECT_EQ(label->getPosition(), Rect(30, 40, 50, 50));
    EXPECT_EQ(label->getFormLayer(), 0u);

    for (uint32_t index : {0u, 3u}) {
        label->setPictureIndex(index);
        draw();
        EXPECT_EQ(pixel(35, 45), frameColor(index)) << index;
        // x 55 lies inside the rectangle first asked for but right of the fitted one, so paint
        // here would mean the old size is still in use.
        EXPECT_EQ(pixel(55, 45), kSurfaceColor);
    }
}

TEST_F(Label, OnlyRealChangesRepaintButBordersAlwaysDo)
{
    auto* label = place(new LabelControl);
    label->setPosition(Rect(0, 0, 60, 20));
    // Whatever placing and positioning marked is drained, so the first case sees only its own
    // change. The cases share one label and depend on their order: "same text" is the same only
    // because the case before it set "Gain".
    label->getAndClearInvalidAspects();
    const struct {
        const char* what;
        std::function<void()> change;
        bool repaints;
    } cases[] = {
        {"new text", [&] { label->setText("Gain"); }, true},
        {"same text", [&] { label->setText(std::string("Gain")); }, false},
        {"same colour", [&] { label->setColor(DETAIL::PanelItem::kDefaultColor); }, false},
        {"new colour", [&] { label->setColor(0xFF00FF00); }, true},
        {"same border", [&] { label->setTextBorderLeft(0); }, true},
        {"same index", [&] { label->setPictureIndex(0); }, false},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(label->getAndClearInvalidAspects() != 0, c.repaints) << c.what;
    }
}

TEST_F(Label, AColourLabelFillsItsRectangle)
{
    auto* label = place(new LabelControl);
    label->setPosition(Rect(10, 10, 30, 20));
    label->setColor(0xFF3366CC);
    draw();
    EXPECT_EQ(pixel(10, 10), 0xFF3366CCu);
    // Right and bottom edges are exclusive: the rectangle covers x 10 to 29 and y 10 to 19.
    EXPECT_EQ(pixel(29, 19), 0xFF3366CCu);
    EXPECT_EQ(pixel(30, 19), kSurfaceColor);
}

TEST_F(Label, RecordsKeepTheirFieldsAndTheFirstToolkitVersionDropsTheIndex)
{
    const struct {
        Lib::eWriteVersion writeVersion;
        uint32_t indexBack;
    } cases[] = {{Lib::eWriteVersionNewest, 3}, {Lib::eWriteVersion3000000, 0}};
    for (const auto& c : cases) {
        LabelControl out;
        out.setPosition(Rect(1, 2, 3, 4));
        out.setText("Drive");
        out.setTextBorderTop(2);
        out.setPictureIndex(3);
        Lib::setWriteVersion(c.writeVersion);
        Record record;
        // This must not be an ASSERT: returning here would skip the reset below and leave the old
        // write version, which is shared state, to whatever runs next.
        EXPECT_TRUE(out.write(record.out));
        Lib::setWriteVersion(Lib::eWriteVersionNewest);
        LabelControl in;
        ASSERT_TRUE(in.read(record.in()));
        EXPECT_EQ(in.getPictureIndex(), c.indexBack);
        EXPECT_EQ(in.getText(), "Drive");
        EXPECT_EQ(in.getTextBorderTop(), 2);
        EXPECT_EQ(in.getPosition(), Rect(1, 2, 3, 4));
    }
}

TEST_F(Label, ANewerRecordIsRefused)
{
    Record record;
    // The qualified call writes the Control part alone, so the 3 that follows stands where the
    // label expects its own version number.
    LabelControl().Control::write(record.out);
    record.out.writeU32(3);
    LabelControl in;
    EXPECT_FALSE(in.read(record.in()));
}

}  // namespace LabelControl_test
