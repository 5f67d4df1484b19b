// korvane-controls-demo OUT_FOLDER SKIN_CONTAINER: the window's bars as the
// skin lays them out (bars-leftframe.png, bars-toolbar.png,
// bars-titlebar-large.png, bars-titlebar-small.png), the status bar and a
// form holding every product control built in code with pictures drawn in
// code (bars-statusbar.png, bars-controls.png), rendered offscreen and
// written as PNGs. Exits non-zero when a form cannot be drawn or written.
#include "gp/src/Common/Region_GP.h"
#include "src/gui/Bars/StatusBar_GUI.h"
#include "src/gui/Controls/CPULevelMeter_GUI.h"
#include "src/gui/Controls/ColorFillSlider_GUI.h"
#include "src/gui/Controls/CompressorMeter_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/HorizPedalLevelMeter_GUI.h"
#include "src/gui/Controls/KorvaneControl_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/LoopMachineLevelMeter_GUI.h"
#include "src/gui/Controls/MinMaxFader_GUI.h"
#include "src/gui/Controls/ModulationLevelMeter_GUI.h"
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"
#include "src/gui/Controls/PedalCompressorMeter_GUI.h"
#include "src/gui/Controls/PedalLevelMeter_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "src/gui/Controls/TitleBarLevelMeter_GUI.h"
#include "src/gui/Controls/VaneButtonMenu_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "src/gui/Controls/VaneValueEdit_GUI.h"
#include "src/gui/Controls/VaneZone_GUI.h"
#include "skin/compiler/SkinFormRender_SKIN.h"
#include "tools/common/PicturePng.h"
#include "tools/common/SkinShots.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace QZ::VANE::GUI;
using QZ::GP::Rect;
using QZ::UIA::Picture;

namespace {

// The resources come from the skin container handed in.
constexpr uint32_t kBarColour = 0xFF33363B;

// The pictures the demo's controls show, drawn here.
struct Pictures {
    // Draws each strip once, so that the controls of the demo form can share them. The knob and
    // LED are built from overlapping soft dots, the button from filled rectangles, and the meter
    // items and the fader handle are flat colours.
    Pictures()
    {
        // 33 frames, one for each position of a control with 32 steps; knob() relies on this
        // match.
        knob = strip(32, 32, 33);
        for (uint32_t f = 0; f < 33; ++f) {
            // The frames are stacked, so the centre moves down 32 rows per frame: frame 2 has its
            // centre at y 80.
            const float cy = 16.0f + 32.0f * float(f);
            // The disc is filled with rings half a pixel apart. At the outermost radius, 13.5, two
            // degrees are about 0.47 pixels of arc, so neighbouring dots overlap and leave no
            // gaps.
            for (float r = 0.5f; r < 14.0f; r += 0.5f)
                for (int a = 0; a < 360; a += 2) {
                    const float t = float(a) * 3.14159265f / 180.0f;
                    KorvaneControl::drawAntiAliasedPixelC(*knob, 16.0f + r * std::cos(t), cy + r * std::sin(t),
                                                          0xFF4A4F57, 1.0f);
                }
            // The pointer sweeps 300 degrees, from 7 to 5 o'clock.
            const float angle = (-240.0f + 300.0f * float(f) / 32.0f) * 3.14159265f / 180.0f;
            // The two minus signs cancel to cy + 12 sin(angle), with y growing downwards. Frame 0
            // (-240 degrees) ends at x 10, about 10.4 below the centre; frame 16 (-90 degrees)
            // points straight up; frame 32 (60 degrees) ends at x 22, again about 10.4 below.
            KorvaneControl::drawAntiAliasedLine(*knob, {16.0f, cy}, {16.0f + 12.0f * std::cos(angle), cy - 12.0f * std::sin(-angle)},
                                                0xFFF0C080, Rect(0, 0, 32, 32 * 33), 2.0f);
        }
        button = strip(40, 18, 4);
        const uint32_t faces[] = {0xFF50545A, 0xFF6C8CB0, 0xFF60646A, 0xFF3A3C40};
        // Each frame is a dark 40 by 18 rectangle with the face inset by one pixel, which leaves a
        // border. Frame 2 starts at row 36 and its face covers rows 37 to 52.
        for (uint32_t f = 0; f < 4; ++f) {
            button->fillArea(0, 18 * int32_t(f), 40, 18, 0xFF202226);
            button->fillArea(1, 18 * int32_t(f) + 1, 38, 16, faces[f]);
        }
        // Two frames of 10 rows with their centres at y 5 and 15: dark red first, bright red
        // second. The factor 0.01745 turns degrees into radians.
        led = strip(10, 10, 2);
        for (uint32_t f = 0; f < 2; ++f)
            for (float r = 0.5f; r < 4.5f; r += 0.5f)
                for (int a = 0; a < 360; a += 6)
                    KorvaneControl::drawAntiAliasedPixelC(*led, 5.0f + r * std::cos(float(a) * 0.01745f),
                                                          5.0f + 10.0f * float(f) + r * std::sin(float(a) * 0.01745f),
                                                          f ? 0xFFE04030 : 0xFF402420, 1.0f);
        // Indexed by the value of LevelMeter's item enum, so the order has to follow that enum and
        // an added item needs a colour here as well.
        const uint32_t items[] = {0xFF1E3324, 0xFF50E070, 0xFF3A1E1E, 0xFFE05050, 0xFF303030, 0xFFFFD040};
        for (uint32_t i = 0; i < LevelMeter::eItemCount; ++i) {
            meter[i] = strip(1, 1, 1);
            meter[i]->clear(items[i]);
        }
        handle = strip(8, 12, 1);
        handle->clear(0xFFB0B8C0);
    }
    // Makes one picture holding all frames below each other and tells it how to split them:
    // strip(32, 32, 33) is 32 wide and 1056 high. The caller owns the result.
    static std::unique_ptr<Picture> strip(int32_t w, int32_t h, uint32_t frames)
    {
        auto picture = std::make_unique<Picture>();
        picture->setSize(w, h * int32_t(frames), true);
        // Opaque on the bars' colour: the soft dots blend into it.
        picture->clear(kBarColour);
        picture->setAnimationOrientation(QZ::UIA::PictureProperties::eFramesStacked);
        picture->setNumAnimations(frames);
        return picture;
    }
    // The controls are handed bare pointers to these while ownership stays here. main declares the
    // struct before its forms, so it is destroyed after them.
    std::unique_ptr<Picture> knob, button, led, meter[LevelMeter::eItemCount], handle;
};

// Returns the control under its concrete type, so callers can go on with setters the base class
// lacks. The ID and rectangle are set before the control joins the form, because a started form
// initialises it on arrival.
template <class T>
T* add(QZ::XGL::Form& form, T* control, uint32_t id, const Rect& rect)
{
    control->setID(id);
    control->setPosition(rect);
    form.addControl(control);
    return control;
}

// Works for any control class with LevelMeter's panel items and setLevel. Every meter on the form
// points at the same item pictures, and the level is set once they are in place.
template <class Meter>
Meter* meter(QZ::XGL::Form& form, const Pictures& pictures, uint32_t id, const Rect& rect, float level)
{
    auto* m = add(form, new Meter(), id, rect);
    for (uint32_t i = 0; i < LevelMeter::eItemCount; ++i)
        m->getPanelItem(LevelMeter::eItem(i)).setExternalPicture(pictures.meter[i].get());
    m->setLevel(level);
    return m;
}

// The rectangle is 40 by 18, exactly one frame of the button strip, so the two sizes have to
// change together.
HintSwitch* button(QZ::XGL::Form& form, const Pictures& pictures, uint32_t id, int32_t x, int32_t y, bool on = false)
{
    auto* b = add(form, new HintSwitch(), id, Rect(x, y, x + 40, y + 18));
    b->setExternalPicture(pictures.button.get());
    b->setValue(on ? 1 : 0);
    return b;
}

// Places a rotary control the size of one knob frame, 32 by 32. The maximum, the step count and
// the picture are given before the value, so the value meets a control that is already set up.
template <class Knob>
Knob* knob(QZ::XGL::Form& form, const Pictures& pictures, uint32_t id, int32_t x, int32_t y, float value)
{
    auto* k = add(form, new Knob(), id, Rect(x, y, x + 32, y + 32));
    k->setAnimation(true);
    k->setMaxValue(1.0f);
    // 32 steps have 33 positions counting both ends, the number of frames in the knob strip.
    k->setSteps(32);
    k->setExternalPicture(pictures.knob.get());
    k->setValue(value);
    return k;
}

QZ::XGL::LabelControl* label(QZ::XGL::Form& form, uint32_t id, const Rect& rect, const char* text)
{
    auto* l = add(form, new QZ::XGL::LabelControl(), id, rect);
    l->setText(text);
    return l;
}

// An initialised, empty form of that size; controls placed on it are
// initialised as they arrive.
void start(QZ::XGL::Form& form, int32_t w, int32_t h)
{
    form.resize(QZ::GP::Point(w, h));
    form.setBackgroundDrawMode(QZ::XGL::eDrawColor);
    form.setBackgroundColor(kBarColour);
    // The qualified name calls the base class's init directly, without virtual dispatch; for a
    // derived form such as StatusBar, an override would not run.
    form.QZ::XGL::Form::init();
}

// Draws the form onto a surface of the given size, which should match the size passed to start,
// and saves it. The form is empty afterwards, so each form can be written once.
bool write(QZ::XGL::Form& form, int32_t w, int32_t h, const std::filesystem::path& path)
{
    Picture surface;
    surface.setSize(w, h, true);
    surface.clear(kBarColour);
    form.onDraw(surface, QZ::GP::Region(Rect(0, 0, w, h)));
    const bool written = korvane_tools::writePicturePng(surface, path.string());
    if (!written)
        std::fprintf(stderr, "korvane-controls-demo: cannot write %s\n", path.string().c_str());
    // Reached after a failed write too, so the controls leave the form while the pictures they
    // point at still exist.
    form.removeAllControls();
    return written;
}

} // namespace

// Runs in three stages: the skin's bars, the status bar, then the form of controls built in code.
// A picture that fails is reported and remembered in ok while the rest are still made. The exit
// code is 2 for wrong arguments and 1 for an unreadable container or any failed picture.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-controls-demo OUT_FOLDER SKIN_CONTAINER\n");
        return 2;
    }
    korvane_tools::SkinShotModule module;
    const std::filesystem::path out = argv[1];
    // Has to come before any form is made, since it loads the resources, sets up the region pool
    // and registers the control classes.
    if (!korvane_tools::startSkinShots("korvane-controls-demo", argv[2], out))
        return 1;
    // Declared outside the blocks below so that it outlives every form using it.
    Pictures pictures;
    bool ok = true;

    {
        // The bars as the skin lays them out, drawn by the product's classes.
        const struct {
            uint32_t form;
            const char* file;
        } bars[] = {{240, "bars-leftframe.png"},
                    {241, "bars-toolbar.png"},
                    {249, "bars-titlebar-large.png"},
                    {250, "bars-titlebar-small.png"}};
        // A bar that fails only clears ok, so one run reports every bar with a problem.
        for (const auto& bar : bars) {
            Picture surface;
            if (!korvane_skin::renderSkinForm(bar.form, surface)) {
                std::fprintf(stderr, "korvane-controls-demo: skin form %u cannot be drawn\n", bar.form);
                ok = false;
            } else if (!korvane_tools::writePicturePng(surface, (out / bar.file).string())) {
                std::fprintf(stderr, "korvane-controls-demo: cannot write %s\n", bar.file);
                ok = false;
            }
        }
    }
    {
        StatusBar status;
        start(status, 200, 18);
        label(status, StatusBar::kCPUText, Rect(4, 2, 120, 16), " 35 %");
        // With &= the call is made whatever ok already holds; a short-circuiting && could skip the
        // picture after an earlier failure.
        ok &= write(status, 200, 18, out / "bars-statusbar.png");
    }
    {
        QZ::XGL::Form controls;
        start(controls, 400, 140);
        // Counted up with each control added, which keeps the IDs on this form distinct.
        uint32_t id = 1;
        // The knobs stand 40 pixels apart and are 32 wide, leaving gaps of 8.
        knob<VaneSelectorControl>(controls, pictures, id++, 10, 10, 0.3f);
        knob<OneArmedBanditControl>(controls, pictures, id++, 50, 10, 0.5f)->setInvert(true, 8, 8);
        knob<ResizableSelectorControl>(controls, pictures, id++, 90, 10, 0.8f)->resize(0.75f);
        knob<HintSelector>(controls, pictures, id++, 130, 10, 1.0f);
        button(controls, pictures, id++, 170, 17, true);
        add(controls, new VaneSwitchControl(), id++, Rect(215, 21, 225, 31))->setExternalPicture(pictures.led.get());
        add(controls, new VaneValueEdit(), id++, Rect(235, 17, 295, 33));
        add(controls, new VaneButtonMenu(), id++, Rect(300, 17, 380, 33))->setMenuItems("Clean,Crunch,Lead");
        meter<LevelMeter>(controls, pictures, id++, Rect(10, 50, 18, 130), 0.8f)->showPeak();
        meter<PedalLevelMeter>(controls, pictures, id++, Rect(25, 50, 33, 130), 0.5f);
        meter<CompressorMeter>(controls, pictures, id++, Rect(40, 50, 48, 130), 0.3f);
        meter<PedalCompressorMeter>(controls, pictures, id++, Rect(55, 50, 66, 130), 0.6f);
        // From here the meters lie flat, 160 wide and 6 to 11 high, one below the other; the four
        // before are upright, 80 high and 8 or 11 wide.
        meter<HorizontalLevelMeter>(controls, pictures, id++, Rect(80, 50, 240, 58), 0.9f)->showPeak();
        meter<LoopMachineLevelMeter>(controls, pictures, id++, Rect(80, 64, 240, 72), 0.4f);
        meter<HorizPedalLevelMeter>(controls, pictures, id++, Rect(80, 78, 240, 85), 0.7f);
        meter<ModulationLevelMeter>(controls, pictures, id++, Rect(80, 92, 240, 103), 0.25f);
        meter<TitleBarLevelMeter>(controls, pictures, id++, Rect(80, 110, 240, 118), 0.99f)->showPeak();
        meter<CPULevelMeter>(controls, pictures, id++, Rect(80, 124, 240, 130), 0.2f);
        auto* fader = add(controls, new MinMaxFader(), id++, Rect(260, 50, 390, 62));
        // Both ends of the range use the same handle picture.
        fader->setHandlePictures(pictures.handle.get(), pictures.handle.get());
        fader->setMinMax(0.2f, 0.7f);
        auto* zone = add(controls, new VaneZone(), id++, Rect(260, 70, 390, 82));
        zone->setMinMax(0.25f, 0.5f);
        auto* fill = add(controls, new ColorFillSlider(), id++, Rect(260, 90, 390, 100));
        // The rectangle is 130 wide and only 10 high, so the slider is switched to horizontal
        // before it gets its value.
        fill->setVertical(false);
        fill->setValue(0.8f);
        ok &= write(controls, 400, 140, out / "bars-controls.png");
    }
    // The forms lived in the blocks above, so their destructors have already run when the control
    // classes, the resources and the region pool are taken down.
    deInitVaneControls();
    QZ::UIA::s_theResourceMap.clear();
    QZ::GP::Region::deInit();
    return ok ? 0 : 1;
}
