// rack-sheet: the rack view of the editor drawn offscreen on the built skin,
// for a person to judge: empty, with a rack of several component types, and
// while a component is dragged over it (shadow and drop marks). Writes
// rack-empty.png, rack-several.png, rack-drag.png and the contact sheet
// rack-sheet.png (the three side by side) into the folder.
//
//   rack-sheet OUT_FOLDER SKIN_CONTAINER
#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "src/gui/Rack/RegisterRackView_GUI.h"
#include "tools/common/PicturePng.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace QZ;

namespace {

// Puts the editor's own rack view on a picture without opening a window. main loads the skin,
// registers the control classes, builds a database and the forms, and then takes one Rack view
// through three states, calling render after each. The pictures therefore depend on order: the
// rack is filled only after the empty one is drawn, and the drag starts on the filled rack.
// someTypes picks what goes in, and save writes each picture and the sheet put together from them.
constexpr int kWidth = 560;
constexpr int kHeight = 640;
constexpr int kGap = 16;
constexpr uint32_t kSheetBackground = 0xFF2B2B30u;

struct Module : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// Stands in for the container of a real window: both overloads answer null, so code that asks for
// the window gets none.
struct Windowless : XGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    const UIA::WindowBase* getWindowBase() const override { return nullptr; }
    UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// The view as the window shows it, with the drag shadow on top.
void render(VANE::GUI::Rack& rack, VANE::DB::UIDatabaseKV& ui, UIA::Picture& picture)
{
    picture.setSize(kWidth, kHeight, true);
    picture.clear(0xFF000000u);
    // The region covers the whole view, so everything is drawn and not just a changed part.
    const GP::Region all(GP::Rect(0, 0, kWidth, kHeight));
    rack.onDraw(picture, all);
    VANE::GUI::DNDShadowControl& shadow = ui.getDNDShadow();
    if (shadow.isVisible()) {
        // The shadow is filled in the picture's own coordinates, whatever clip and origin drawing
        // the rack left set.
        picture.resetClipRect();
        picture.resetOrigin();
        // The shadow is placed in window coordinates; the sheet shows the view alone.
        GP::Point offset(0, 0);
        rack.translatePointToWindow(offset);
        GP::Rect r = shadow.getPosition();
        // offset now holds where the view's point (0, 0) lies in the window. With the rack's
        // origin at (0, 0) and an offset of (300, 40), a shadow at (310, 60) moves to (10, 20) in
        // the picture.
        r.moveBy(rack.getOrigin().x - offset.x, rack.getOrigin().y - offset.y);
        // Cut to the picture; a shadow wholly outside it leaves no area and is not filled.
        r = r.intersection(GP::Rect(0, 0, kWidth, kHeight));
        if (r.getWidth() > 0 && r.getHeight() > 0)
            picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), VANE::GUI::DNDShadowControl::kBlankColour);
    }
}

// Up to `count` user component types, one of each category first.
std::vector<unsigned long> someTypes(VANE::DB::ComponentsDatabase& components, size_t count)
{
    std::vector<unsigned long> ids;
    std::set<std::string> categories;
    // The first pass takes the first type of each category, the second fills up with types not yet
    // taken, in list order. For a count of 3 and the list A1, A2, B1 the result is A1, B1, A2. It
    // is shorter than count when the list runs out.
    for (int pass = 0; pass < 2 && ids.size() < count; ++pass) {
        for (const VANE::COMP::ComponentDescriptor* d : components.getOrderedComponentList()) {
            if (ids.size() >= count || d->getCategory() == "Hidden" || d->getCategory() == "Tools")
                continue;
            const bool newCategory = categories.insert(d->getCategory()).second;
            if ((pass == 0 && newCategory) || (pass == 1 && std::find(ids.begin(), ids.end(), d->getTableID()) == ids.end()))
                ids.push_back(d->getTableID());
        }
    }
    return ids;
}

bool save(const UIA::Picture& picture, const std::filesystem::path& path)
{
    if (!korvane_tools::writePicturePng(picture, path.string())) {
        std::fprintf(stderr, "rack-sheet: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, a failure later on with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: rack-sheet OUT_FOLDER SKIN_CONTAINER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    GP::Region::init();
    Module module;
    module.create();
    // Emptied first, so that the map holds just what the given container adds.
    UIA::s_theResourceMap.clear();
    if (!UIA::s_theResourceMap.addResourcesFromContainerPath(argv[2])) {
        std::fprintf(stderr, "rack-sheet: cannot read the skin %s\n", argv[2]);
        return 1;
    }
    XGL::registerStandardControls();
    VANE::GUI::registerVaneControls();
    VANE::GUI::registerRackViewClasses();
    XGL::ResourceManager resources;
    resources.init(1, 1);
    bool ok = true;
    {
        // This scope ends the database and the container before the shared services are taken down
        // below.
        VANE::DB::Database db;
        db.init();
        auto* forms = new VANE::GUI::KorvaneFormManagerKV();
        Windowless container{nullptr, forms, false};
        forms->setManagerContainer(&container);
        container.setResourceManager(&resources);
        forms->createAndAddForms();
        forms->setDatabase(&db);
        auto* rack = dynamic_cast<VANE::GUI::Rack*>(forms->getRack());
        auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(db.getUIDatabase());
        // Either cast gives null when the object is missing or of another type.
        if (rack == nullptr || ui == nullptr) {
            std::fprintf(stderr, "rack-sheet: no rack view\n");
            return 1;
        }
        // The same size as the picture in render, so the view fills it exactly.
        forms->resizeForm(*rack, kWidth, kHeight);
        rack->setVisibleSize(GP::Point(kWidth, kHeight));
        // Called by hand, as main runs no event loop; the same is done again once the rack is
        // filled.
        ui->postEventHandler(0);
        UIA::Picture empty, several, drag;
        render(*rack, *ui, empty);

        VANE::DB::Rack& model = *db.getSoundDatabase()->getRack();
        // A typical preset: the tape decks put away, the tuner off.
        for (VANE::COMP::Component* tool : {model.getPlayer(), model.getSecondPlayer(), model.getMetronom()})
            if (tool != nullptr && tool->isComponentVisible())
                rack->switchComponentVisible(tool);
        // The call toggles, so the state is asked first: a tuner already off would otherwise come
        // on.
        if (rack->getTunerVisibility())
            rack->switchTunerVisibility();
        VANE::DB::ComponentsDatabase& components = *db.getComponentsDatabase();
        const std::vector<unsigned long> types = someTypes(components, 5);
        for (size_t i = 0; i < types.size(); ++i) {
            VANE::COMP::Component* c = components.createComponent(int(types[i]));
            if (c == nullptr)
                continue;
            // Just the second type is set to the small view, so the picture shows that form beside
            // the others.
            if (i == 1)
                c->initViewMode(VANE::COMP::Component::eSmall);
            model.insertComponent(c, nullptr, true, false, true);
        }
        ui->postEventHandler(0);
        render(*rack, *ui, several);

        // A component type carried from the component box over the rack.
        ui->getDNDComponentData().m_iComponentID = types.empty() ? -1 : int32_t(types.front());
        UIA::DragDropRequestEventData over;
        // The event carries a format and a point but not the component, whose type was put into
        // the shared drag data just before.
        over.format = VANE::DB::UIDatabaseKV::getComponentDDFormat();
        over.x = 200;
        over.y = 150;
        // The drag picture has to be drawn between this request and the finish below, while the
        // drag is still on.
        rack->onDragDropRequest(&over);
        render(*rack, *ui, drag);
        UIA::DragDropFinishedEventData finished;
        rack->onDragDropFinished(&finished);

        UIA::Picture sheet;
        // A gap at both edges and between the pictures: 3 * 560 + 4 * 16 = 1744 wide, 640 + 2 * 16
        // = 672 high.
        sheet.setSize(3 * kWidth + 4 * kGap, kHeight + 2 * kGap, true);
        sheet.clear(kSheetBackground);
        // x runs through 16, 592 and 1168; the last picture ends at 1728, one gap from the edge.
        int x = kGap;
        for (const UIA::Picture* p : {&empty, &several, &drag}) {
            sheet.copyArea(x, kGap, kWidth, kHeight, *p, 0, 0);
            x += kWidth + kGap;
        }
        // The chain stops at the first file that cannot be written; the teardown still runs and ok
        // sets the exit status.
        ok = save(empty, folder / "rack-empty.png") && save(several, folder / "rack-several.png") &&
             save(drag, folder / "rack-drag.png") && save(sheet, folder / "rack-sheet.png");
        // Deleted by hand while the container and the database it was given still exist.
        delete forms;
    }
    VANE::GUI::deInitVaneControls();
    XGL::Form::unregisterAllFormClasses();
    resources.deInit();
    UIA::s_theResourceMap.clear();
    module.destroy();
    GP::Region::deInit();
    return ok ? 0 : 1;
}
