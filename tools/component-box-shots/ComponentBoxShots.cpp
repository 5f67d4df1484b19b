// korvane-component-box-shots OUT_FOLDER SKIN_CONTAINER BUNDLE [WINDOW_HEIGHT...]:
// the component box's frame form with the product's registry as the
// editor's left frame shows it in a window of each height (default 640,
// the test server's default window): the page below the large title bar
// and the left frame's menu, down to the window's bottom. One picture per
// category tab, for the first height rack-box-amps.png ...
// rack-box-modifiers.png, for the others rack-box-<tab>-<height>.png: the
// tabs, the icons and the info pane showing the bundle's info text, as the
// host shows them; and rack-box-amps-hover.png, the first height's amplifiers
// with one icon selected (its info shown) and another under the mouse.
// Exits non-zero when a picture cannot be drawn or written. The preferences
// live in a temporary folder.
#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/database/Database_DB.h"
#include "src/gui/ComponentBox/ComponentBoxForm_GUI.h"
#include "src/gui/ComponentBox/ComponentBoxReiter_GUI.h"
#include "src/gui/ComponentBox/ComponentBox_GUI.h"
#include "src/gui/ComponentBox/RegisterComponentBoxClasses_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "tools/common/PicturePng.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShotModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct ShotDatabase : QZ::VANE::DB::Database {
    ShotDatabase() { init(); }
    ~ShotDatabase() override { deInit(); }
};

bool draw(QZ::XGL::Form& form, const std::filesystem::path& file)
{
    const QZ::GP::Point size = form.getVisibleSize();
    QZ::UIA::Picture picture;
    if (!picture.setSize(size.x, size.y, true))
        return false;
    picture.clear(0xFF000000);
    form.onDraw(picture, QZ::GP::Region(QZ::GP::Rect(0, 0, size.x, size.y)));
    return korvane_tools::writePicturePng(picture, file.string());
}

// The height of a skin form; 0 when the skin lacks it.
int formHeight(QZ::XGL::ResourceManager& resources, uint32_t id)
{
    QZ::XGL::Form form;
    form.setResourceManager(&resources);
    return form.create(id) ? form.getVisibleSize().y : 0;
}

// The page's top in the editor's window: the large title bar (form 249)
// and the left frame's menu (240) above it.
constexpr uint32_t kTitleBarForm = 249;
constexpr uint32_t kLeftMenuForm = 240;
constexpr int kDefaultWindowHeight = 640;

struct Tab {
    uint32_t id;
    const char* name;
};
constexpr Tab kTabs[] = {{3, "amps"}, {4, "distortion"}, {8, "mod"},   {5, "eq"},
                         {7, "vol"},  {6, "reverb"},     {9, "tools"}, {10, "modifiers"}};

// One icon selected (its info shown), another under the mouse.
void hoverAndSelect(QZ::VANE::GUI::ComponentBox& box)
{
    if (box.getControls().size() <= 4)
        return;
    const QZ::GP::Rect chosen = box.getControls()[4]->getPosition();
    const QZ::GP::Rect hovered = box.getControls()[1]->getPosition();
    box.onMouseLDown(QZ::GP::Point(chosen.x1 + 20, chosen.y1 + 20), 0);
    box.onMouseLUp(QZ::GP::Point(chosen.x1 + 20, chosen.y1 + 20), 0);
    box.onMouseMove(QZ::GP::Point(), QZ::GP::Point(hovered.x1 + 20, hovered.y1 + 20), 0);
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    using namespace QZ::VANE::GUI;
    std::vector<int> heights;
    for (int i = 4; i < argc; ++i)
        heights.push_back(std::atoi(argv[i]));
    if (heights.empty())
        heights.push_back(kDefaultWindowHeight);
    if (argc < 4 || std::find_if(heights.begin(), heights.end(), [](int h) { return h <= 0; }) != heights.end()) {
        std::fprintf(stderr, "usage: korvane-component-box-shots OUT_FOLDER SKIN_CONTAINER BUNDLE [WINDOW_HEIGHT...]\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code error;
    fs::create_directories(out, error);
    // The preferences of this run only.
    const fs::path config = fs::temp_directory_path() / ("korvane-box-shots-" + std::to_string(::getpid()));
    fs::create_directories(config, error);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    ShotModule module;
    module.create();
    if (!QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(argv[2])) {
        std::fprintf(stderr, "korvane-component-box-shots: %s: %s\n", argv[2],
                     QZ::UIA::s_theResourceMap.getLastContainerError().c_str());
        return 1;
    }
    QZ::GP::Region::init();
    QZ::GP::Registry::init("QZ Korvane", "korvane-component-box-shots");
    QZ::GP::FileName bundle;
    bundle.setFullFromSystemPath(std::string(argv[3]) + "/");
    QZ::GP::Registry::set(QZ::VANE::DB::Database::kInstallDirKey, bundle.getFull(), QZ::GP::Registry::eSetShared);
    QZ::XGL::registerStandardControls();
    registerVaneControls();
    registerComponentBoxClasses();

    bool ok = true;
    {
        QZ::XGL::ResourceManager resources;
        ok = resources.init(1, 1);
        ShotDatabase database;
        const int pageTop = formHeight(resources, kTitleBarForm) + formHeight(resources, kLeftMenuForm);
        // The form goes before the pictures it shows.
        auto frame = std::make_unique<ComponentBoxForm>();
        frame->setResourceManager(&resources);
        ok = ok && pageTop > 0 && frame->create(41);
        frame->setDatabase(&database);
        for (size_t h = 0; ok && h < heights.size(); ++h) {
            if (heights[h] <= pageTop) {
                std::fprintf(stderr, "korvane-component-box-shots: a window of %d has no room for the page\n", heights[h]);
                ok = false;
                break;
            }
            frame->resize(QZ::GP::Point(frame->getVisibleSize().x, heights[h] - pageTop));
            const std::string suffix = h == 0 ? "" : "-" + std::to_string(heights[h]);
            for (const Tab& tab : kTabs) {
                frame->getReiter()->onControlEvent(tab.id, QZ::XGL::eCtlValueChanged, nullptr);
                const std::string file = std::string("rack-box-") + tab.name + suffix + ".png";
                if (!draw(*frame, out / file)) {
                    std::fprintf(stderr, "korvane-component-box-shots: cannot write %s\n", file.c_str());
                    ok = false;
                    break;
                }
            }
            if (ok && h == 0) {
                frame->getReiter()->onControlEvent(kTabs[0].id, QZ::XGL::eCtlValueChanged, nullptr);
                hoverAndSelect(*frame->getComponentBox());
                ok = draw(*frame, out / "rack-box-amps-hover.png");
            }
        }
        frame.reset();
        resources.deInit();
    }
    deInitVaneControls();
    QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetShared);
    QZ::GP::Registry::deInit();
    QZ::GP::Region::deInit();
    QZ::UIA::s_theResourceMap.clear();
    module.destroy();
    fs::remove_all(config, error);
    return ok ? 0 : 1;
}
