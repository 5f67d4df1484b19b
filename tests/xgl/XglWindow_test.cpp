// Toolkit windows on the headless window system: the window takes the
// forms' size, a resizable single form follows the window, and a control's
// invalidation reaches the window on the next frame tick, where only its
// rectangle is painted.
#include "XglTestSupport.h"

#include "uia/HeadlessLayer.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "xgl/src/Windows/Dialog_XGL.h"
#include "xgl/src/Windows/Window_XGL.h"

#include <memory>

namespace XglWindow_test {

using namespace xgl_test;
using uia_test::HeadlessLayer;
namespace UIA = QZ::UIA;

namespace {

using ToolkitWindow = Window<UIA::StandaloneWindow>;

// Each test starts with a created and shown window that has no forms yet. The fixture owns the
// forms in `forms`, while the form manager is given plain pointers to them.
struct XglWindow : HeadlessLayer<> {
    XglWindow()
    {
        EXPECT_TRUE(window.create(UIA::WindowBase::CreateData()));
        window.show(true);
        pump();
    }
    ~XglWindow() override
    {
        // The manager must let go of the forms before they die. Members are destroyed in reverse
        // order after this body, the window first and the forms last.
        window.getFormManager()->resetForms();
        window.destroy();
        app->setMainWindow(nullptr);
    }
    // Sizes and initializes the form before the manager gets it. The returned reference stays
    // valid when further forms are added, because the vector moves only the unique_ptrs and not
    // the forms.
    Form& addForm(const Point& size)
    {
        forms.push_back(std::make_unique<Form>());
        forms.back()->resize(size);
        forms.back()->init();
        window.getFormManager()->addForm(forms.back().get(), true);
        return *forms.back();
    }
    // One frame tick of the master timer, then the paint it asks for.
    void tick()
    {
        manual.advanceMs(40);
        pump();
    }
    // Looks the window up by its handle at each call and dereferences the result unchecked, so
    // call it only while the window exists.
    uia_test::WindowSystemHeadless::tWindow& record() { return *system->findWindow(window.getOSHandle()); }

    std::vector<std::unique_ptr<Form>> forms;
    ToolkitWindow window;
};

} // namespace

TEST_F(XglWindow, TheWindowTakesTheSizeOfItsForms)
{
    addForm(Point(300, 100));
    addForm(Point(250, 80));
    pump();
    // Forms are stacked: the width is the larger of 300 and 250, the height the sum 100 + 80 =
    // 180.
    EXPECT_EQ(window.getSize(true), Point(300, 180));
}

TEST_F(XglWindow, AnInvalidatedControlIsPaintedAloneOnTheNextTick)
{
    Form& form = addForm(Point(200, 100));
    auto* strip = new TestControl(Rect(20, 30, 60, 40), 0xFF112233);
    form.addControl(strip);
    tick();
    tick();
    EXPECT_EQ(record().surface.getPixel(25, 35), 0xFF112233u);
    EXPECT_EQ(record().surface.getPixel(5, 5), 0xFFB0B0B0u);
    // Forgets the first painting, so that the list later holds only what invalidate() caused.
    record().presented.clear();

    strip->colour = 0xFF445566;
    strip->invalidate(0);
    pump();
    EXPECT_TRUE(record().presented.empty()); // nothing before the tick
    tick();
    // Equality with a single rectangle also rules out a second paint and a repaint of the form
    // around the control.
    EXPECT_EQ(record().presented, std::vector<Rect>{Rect(20, 30, 60, 40)});
    EXPECT_EQ(record().surface.getPixel(25, 35), 0xFF445566u);
    // The right and bottom edges are exclusive: (59, 39) is the control's last pixel, while (60,
    // 40) already shows the form's grey.
    EXPECT_EQ(record().surface.getPixel(59, 39), 0xFF445566u);
    EXPECT_EQ(record().surface.getPixel(60, 40), 0xFFB0B0B0u);
}

TEST_F(XglWindow, ASingleResizableFormFollowsTheWindowAndAnswersSizeQueries)
{
    Form& form = addForm(Point(300, 200));
    form.setResizable(true, Point(120, 90));
    form.setOptimalSize(Point(500, 400));
    pump();
    window.setSize(Point(640, 480), true);
    pump();
    EXPECT_EQ(form.getVisibleSize(), Point(640, 480));

    UIA::SizeLimitsEventData limits;
    window.sendEvent(UIA::eEvtSizeLimits, &limits);
    // Only the lowest flag bit is checked; the mask leaves the others open.
    EXPECT_EQ(limits.flags & 1u, 1u);
    EXPECT_EQ(Point(limits.minWidth, limits.minHeight), Point(120, 90));
    UIA::IdealSizeEventData ideal;
    // The answer is the form's optimal size, 500 by 400, although window and form are 640 by 480
    // at this moment.
    window.sendEvent(UIA::eEvtIdealSize, &ideal);
    EXPECT_EQ(Point(ideal.width, ideal.height), Point(500, 400));
}

namespace {

using Spec = QZ::UIA::DETAIL::NativeWindowSpec;
using CD = UIA::WindowBase::CreateData;

// Here the tests build their own windows and keep the forms as locals. Taking a ManagerContainer
// lets addForm() serve plain windows and dialogs alike, and it is called before the window is
// created.
struct XglWindowKinds : HeadlessLayer<> {
    // The tests' windows are locals and gone by now, so a main window pointer left in the
    // application would dangle.
    ~XglWindowKinds() override { app->setMainWindow(nullptr); }
    static void addForm(ManagerContainer& container, Form& form, const Point& size, bool resizable)
    {
        form.resize(size);
        form.setResizable(resizable, Point(10, 10));
        form.init();
        container.getFormManager()->addForm(&form, true);
    }
};

} // namespace

TEST_F(XglWindowKinds, AWindowWithoutSizeTakesItsFormsAndAGivenSizeWins)
{
    for (const bool sizeGiven : {false, true}) {
        ToolkitWindow window;
        // Declared after the window, the forms die before it. That is why resetForms() must run at
        // the end of each round.
        Form a, b;
        addForm(window, a, Point(320, 100), false);
        addForm(window, b, Point(200, 60), false);
        CD data;
        if (sizeGiven) {
            data.m_uFlags |= CD::eSizeGiven | CD::eClientSize;
            data.m_rect = Rect(0, 0, 400, 300);
        }
        ASSERT_TRUE(window.create(data));
        // Without a given size the forms decide: the larger width 320 and the height 100 + 60 =
        // 160. The given 400 by 300 replaces both.
        EXPECT_EQ(window.getSize(true), sizeGiven ? Point(400, 300) : Point(320, 160));
        window.getFormManager()->resetForms();
        window.destroy();
    }
}

TEST_F(XglWindowKinds, AnExplicitParentWinsOverTheParentContainer)
{
    ToolkitWindow main;
    UIA::StandaloneWindow other;
    for (const bool explicitParent : {false, true}) {
        Window<UIA::PopupWindow> popup(&main);
        CD data;
        if (explicitParent)
            data.setParent(&other);
        CD completed;
        // Completes the creation data without opening a window, so the choice of parent can be
        // read straight from `completed`.
        popup.completeCreateData(data, completed, false);
        EXPECT_EQ(completed.m_pParent, explicitParent ? static_cast<UIA::WindowBase*>(&other) : &main);
        // The flag must be set in both rounds, also when the data named no parent and the
        // container supplied it.
        EXPECT_TRUE(completed.m_uFlags & CD::eParentGiven);
    }
}

TEST_F(XglWindowKinds, ADialogIsResizableOnlyForASingleResizableFormAndAnOpenStyle)
{
    struct Case {
        int forms;
        uint32_t style;
        bool resizable;
    };
    // Each form is resizable by itself. The second case shows style 0x01 taking that away, the
    // third a second form doing so.
    const Case cases[] = {{1, 0x00, true}, {1, 0x01, false}, {2, 0x00, false}};
    for (const Case& k : cases) {
        Dialog dialog;
        Form a, b;
        addForm(dialog, a, Point(200, 100), true);
        if (k.forms == 2)
            addForm(dialog, b, Point(200, 100), true);
        CD data;
        data.setStyle(k.style);
        // Modeless, so that the call returns while the dialog is still open and its decorations
        // can be read.
        ASSERT_TRUE(dialog.doDialog(data, UIA::Dialog::eModeless));
        const uint32_t decorations = system->findWindow(dialog.getOSHandle())->spec.decorations;
        EXPECT_EQ((decorations & Spec::eResizable) != 0, k.resizable) << k.forms << " " << k.style;
        dialog.getFormManager()->resetForms();
        dialog.destroy();
    }
}

TEST_F(XglWindowKinds, APaintIsHandledEvenWithNothingToDraw)
{
    ToolkitWindow window;
    ASSERT_TRUE(window.create(CD()));
    Picture surface;
    surface.setSize(10, 10, true);
    UIA::DeviceContext dc(0, 0);
    // The test's own picture serves as the drawing surface of a context made without a window.
    dc.attachOSHandle(&surface);
    UIA::WindowBase::PaintEventData paint(&dc);
    EXPECT_TRUE(window.sendEvent(UIA::eEvtPaint, &paint));
    // The picture belongs to the test, so the context gives it back before either of them is
    // destroyed.
    dc.detachOSHandle();
    window.destroy();
}

}  // namespace XglWindow_test
