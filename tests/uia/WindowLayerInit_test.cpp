// The window layer's start and end.
#include "UiaTestSupport.h"

#include "uia/src/Events/AsyncEventTarget_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/Font_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace WindowLayerInit_test {

using namespace uia_test;
using QZ::UIA::Lib;
using QZ::UIA::DETAIL::WindowSystem;

namespace {

// Copies the names into strings so that the comparisons below go by text; const char pointers
// would be compared by address.
std::vector<std::string> asStrings(const std::vector<const char*>& names)
{
    return {names.begin(), names.end()};
}

// The headless request is made before a test calls Lib::init, so no display is needed. It is
// process-wide, so the destructor sets it back to automatic for the tests that follow.
struct LayerStart : ::testing::Test {
    LayerStart() { WindowSystem::request(WindowSystem::eHeadless); }
    ~LayerStart() override { WindowSystem::request(WindowSystem::eAutomatic); }
    ManualLoop manual;
};

} // namespace

TEST(LayerStartOrder, ServicesStartInOrderAndStopInReverse)
{
    const std::vector<std::string> start{"RegionPool", "WindowSystem", "Keys",   "Menus",      "DeviceContext",
                                         "Font",       "Window",       "Cursors", "AsyncEvents"};
    EXPECT_EQ(asStrings(Lib::getStartOrder()), start);
    EXPECT_EQ(asStrings(Lib::getStopOrder()), std::vector<std::string>(start.rbegin(), start.rend()));
}

TEST(LayerStartDeathTest, AVersionOrFlavourMismatchEndsTheProcess)
{
    Lib::checkVersionAndFlavour(0x2040000, 69); // passes
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test program. 69
    // + 0x10000 has the same low 16 bits as 69, which shows that the flavour is compared beyond
    // those bits.
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x2040000, 69 + 0x10000), ::testing::ExitedWithCode(1),
                "Error uia/src/Init_UIA:[0-9]+");
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x2040001, 69), ::testing::ExitedWithCode(1), "Init_UIA");
    EXPECT_EXIT(Lib::init(0x2040000, 68), ::testing::ExitedWithCode(1), "Init_UIA");
}

TEST_F(LayerStart, StartAndEndBringEveryServiceUpAndDown)
{
    ASSERT_TRUE(Lib::init(0x2040000, 69));
    EXPECT_TRUE(Lib::isInitialized());
    EXPECT_NE(WindowSystem::get(), nullptr);
    EXPECT_EQ(DETAIL::WindowPlatform::get(), WindowSystem::get());
    EXPECT_TRUE(WindowSystem::get()->isHeadless());
    EXPECT_TRUE(CursorManager::isInitialised());
    EXPECT_TRUE(AsyncEventTargetImpl::isActive());
    EXPECT_TRUE(Font::isGlobalInit());

    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialized());
    EXPECT_EQ(WindowSystem::get(), nullptr);
    EXPECT_EQ(DETAIL::WindowPlatform::get(), nullptr);
    EXPECT_FALSE(CursorManager::isInitialised());
    EXPECT_FALSE(AsyncEventTargetImpl::isActive());
    EXPECT_FALSE(Font::isGlobalInit());
    EXPECT_FALSE(HMenu::s_bInit);
}

TEST_F(LayerStart, AFailingStepRollsBackEveryStepBeforeIt)
{
    // By the start order above, the steps before Font have run when it fails and those after it
    // have not. The window system and menu checks therefore cover the rollback, the cursor and
    // async event checks that nothing later was started.
    ASSERT_TRUE(Font::globalInit()); // the layer's own font step now fails
    EXPECT_FALSE(Lib::init(0x2040000, 69));
    EXPECT_FALSE(Lib::isInitialized());
    EXPECT_EQ(WindowSystem::get(), nullptr);
    EXPECT_FALSE(HMenu::s_bInit);
    EXPECT_FALSE(CursorManager::isInitialised());
    EXPECT_FALSE(AsyncEventTargetImpl::isActive());
    // Undoes the initialisation made by hand; left in place, it would make the next Lib::init fail
    // at the same step.
    Font::globalDeinit();

    ASSERT_TRUE(Lib::init(0x2040000, 69)); // and it can start again
    Lib::deInit();
}

TEST_F(LayerStart, AskingForX11WithoutADisplayFails)
{
    // Replaces the fixture's headless request; init has to fail here instead of falling back to
    // headless.
    WindowSystem::request(WindowSystem::eX11, "/nonexistent/display:99");
    EXPECT_FALSE(Lib::init(0x2040000, 69));
    EXPECT_EQ(WindowSystem::get(), nullptr);
}

}  // namespace WindowLayerInit_test
