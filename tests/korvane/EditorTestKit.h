// The product form manager without a window or skin: its forms are sized by
// the test, the foot-controller panels are plain forms, and the stand-alone
// window's full screen is a flag. The preference store runs in a domain of
// the test's own.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"

#include <gtest/gtest.h>

#include <memory>

namespace editor_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Registry;
using QZ::VANE::GUI::KorvaneFormManagerKV;
using QZ::XGL::Form;

struct TestFormManager : KorvaneFormManagerKV {
    QZ::VANE::APP::KorvaneAppBase* getApplicationBase() override { return nullptr; }
    bool isMainWindowFullScreen() const override { return fullScreen; }
    void endMainWindowFullScreen() override
    {
        fullScreen = false;
        ++fullScreenEnds;
    }
    void addPanels(int32_t stompdeskHeight, int32_t zovuruziHeight)
    {
        stompdesk = new Form();
        zovuruzi = new Form();
        stompdesk->resize(Point(180, stompdeskHeight));
        zovuruzi->resize(Point(190, zovuruziHeight));
        setFootControllerPanels(stompdesk, zovuruzi);
    }
    void addOnePanel()
    {
        stompdesk = new Form();
        stompdesk->resize(Point(180, 90));
        setFootControllerPanels(stompdesk, nullptr);
    }
    // The layout rectangle of a form in the window.
    Rect placeOf(const Form* form) const { return getFormLayout(form)->layout; }

    bool fullScreen = false;
    int fullScreenEnds = 0;
    Form* stompdesk = nullptr;
    Form* zovuruzi = nullptr;
};

// Title bars 30 high, tool bar 600 × 100, left frame menu 200 × 40, pages
// 200 wide, rack 600 wide, side fills 16 wide.
struct EditorLayout : ::testing::Test {
    EditorLayout()
    {
        Registry::init("QZ Korvane", "korvane-editor-tests");
        Registry::removeAll(Registry::eSetApplication);
        QZ::GP::Region::init();
        manager = makeManager();
    }
    ~EditorLayout() override
    {
        manager.reset();
        QZ::GP::Region::deInit();
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
    }
    // A form manager with its forms made and sized, user height 600.
    static std::unique_ptr<TestFormManager> makeManager()
    {
        auto manager = std::make_unique<TestFormManager>();
        manager->createAndAddForms();
        auto size = [&](Form* form, int32_t width, int32_t height) { manager->resizeForm(*form, width, height); };
        size(manager->getTitleBarLarge(), 800, 30);
        size(manager->getTitleBarSmall(), 800, 30);
        size(manager->getToolBar(), 600, 100);
        size(manager->getLeftFrameMenu(), 200, 40);
        size(manager->getPresetManager(), 200, 400);
        size(manager->getComponentBoxForm(), 200, 400);
        size(manager->getPreferencesForm(), 200, 400);
        size(manager->getRack(), 600, 400);
        size(manager->getLeftSideFill(), 16, 400);
        size(manager->getRightSideFill(), 16, 400);
        manager->setUserSize(Point(50, 600));
        return manager;
    }
    Rect place(const Form* form) const { return manager->placeOf(form); }

    std::unique_ptr<TestFormManager> manager;
};

} // namespace editor_test
