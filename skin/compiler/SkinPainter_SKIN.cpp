#include "skin/compiler/SkinPainter_SKIN.h"

#include "skin/compiler/GearPictures_SKIN.h"
#include "skin/compiler/SkinDraw_SKIN.h"
#include "skin/compiler/SkinLogo_SKIN.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace korvane_skin {

namespace {

using QZ::UIA::Picture;

// A disc whose colour each pixel asks of shade(nx, ny), the pixel's place
// on the disc from -1 to 1 each way.
template <typename Shade>
void shadeDisc(SkinFrame& f, double cx, double cy, double r, Shade shade)
{
    for (int32_t y = std::max(0, int32_t(cy - r - 1)); y < std::min(f.h, int32_t(cy + r + 2)); ++y)
        for (int32_t x = std::max(0, int32_t(cx - r - 1)); x < std::min(f.w, int32_t(cx + r + 2)); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double coverage = clampUnit(r - skinLength(dx, dy) + 0.5);
            if (coverage > 0)
                f.blend(x, y, shade(dx / r, dy / r), coverage);
        }
}

// How much light a surface facing (nx, ny) gets from the top, a little left:
// 0 dark to 1 lit.
double litFrom(double nx, double ny) { return clampUnit(0.5 - 0.5 * (nx * 0.45 + ny * 0.9)); }

// The knob's pointer angle for a position 0..1: 300 degrees from 7 to 5 o'clock.
double knobAngle(double position) { return (-150.0 + 300.0 * position) * std::numbers::pi / 180.0; }

// The parts of a knob frame: the scale ring, the skirt and the cap.
struct KnobShape {
    double cx, cy, outer, skirt, cap;
};

// Tick marks around the sweep: the ends and the middle longer.
void paintKnobScale(SkinFrame& f, const KnobShape& k, int32_t ticks, uint32_t colour)
{
    const double ring = k.outer - k.skirt;
    for (int32_t i = 0; i < ticks; ++i) {
        const double a = knobAngle(ticks > 1 ? double(i) / (ticks - 1) : 0.5);
        const bool major = i == 0 || i == ticks - 1 || (ticks % 2 == 1 && i == ticks / 2);
        const double r0 = k.outer - 0.4, r1 = k.outer - ring * (major ? 0.85 : 0.55);
        strokeSegment(f, k.cx + std::sin(a) * r1, k.cy - std::cos(a) * r1, k.cx + std::sin(a) * r0,
                      k.cy - std::cos(a) * r0, major ? 0.62 : 0.45, colour);
    }
}

// The cap's surface: lit gradient, a brushed metal sheen or a dome, and a
// soft highlight where the light falls.
uint32_t capColour(uint32_t face, const std::string& style, double nx, double ny)
{
    const double lit = litFrom(nx, ny);
    uint32_t c = mixColour(shadeColour(face, -0.3), shadeColour(face, 0.18), lit);
    if (style == "metal") {
        const double sheen = 0.5 + 0.5 * std::cos(2 * (std::atan2(ny, nx) + 0.9));
        c = mixColour(shadeColour(face, -0.35), shadeColour(face, 0.55), 0.15 + 0.55 * sheen + 0.3 * lit);
    } else if (style == "dome") {
        const double z = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        c = mixColour(shadeColour(face, -0.55), shadeColour(face, 0.25), clampUnit(0.25 + 0.75 * z * lit + 0.2 * z));
    }
    const double sx = nx + 0.3, sy = ny + 0.45;
    return mixColour(c, kSkinWhite, std::exp(-(sx * sx + sy * sy) / 0.08) * (style == "metal" ? 0.2 : 0.32));
}

// A tapered pointer from the tail to the tip (chicken-head knobs).
void paintPointerBody(SkinFrame& f, const KnobShape& k, double angle, uint32_t body)
{
    const double ux = std::sin(angle), uy = -std::cos(angle);
    const double tail = -k.cap * 0.55, tip = k.skirt * 0.98;
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x) {
            const double dx = x + 0.5 - k.cx, dy = y + 0.5 - k.cy;
            const double along = dx * ux + dy * uy, across = std::fabs(dy * ux - dx * uy);
            if (along < tail - 1 || along > tip + 1)
                continue;
            const double t = clampUnit((along - tail) / (tip - tail));
            const double half = k.cap * (0.62 - 0.45 * t);
            const double coverage = std::min({clampUnit(half - across + 0.5), clampUnit(along - tail + 0.5),
                                              clampUnit(tip - along + 0.5)});
            f.blend(x, y, capColour(body, "cap", dx / k.skirt, dy / k.skirt), coverage);
        }
}

void paintKnob(SkinFrame& f, SkinPalette& p)
{
    const std::string style = p.text("style", "cap");
    const int32_t ticks = int32_t(p.number("scale", 0));
    const uint32_t face = p.colour("face", 0xFF2A2C30);
    const uint32_t rim = p.colour("rim", shadeColour(face, 0.35));
    const uint32_t mark = p.colour("mark", 0xFFF0F0F0);
    const double r = std::min(f.w, f.h) / 2.0 - 0.5;
    KnobShape k{f.w / 2.0, f.h / 2.0, r, 0, 0};
    k.skirt = ticks > 0 ? r - std::max(2.5, r * 0.12) : r - 1;
    k.cap = k.skirt * (style == "skirt" ? 0.66 : style == "chicken" ? 0.42 : 0.84);
    // The parts every frame shares, painted once and copied: its shadow on
    // the panel, the scale, then the skirt (a bevelled ring) and the cap; a
    // chicken-head's cap lies over its turning pointer, so it is painted
    // with the pointer.
    const double angle = knobAngle(f.position());
    std::vector<uint32_t>& shared = p.shared();
    if (shared.empty()) {
        shadeDisc(f, k.cx + 0.6, k.cy + 1.2, k.skirt + 1.2, [](double nx, double ny) {
            return withAlpha(kSkinBlack, 0.5 * clampUnit((1 - skinLength(nx, ny)) * 4));
        });
        if (ticks > 0)
            paintKnobScale(f, k, ticks, p.colour("scalecolour", mark));
        if (style != "chicken") {
            shadeDisc(f, k.cx, k.cy, k.skirt, [&](double nx, double ny) {
                const uint32_t ring = mixColour(shadeColour(rim, -0.5), shadeColour(rim, 0.3), litFrom(nx, ny));
                return skinLength(nx, ny) > 0.9 ? shadeColour(ring, -0.35) : ring;
            });
            shadeDisc(f, k.cx, k.cy, k.cap, [&](double nx, double ny) { return capColour(face, style, nx, ny); });
            fillRing(f, k.cx, k.cy, k.cap - 0.7, k.cap + 0.3, withAlpha(kSkinBlack, 0.35));
        }
        for (int32_t y = 0; y < f.h; ++y)
            shared.insert(shared.end(), f.picture.getData() + int64_t(f.y + y) * f.picture.getWidth() + f.x,
                          f.picture.getData() + int64_t(f.y + y) * f.picture.getWidth() + f.x + f.w);
    } else {
        for (int32_t y = 0; y < f.h; ++y)
            std::copy_n(shared.data() + int64_t(y) * f.w, f.w,
                        f.picture.getData() + int64_t(f.y + y) * f.picture.getWidth() + f.x);
    }
    if (style == "chicken") {
        paintPointerBody(f, k, angle, face);
        shadeDisc(f, k.cx, k.cy, k.cap, [&](double nx, double ny) { return capColour(face, style, nx, ny); });
    }
    // The pointer: a line (over the skirt too on skirted and chicken-head
    // knobs) or a dot, with a dark edge so it reads on any cap.
    const double ux = std::sin(angle), uy = -std::cos(angle);
    const double width = std::max(0.7, r / 14);
    if (p.text("pointer", "line") == "dot") {
        fillDisc(f, k.cx + ux * k.cap * 0.68, k.cy + uy * k.cap * 0.68, width * 1.6, mark, shadeColour(mark, -0.2));
        return;
    }
    const double from = style == "chicken" ? k.cap * 0.2 : k.cap * 0.3;
    const double to = style == "skirt" || style == "chicken" ? k.skirt * 0.93 : k.cap * 0.93;
    strokeSegment(f, k.cx + ux * from, k.cy + uy * from, k.cx + ux * to, k.cy + uy * to, width + 0.6,
                  withAlpha(kSkinBlack, 0.45));
    strokeSegment(f, k.cx + ux * from, k.cy + uy * from, k.cx + ux * to, k.cy + uy * to, width, mark);
}

void paintPanel(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF3C3F44);
    const uint32_t lift = mixColour(face, kSkinWhite, 0.06 * f.index);
    const std::string material = p.text("material", "plain");
    if (material == "plain" && !p.has("bevel") && !p.has("screws") && !p.has("radius")) {
        bevelBox(f, 0, 0, f.w, f.h, mixColour(lift, kSkinWhite, 0.08), mixColour(lift, kSkinBlack, 0.12),
                 p.colour("light", mixColour(face, kSkinWhite, 0.3)), p.colour("dark", mixColour(face, kSkinBlack, 0.5)));
        return;
    }
    const uint32_t seed = uint32_t(p.number("seed", 1));
    const double grain = p.number("grain", material == "painted" ? 0.12 : material == "brushed" ? 0.16 : 0.22);
    const double bevel = p.number("bevel", 2), radius = p.number("radius", 0);
    // The face: the material's texture under a light from above. A tile
    // (tile=1) keeps one light, and its texture repeats without a seam over
    // the part between the fixed borders that the toolkit repeats.
    const bool tile = p.number("tile", 0) != 0;
    int32_t fixedTop = 0, fixedBottom = 0;
    if (tile && p.has("fixed"))
        std::sscanf(p.text("fixed", "").c_str(), "%d,%d", &fixedTop, &fixedBottom);
    const int32_t middle = std::max(1, f.h - fixedTop - fixedBottom);
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x) {
            const double light = tile ? 0 : 0.07 - 0.16 * double(y) / std::max(1, f.h - 1);
            const double t = clampUnit(double(y - fixedTop) / middle);
            const double texture = tile ? materialTexture(material, x, y, seed) * (1 - t) +
                                              materialTexture(material, x, y - middle, seed) * t
                                        : materialTexture(material, x, y, seed);
            f.picture.setPixelUC(f.x + x, f.y + y, shadeColour(lift, light + grain * texture));
        }
    // The bevel: lit top and left, shaded bottom and right.
    const uint32_t light = p.colour("light", withAlpha(kSkinWhite, 0.35)), dark = p.colour("dark", withAlpha(kSkinBlack, 0.45));
    for (int32_t i = 0; i < int32_t(bevel); ++i) {
        const double fade = 1.0 - double(i) / bevel;
        for (int32_t x = i; x < f.w - i; ++x) {
            f.blend(x, i, light, fade);
            f.blend(x, f.h - 1 - i, dark, fade);
        }
        for (int32_t y = i + 1; y < f.h - 1 - i; ++y) {
            f.blend(i, y, light, fade * 0.7);
            f.blend(f.w - 1 - i, y, dark, fade * 0.7);
        }
    }
    // Rounded corners cut out of the bevelled face, a dark outline.
    if (radius > 0)
        for (int32_t y = 0; y < f.h; ++y)
            for (int32_t x = 0; x < f.w; ++x) {
                const double qx = std::max({radius - x - 0.5, x + 0.5 - (f.w - radius), 0.0});
                const double qy = std::max({radius - y - 0.5, y + 0.5 - (f.h - radius), 0.0});
                if (qx > 0 && qy > 0) {
                    uint32_t& pixel = f.picture.getData()[int64_t(f.y + y) * f.picture.getWidth() + f.x + x];
                    pixel = withAlpha(pixel, clampUnit(radius - skinLength(qx, qy) + 0.5) * (pixel >> 24) / 255.0);
                }
            }
    if (bevel > 0)
        strokeRoundBox(f, 0, 0, f.w, f.h, radius, 1, p.colour("edge", withAlpha(kSkinBlack, 0.6)));
    const double screw = p.number("screws", 0);
    if (screw > 0) {
        const double inset = p.number("inset", screw + bevel + 2.5);
        const double at[4][2] = {{inset, inset}, {f.w - inset, inset}, {inset, f.h - inset}, {f.w - inset, f.h - inset}};
        for (int i = 0; i < 4; ++i)
            drawScrew(f, at[i][0], at[i][1], screw, skinHash(i, 7, seed) * std::numbers::pi,
                      p.colour("screw", 0xFFB8BCC0));
    }
}

// What a switch frame shows: the look (up, pressed, under the pointer,
// disabled) and the switch's state (0 off, 1 on). With states=N the strip
// holds the switch's frames in its order: N up, N pressed, N hot, then one
// disabled frame; a one-state strip (N = 1, the default) is up, down, hot,
// disabled, and its down frame shows the press as the lit state.
struct SwitchLook {
    enum eLook : uint32_t { eUp, ePressed, eHot, eDisabled } look;
    uint32_t state;
    bool lit() const { return state == 1; }
};

SwitchLook switchLook(const SkinFrame& f, SkinPalette& p)
{
    const uint32_t states = uint32_t(std::max(1.0, p.number("states", 1)));
    const uint32_t look = std::min(f.index / states, 3u);
    const uint32_t state = look == 3 ? 0 : f.index % states;
    if (states == 1)
        return {SwitchLook::eLook(f.index % 4), f.index % 4 == 1 ? 1u : 0u};
    return {SwitchLook::eLook(look), state};
}

// A tool bar glyph over a box button's face, in `mark` (grey on the disabled
// frame): glyph=minimize, a panel's bar with arrows pressing it flat from
// above and below; glyph=restore, a panel's outline with arrows opening it
// up and down again.
void paintButtonGlyph(SkinFrame& f, SkinPalette& p, const SwitchLook& s, const std::string& glyph)
{
    const uint32_t mark = s.look == SwitchLook::eDisabled ? 0xFF8A8A8A : p.colour("mark", 0xFFEBEBEB);
    const double cx = f.w / 2.0, cy = f.h / 2.0 + (s.look == SwitchLook::ePressed ? 0.5 : 0.0);
    const double bar = std::min(8.0, f.w * 0.22), arrow = std::min(4.0, f.w * 0.11);
    const double reach = std::min(8.0, f.h / 2.0 - 1.5);
    if (glyph == "minimize") {
        fillRoundBox(f, cx - bar, cy - 1.5, cx + bar, cy + 1.5, 0.5, mark);
        const double top[6] = {cx - arrow, cy - reach + 1, cx + arrow, cy - reach + 1, cx, cy - 3};
        const double bottom[6] = {cx - arrow, cy + reach - 1, cx + arrow, cy + reach - 1, cx, cy + 3};
        fillTriangle(f, top, mark);
        fillTriangle(f, bottom, mark);
    } else if (glyph == "restore") {
        strokeRoundBox(f, cx - bar, cy - 3.5, cx + bar, cy + 3.5, 1, 1.2, mark);
        const double top[6] = {cx - arrow, cy - 4.5, cx + arrow, cy - 4.5, cx, cy - reach};
        const double bottom[6] = {cx - arrow, cy + 4.5, cx + arrow, cy + 4.5, cx, cy + reach};
        fillTriangle(f, top, mark);
        fillTriangle(f, bottom, mark);
    } else if (!glyph.empty()) {
        p.fail("unknown glyph " + glyph);
    }
}

// The flat bevelled box: sunk while pressed, lighter under the pointer; a
// box that is on glows in its `lamp` colour (default amber) with a lit bar
// along its bottom edge, so an on box reads at a glance in any look.
void paintBoxButton(SkinFrame& f, SkinPalette& p, const SwitchLook& s, uint32_t face)
{
    const uint32_t light = mixColour(face, kSkinWhite, 0.35), dark = mixColour(face, kSkinBlack, 0.5);
    const bool sunk = s.look == SwitchLook::ePressed;
    uint32_t top = sunk ? mixColour(face, kSkinBlack, 0.25)
                 : s.look == SwitchLook::eHot ? mixColour(face, kSkinWhite, 0.2)
                 : s.look == SwitchLook::eDisabled ? mixColour(face, 0xFF808080, 0.6)
                                                   : mixColour(face, kSkinWhite, 0.1);
    const uint32_t lamp = p.colour("lamp", 0xFFE8A030);
    const bool glow = s.lit() && p.number("states", 1) > 1;
    if (glow) // warm but dark enough that a light caption still reads on it
        top = mixColour(mixColour(top, kSkinBlack, 0.12), lamp, 0.2);
    bevelBox(f, 0, 0, f.w, f.h, top, mixColour(top, kSkinBlack, 0.15), sunk ? dark : light, sunk ? light : dark);
    if (glow && f.w > 6 && f.h > 6)
        fillRoundBox(f, 3, f.h - 4, f.w - 3, f.h - 2, 0.5, lamp);
    paintButtonGlyph(f, p, s, p.text("glyph", ""));
}

// Switch frames as switchLook reads them. style=push is a rounded cap with
// a lamp lit when on; style=toggle a metal bat lever, down when on;
// style=stomp a footswitch seen from above; the default the flat box.
void paintButton(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF50545A);
    const SwitchLook s = switchLook(f, p);
    const std::string style = p.text("style", "box");
    f.picture.fillArea(f.x, f.y, f.w, f.h, 0);
    if (style == "box") {
        paintBoxButton(f, p, s, face);
        return;
    }
    const bool down = s.look == SwitchLook::ePressed;
    if (style == "stomp") {
        // A footswitch from above: its hex nut, a washer and the chrome
        // plunger, pressed lower (darker, smaller) when down or latched.
        const bool low = down || s.lit();
        const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0 - 1;
        fillDisc(f, cx + 0.8, cy + 1.5, r * 0.95, withAlpha(kSkinBlack, 0.5), withAlpha(kSkinBlack, 0.3));
        for (int side = 0; side < 6; ++side) {
            const double a0 = side * std::numbers::pi / 3, a1 = a0 + std::numbers::pi / 3;
            const double pts[6] = {cx, cy, cx + std::cos(a0) * r, cy + std::sin(a0) * r, cx + std::cos(a1) * r,
                                   cy + std::sin(a1) * r};
            fillTriangle(f, pts, shadeColour(0xFFB8BCC0, 0.35 * std::cos(a0 + std::numbers::pi / 6 + 2.2)));
        }
        fillRing(f, cx, cy, r * 0.62, r * 0.72, withAlpha(kSkinBlack, 0.6));
        const double plunger = r * (low ? 0.5 : 0.56);
        shadeDisc(f, cx, cy, plunger, [low](double nx, double ny) {
            return shadeColour(capColour(0xFFC8CCD0, "metal", nx, ny), low ? -0.25 : 0.0);
        });
        return;
    }
    const uint32_t body = s.look == SwitchLook::eDisabled ? mixColour(face, 0xFF808080, 0.6)
                        : s.look == SwitchLook::eHot       ? shadeColour(face, 0.12)
                                                           : face;
    const double radius = std::min(f.w, f.h) * 0.3;
    fillRoundBox(f, 0, 0, f.w, f.h, radius + 0.5, withAlpha(kSkinBlack, 0.7)); // the bezel's shadow
    if (style == "toggle") {
        // A slot in a chrome plate with a lever standing up (off) or down
        // (on); the plate darkens while pressed.
        const double cx = f.w / 2.0, cy = f.h / 2.0;
        fillRoundBox(f, 1, 1, f.w - 1, f.h - 1, radius, down ? 0xFF7A7E82 : 0xFF8E9296);
        fillRoundBox(f, 1, 1, f.w - 1, f.h / 2.0, radius, withAlpha(kSkinWhite, 0.25));
        fillRoundBox(f, cx - f.h * 0.28, cy - f.h * 0.28, cx + f.h * 0.28, cy + f.h * 0.28, f.h * 0.28, 0xFF1C1C1C);
        const bool leverDown = s.lit();
        const double tipY = leverDown ? f.h - 1.5 : 1.5, tipX = cx + (leverDown ? 1 : -1) * f.w * 0.22;
        strokeSegment(f, cx, cy, tipX + 0.8, tipY + 0.8, f.h * 0.14, withAlpha(kSkinBlack, 0.5));
        strokeSegment(f, cx, cy, tipX, tipY, f.h * 0.14, body == face ? 0xFFD8DCE0 : shadeColour(body, 0.3));
        fillDisc(f, tipX, tipY, f.h * 0.17, 0xFFFFFFFF, 0xFF9A9EA2);
        return;
    }
    // A push cap: domed when up, sunk while pressed; on, its lamp lights and
    // the cap takes the lamp's glow, so the state shows at a glance.
    const bool on = s.lit();
    const uint32_t lamp = p.colour("lamp", 0);
    const uint32_t cap = on && lamp != 0 ? mixColour(body, lamp, 0.3) : body;
    for (int32_t y = 1; y < f.h - 1; ++y) {
        const double t = double(y - 1) / std::max(1, f.h - 3);
        const uint32_t row = down ? mixColour(shadeColour(cap, -0.3), shadeColour(cap, 0.05), t)
                                  : mixColour(shadeColour(cap, 0.3), shadeColour(cap, -0.25), t);
        fillRoundBox(f, 1, y, f.w - 1, y + 1, 0, row);
    }
    strokeRoundBox(f, 1, 1, f.w - 1, f.h - 1, radius, 1, withAlpha(down ? kSkinBlack : kSkinWhite, down ? 0.35 : 0.3));
    if (lamp != 0) {
        const double lr = std::max(2.0, f.h * 0.2);
        const uint32_t shown = on ? lamp : mixColour(lamp, kSkinBlack, 0.72);
        if (on)
            fillDisc(f, f.w - lr * 2.2, f.h / 2.0, lr * 2.2, withAlpha(lamp, 0.35), withAlpha(lamp, 0.0));
        fillDisc(f, f.w - lr * 2.2, f.h / 2.0, lr, shadeColour(shown, 0.45), shown);
        fillRing(f, f.w - lr * 2.2, f.h / 2.0, lr, lr + 0.8, withAlpha(kSkinBlack, 0.55));
    }
}

// LED frames: off, on. A chrome bezel, a lens with a glow when lit.
void paintLed(SkinFrame& f, SkinPalette& p)
{
    const uint32_t on = p.colour("face", 0xFF30E040);
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0 - 1;
    const bool lit = f.index % 2 == 1;
    const uint32_t body = lit ? on : mixColour(on, kSkinBlack, 0.7);
    if (p.text("style", "plain") == "bezel" && r >= 3) {
        fillDisc(f, cx, cy, r, 0xFFE0E4E8, 0xFF505458);
        fillDisc(f, cx, cy, r * 0.72, shadeColour(body, lit ? 0.55 : 0.15), shadeColour(body, lit ? 0 : -0.3));
    } else {
        fillDisc(f, cx, cy, r, mixColour(body, kSkinWhite, lit ? 0.5 : 0.15), body);
    }
    fillDisc(f, cx - r / 3, cy - r / 3, r / 4, 0x80FFFFFF, 0x40FFFFFF);
}

void paintMeter(SkinFrame& f, SkinPalette& p)
{
    const uint32_t lit = p.colour("face", 0xFF40D060), peak = p.colour("peak", 0xFFE04030);
    const uint32_t off = p.colour("off", 0xFF202224);
    f.picture.fillArea(f.x, f.y, f.w, f.h, p.colour("back", 0xFF101112));
    const bool across = f.w >= f.h;
    const int32_t length = across ? f.w : f.h, segments = std::max(1, (length - 1) / 4);
    const int32_t litCount = int32_t(std::lround(f.position() * segments));
    for (int32_t s = 0; s < segments; ++s) {
        const uint32_t colour = s >= litCount ? off : s >= segments * 4 / 5 ? peak : lit;
        if (across)
            f.picture.fillArea(f.x + 1 + s * 4, f.y + 1, 3, f.h - 2, colour);
        else
            f.picture.fillArea(f.x + 1, f.y + f.h - 4 - s * 4, f.w - 2, 3, colour);
    }
}

// Corners of the arrow triangle pointing in dir, inside the frame.
void arrowPoints(const SkinFrame& f, const std::string& dir, double pts[6])
{
    const double l = f.w * 0.25, r = f.w * 0.75, t = f.h * 0.25, b = f.h * 0.75, mx = f.w / 2.0, my = f.h / 2.0;
    const double up[6] = {l, b, r, b, mx, t}, down[6] = {l, t, r, t, mx, b};
    const double left[6] = {r, t, r, b, l, my}, right[6] = {l, t, l, b, r, my};
    const double* chosen = dir == "up" ? up : dir == "left" ? left : dir == "right" ? right : down;
    std::copy(chosen, chosen + 6, pts);
}

void paintArrow(SkinFrame& f, SkinPalette& p)
{
    paintButton(f, p);
    double pts[6];
    arrowPoints(f, p.text("dir", "down"), pts);
    fillTriangle(f, pts, switchLook(f, p).look == SwitchLook::eDisabled ? 0xFF8A8A8A : p.colour("mark", 0xFFE8E8E8));
}

void paintIcon(SkinFrame& f, SkinPalette& p)
{
    // Each frame its own simple shape, so that every icon of a strip differs.
    const uint32_t mark = p.colour("mark", 0xFFE0E0E0);
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) * 0.35;
    const double half = std::max(0.75, r / 5);
    switch (f.index % 6) {
    case 0: fillDisc(f, cx, cy, r, mark, mark); break;
    case 1: f.picture.fillArea(f.x + int32_t(cx - r), f.y + int32_t(cy - r), int32_t(2 * r), int32_t(2 * r), mark); break;
    case 2: {
        const double pts[6] = {cx - r, cy + r, cx + r, cy + r, cx, cy - r};
        fillTriangle(f, pts, mark);
        break;
    }
    case 3:
        strokeSegment(f, cx - r, cy, cx + r, cy, half, mark);
        strokeSegment(f, cx, cy - r, cx, cy + r, half, mark);
        break;
    case 4:
        strokeSegment(f, cx - r, cy - r, cx + r, cy + r, half, mark);
        strokeSegment(f, cx - r, cy + r, cx + r, cy - r, half, mark);
        break;
    default: {
        const double top[6] = {cx - r, cy, cx + r, cy, cx, cy - r}, bottom[6] = {cx - r, cy, cx + r, cy, cx, cy + r};
        fillTriangle(f, top, mark);
        fillTriangle(f, bottom, mark);
    }
    }
    // Icons of the second and later rounds get a dot, so they stay distinct.
    for (uint32_t dot = 0; dot < f.index / 6 && dot < 4; ++dot)
        f.picture.fillArea(f.x + 1 + int32_t(dot) * 3, f.y + f.h - 3, 2, 2, mark);
}

void paintPlain(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF44474C);
    f.picture.fillArea(f.x, f.y, f.w, f.h, face);
    f.picture.drawRectangle(f.x, f.y, f.w, f.h, p.colour("edge", mixColour(face, 0xFFFFFFFF, 0.25)));
    // A frame strip shows which frame it is as a bar along the bottom.
    if (f.count > 1 && f.w > 2 && f.h > 2)
        f.picture.fillArea(f.x + 1, f.y + f.h - 2, int32_t(std::lround((f.w - 2) * f.position())), 1,
                           p.colour("mark", 0xFFE0A030));
}

// An equaliser's display: a dark well with a grid on the curve's axes, a
// logarithmic frequency axis from 20 Hz to 20 kHz (a line each octave from
// 31.25 Hz, the decades 100 Hz, 1 kHz and 10 kHz brighter and labelled along
// the top, where the filled curve seldom reaches) and
// a gain axis around 0 dB in the middle (lines at a quarter of the height;
// with db=N the top and bottom are +N and -N dB and the half-way lines are
// labelled).
void paintEqGrid(SkinFrame& f, SkinPalette& p)
{
    const uint32_t back = p.colour("back", 0xFF0C1014), line = p.colour("line", 0xFF2C3A44);
    const uint32_t mark = p.colour("mark", 0xFF9AB0BE);
    const double db = p.number("db", 0);
    f.picture.fillArea(f.x, f.y, f.w, f.h, back);
    const auto column = [&](double hz) { return std::log(hz / 20.0) / std::log(1000.0) * f.w; };
    const auto vertical = [&](double x, uint32_t colour) {
        for (int32_t y = 0; y < f.h; ++y)
            f.blend(int32_t(x), y, colour, 1.0);
    };
    const auto horizontal = [&](int32_t y, uint32_t colour) {
        for (int32_t x = 0; x < f.w; ++x)
            f.blend(x, y, colour, 1.0);
    };
    for (double hz = 31.25; hz < 20000; hz *= 2)
        vertical(column(hz), withAlpha(line, 0.55));
    const uint32_t strong = mixColour(line, mark, 0.35);
    for (int32_t q = 1; q < 4; ++q)
        horizontal(f.h * q / 4, q == 2 ? strong : withAlpha(line, 0.8));
    const int32_t labelPx = std::clamp(f.h / 8, 8, 10);
    const std::pair<double, const char*> decades[] = {{100, "100 Hz"}, {1000, "1 kHz"}, {10000, "10 kHz"}};
    for (const auto& [hz, text] : decades) {
        vertical(column(hz), strong);
        // Right of its line, or left of it where the label would leave the display.
        const bool roomRight = column(hz) + 3 + labelPx * 3.2 < f.w;
        paintLabel(f, p, text, labelPx, int32_t(column(hz)) + (roomRight ? 3 : -2), labelPx / 2 + 3,
                   roomRight ? 0 : 2, mark);
    }
    paintLabel(f, p, "0 dB", labelPx, 3, f.h / 2 - labelPx / 2 - 2, 0, mark);
    if (db > 0) {
        const std::string half = std::to_string(int(std::lround(db / 2)));
        paintLabel(f, p, "+" + half, labelPx, 3, f.h / 4 - labelPx / 2 - 2, 0, mark);
        paintLabel(f, p, "-" + half, labelPx, 3, f.h * 3 / 4 - labelPx / 2 - 2, 0, mark);
    }
    f.picture.drawRectangle(f.x, f.y, f.w, f.h, shadeColour(back, -0.6));
}

using SkinFramePainter = void (*)(SkinFrame&, SkinPalette&);
const std::map<std::string, SkinFramePainter> kSkinPainters = {
    {"panel", paintPanel},         {"knob", paintKnob},         {"button", paintButton},
    {"led", paintLed},             {"meter", paintMeter},       {"icons", paintIcon},
    {"arrow", paintArrow},         {"plain", paintPlain},       {"logo", paintLogo},
    {"cabinets", paintCabinetModel}, {"mics", paintMicrophone}, {"micpos", paintMicPosition},
    {"eqgrid", paintEqGrid},       {"wah", paintWahPedal},      {"routing", paintRoutingPlate},
};

} // namespace

bool isSkinPictureKind(const std::string& kind) { return kSkinPainters.count(kind) != 0; }

bool paintSkinPicture(const PictureDef& def, Picture& target, std::string& error, const std::string& fontFolder)
{
    const auto orient = def.options.find("orient");
    const bool side = orient != def.options.end() && orient->second == "side";
    const int64_t totalW = int64_t(def.width) * (side ? def.frames : 1);
    const int64_t totalH = int64_t(def.height) * (side ? 1 : def.frames);
    if (totalW > 0xFFFF || totalH > 0xFFFF || !target.setSize(int32_t(totalW), int32_t(totalH), true)) {
        error = "picture too large";
        return false;
    }
    target.clear(0);
    SkinPalette palette(def, error, fontFolder);
    for (uint32_t k = 0; k < def.frames; ++k) {
        SkinFrame f{target, side ? int32_t(k) * def.width : 0, side ? 0 : int32_t(k) * def.height, def.width, def.height,
                    k, def.frames};
        const auto painter = kSkinPainters.find(def.kind);
        (painter == kSkinPainters.end() ? paintPlain : painter->second)(f, palette);
    }
    return error.empty();
}

bool paintPictureFont(const FontDef& def, const std::vector<uint8_t>& trueType, Picture& target, std::string& error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Memory_Face(library, trueType.data(), FT_Long(trueType.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(def.pixelSize)) != 0) {
        FT_Done_FreeType(library);
        error = "FreeType cannot open the font data";
        return false;
    }
    const int32_t ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    const int32_t descent = int32_t((-face->size->metrics.descender + 63) >> 6);
    const int32_t cellHeight = ascent + descent;
    // The text bytes' characters, as the toolkit's glyph sources decode them.
    QZ::XGL::DETAIL::PictureFont decoder;
    std::vector<int32_t> starts(257, 0);
    std::vector<uint32_t> codes(256);
    for (int k = 0; k < 256; ++k) {
        codes[k] = k < 0x20 ? 0 : decoder.toUnicode(uint8_t(k));
        int32_t advance = 1; // control bytes keep one blank column
        if (codes[k] && FT_Load_Char(face, codes[k], FT_LOAD_DEFAULT) == 0)
            advance = std::max<int32_t>(1, int32_t((face->glyph->advance.x + 32) >> 6));
        starts[k + 1] = starts[k] + advance;
    }
    target.setSize(starts[256], cellHeight + 1, true);
    target.clear(0);
    target.fillArea(0, 1, starts[256], cellHeight, def.backColour);
    for (int k = 0; k < 256; ++k) {
        target.setPixelUC(starts[k], 0, 0xFFFF00FF); // marker
        if (!codes[k] || FT_Load_Char(face, codes[k], FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int32_t left = starts[k] + face->glyph->bitmap_left;
        const int32_t top = 1 + ascent - face->glyph->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                const int32_t x = left + int32_t(col), y = top + int32_t(row);
                // Ink stays inside its own glyph cell and below the marker row.
                if (x >= starts[k] && x < starts[k + 1] && y >= 1 && y <= cellHeight)
                    blendSkinPixel(target, x, y, def.textColour, bitmap.buffer[row * bitmap.pitch + col] / 255.0);
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace korvane_skin
