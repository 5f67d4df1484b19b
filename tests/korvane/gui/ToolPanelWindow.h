// Test support for what the tool panels do only in an open editor: the
// headless window system with a host window, and a product form manager over
// it that the rack's UI database takes as its own, so that the database has
// an open window. The file chooser and the menu tracker of the headless
// system answer from the scripts a test queues.
#pragma once

#include "ToolPanelRig.h"

#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "uia/src/Headless/FileChooserHeadless_UIA.h"
#include "uia/src/Headless/MenuTrackerHeadless_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace tool_panel_test {

// The form manager's container: leads to the host window.
struct HostWindowContainer : QZ::XGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    const QZ::UIA::WindowBase* getWindowBase() const override { return &window; }
    QZ::UIA::WindowBase* getWindowBase() override { return &window; }
    QZ::UIA::AttachedWindow window;
};

struct WindowedPanelTest : ToolPanelTest {
    using WindowSystem = QZ::UIA::DETAIL::WindowSystem;

    WindowedPanelTest()
    {
        WindowSystem::request(WindowSystem::eHeadless);
        started = QZ::UIA::Lib::init(0x2040000, 69);
        EXPECT_TRUE(started);
        auto* system = QZ::UIA::DETAIL::WindowSystemHeadless::getHeadless();
        host = system != nullptr ? system->createForeignWindow(QZ::GP::Rect(0, 0, 640, 480)) : nullptr;
        EXPECT_TRUE(container.window.attach(host));
        forms.setManagerContainer(&container);
        db.getUIDatabase()->setFormManager(&forms);
        chooser().clear();
        tracker().reset();
    }
    ~WindowedPanelTest() override
    {
        chooser().clear();
        tracker().reset();
        panel.reset();
        db.getUIDatabase()->resetFormManager();
        container.window.detach();
        if (auto* system = QZ::UIA::DETAIL::WindowSystemHeadless::getHeadless(); system != nullptr && host != nullptr)
            system->destroyWindow(host);
        if (started)
            QZ::UIA::Lib::deInit();
        WindowSystem::request(WindowSystem::eAutomatic);
    }
    static QZ::UIA::DETAIL::FileChooserHeadless& chooser() { return QZ::UIA::DETAIL::FileChooserHeadless::instance(); }
    static QZ::UIA::DETAIL::MenuTrackerHeadless& tracker() { return QZ::UIA::DETAIL::MenuTrackerHeadless::getDefault(); }

    bool started = false;
    void* host = nullptr;
    QZ::VANE::GUI::KorvaneFormManagerKV forms;
    HostWindowContainer container{nullptr, &forms, false};
};

} // namespace tool_panel_test
