// A window's form container going away with a control that holds the mouse
// on the overlay (an open menu): the form manager it owns ends without
// asking the half-destroyed container for its window.
#include "XglTestSupport.h"

#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

#include <memory>

namespace ManagerContainer_test {

using namespace xgl_test;

namespace {

struct Container : ManagerContainer {
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

using ManagerContainerEnd = RegionPool;

} // namespace

TEST_F(ManagerContainerEnd, AnOverlayHoldingTheMouseIsReleasedWithoutTheWindow)
{
    TestControl overlay(Rect(0, 0, 40, 20), 0, 5);
    auto container = std::make_unique<Container>();
    FormManager& manager = *container->getFormManager();
    ASSERT_TRUE(manager.showOverlayControl(overlay));
    overlay.setMouseCapture();
    ASSERT_TRUE(overlay.hasMouseCapture());
    container.reset(); // the manager hides the overlay and releases the capture
    EXPECT_FALSE(overlay.hasMouseCapture());
}

}  // namespace ManagerContainer_test
