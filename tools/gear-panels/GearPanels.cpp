// korvane-gear-panels OUT_FOLDER SKIN_CONTAINER: draws every view of every
// amplifier, drive pedal, Audio In, Audio Out, Split and CrossOver panel as
// the editor shows it (the product's control classes, each panel made by
// its component in a rack and bound) into OUT_FOLDER as
// panel-<table ID>-<small|mid|big>.png, and all of them on one contact
// sheet, gear-panels-sheet.png. The CrossOver sits in the Split's path A,
// so its labels show the second depth's colour and the Split's the first.
// Exits non-zero when a panel cannot be made, drawn or written.
#include "gp/src/Common/Region_GP.h"
#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"
#include "src/components/Cat/Cat_COMP.h"
#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/Demon/Demon_COMP.h"
#include "src/components/Distortion/Distortion_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/GainBooster/GainBooster_COMP.h"
#include "src/components/MeZone/MeZone_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/SplitBase/SplitBaseB_COMP.h"
#include "src/components/SplitBase/SplitBaseMix_COMP.h"
#include "src/components/TrebleBooster/TrebleBooster_COMP.h"
#include "src/components/Zedavedo/Zedavedo_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "tools/common/PanelPicture.h"
#include "tools/common/PicturePng.h"
#include "tools/common/SkinShots.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;

namespace {

constexpr const char* kViewNames[3] = {"small", "mid", "big"};

// The contact sheet: panels left to right, a new row past this width.
constexpr int32_t kSheetWidth = 1600;
constexpr int32_t kSheetGap = 8;

// The amplifiers and pedals, each inserted at the rack's end.
const unsigned long kAppended[] = {
    COMP::Bassman::c_uTableID,    COMP::AC30::c_uTableID,       COMP::Fender::c_uTableID,
    COMP::Zeruz::c_uTableID,      COMP::RadoZev::c_uTableID,    COMP::Zedo800::c_uTableID,
    COMP::Rectifier::c_uTableID,  COMP::SVT::c_uTableID,        COMP::FuzzAce::c_uTableID,
    COMP::BigFuzzPsi::c_uTableID, COMP::Cat::c_uTableID,        COMP::Zedavedo::c_uTableID,
    COMP::Distortion::c_uTableID, COMP::MeZone::c_uTableID,     COMP::Demon::c_uTableID,
    COMP::SansAmp::c_uTableID,    COMP::TrebleBooster::c_uTableID, COMP::GainBooster::c_uTableID,
};

uint32_t formOf(COMP::Component& component, int view)
{
    return view == 0 ? component.getSmallUIID() : view == 1 ? component.getMidUIID() : component.getBigUIID();
}

COMP::ComponentUI* panelOf(COMP::Component& component, int view)
{
    return view == 0 ? component.getSmallUI() : view == 1 ? component.getMidUI() : component.getBigUI();
}

// The components whose panels are drawn: the fixed ends, the amplifiers
// and pedals, a Split with a CrossOver in its path A and their parts.
std::vector<COMP::Component*> buildRack(DB::Database& db, bool& ok)
{
    DB::Rack& rack = *db.getSoundDatabase()->getRack();
    std::vector<COMP::Component*> shown = {rack.getAudioIn(), rack.getAudioOut()};
    for (unsigned long type : kAppended) {
        COMP::Component* component = db.getComponentsDatabase()->createComponent(int(type));
        if (component == nullptr) {
            std::fprintf(stderr, "korvane-gear-panels: no component %lu\n", type);
            ok = false;
            continue;
        }
        rack.appendComponent(component, false, false);
        shown.push_back(component);
    }
    auto* split = static_cast<COMP::SplitBaseA*>(db.getComponentsDatabase()->createComponent(int(COMP::SplitA::kTableID)));
    auto* crossOver =
        static_cast<COMP::SplitBaseA*>(db.getComponentsDatabase()->createComponent(int(COMP::CrossOverA::kTableID)));
    if (split == nullptr || crossOver == nullptr) {
        std::fprintf(stderr, "korvane-gear-panels: no Split or CrossOver\n");
        ok = false;
        return shown;
    }
    rack.insertComponent(split, nullptr, true, false, true);
    rack.insertComponent(crossOver, split->getSplitBaseB(), false, false, true);
    for (COMP::SplitBaseA* a : {split, crossOver})
        shown.insert(shown.end(), {a, a->getSplitBaseB(), a->getSplitBaseMix()});
    return shown;
}

// Prints the rectangle of the control on the form; false without either.
bool drawAll(QZ::XGL::ResourceManager& resources, const std::filesystem::path& out);

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-gear-panels OUT_FOLDER SKIN_CONTAINER\n");
        return 2;
    }
    korvane_tools::SkinShotModule module;
    module.create();
    const std::filesystem::path out = argv[1];
    if (!korvane_tools::startSkinShots("korvane-gear-panels", argv[2], out))
        return 1;
    QZ::XGL::ResourceManager resources;
    if (!resources.init(1, 1)) {
        std::fprintf(stderr, "korvane-gear-panels: the skin's lists cannot be loaded\n");
        return 1;
    }
    const bool ok = drawAll(resources, out);
    resources.deInit();
    QZ::VANE::GUI::deInitVaneControls();
    QZ::GP::Region::deInit();
    module.destroy();
    return ok ? 0 : 1;
}

namespace {

bool drawAll(QZ::XGL::ResourceManager& resources, const std::filesystem::path& out)
{

    bool ok = true;
    std::vector<std::unique_ptr<QZ::UIA::Picture>> drawn;
    {
        DB::Database db;
        db.init();
        std::vector<std::unique_ptr<COMP::ComponentUI>> panels; // the view owns its panels
        for (COMP::Component* component : buildRack(db, ok)) {
            for (int view = 0; view < 3; ++view) {
                const uint32_t form = formOf(*component, view);
                component->initViewMode(COMP::Component::eViewMode(view));
                COMP::ComponentUI* panel = form != 0 ? panelOf(*component, view) : nullptr;
                if (panel == nullptr)
                    continue;
                panels.emplace_back(panel);
                panel->setResourceManager(&resources);
                const std::string file = "panel-" + std::to_string(component->getComponentsTableID()) + "-" +
                                         kViewNames[view] + ".png";
                auto surface = std::make_unique<QZ::UIA::Picture>();
                if (!panel->create(form) || !korvane_tools::drawPanel(*panel, *surface) ||
                    !korvane_tools::writePicturePng(*surface, (out / file).string())) {
                    std::fprintf(stderr, "korvane-gear-panels: %s cannot be drawn or written\n", file.c_str());
                    ok = false;
                    continue;
                }
                drawn.push_back(std::move(surface));
            }
        }
        panels.clear();
        db.deInit();
    }

    // The sheet: the panels in rows, in the order drawn.
    int32_t x = kSheetGap, y = kSheetGap, rowHeight = 0;
    std::vector<QZ::GP::Point> places;
    for (const auto& picture : drawn) {
        if (x > kSheetGap && x + picture->getWidth() + kSheetGap > kSheetWidth) {
            x = kSheetGap;
            y += rowHeight + kSheetGap;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += picture->getWidth() + kSheetGap;
        rowHeight = std::max(rowHeight, picture->getHeight());
    }
    QZ::UIA::Picture sheet;
    sheet.setSize(kSheetWidth, y + rowHeight + kSheetGap, true);
    sheet.clear(0xFF18191C);
    for (size_t i = 0; i < drawn.size(); ++i)
        sheet.copyArea(places[i].x, places[i].y, drawn[i]->getWidth(), drawn[i]->getHeight(), *drawn[i], 0, 0);
    if (!korvane_tools::writePicturePng(sheet, (out / "gear-panels-sheet.png").string())) {
        std::fprintf(stderr, "korvane-gear-panels: the contact sheet cannot be written\n");
        ok = false;
    }
    return ok;
}

} // namespace
