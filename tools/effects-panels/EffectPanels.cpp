// korvane-effects-panels OUT_FOLDER SKIN_CONTAINER: draws every view of every
// effect panel as the editor shows it (the product's control classes, the
// panel classes bound to a component in a rack) into OUT_FOLDER as
// panel-<table ID>-<small|mid|big>.png, and a Param EQ's mid panel while its
// first handle is dragged as panel-eq-drag.png, and every view on one
// contact sheet, effect-panels-sheet.png (a row per type: small, mid, big).
// Exits non-zero when a panel cannot be made, drawn or written.
#include "gp/src/Common/Region_GP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/EffectPanelTables_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "tools/common/PicturePng.h"
#include "tools/common/SkinShots.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

constexpr const char* kViewNames[3] = {"small", "mid", "big"};

COMP::ComponentUI* panelOf(COMP::Component* component, int view)
{
    return view == 0 ? component->getSmallUI() : view == 1 ? component->getMidUI() : component->getBigUI();
}

// The contact sheet: a row per type, its small, mid and big views side by
// side (a view the type lacks leaves its place empty).
constexpr int32_t kSheetColumns = 3;
constexpr int32_t kSheetGap = 8;
constexpr int32_t kSheetCell = 480 + kSheetGap;
constexpr int32_t kSheetRow = 180 + kSheetGap;

// Draws the whole panel, shown at its own size as the rack shows it, into
// surface and writes it.
bool draw(COMP::ComponentUI& panel, QZ::UIA::Picture& surface, const std::string& path)
{
    int width = 0;
    int height = 0;
    panel.getTotalSize(width, height);
    panel.setVisibleSize(QZ::GP::Point(width, height));
    const QZ::GP::Point size = panel.getVisibleSize();
    if (size.x <= 0 || size.y <= 0 || !surface.setSize(size.x, size.y, true))
        return false;
    surface.clear(0xFF000000);
    panel.onDraw(surface, QZ::GP::Region(QZ::GP::Rect(0, 0, size.x, size.y)));
    return korvane_tools::writePicturePng(surface, path);
}

// Presses band 1's handle of the Param EQ's curve and drags it up and to the
// right, as a user shaping a presence boost would.
void dragFirstHandle(COMP::EQ_ParamControl& curve)
{
    const QZ::GP::Point from = curve.getHandleCentre(0);
    QZ::UIA::MouseButtonEventData press;
    press.x = from.x;
    press.y = from.y;
    press.button = 1;
    press.action = 1;
    curve.sendEvent(QZ::UIA::eEvtMouseButton, &press);
    for (int step = 1; step <= 8; ++step) {
        QZ::UIA::MouseMoveEventData move;
        move.x = from.x + 6 * step;
        move.y = from.y - 3 * step;
        curve.sendEvent(QZ::UIA::eEvtMouseMove, &move);
    }
    QZ::UIA::TimerEventData tick;
    curve.sendEvent(QZ::UIA::eEvtTimer, &tick); // the curve follows the new band
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-effects-panels OUT_FOLDER SKIN_CONTAINER\n");
        return 2;
    }
    korvane_tools::SkinShotModule module;
    module.create();
    const std::filesystem::path out = argv[1];
    if (!korvane_tools::startSkinShots("korvane-effects-panels", argv[2], out))
        return 1;
    QZ::VANE::GUI::registerEQControls();
    QZ::XGL::ResourceManager resources;
    if (!resources.init(1, 1)) {
        std::fprintf(stderr, "korvane-effects-panels: the skin's lists cannot be loaded\n");
        return 1;
    }

    bool ok = true;
    std::vector<std::unique_ptr<COMP::ComponentUI>> panels; // the view owns its panels
    const auto types = COMP::effectPanelTypes();
    const int32_t rows = int32_t(types.size());
    QZ::UIA::Picture sheet;
    sheet.setSize(kSheetColumns * kSheetCell + kSheetGap, rows * kSheetRow + kSheetGap, true);
    sheet.clear(0xFF18191C);
    int32_t sheetRow = -1; // the row of the type being drawn
    {
        DB::Database db;
        db.init();
        for (const COMP::EffectPanelType& type : COMP::effectPanelTypes()) {
            COMP::Component* component = db.getComponentsDatabase()->createComponent(int(type.tableID));
            if (component == nullptr) {
                std::fprintf(stderr, "korvane-effects-panels: no component %lu\n", type.tableID);
                ok = false;
                continue;
            }
            db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
            ++sheetRow;
            for (int view = 0; view < 3; ++view) {
                const COMP::PanelTable& table = type.views[size_t(view)];
                COMP::ComponentUI* panel = table.formID != 0 ? panelOf(component, view) : nullptr;
                if (panel == nullptr)
                    continue;
                panels.emplace_back(panel);
                panel->setResourceManager(&resources);
                const std::string file = "panel-" + std::to_string(type.tableID) + "-" + kViewNames[view] + ".png";
                QZ::UIA::Picture surface;
                if (!panel->create(table.formID) || !draw(*panel, surface, (out / file).string())) {
                    std::fprintf(stderr, "korvane-effects-panels: %s cannot be drawn or written\n", file.c_str());
                    ok = false;
                } else {
                    sheet.copyArea(kSheetGap + view * kSheetCell, kSheetGap + sheetRow * kSheetRow, surface.getWidth(),
                                   surface.getHeight(), surface, 0, 0);
                }
                if (type.tableID == COMP::EQ_Param::kTableID && view == COMP::Component::eMid) {
                    auto* curve = dynamic_cast<COMP::EQ_ParamControl*>(panel->getControl(41));
                    if (curve == nullptr) {
                        ok = false;
                        continue;
                    }
                    dragFirstHandle(*curve);
                    QZ::UIA::Picture dragged;
                    ok = draw(*panel, dragged, (out / "panel-eq-drag.png").string()) && ok;
                }
            }
        }
        panels.clear();
        db.deInit();
    }
    if (!korvane_tools::writePicturePng(sheet, (out / "effect-panels-sheet.png").string())) {
        std::fprintf(stderr, "korvane-effects-panels: the contact sheet cannot be written\n");
        ok = false;
    }
    resources.deInit();
    QZ::VANE::GUI::deInitVaneControls();
    QZ::GP::Region::deInit();
    module.destroy();
    return ok ? 0 : 1;
}
