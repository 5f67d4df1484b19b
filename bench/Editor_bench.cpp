// The editor's cost on the main thread: opening it (forms from the built
// skin, layout, first full paint), an idle call with nothing due, and a full
// repaint of the editor window (--benchmark_filter=Editor).
#include "gp/src/Common/Region_GP.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace QZ;

// The built skin as the current module's resources.
struct SkinModule : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct Skin {
    Skin()
    {
        GP::Region::init();
        module.create();
        UIA::s_theResourceMap.clear();
        UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
        XGL::registerStandardControls();
        resources.init(1, 1);
    }
    ~Skin()
    {
        resources.deInit();
        UIA::s_theResourceMap.clear();
        module.destroy();
        GP::Region::deInit();
    }
    SkinModule module;
    XGL::ResourceManager resources;
};

// A container without a window: the forms draw into a picture only.
struct Windowless : XGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    const UIA::WindowBase* getWindowBase() const override { return nullptr; }
    UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// A laid-out editor: the product form manager in a container with the skin.
struct Editor {
    explicit Editor(XGL::ResourceManager& resources)
        : forms(new VANE::GUI::KorvaneFormManagerKV()), container(nullptr, forms, true)
    {
        forms->setManagerContainer(&container);
        container.setResourceManager(&resources);
        forms->createAndAddForms();
        forms->setUserSize(GP::Point(1000, 600));
    }
    void paint(UIA::CGPicture& picture)
    {
        const GP::Point size = forms->getSize();
        picture.setSize(size.x, size.y, false);
        forms->onDraw(picture, false);
    }
    VANE::GUI::KorvaneFormManagerKV* forms;
    Windowless container;
};

void BM_EditorOpenToFirstPaint(benchmark::State& state)
{
    Skin skin;
    UIA::CGPicture picture;
    for (auto _ : state) {
        Editor editor(skin.resources);
        editor.paint(picture);
        benchmark::DoNotOptimize(picture.getData());
    }
}
BENCHMARK(BM_EditorOpenToFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_EditorFullRepaint(benchmark::State& state)
{
    Skin skin;
    Editor editor(skin.resources);
    UIA::CGPicture picture;
    editor.paint(picture);
    for (auto _ : state) {
        editor.forms->onDraw(picture, false);
        benchmark::DoNotOptimize(picture.getData());
    }
    state.counters["pixels"] = double(picture.getWidth()) * picture.getHeight();
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleNothingDue(benchmark::State& state)
{
    UIA::DETAIL::MainLoopPosix loop;
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.pump());
}
BENCHMARK(BM_EditorIdleNothingDue);

} // namespace
