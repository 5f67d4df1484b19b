// The controller assignment editor on forms built in code: the rows' layout
// and order, their texts and range controls, the learn frame, the range
// slider's handles and the change notice that rebuilds the rows once.
#include "AssignRig.h"

#include "src/gui/Assignment/AELEditor_GUI.h"
#include "src/gui/Assignment/AELElement_GUI.h"
#include "src/gui/Assignment/AELMinMaxSlider_GUI.h"
#include "src/gui/Assignment/AssignmentNotice_GUI.h"
#include "src/gui/Assignment/PresetElement_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

namespace AssignmentEditor_test {

using namespace assign_test;
using namespace QZ::VANE::GUI;

namespace {

// Both makeRow and the expected positions use this height, so the layout tests follow it when it
// changes.
constexpr int32_t kRowHeight = 30;

// An editor whose rows are 30-pixel sub-forms of the row classes.
struct CountingEditor : AELEditor {
    // The row's form class follows getShowAEL at the moment of the call, so a test sets the show
    // flags before it announces the database and thereby builds the rows.
    QZ::XGL::SubFormControl* makeRow() override
    {
        ++rowsMade;
        auto* row = new QZ::XGL::SubFormControl();
        row->setFormClassName(getShowAEL() ? "AELElement" : "PresetElement");
        row->setPosition(Rect(0, 0, 300, kRowHeight));
        return row;
    }
    // Counts rows, not rebuilds. The two agree only while the editor lists a single row, as in the
    // notice test.
    int rowsMade = 0;
};

// Fixture of the editor tests. The editors are locals of the tests, while the rig and the resource
// manager belong to the fixture and so outlive them.
struct Editor : AssignRig {
    // Headers 8 (20 high), 5 (16) and 9 (18), footers 6 (24), 7 (22) and
    // 14 (26) with their add buttons.
    void build(CountingEditor& editor)
    {
        // The heights come back as literal sums in the tests, for example 2 + 20 + 16 for the
        // margin and headers 8 and 5. Change them together.
        const struct {
            uint32_t id;
            int32_t height;
        } fixed[] = {{8, 20}, {5, 16}, {9, 18}, {6, 24}, {7, 22}, {14, 26}, {11, 10}, {13, 10}};
        for (const auto& f : fixed)
            add(editor, new QZ::XGL::GenericControl(), f.id, Rect(0, 0, 280, f.height));
        // The layout tests find button 10 in footer 6, 12 in footer 7 and 4 in footer 14, each 7
        // pixels right of and 5 below its footer's corner.
        for (uint32_t id : {10u, 12u, 4u})
            add(editor, new HintSwitch(), id, Rect(0, 0, 60, 14));
        editor.setResourceManager(&resources);
        editor.resize(Point(300, 200));
        editor.init();
    }
    // Looks the control up without a null check, so the id must exist in the form. The tests
    // assert the row count before they ask for row ids.
    static Point topLeft(const QZ::XGL::Form& form, uint32_t id)
    {
        const Rect& r = form.getControl(id)->getPosition();
        return Point(r.x1, r.y1);
    }
    QZ::XGL::ResourceManager resources;
};

} // namespace

// With three pedals the rows start at 38, 68 and 98, footer 6 follows at 128, and the optimal
// height is 128 + 24 = 152.
TEST_F(Editor, TheUpperEditorStacksOneRowPerAbstractControllerBelowItsHeaders)
{
    CountingEditor editor;
    build(editor);
    // The pedals go in before the editor hears of the database, so the announcement alone has to
    // produce all three rows.
    for (int i = 0; i < 3; ++i)
        layer().addPedal();
    editor.setShowPresets(false);
    editor.setShowAEL(true);
    rig.db.announceDatabase(&editor);
    const int32_t first = 2 + 20 + 16;
    ASSERT_EQ(editor.getRowCount(), 3);
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_EQ(topLeft(editor, 99000 + n), Point(0, first + n * kRowHeight)) << n;
    const int32_t footer = first + 3 * kRowHeight;
    EXPECT_EQ(topLeft(editor, 8), Point(2, 2));
    EXPECT_EQ(topLeft(editor, 5), Point(2, 22));
    EXPECT_EQ(topLeft(editor, 6), Point(2, footer));
    EXPECT_EQ(topLeft(editor, 10), Point(9, footer + 5));
    EXPECT_EQ(editor.getOptimalSize().y, footer + 24);
    // These controls belong to the preset and bank lists and have to disappear when only abstract
    // controllers are shown.
    for (uint32_t id : {9u, 7u, 14u, 4u, 12u, 11u, 13u})
        EXPECT_FALSE(editor.getControl(id)->isVisible()) << id;
    auto* row = static_cast<QZ::XGL::SubFormControl*>(editor.getControl(99000));
    EXPECT_NE(dynamic_cast<AELElement*>(row->getEmbeddedForm()), nullptr);
}

// Walks down the form with a running y, in the order header 9, preset rows, footer 7, bank rows,
// footer 14.
TEST_F(Editor, TheLowerEditorListsPresetsThenBanksWithTheirFooters)
{
    CountingEditor editor;
    build(editor);
    layer().addPresetSelect();
    editor.setShowPresets(true);
    editor.setShowAEL(false);
    rig.db.announceDatabase(&editor);
    // The counts are read from the layer and not written down, so the layout checks hold for
    // however many entries it starts with.
    const int32_t presets = int32_t(layer().getPresetList().size());
    const int32_t banks = int32_t(layer().getBankList().size());
    ASSERT_EQ(editor.getRowCount(), presets + banks);
    int32_t y = 2 + 18;
    EXPECT_EQ(topLeft(editor, 9), Point(2, 2));
    EXPECT_EQ(topLeft(editor, 99000), Point(0, y));
    y += presets * kRowHeight;
    EXPECT_EQ(topLeft(editor, 7), Point(2, y));
    EXPECT_EQ(topLeft(editor, 12), Point(9, y + 5));
    y += 22;
    // Row ids run on from the presets into the banks. With two presets the first bank row would be
    // 99002, at y = 20 + 60 + 22 = 102.
    EXPECT_EQ(topLeft(editor, 99000 + uint32_t(presets)), Point(0, y));
    y += banks * kRowHeight;
    EXPECT_EQ(topLeft(editor, 14), Point(2, y));
    EXPECT_EQ(topLeft(editor, 4), Point(9, y + 5));
    EXPECT_EQ(editor.getOptimalSize().y, y + 26);
    for (uint32_t id : {8u, 5u, 6u, 10u})
        EXPECT_FALSE(editor.getControl(id)->isVisible()) << id;
    // The add buttons append through the layer and rebuild at once.
    press(*editor.getControl(AELEditor::eAddBank));
    // No tick lies between the press and this check, unlike the notices in the next test, which
    // wait for one.
    EXPECT_EQ(editor.getRowCount(), presets + banks + 1);
}

TEST_F(Editor, ABurstOfNoticesIsOneRebuildAndADestroyedEditorHearsNone)
{
    {
        // The inner scope destroys the editor while the database lives on, so the subscription
        // count can be checked afterwards.
        CountingEditor editor;
        build(editor);
        layer().addPedal();
        editor.setShowPresets(false);
        rig.db.announceDatabase(&editor);
        rig.db.announceDatabase(&editor); // subscribed once
        EXPECT_EQ(AssignmentNotice::countFor(&rig.db), 1u);
        // Works off whatever the two announcements left pending, so that the count taken next is a
        // settled one.
        tick(editor);
        const int made = editor.rowsMade;
        for (int i = 0; i < 5; ++i)
            AssignmentNotice::notify(&rig.db);
        EXPECT_EQ(editor.rowsMade, made); // nothing before the tick
        tick(editor);
        // One pedal means one row per rebuild, so five notices that each caused a rebuild would
        // show here as made + 5.
        EXPECT_EQ(editor.rowsMade, made + 1);
        // A tick without a new notice must not rebuild again, which shows that the request was
        // used up.
        tick(editor);
        EXPECT_EQ(editor.rowsMade, made + 1);
    }
    EXPECT_EQ(AssignmentNotice::countFor(&rig.db), 0u);
    AssignmentNotice::notify(&rig.db); // reaches nobody
}

TEST_F(Editor, AnEditorLetsGoOfADatabaseThatGoesFirst)
{
    CountingEditor editor;
    build(editor);
    layer().addPedal();
    rig.db.announceDatabase(&editor);
    // Proves that there were rows, without which the null check on the row control below would say
    // nothing.
    ASSERT_GT(editor.getRowCount(), 0);
    // Stands in for the database's end while the real one stays alive. The editor has to drop its
    // pointer, its rows and its subscription together.
    AssignmentNotice::forgetDatabase(&rig.db);
    EXPECT_EQ(editor.getDatabasePtr(), nullptr);
    EXPECT_EQ(editor.getControl(AELEditor::kBaseID), nullptr);
    EXPECT_EQ(AssignmentNotice::countFor(&rig.db), 0u);
    tick(editor); // nothing to rebuild from
}

namespace {

// Fixture of the single-row tests. Each test builds its own row, gives it an abstract controller
// and then announces the database to it.
struct Row : AssignRig {
    // An abstract controller's row with every control of form 46.
    void build(AELElement& row)
    {
        for (uint32_t id : {3u, 9u})
            add(row, new QZ::XGL::TextEditControl(), id, Rect(0, 0, 80, 14));
        // The place of button 6 matters to the learn frame test, which samples the pixel at (140,
        // 9), on its left edge.
        const struct {
            uint32_t id;
            Rect r;
        } buttons[] = {{4, Rect(100, 2, 114, 16)}, {5, Rect(120, 2, 134, 16)}, {6, Rect(140, 2, 154, 16)}};
        for (const auto& b : buttons)
            add(row, new HintSwitch(), b.id, b.r);
        add(row, new QZ::XGL::GenericControl(), 1, Rect(160, 0, 260, 20));
        slider = add(row, new AELMinMaxSlider(), 11, Rect(0, 20, 100, 30));
        for (uint32_t id : {26u, 27u, 32u, 33u})
            add(row, new QZ::XGL::LabelControl(), id, Rect(0, 30, 60, 40));
        add(row, new QZ::XGL::GenericControl(), 38, Rect(0, 40, 10, 44));
        row.resize(Point(300, 50));
        row.init();
    }
    static std::string text(const QZ::XGL::Form& form, uint32_t id)
    {
        // Text edits are recognised at run time, but everything else is cast to a text panel
        // unchecked. Pass only ids of text edits and labels.
        const QZ::XGL::Control* control = form.getControl(id);
        if (auto* edit = dynamic_cast<const QZ::XGL::TextEditControl*>(control))
            return edit->getText();
        return static_cast<const QZ::XGL::TextPanelControl*>(control)->getText();
    }
    // True only for a control both visible and enabled, so a false result does not tell which of
    // the two is missing.
    static bool shown(const QZ::XGL::Form& form, uint32_t id)
    {
        return form.getControl(id)->isVisible() && form.getControl(id)->isEnabled();
    }
    // Null until build has run. It then points at the slider in the row built last.
    AELMinMaxSlider* slider = nullptr;
};

} // namespace

TEST_F(Row, AnAbstractControllersRowShowsItsNamesTargetAndRange)
{
    AELElement row;
    build(row);
    const auto pedal = layer().addPedal();
    // The row learns which abstract controller it stands for before the database arrives, so the
    // announcement can already fill in its texts.
    row.setAbstractFingerprint(pedal);
    rig.db.announceDatabase(&row);
    EXPECT_EQ(text(row, 9), "CONTROLLER 1");
    EXPECT_EQ(text(row, 32), "NOT ASSIGNED");
    EXPECT_EQ(text(row, 33), "NOT ASSIGNED");
    // Without a target parameter there is no range to edit, so the slider, both value labels and
    // control 38 are out of use.
    for (uint32_t id : {11u, 26u, 27u, 38u})
        EXPECT_FALSE(shown(row, id)) << id;
    EXPECT_EQ(static_cast<HintSwitch*>(row.getControl(6))->getHintTextString(), "Learn a hardware controller");

    // A pedal sweeps any parameter, an on/off switch too.
    for (ParameterBase* target : {rig.bass(), rig.bright()}) {
        remote().setUserSelectedRemoteControl(target, 0);
        // The assignment was made behind the row's back and no tick runs here, so the row is told
        // to read it again.
        row.setupElement();
        EXPECT_EQ(text(row, 32), "ZERUZ AMP");
        EXPECT_EQ(text(row, 33), target == rig.bass() ? "BASS" : "BRIGHT");
        for (uint32_t id : {11u, 26u, 27u, 38u})
            EXPECT_TRUE(shown(row, id)) << id;
        // Frees the parameter again, so the next pass starts with the pedal unassigned.
        remote().removeRemoteControl(target);
    }
    // The loop took every assignment back, and the range checks below need a target.
    remote().setUserSelectedRemoteControl(rig.bass(), 0);
    row.setupElement();
    // The slider sets the parameter's range directly, minimum above maximum too.
    AELMinMaxSlider::RangeEventData range;
    range.minimum = 0.75f;
    range.maximum = 0.25f;
    slider->notifyListeners(QZ::XGL::eCtlValueChanged, &range, false);
    EXPECT_FLOAT_EQ(rig.bass()->getRemoteMin(), 0.75f);
    EXPECT_FLOAT_EQ(rig.bass()->getRemoteMax(), 0.25f);
    // The labels show the range in the parameter's own scale of 0 to 10, so 0.75 reads 7.50 and
    // 0.25 reads 2.50.
    EXPECT_EQ(text(row, 26), "7.50");
    EXPECT_EQ(text(row, 27), "2.50");
    remote().removeRemoteControl(rig.bass());
}

TEST_F(Row, TheLearnFrameBlinksWhileLearning)
{
    AELElement row;
    build(row);
    row.setAbstractFingerprint(layer().addPedal());
    rig.db.announceDatabase(&row);
    Picture surface;
    surface.setSize(300, 50, true);
    auto framed = [&] {
        // Starts from plain black on each call, so a frame drawn earlier cannot be read back as a
        // present one.
        surface.clear(0xFF000000);
        row.onDraw(surface, Region(Rect(0, 0, 300, 50)));
        return surface.getPixel(140, 9) == AELElement::kLearnFrameColor;
    };
    EXPECT_FALSE(framed());
    press(*row.getControl(AELElement::eLearn));
    ASSERT_TRUE(row.isLearning());
    // The learning state is held both by the row and by the layer, and a click has to change the
    // two together.
    ASSERT_TRUE(layer().isLearning(row.getAbstractFingerprint()));
    std::vector<bool> seen;
    for (int t = 0; t < 12; ++t) {
        // The picture is taken before the tick, so the first entry belongs to count 0 and the
        // twelfth to the state after eleven ticks.
        seen.push_back(framed());
        tick(row);
    }
    // Counts 0..4 show the frame, 5..10 hide it, then 1 shows it again.
    const std::vector<bool> expected = {true, true, true, true, true, false, false, false, false, false, false, true};
    EXPECT_EQ(seen, expected);
    // A second click stops learning at once.
    press(*row.getControl(AELElement::eLearn));
    EXPECT_FALSE(row.isLearning());
    EXPECT_FALSE(layer().isLearning(row.getAbstractFingerprint()));
    // Checked without a tick: the frame goes with the learning state and does not wait for the
    // blink count.
    EXPECT_FALSE(framed());
}

TEST_F(Row, APresetSelectorRowShowsItsNumberOnlyForNumberedKinds)
{
    const auto numbered = layer().addPresetSelect();
    const struct {
        QZ::VANE::DB::AbstractFingerprint abstract;
        // The second case relies on the first entry of the preset list being of a kind without a
        // number.
        bool number;
    } table[] = {{numbered, true}, {layer().getPresetList().begin()->first, false}};
    for (const auto& c : table) {
        // A fresh row for each case keeps the visibility and field widths of the first from
        // leaking into the second.
        PresetElement row;
        add(row, new QZ::XGL::TextEditControl(), 9, Rect(0, 0, 80, 14));
        auto* learned = add(row, new QZ::XGL::TextEditControl(), 3, Rect(90, 0, 150, 14));
        auto* number = add(row, new QZ::XGL::ValueEditControl(), 2, Rect(160, 0, 200, 14));
        add(row, new QZ::XGL::GenericControl(), 1, Rect(155, 0, 205, 16));
        for (uint32_t id : {4u, 5u, 6u})
            add(row, new HintSwitch(), id);
        row.init();
        row.setAbstractFingerprint(c.abstract);
        rig.db.announceDatabase(&row);
        EXPECT_EQ(shown(row, 2), c.number);
        EXPECT_EQ(row.getControl(1)->isVisible(), c.number);
        // Without a number the field for the learned controller widens from 150 to 200, the right
        // edge of the hidden number field.
        EXPECT_EQ(learned->getPosition().x2, c.number ? 150 : 200);
        if (c.number) {
            QZ::XGL::ValueEditControl::ValueEditEventData typed;
            // The fraction is cut off, not rounded: 7.9 has to arrive as 7.
            typed.value = QZ::XGL::Value(7.9f);
            number->notifyListeners(QZ::XGL::eCtlValueChanged, &typed, false);
            EXPECT_EQ(layer().getPresetValue(c.abstract), 7);
        }
    }
}

namespace {
// Fixture for the slider alone, without a database. The track is 100 pixels wide from x = 0, so a
// pixel position reads directly as a hundredth of the range.
struct Slider : RegionPool {
    Slider()
    {
        form.resize(Point(200, 50));
        form.init();
        slider = new AELMinMaxSlider();
        slider->setID(11);
        slider->setPosition(Rect(0, 0, 100, 10));
        form.addControl(slider);
        form.addControl(new QZ::XGL::GenericControl()); // keeps the form non-empty
        slider->addEventListener(&log);
    }
    // Empties the form while the form, the log and the base class are still whole, since they are
    // destroyed only after this body.
    ~Slider() override { form.removeAllControls(); }
    struct Log : ControlListener {
        bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
        {
            // The cast is unchecked and holds because the log listens to this slider only. The
            // report is copied, so the list does not depend on the event's lifetime.
            if (event == QZ::XGL::eCtlValueChanged)
                ranges.push_back(*static_cast<AELMinMaxSlider::RangeEventData*>(data));
            return true;
        }
        std::vector<AELMinMaxSlider::RangeEventData> ranges;
    } log;
    Form form;
    AELMinMaxSlider* slider;
};
} // namespace

TEST_F(Slider, APressGrabsTheHandleWhoseZoneHoldsIt)
{
    // With handles at 30 and 70, x = 42 still takes the minimum and 80 the maximum, while 50 is
    // too far from both. At 40 and 60, x = 50 is 10 pixels from each, and the minimum wins.
    const struct {
        float min, max;
        int32_t x;
        bool grabMin, grabMax;
    } table[] = {
        {0.3f, 0.7f, 42, true, false}, {0.3f, 0.7f, 50, false, false}, {0.4f, 0.6f, 50, true, false},
        {0.3f, 0.7f, 80, false, true},
    };
    for (const auto& c : table) {
        slider->setMin(c.min);
        slider->setMax(c.max);
        // The press counts as handled even when it grabs nothing, as in the second case.
        EXPECT_TRUE(click(*slider, c.x, 5, kPress));
        EXPECT_EQ(slider->isGrabbingMin(), c.grabMin) << c.min << " " << c.x;
        EXPECT_EQ(slider->isGrabbingMax(), c.grabMax) << c.min << " " << c.x;
        EXPECT_TRUE(click(*slider, c.x, 5, kRelease));
        EXPECT_FALSE(slider->isGrabbingMin());
    }
    // Each end is limited to 0..1 by itself. They are not ordered against each other, so the
    // minimum may end up at 1 and the maximum at 0.
    slider->setMin(1.5f);
    slider->setMax(-2.0f);
    EXPECT_EQ(slider->getMin(), 1.0f);
    EXPECT_EQ(slider->getMax(), 0.0f);
    EXPECT_FALSE(click(*slider, 50, 5, kPress, 2)); // other buttons do nothing
}

TEST_F(Slider, DraggingTheMinimumPastTheMaximumIsAllowedAndReported)
{
    slider->setMin(0.2f);
    slider->setMax(0.6f);
    click(*slider, 20, 5, kPress);
    moveTo(*slider, 90, 5);
    // One report for one move: the press that grabbed the handle sends none.
    ASSERT_EQ(log.ranges.size(), 1u);
    EXPECT_FLOAT_EQ(log.ranges[0].minimum, 0.9f);
    EXPECT_FLOAT_EQ(log.ranges[0].maximum, 0.6f);
    moveTo(*slider, 150, 5); // clamped at the track's end
    EXPECT_FLOAT_EQ(log.ranges.back().minimum, 1.0f);
    click(*slider, 150, 5, kRelease);
    // The release ended the grab, and the count below confirms that neither it nor this move sent
    // a report.
    EXPECT_FALSE(moveTo(*slider, 10, 5)); // nothing grabbed: nothing changes
    EXPECT_EQ(log.ranges.size(), 2u);
}

TEST_F(Slider, TheLinesBetweenTheHandlesAreOrange)
{
    slider->setMin(0.2f);
    slider->setMax(0.8f);
    Picture surface;
    surface.setSize(200, 50, true);
    surface.clear(0xFF000000);
    slider->onDraw(surface, Region(Rect(0, 0, 200, 50)));
    // The handles sit at x = 20 and 80, so 50 lies between them and 10 and 90 outside. Only rows 8
    // and 9 carry the line, and row 7 above stays black.
    for (int32_t y : {8, 9}) {
        EXPECT_EQ(surface.getPixel(50, y), AELMinMaxSlider::kLineColor) << y;
        EXPECT_EQ(surface.getPixel(10, y), 0xFF000000u) << y;
        EXPECT_EQ(surface.getPixel(90, y), 0xFF000000u) << y;
    }
    EXPECT_EQ(surface.getPixel(50, 7), 0xFF000000u);
}

}  // namespace AssignmentEditor_test
