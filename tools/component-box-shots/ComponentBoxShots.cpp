// korvane-component-box-shots OUT_FOLDER SKIN_CONTAINER BUNDLE: the
// component box's frame form with the product's registry, one picture per
// category tab (rack-box-amps.png ... rack-box-modifiers.png): the tabs,
// the icons (in the first shot one hovered and one selected), and the info
// pane showing the bundle's info text. Exits non-zero when a picture cannot
// be drawn or written. The preferences live in a temporary folder.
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
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    using namespace QZ::VANE::GUI;
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvane-component-box-shots OUT_FOLDER SKIN_CONTAINER BUNDLE\n");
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
        // The form goes before the pictures it shows.
        auto frame = std::make_unique<ComponentBoxForm>();
        frame->setResourceManager(&resources);
        ok = ok && frame->create(41);
        frame->setDatabase(&database);
        frame->resize(QZ::GP::Point(200, 420));
        const struct {
            uint32_t tab;
            const char* file;
        } shots[] = {{3, "rack-box-amps.png"},  {4, "rack-box-distortion.png"}, {8, "rack-box-mod.png"},
                     {5, "rack-box-eq.png"},    {7, "rack-box-vol.png"},        {6, "rack-box-reverb.png"},
                     {9, "rack-box-tools.png"}, {10, "rack-box-modifiers.png"}};
        for (const auto& shot : shots) {
            if (!ok)
                break;
            frame->getReiter()->onControlEvent(shot.tab, QZ::XGL::eCtlValueChanged, nullptr);
            ComponentBox& box = *frame->getComponentBox();
            if (shot.tab == 3 && box.getControls().size() > 4) {
                // One icon selected (its info shown), another under the mouse.
                const QZ::GP::Rect chosen = box.getControls()[4]->getPosition();
                const QZ::GP::Rect hovered = box.getControls()[1]->getPosition();
                box.onMouseLDown(QZ::GP::Point(chosen.x1 + 20, chosen.y1 + 20), 0);
                box.onMouseLUp(QZ::GP::Point(chosen.x1 + 20, chosen.y1 + 20), 0);
                box.onMouseMove(QZ::GP::Point(), QZ::GP::Point(hovered.x1 + 20, hovered.y1 + 20), 0);
            }
            if (!draw(*frame, out / shot.file)) {
                std::fprintf(stderr, "korvane-component-box-shots: cannot write %s\n", shot.file);
                ok = false;
            }
        }
        frame.reset();
        resources.deInit();
    }
    QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetShared);
    QZ::GP::Registry::deInit();
    QZ::GP::Region::deInit();
    QZ::UIA::s_theResourceMap.clear();
    module.destroy();
    fs::remove_all(config, error);
    return ok ? 0 : 1;
}
