// korvane-tool-panels OUT_FOLDER SKIN_CONTAINER: the tuner's strobe for a
// few detected frequencies in both display modes (tool-strobe-<case>.png)
// and the skin forms of the tools and foot controllers, drawn offscreen
// through the product's control classes (panel-<table ID>-<view>.png), all
// of them also on one contact sheet (tool-panels-sheet.png).
// Exits non-zero when a picture cannot be drawn or written.
//
// korvane-tool-panels rect FORM CONTROL SKIN_CONTAINER prints the control's
// rectangle on the skin form ("X1 Y1 X2 Y2"; CONTROL 0: "0 0 WIDTH HEIGHT"
// of the form), so that the host tests find a panel's controls wherever the
// skin places them.
#include "gp/src/Common/Region_GP.h"
#include "skin/compiler/SkinFormRender_SKIN.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Tools/RegisterToolControls_GUI.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "tools/common/PicturePng.h"
#include "tools/common/SkinRect.h"
#include "tools/common/SkinShots.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using QZ::GP::Rect;
using QZ::UIA::Picture;
using QZ::VANE::GUI::TunerStrobe;

namespace {

// Space around the panels of the contact sheet.
constexpr int32_t kSheetGap = 6;

bool writePicture(const Picture& picture, const std::filesystem::path& path)
{
    if (korvane_tools::writePicturePng(picture, path.string()))
        return true;
    std::fprintf(stderr, "korvane-tool-panels: cannot write %s\n", path.string().c_str());
    return false;
}

// The strobe with its note and cents labels, as a panel shows them.
bool drawStrobeCase(const std::filesystem::path& out, const char* name, float hertz, int mode, bool strobe, float phase)
{
    constexpr int32_t kWidth = 420, kHeight = 64;
    QZ::XGL::Form form;
    form.resize(QZ::GP::Point(kWidth, kHeight));
    form.setBackgroundDrawMode(QZ::XGL::eDrawColor);
    form.setBackgroundColor(0xFF2C2F35);
    form.QZ::XGL::Form::init();
    auto* note = new QZ::XGL::LabelControl();
    note->setID(2);
    note->setPosition(Rect(8, 8, 68, 56));
    form.addControl(note);
    auto* cents = new QZ::XGL::LabelControl();
    cents->setID(3);
    cents->setPosition(Rect(380, 8, 416, 56));
    form.addControl(cents);
    auto* display = new TunerStrobe();
    display->setID(1);
    display->setPosition(Rect(72, 8, 372, 56));
    form.addControl(display);
    display->setNoteLabel(note);
    display->setCentsLabel(cents);
    display->setMode(mode);
    display->setStrobeDisplay(strobe);
    display->setStrobePhase(phase);
    display->setFrequency(hertz);
    Picture surface;
    surface.setSize(kWidth, kHeight, true);
    form.onDraw(surface, QZ::GP::Region(Rect(0, 0, kWidth, kHeight)));
    form.removeAllControls();
    return writePicture(surface, out / (std::string("tool-strobe-") + name + ".png"));
}

// What startSkinShots set up, given back.
void endSkinShots()
{
    QZ::VANE::GUI::deInitVaneControls();
    QZ::UIA::s_theResourceMap.clear();
    QZ::GP::Region::deInit();
}

// The rect command: false when the skin or the control is not there.
bool printRect(const char* form, const char* control, const char* container)
{
    if (!korvane_tools::startSkinShots("korvane-tool-panels", container, std::filesystem::temp_directory_path()))
        return false;
    const bool ok = korvane_tools::printSkinRect("korvane-tool-panels", uint32_t(std::strtoul(form, nullptr, 10)),
                                                 uint32_t(std::strtoul(control, nullptr, 10)));
    endSkinShots();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    korvane_tools::SkinShotModule module;
    if (argc == 5 && std::strcmp(argv[1], "rect") == 0)
        return printRect(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-tool-panels OUT_FOLDER SKIN_CONTAINER\n"
                             "       korvane-tool-panels rect FORM CONTROL SKIN_CONTAINER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    if (!korvane_tools::startSkinShots("korvane-tool-panels", argv[2], out))
        return 1;
    QZ::VANE::GUI::registerToolControls();
    bool ok = true;

    const struct {
        const char* name;
        float hertz;
        int mode;
        bool strobe;
        float phase;
    } strobes[] = {
        {"a440-in-tune", 440.0f, 0, false, 0.0f},     {"a445-sharp", 445.0f, 0, false, 0.0f},
        {"e2-guitar-string-6", 82.4f, 1, false, 0.0f}, {"asharp4-flat-of-string-2", 466.16f, 1, false, 0.0f},
        {"b1-bass-low-b", 61.7f, 2, false, 0.0f},      {"silence-standby", 0.0f, 0, false, 0.0f},
        {"strobe-phase-0", 445.0f, 0, true, 0.0f},     {"strobe-phase-0.5", 445.0f, 0, true, 0.5f},
    };
    for (const auto& s : strobes)
        ok &= drawStrobeCase(out, s.name, s.hertz, s.mode, s.strobe, s.phase);

    const struct {
        uint32_t form;
        uint32_t tableID;
        const char* view;
    } panels[] = {
        {184, 4000, "small"},  {19, 4000, "mid"},    {176, 4000, "big"},    {28, 12000, "small"},
        {27, 12000, "mid"},    {27, 12000, "big"},   {417, 69000, "small"}, {415, 69000, "mid"},
        {418, 70000, "small"}, {445, 70000, "mid"},  {22, 53000, "small"},  {21, 53000, "mid"},
        {3, 53000, "big"},     {31, 6000, "mid"},    {400, 63000, "mid"},
    };
    // Each panel alone, then all of them on one contact sheet.
    std::vector<std::unique_ptr<Picture>> drawn;
    int32_t sheetWidth = 0, sheetHeight = 0;
    for (const auto& p : panels) {
        auto surface = std::make_unique<Picture>();
        const std::string file = "panel-" + std::to_string(p.tableID) + "-" + p.view + ".png";
        if (!korvane_skin::renderSkinForm(p.form, *surface)) {
            std::fprintf(stderr, "korvane-tool-panels: skin form %u cannot be drawn\n", p.form);
            ok = false;
            continue;
        }
        ok &= writePicture(*surface, out / file);
        sheetWidth = std::max(sheetWidth, surface->getWidth());
        sheetHeight += surface->getHeight() + kSheetGap;
        drawn.push_back(std::move(surface));
    }
    Picture sheet;
    sheet.setSize(sheetWidth + 2 * kSheetGap, sheetHeight + kSheetGap, true);
    sheet.clear(0xFF18191B);
    int32_t y = kSheetGap;
    for (const auto& panel : drawn) {
        sheet.copyArea(kSheetGap, y, panel->getWidth(), panel->getHeight(), *panel, 0, 0);
        y += panel->getHeight() + kSheetGap;
    }
    ok &= writePicture(sheet, out / "tool-panels-sheet.png");
    endSkinShots();
    return ok ? 0 : 1;
}
