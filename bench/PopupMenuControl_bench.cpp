// The tree-structured popup menu from popping up to its first paint: a root
// level of 30 entries (plain, check boxes, separators, sub-menus) created,
// sized and placed on the overlay form of a 640 x 480 form manager, drawn,
// and closed again.
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Detail/SeparatorMenuEntry_XGL.h"
#include "xgl/src/Detail/SubMenuMenuEntry_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace UIA = QZ::UIA;
using namespace QZ::XGL;
using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;

constexpr int kMenuBenchWidth = 640;
constexpr int kMenuBenchHeight = 480;
constexpr int kMenuBenchEntries = 30;

// A window-less form manager with one background form.
struct MenuBenchHost : ManagerContainer {
    MenuBenchHost()
    {
        // The resource manager is set first, and the form is sized and initialised before the form
        // manager receives it.
        setResourceManager(&resources);
        background.resize(Point(kMenuBenchWidth, kMenuBenchHeight));
        background.init();
        getFormManager()->addForm(&background, true);
    }
    // A destructor body runs before the members are destroyed, so the form manager is reset while
    // the background form it was given still exists.
    ~MenuBenchHost() override { getFormManager()->resetForms(); }
    const UIA::WindowBase* getWindowBase() const override { return nullptr; }
    UIA::WindowBase* getWindowBase() override { return nullptr; }
    ResourceManager resources;
    Form background;
};

struct MenuBenchScene {
    MenuBenchScene()
    {
        for (int i = 0; i < kMenuBenchEntries; ++i) {
            const std::string text = "Entry " + std::to_string(i);
            // The 30 entries come out as 6 sub-menus, 6 check boxes, 12 plain entries and 6
            // separators.
            switch (i % 5) {
            case 0:
                menu.appendEntry({}, new DETAIL::SubMenuMenuEntry(text));
                // The path {i} leads into the sub-menu appended just above. This holds because
                // each turn of the loop adds exactly one root entry, so entry i sits at root
                // position i. A case that added none or two would shift the later paths.
                menu.appendEntry({i}, new DETAIL::CommonMenuEntry("Inside"));
                break;
            case 1:
                // Here i is 1, 6, 11, 16, 21 or 26, so the flag is true for 6, 16 and 26.
                menu.appendEntry({}, new DETAIL::CheckboxMenuEntry(text, i % 2 == 0));
                break;
            case 4:
                menu.appendEntry({}, new DETAIL::SeparatorMenuEntry);
                break;
            default:
                menu.appendEntry({}, new DETAIL::CommonMenuEntry(text));
                break;
            }
        }
        picture.setSize(kMenuBenchWidth, kMenuBenchHeight, true);
    }
    // The menu must be popped up before the overlay form is drawn, as that form is where it
    // appears. Closing it at the end lets the next pass open it afresh.
    void openAndPaint()
    {
        FormManager& manager = *host.getFormManager();
        menu.popup(Point(100, 40), &manager);
        manager.getOverlayForm().onDraw(picture, Region(Rect(0, 0, kMenuBenchWidth, kMenuBenchHeight)));
        menu.close();
    }
    // Members are destroyed in reverse order, so the menu goes before the host whose form manager
    // it was opened on.
    MenuBenchHost host;
    PopupMenuControl menu;
    UIA::Picture picture;
};

void BM_PopupMenuControl_OpenToFirstPaint(benchmark::State& state)
{
    Region::init();
    {
        // The inner block destroys the scene, forms and menu included, before Region::deInit.
        MenuBenchScene scene;
        for (auto _ : state) {
            scene.openAndPaint();
            // This pixel lies 10 right of and 10 below the popup point (100, 40).
            benchmark::DoNotOptimize(scene.picture.getPixel(110, 50));
        }
    }
    Region::deInit();
}
BENCHMARK(BM_PopupMenuControl_OpenToFirstPaint);

} // namespace
