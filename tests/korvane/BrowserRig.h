// The preset browser offscreen: the built skin's resources, the product's
// browser form (form 32) in a container without a window, attached to the
// small preset manager of PresetRig; drawing into a picture, pixels read
// back and kept as PNG screenshots in <build>/screenshots.
#pragma once

#include "PresetRig.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/gui/Browser/RegisterBrowserClasses_GUI.h"
#include "src/gui/Browser/VanePresetManager_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/pm/GUI/BankControl_PM.h"
#include "src/pm/GUI/BankListControl_PM.h"
#include "src/pm/GUI/SearchResultView_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace browser_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::UIA::Picture;

// Holds the browser form; keeps the capture and translates nothing.
struct BrowserContainer : QZ::XGL::FormContainer {
    // The four notifications are empty because these tests have nothing outside the form that
    // would react to a control being enabled, shown, selected or focused.
    void onControlEnableChanged(const QZ::XGL::Control&) override {}
    void onControlVisibleChanged(const QZ::XGL::Control&) override {}
    void onControlSelected(const QZ::XGL::Control&, const QZ::XGL::Form&, bool) override {}
    void onControlKeyFocusChanged(const QZ::XGL::Control&, bool) override {}
    // Returning true with the argument untouched reports success, so form, window and screen
    // coordinates coincide: a point at (10, 20) in the form is also (10, 20) on the screen.
    bool translateRectFormToScreen(const QZ::XGL::Form&, Rect&) override { return true; }
    bool translateRectFormToWindow(const QZ::XGL::Form&, Rect&) override { return true; }
    bool translatePointFormToScreen(const QZ::XGL::Form&, Point&) override { return true; }
    bool translatePointFormToWindow(const QZ::XGL::Form&, Point&) override { return true; }
};

// The product's form, attached to the rig's bank manager.
struct TestBrowserForm : QZ::VANE::GUI::VanePresetManager {
    // Not owned. open() sets it before the container builds the form; until then findBankManager()
    // returns null.
    QZ::PM::MGR::BankManager* manager = nullptr;
    QZ::PM::MGR::BankManager* findBankManager() const override { return manager; }
};

// Supplies the two overrides with nothing to start or stop; init() reports success.
struct BrowserModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// The folder of the build (the one holding CMakeCache.txt above the test).
inline std::filesystem::path buildFolder()
{
    // The link names the running executable, so the result does not depend on the directory the
    // test is started from.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // A root folder is its own parent, so the root check is what ends the climb when no cache file
    // is found; the root is then returned.
    while (!folder.empty() && folder != folder.root_path() && !std::filesystem::exists(folder / "CMakeCache.txt"))
        folder = folder.parent_path();
    return folder;
}

// An 8-bit RGB PNG of the picture (stored zlib blocks), for people to look at.
inline void writeScreenshot(const Picture& picture, const std::string& name)
{
    const std::filesystem::path folder = buildFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    const int w = picture.getWidth(), h = picture.getHeight();
    // Holds h rows of 1 + 3 * w bytes; a 200 x 400 picture makes 400 * 601 = 240400 bytes.
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        // PNG expects a filter byte before each row; 0 means the row's bytes are stored
        // unfiltered.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight; the top
            // byte is dropped. 0xFF102030 becomes 10 20 30.
            const uint32_t p = picture.getPixel(x, y);
            raw.push_back((unsigned char)(p >> 16));
            raw.push_back((unsigned char)(p >> 8));
            raw.push_back((unsigned char)p);
        }
    }
    // Starts as the worst-case length; compress2 overwrites it with the length really used, which
    // the resize below then cuts the buffer to.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(size);
    compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 6);
    packed.resize(size);
    std::ofstream out(folder / (name + ".png"), std::ios::binary);
    // PNG numbers are big-endian, so the bytes are shifted out highest first, whatever the
    // machine's own order.
    auto u32 = [&out](uint32_t v) {
        const unsigned char b[4] = {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8),
                                    (unsigned char)v};
        out.write(reinterpret_cast<const char*>(b), 4);
    };
    // The length counts the data alone, while the checksum covers the type letters and the data
    // but not the length. Both therefore work from different buffers.
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        u32(uint32_t(data.size()));
        std::vector<unsigned char> all(type, type + 4);
        all.insert(all.end(), data.begin(), data.end());
        out.write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size()));
        u32(uint32_t(crc32(0, all.data(), uInt(all.size()))));
    };
    // The length is passed explicitly and the stream is binary, so the line-end bytes of the
    // signature reach the file unchanged.
    out.write("\x89PNG\r\n\x1a\n", 8);
    // Thirteen bytes: width, height, 8 bits per sample, colour type 2 for RGB without alpha, then
    // zero for compression, filter method and no interlacing.
    std::vector<unsigned char> header = {(unsigned char)(w >> 24), (unsigned char)(w >> 16), (unsigned char)(w >> 8),
                                         (unsigned char)w, (unsigned char)(h >> 24), (unsigned char)(h >> 16),
                                         (unsigned char)(h >> 8), (unsigned char)h, 8, 2, 0, 0, 0};
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
}

// The browser of the editor on a rig of banks: form 32 of the built skin,
// 200 x 400, the bank list view shown.
struct BrowserRig : ::testing::Test {
    BrowserRig()
    {
        QZ::GP::Registry::init("QZ Korvane", "korvane-browser-tests");
        // Settings left by an earlier run would otherwise carry over into this test.
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        QZ::GP::Region::init();
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerBrowserClasses();
        // The map is global, so it is emptied first and then holds just the skin loaded on the
        // next line.
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        // A constructor cannot use the ASSERT macros, which return; a failure here is recorded and
        // the set-up goes on.
        EXPECT_TRUE(resources.init(1, 1));
        rig.manager().setDirectLoadMode(true);
    }
    ~BrowserRig() override
    {
        // The form goes first, while the resources, classes and registry it was built on still
        // exist. It is null in a test that never called open().
        if (form != nullptr) {
            container.removeForm(form.get());
            form.reset();
        }
        // Drag state is static and would outlive a test that stopped in the middle of a drag.
        QZ::UIA::DragDropManager::endDragProcess();
        QZ::UIA::s_theResourceMap.clear();
        QZ::XGL::Control::unregisterAllControlClasses();
        QZ::XGL::Form::unregisterAllFormClasses();
        QZ::GP::Region::deInit();
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        QZ::GP::Registry::deInit();
    }
    // Opens the browser (after the banks are made).
    void open(int width = 200, int height = 400)
    {
        form = std::make_unique<TestBrowserForm>();
        // The manager and the resources must be set before createAndAddForm(), so that both are in
        // place while the form is being built.
        form->manager = &rig.manager();
        form->setResourceManager(&resources);
        container.createAndAddForm(form.get(), 32, true);
        // Initializes the form just when adding it has not already done so.
        if (!form->isInitialized())
            form->init();
        container.resizeForm(*form, width, height);
        form->syncBankManager();
        // The picture matches the form's size, so draw() has room for all of it.
        surface.setSize(width, height, true);
    }
    void draw()
    {
        // Opaque black removes what an earlier draw left, so pixels read back belong to this one.
        surface.clear(0xFF000000);
        const Point size = form->getVisibleSize();
        // The region spans the whole visible size, which asks for a full redraw rather than a
        // part.
        form->onDraw(surface, QZ::GP::Region(Rect(0, 0, size.x, size.y)));
    }
    // This accessor and the two below dereference the form, so they are valid only after open().
    QZ::PM::GUI::BankControl& editor() { return *form->getBankEditor(); }
    QZ::PM::GUI::BankListControl& list() { return *form->getBankListView(); }
    QZ::PM::GUI::SearchResultView& results() { return *form->getSearchResultView(); }
    // The centre of a cell of a view.
    static Point centre(const QZ::PM::GUI::ExplorerControl& view, int cell)
    {
        Rect r;
        view.getCellRect(cell, r);
        return Point((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }

    // Members are destroyed in reverse order, so the form and container go before the resources
    // and the rig whose bank manager the form points to.
    BrowserModule module;
    preset_test::PresetRig rig;
    QZ::XGL::ResourceManager resources;
    BrowserContainer container;
    std::unique_ptr<TestBrowserForm> form;
    Picture surface;
};

} // namespace browser_test
