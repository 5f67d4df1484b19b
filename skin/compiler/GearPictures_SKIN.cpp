#include "skin/compiler/GearPictures_SKIN.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane_skin {

namespace {

enum class eCovering { eTolex, eTweed, eWood, eMetal };
enum class eCloth { eWeave, eBasket, eDiamond, eMetalGrille, eLouvres };
enum class eBox { eCombo, eClosed, eRotatorHorn, eRotatorDrum, eDIBox };

// What a cabinet model looks like from the front.
struct CabinetLook {
    eBox box;
    int32_t columns, rows; // speakers
    double speaker;        // speaker diameter, in the frame's pixels
    double boxW, boxH;
    eCovering covering;
    uint32_t coveringColour, clothColour;
    eCloth cloth;
    bool horn;
    bool open; // open back (combos) or open louvres
};

// Cabinet models 0..25 in order.
const CabinetLook kCabinets[] = {
    {eBox::eCombo, 1, 1, 34, 58, 60, eCovering::eTweed, 0xFFC9A66B, 0xFF7A3A2A, eCloth::eWeave, false, true},
    {eBox::eCombo, 1, 1, 34, 58, 60, eCovering::eTolex, 0xFF1E1E20, 0xFFB8B8B0, eCloth::eWeave, false, true},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTweed, 0xFFC9A66B, 0xFF8C7A5A, eCloth::eWeave, false, true},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTweed, 0xFFB08A50, 0xFF4E5A3A, eCloth::eWeave, false, true},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTweed, 0xFFD6BC88, 0xFF5A4030, eCloth::eWeave, false, true},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTolex, 0xFF2A2420, 0xFF6A5030, eCloth::eDiamond, false, true},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTolex, 0xFF5A1820, 0xFF2A2A2A, eCloth::eWeave, false, true},
    {eBox::eClosed, 2, 1, 30, 86, 52, eCovering::eTolex, 0xFF1A1A1C, 0xFF303032, eCloth::eWeave, false, false},
    {eBox::eCombo, 2, 1, 30, 86, 56, eCovering::eTolex, 0xFF303438, 0xFF9AA0A8, eCloth::eWeave, false, true},
    {eBox::eCombo, 2, 2, 22, 62, 66, eCovering::eTweed, 0xFFC9A66B, 0xFF6A4A30, eCloth::eWeave, false, true},
    {eBox::eClosed, 2, 2, 26, 62, 71, eCovering::eTolex, 0xFF1A1A1C, 0xFFA8A090, eCloth::eBasket, false, false},
    {eBox::eClosed, 2, 2, 26, 66, 64, eCovering::eTolex, 0xFF1A1A1C, 0xFF9A9282, eCloth::eBasket, false, false},
    {eBox::eClosed, 2, 2, 26, 66, 64, eCovering::eTolex, 0xFF1A1A1C, 0xFF2C2C2C, eCloth::eWeave, false, false},
    {eBox::eClosed, 2, 2, 26, 66, 64, eCovering::eTolex, 0xFF1A1A1C, 0xFF8A6A3A, eCloth::eWeave, false, false},
    {eBox::eClosed, 2, 2, 26, 66, 64, eCovering::eTolex, 0xFF0E0E10, 0xFF1E1E22, eCloth::eDiamond, false, false},
    {eBox::eClosed, 1, 1, 40, 56, 62, eCovering::eTolex, 0xFF202022, 0xFF4A4C50, eCloth::eMetalGrille, false, false},
    {eBox::eClosed, 1, 1, 36, 56, 70, eCovering::eTolex, 0xFF202022, 0xFF606468, eCloth::eMetalGrille, true, false},
    {eBox::eClosed, 2, 2, 21, 56, 70, eCovering::eTolex, 0xFF202022, 0xFF4A4C50, eCloth::eMetalGrille, true, false},
    {eBox::eClosed, 2, 2, 21, 56, 70, eCovering::eTolex, 0xFF3A2A1A, 0xFF6A6C70, eCloth::eMetalGrille, true, false},
    {eBox::eClosed, 2, 4, 15, 44, 71, eCovering::eTolex, 0xFF202022, 0xFF4A4C50, eCloth::eMetalGrille, false, false},
    {eBox::eClosed, 2, 4, 14, 44, 71, eCovering::eTolex, 0xFF3A2A1A, 0xFF6A6C70, eCloth::eMetalGrille, true, false},
    {eBox::eRotatorHorn, 0, 0, 0, 56, 71, eCovering::eWood, 0xFF7A4A24, 0xFF3A2414, eCloth::eLouvres, true, false},
    {eBox::eRotatorHorn, 0, 0, 0, 56, 71, eCovering::eWood, 0xFF9A6434, 0xFF3A2414, eCloth::eLouvres, true, true},
    {eBox::eRotatorDrum, 0, 0, 0, 56, 71, eCovering::eWood, 0xFF7A4A24, 0xFF3A2414, eCloth::eLouvres, false, false},
    {eBox::eRotatorDrum, 0, 0, 0, 56, 71, eCovering::eWood, 0xFF9A6434, 0xFF3A2414, eCloth::eLouvres, false, true},
    {eBox::eDIBox, 0, 0, 0, 46, 30, eCovering::eMetal, 0xFF2C5AA0, 0, eCloth::eWeave, false, false},
};
constexpr uint32_t kCabinetCount = sizeof(kCabinets) / sizeof(kCabinets[0]);

// A box of the frame, in the frame's pixels.
struct Box {
    double x0, y0, x1, y1;
    double w() const { return x1 - x0; }
    double h() const { return y1 - y0; }
};

void texturedBox(SkinFrame& f, const Box& b, double radius, uint32_t colour, eCovering covering, uint32_t seed)
{
    for (int32_t y = std::max(0, int32_t(b.y0)); y < std::min(f.h, int32_t(std::ceil(b.y1))); ++y)
        for (int32_t x = std::max(0, int32_t(b.x0)); x < std::min(f.w, int32_t(std::ceil(b.x1))); ++x) {
            double shade = 0.08 - 0.18 * (y - b.y0) / b.h();
            switch (covering) {
            case eCovering::eTweed: shade += 0.3 * materialTexture("tweed", x, y, seed); break;
            case eCovering::eWood: shade += 0.3 * materialTexture("wood", x, y * 2, seed); break;
            case eCovering::eMetal: shade += 0.1 * materialTexture("painted", x, y, seed); break;
            default: shade += 0.35 * materialTexture("tolex", x, y, seed); break;
            }
            f.blend(x, y, shadeColour(colour, shade), 1);
        }
    // A dark edge and a lit inner rim.
    strokeRoundBox(f, b.x0, b.y0, b.x1, b.y1, radius, 1, withAlpha(kSkinBlack, 0.55));
    strokeRoundBox(f, b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, std::max(0.0, radius - 1), 1, withAlpha(kSkinWhite, 0.15));
}

// The grille: cloth (a fine weave, a basket weave, a diamond weave), a
// perforated metal grille or wooden louvres.
void grille(SkinFrame& f, const Box& g, eCloth cloth, uint32_t colour, bool open, uint32_t seed)
{
    for (int32_t y = std::max(0, int32_t(g.y0)); y < std::min(f.h, int32_t(g.y1)); ++y)
        for (int32_t x = std::max(0, int32_t(g.x0)); x < std::min(f.w, int32_t(g.x1)); ++x) {
            double shade = 0.05 - 0.12 * (y - g.y0) / g.h();
            switch (cloth) {
            case eCloth::eBasket: shade += ((x / 2 + y / 2) % 2 ? 0.12 : -0.12) + 0.08 * (skinHash(x, y, seed) - 0.5); break;
            case eCloth::eDiamond: {
                const int32_t u = (x + y) % 6, v = (x - y + 600) % 6;
                shade += (u == 0 || v == 0) ? 0.22 : -0.04;
                break;
            }
            case eCloth::eMetalGrille: shade += ((x % 3 == 1 && y % 3 == 1) ? -0.55 : 0.06); break;
            case eCloth::eLouvres: {
                const int32_t slat = (y - int32_t(g.y0)) % 5;
                shade += open ? (slat < 2 ? 0.15 : -0.75) : (slat == 0 ? 0.25 : slat == 4 ? -0.35 : 0);
                break;
            }
            default: shade += ((x + y) % 2 ? 0.07 : -0.07) + 0.06 * (skinHash(x, y, seed) - 0.5); break;
            }
            f.blend(x, y, shadeColour(colour, shade), 1);
        }
    strokeRoundBox(f, g.x0, g.y0, g.x1, g.y1, 1, 1, withAlpha(kSkinBlack, 0.5));
}

void speakerCone(SkinFrame& f, double cx, double cy, double r, double depth)
{
    for (int32_t y = std::max(0, int32_t(cy - r - 1)); y < std::min(f.h, int32_t(cy + r + 2)); ++y)
        for (int32_t x = std::max(0, int32_t(cx - r - 1)); x < std::min(f.w, int32_t(cx + r + 2)); ++x) {
            const double d = skinLength(x + 0.5 - cx, y + 0.5 - cy);
            // The cone: darkest halfway down, lighter at the cap and surround.
            const double cone = 1 - std::fabs(d / r - 0.55) / 0.55;
            f.blend(x, y, withAlpha(kSkinBlack, depth * (0.4 + 0.6 * cone)), clampUnit(r - d + 0.5));
        }
}

// A speaker seen through the grille: its basket ring, cone and dust cap.
void speakerBehind(SkinFrame& f, double cx, double cy, double d, bool metalGrille)
{
    const double r = d / 2;
    fillRing(f, cx, cy, r - 1.2, r, withAlpha(kSkinBlack, metalGrille ? 0.75 : 0.45));
    speakerCone(f, cx, cy, r - 1.2, metalGrille ? 0.35 : 0.2);
    fillRing(f, cx, cy, r * 0.32, r * 0.32 + 0.9, withAlpha(kSkinBlack, 0.35));
    fillDisc(f, cx - r * 0.08, cy - r * 0.08, r * 0.22, withAlpha(kSkinWhite, 0.18), withAlpha(kSkinWhite, 0.05));
}

void handle(SkinFrame& f, double cx, double top, double width)
{
    fillRoundBox(f, cx - width / 2, top - 3, cx + width / 2, top + 0.5, 1.5, 0xFF141414);
    fillRoundBox(f, cx - width / 2 + 1, top - 2.6, cx + width / 2 - 1, top - 1.8, 0.5, withAlpha(kSkinWhite, 0.25));
}

void metalCorners(SkinFrame& f, const Box& b)
{
    const double s = 5;
    const double at[4][2] = {{b.x0, b.y0}, {b.x1 - s, b.y0}, {b.x0, b.y1 - s}, {b.x1 - s, b.y1 - s}};
    for (const auto& c : at) {
        fillRoundBox(f, c[0], c[1], c[0] + s, c[1] + s, 1.2, 0xFFB0B4B8);
        fillRoundBox(f, c[0] + 0.8, c[1] + 0.8, c[0] + s - 1.5, c[1] + s - 1.5, 0.8, withAlpha(kSkinWhite, 0.4));
    }
}

void horn(SkinFrame& f, double cx, double cy, double w, double h)
{
    fillRoundBox(f, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, 1.5, 0xFF1A1A1A);
    fillRoundBox(f, cx - w / 2 + 2, cy - h / 2 + 1.5, cx + w / 2 - 2, cy + h / 2 - 1.5, 1, 0xFF3A3C40);
    fillRoundBox(f, cx - w * 0.15, cy - h * 0.22, cx + w * 0.15, cy + h * 0.22, 1, 0xFF0A0A0A);
}

void comboStrip(SkinFrame& f, const Box& strip, uint32_t plate, uint32_t seed)
{
    fillRoundBox(f, strip.x0, strip.y0, strip.x1, strip.y1, 0.5, plate);
    const int32_t knobs = 3 + int32_t(skinHash(1, 2, seed) * 3);
    for (int32_t k = 0; k < knobs; ++k) {
        const double x = strip.x1 - 5 - k * 5.5;
        fillDisc(f, x, (strip.y0 + strip.y1) / 2, 1.7, 0xFFFFFFFF, 0xFF303030);
    }
    fillRoundBox(f, strip.x0 + 4, strip.y0 + 1.2, strip.x0 + 16, strip.y1 - 1.2, 0.5, withAlpha(kSkinWhite, 0.55));
}

void rotatorCabinet(SkinFrame& f, const CabinetLook& look, const Box& b, uint32_t seed)
{
    // Louvres above (the horn) and below (the drum); the model's own rotor
    // behind the louvres that stand open.
    const Box upper{b.x0 + 6, b.y0 + 6, b.x1 - 6, b.y0 + b.h() * 0.42};
    const Box lower{b.x0 + 6, b.y0 + b.h() * 0.52, b.x1 - 6, b.y1 - 8};
    const bool hornModel = look.box == eBox::eRotatorHorn;
    grille(f, upper, eCloth::eLouvres, look.clothColour, hornModel && look.open, seed);
    grille(f, lower, eCloth::eLouvres, look.clothColour, !hornModel && look.open, seed + 1);
    const Box& rotorBox = hornModel ? upper : lower;
    const double cx = (rotorBox.x0 + rotorBox.x1) / 2, cy = (rotorBox.y0 + rotorBox.y1) / 2;
    const uint32_t rotor = withAlpha(look.open ? 0xFFE0C090 : 0xFFC09060, look.open ? 0.9 : 0.45);
    if (hornModel) {
        // The double horn: two flared bells on one axis.
        const double pts1[6] = {cx, cy, cx - rotorBox.w() * 0.42, cy - 5, cx - rotorBox.w() * 0.42, cy + 5};
        const double pts2[6] = {cx, cy, cx + rotorBox.w() * 0.42, cy - 5, cx + rotorBox.w() * 0.42, cy + 5};
        fillTriangle(f, pts1, rotor);
        fillTriangle(f, pts2, rotor);
        fillDisc(f, cx, cy, 2.5, rotor, rotor);
    } else {
        fillRoundBox(f, cx - rotorBox.w() * 0.38, cy - rotorBox.h() * 0.32, cx + rotorBox.w() * 0.38,
                     cy + rotorBox.h() * 0.32, rotorBox.h() * 0.3, rotor);
        strokeSegment(f, cx - rotorBox.w() * 0.3, cy, cx + rotorBox.w() * 0.3, cy, 0.8, withAlpha(kSkinBlack, 0.5));
    }
    // The cabinet's feet.
    fillRoundBox(f, b.x0 + 3, b.y1 - 3, b.x0 + 10, b.y1, 1, 0xFF101010);
    fillRoundBox(f, b.x1 - 10, b.y1 - 3, b.x1 - 3, b.y1, 1, 0xFF101010);
}

void diBox(SkinFrame& f, const Box& b)
{
    // Two jacks, the ground-lift switch and the XLR socket with its three pins.
    const double cy = (b.y0 + b.y1) / 2 + 2;
    fillDisc(f, b.x0 + 8, cy, 3.6, 0xFFE8E8E8, 0xFF707478);
    fillDisc(f, b.x0 + 8, cy, 1.6, 0xFF101010, 0xFF101010);
    fillDisc(f, b.x0 + 18, cy, 3.6, 0xFFE8E8E8, 0xFF707478);
    fillDisc(f, b.x0 + 18, cy, 1.6, 0xFF101010, 0xFF101010);
    fillRoundBox(f, b.x0 + 24, cy - 2.5, b.x0 + 28, cy + 2.5, 1, 0xFF202020);
    fillDisc(f, b.x1 - 9, cy, 6, 0xFFD0D4D8, 0xFF606468);
    fillDisc(f, b.x1 - 9, cy, 4.6, 0xFF1A1A1A, 0xFF1A1A1A);
    for (int pin = 0; pin < 3; ++pin) {
        const double a = (pin * 120 + 90) * std::numbers::pi / 180;
        fillDisc(f, b.x1 - 9 + std::cos(a) * 2.3, cy - std::sin(a) * 2.3, 0.8, 0xFFE0C060, 0xFFA08030);
    }
    fillRoundBox(f, b.x0 + 4, b.y0 + 3, b.x1 - 4, b.y0 + 7, 0.5, withAlpha(kSkinWhite, 0.7));
}

void speakerCabinet(SkinFrame& f, const CabinetLook& look, const Box& b, uint32_t seed)
{
    const bool combo = look.box == eBox::eCombo;
    const double top = combo ? b.y0 + 11 : b.y0 + 5;
    const double hornSpace = look.horn ? 13 : 0;
    Box g{b.x0 + 5, top, b.x1 - 5, b.y1 - 5};
    grille(f, g, look.cloth, look.clothColour, false, seed);
    if (combo)
        comboStrip(f, Box{b.x0 + 4, b.y0 + 3, b.x1 - 4, b.y0 + 9}, 0xFF2A2622, seed);
    if (look.horn)
        horn(f, (g.x0 + g.x1) / 2, g.y0 + hornSpace / 2 + 1, g.w() * 0.5, hornSpace - 2);
    // The speakers, evenly spread over what is left of the grille.
    const double areaTop = g.y0 + hornSpace, areaH = g.y1 - areaTop;
    const bool metal = look.cloth == eCloth::eMetalGrille;
    for (int32_t row = 0; row < look.rows; ++row)
        for (int32_t col = 0; col < look.columns; ++col) {
            const double cx = g.x0 + g.w() * (col + 0.5) / look.columns;
            const double cy = areaTop + areaH * (row + 0.5) / look.rows;
            speakerBehind(f, cx, cy, std::min(look.speaker, std::min(g.w() / look.columns, areaH / look.rows) - 1.5),
                          metal);
        }
    if (combo) {
        // A small logo plate at the grille's top corner.
        fillRoundBox(f, g.x0 + 3, g.y0 + 2, g.x0 + 13, g.y0 + 5, 0.8, 0xFFE8E0C8);
    } else {
        metalCorners(f, b);
        // Piping round the grille of the British boxes.
        if (look.cloth == eCloth::eBasket || look.clothColour == 0xFF2C2C2C)
            strokeRoundBox(f, g.x0 - 1, g.y0 - 1, g.x1 + 1, g.y1 + 1, 1.5, 1, 0xFFE8E4DA);
    }
}

} // namespace

void paintCabinetModel(SkinFrame& f, SkinPalette& p)
{
    const CabinetLook& look = kCabinets[f.index % kCabinetCount];
    const uint32_t seed = uint32_t(p.number("seed", 5)) + f.index;
    f.picture.fillArea(f.x, f.y, f.w, f.h, p.colour("back", 0xFF1C1E22));
    // The floor and the box's shadow on it.
    const double floorY = f.h - 0.5;
    const Box b{(f.w - look.boxW) / 2, floorY - look.boxH + (look.box == eBox::eClosed || look.box == eBox::eCombo ? 3 : 0),
                (f.w + look.boxW) / 2, floorY};
    fillRoundBox(f, b.x0 + 2, b.y1 - 2, b.x1 + 3, b.y1 + 1, 2, withAlpha(kSkinBlack, 0.5));
    if (look.box == eBox::eClosed || look.box == eBox::eCombo)
        handle(f, (b.x0 + b.x1) / 2, b.y0, std::min(24.0, b.w() * 0.35));
    texturedBox(f, b, look.box == eBox::eCombo ? 3 : 2, look.coveringColour, look.covering, seed);
    switch (look.box) {
    case eBox::eRotatorHorn:
    case eBox::eRotatorDrum: rotatorCabinet(f, look, b, seed); break;
    case eBox::eDIBox: diBox(f, b); break;
    default: speakerCabinet(f, look, b, seed); break;
    }
}

namespace {

// What a microphone looks like, standing, its head at the top.
struct MicLook {
    double bodyW, bodyH, headW, headH, headRound;
    uint32_t body, head;
    bool sideAddress; // a flat head seen face on
};

const MicLook kMics[] = {
    {6, 22, 8, 8, 3, 0xFF2A2C30, 0xFF5A5E64, false},     // dynamic 57: slim, small head
    {10, 18, 14, 13, 5, 0xFF24201C, 0xFF3C3834, false},  // dynamic 421: broad slotted head
    {7, 16, 18, 10, 2, 0xFFA8ACB0, 0xFF303236, true},    // dynamic 609: flat side-address head
    {11, 18, 13, 14, 6, 0xFFC8CCD0, 0xFF9CA0A4, false},  // condenser 87: large capsule
    {12, 20, 14, 14, 6, 0xFF8A7048, 0xFFB8A070, false},  // tube condenser: champagne
    {8, 14, 20, 17, 9, 0xFF202020, 0xFF404040, false},   // dynamic 7: egg-shaped kick mic
    {10, 12, 11, 22, 4, 0xFFC0B090, 0xFFA09070, false},  // dynamic 20: long mesh head
    {12, 16, 15, 18, 7.5, 0xFFB09870, 0xFFD0C8B0, false}, // condenser 47: rounded top
    {5, 26, 5, 6, 1, 0xFFD0D4D8, 0xFF8A8E92, false},     // condenser 460: a slim pencil
};

void meshHead(SkinFrame& f, double x0, double y0, double x1, double y1, double round, uint32_t colour, bool slots)
{
    fillRoundBox(f, x0, y0, x1, y1, round, shadeColour(colour, -0.3));
    for (int32_t y = int32_t(y0) + 1; y < int32_t(y1) - 1; ++y)
        for (int32_t x = int32_t(x0) + 1; x < int32_t(x1) - 1; ++x) {
            const bool hole = slots ? (y % 3 == 0) : ((x + y) % 2 == 0);
            const double lit = 0.3 * (1 - (x - x0) / (x1 - x0));
            f.blend(x, y, shadeColour(colour, (hole ? -0.35 : 0.15) + lit), 0.85);
        }
    strokeRoundBox(f, x0, y0, x1, y1, round, 1, withAlpha(kSkinBlack, 0.55));
}

void noSign(SkinFrame& f, double cx, double cy, double r)
{
    fillRing(f, cx, cy, r - 2.2, r, 0xFFD04030);
    strokeSegment(f, cx - r * 0.68, cy + r * 0.68, cx + r * 0.68, cy - r * 0.68, 1.2, 0xFFD04030);
}

} // namespace

void paintMicrophone(SkinFrame& f, SkinPalette& p)
{
    const uint32_t index = f.index % 10;
    f.picture.fillArea(f.x, f.y, f.w, f.h, p.colour("back", 0xFF1C1E22));
    const double cx = f.w / 2.0;
    if (index == 9) {
        // No microphone: a faint outline struck through.
        strokeRoundBox(f, cx - 4, 5, cx + 4, 17, 3, 1, 0xFF6A6E74);
        strokeRoundBox(f, cx - 2.5, 17, cx + 2.5, 34, 1, 1, 0xFF6A6E74);
        noSign(f, cx, f.h / 2.0, std::min(f.w, f.h) * 0.42);
        return;
    }
    const MicLook& m = kMics[index];
    const double scale = f.h / 40.0;
    const double headTop = 2 * scale, headBottom = headTop + m.headH * scale;
    const double bodyBottom = std::min(f.h - 1.5, headBottom + m.bodyH * scale);
    // Body: a lit cylinder, then its head; the clip's shadow on the body.
    for (int32_t y = int32_t(headBottom) - 1; y < int32_t(bodyBottom); ++y) {
        const double taper = (y - headBottom) / std::max(1.0, bodyBottom - headBottom) * (index == 0 ? 1.5 : 0.8);
        const double half = m.bodyW * scale / 2 - taper;
        for (int32_t x = int32_t(cx - half - 1); x <= int32_t(cx + half + 1); ++x) {
            const double u = (x + 0.5 - cx) / half;
            const double cover = clampUnit(half - std::fabs(x + 0.5 - cx) + 0.5);
            f.blend(x, y, shadeColour(m.body, 0.35 * (1 - std::fabs(u + 0.35)) - 0.15), cover);
        }
    }
    const double hw = m.headW * scale / 2;
    meshHead(f, cx - hw, headTop, cx + hw, headBottom, m.headRound * scale, m.head, index == 1);
    if (m.sideAddress)
        strokeSegment(f, cx - hw + 2, (headTop + headBottom) / 2, cx + hw - 2, (headTop + headBottom) / 2, 0.6,
                      withAlpha(kSkinWhite, 0.4));
    // A band where head meets body; the tube condenser's and 47's badge.
    fillRoundBox(f, cx - m.bodyW * scale / 2 - 0.5, headBottom - 0.5, cx + m.bodyW * scale / 2 + 0.5, headBottom + 1.5,
                 0.5, shadeColour(m.body, 0.4));
    if (index == 4 || index == 7)
        fillDisc(f, cx, headBottom + 5 * scale, 1.5 * scale, 0xFFF0E0A0, 0xFF806020);
    if (index == 3)
        fillDisc(f, cx, headBottom + 5 * scale, 1.3 * scale, 0xFF202020, 0xFF202020);
}

void paintMicPosition(SkinFrame& f, SkinPalette& p)
{
    const uint32_t index = f.index % 7;
    f.picture.fillArea(f.x, f.y, f.w, f.h, p.colour("back", 0xFF1C1E22));
    const uint32_t cone = p.colour("face", 0xFF9A9EA4), mic = p.colour("mark", 0xFFE8C070);
    const double midY = f.h / 2.0;
    // The speaker from the side, opening to the right: magnet, cone (or the
    // horn's flare), dust cap and the baffle it is mounted in. Behind the
    // speaker (position 4) it stands further right, the microphone at its back.
    const double sx = index == 4 ? 24 : 0, front = sx + 20;
    fillRoundBox(f, front, 0, front + 3, midY - 16, 0, 0xFF5A4A3A);
    fillRoundBox(f, front, midY + 16, front + 3, f.h, 0, 0xFF5A4A3A);
    if (index == 5) {
        const double flare[6] = {sx + 6, midY, front + 1, midY - 15, front + 1, midY + 15};
        fillTriangle(f, flare, shadeColour(cone, -0.1));
        fillRoundBox(f, sx + 2, midY - 3.5, sx + 8, midY + 3.5, 1, 0xFF505458); // the driver
    } else {
        fillRoundBox(f, sx + 2, midY - 5, sx + 9, midY + 5, 1.5, 0xFF505458); // magnet
        for (int32_t y = 0; y < f.h; ++y)
            for (int32_t x = int32_t(sx) + 9; x <= int32_t(front); ++x) {
                const double t = (x + 0.5 - sx - 9) / (front - sx - 9);
                const double half = 4 + t * t * 12 + t * 1.5;
                f.blend(x, y, shadeColour(cone, -0.35 + 0.45 * t), clampUnit(half - std::fabs(y + 0.5 - midY) + 0.5));
            }
        fillDisc(f, sx + 13.5, midY, 3.2, shadeColour(cone, 0.5), shadeColour(cone, 0.05)); // dust cap
    }
    if (index == 6) {
        noSign(f, f.w - 15, midY, 11);
        return;
    }
    // The microphone: where its head is and which way its body runs (0: to
    // the right, so that it points left at the speaker).
    struct Aim {
        double x, y, angle;
    };
    const Aim aims[] = {{front + 4, midY, 0},  {front + 4, midY + 2, 35}, {front + 4, midY - 12, 0},
                        {f.w - 17.0, midY, 0}, {sx - 2, midY, 180},       {front + 4, midY, 0}};
    const Aim& a = aims[index];
    const double rad = a.angle * std::numbers::pi / 180;
    const double ux = std::cos(rad), uy = std::sin(rad);
    const double length = index == 3 ? 14 : std::min(16.0, index == 4 ? sx - 4 : f.w - a.x - 2);
    strokeSegment(f, a.x + ux * 2, a.y + uy * 2 + 0.8, a.x + ux * length, a.y + uy * length + 0.8, 2.4,
                  withAlpha(kSkinBlack, 0.5));
    strokeSegment(f, a.x + ux * 2, a.y + uy * 2, a.x + ux * length, a.y + uy * length, 2.2, shadeColour(mic, -0.2));
    strokeSegment(f, a.x + ux * 2, a.y + uy * 2 - 0.9, a.x + ux * length, a.y + uy * length - 0.9, 0.5,
                  withAlpha(kSkinWhite, 0.35));
    fillDisc(f, a.x, a.y, 3.3, shadeColour(mic, 0.45), shadeColour(mic, -0.3));
    if (index == 3) {
        // Far: the distance shown as an arrow back to the speaker.
        strokeSegment(f, front + 7, midY + 11, a.x - 3, midY + 11, 0.5, 0xFFB0B4B8);
        const double head[6] = {front + 5, midY + 11, front + 9, midY + 9, front + 9, midY + 13};
        fillTriangle(f, head, 0xFFB0B4B8);
    }
}

// A wah pedal seen from above at a slant: the cast body in face, the
// treadle with its rubber grip ribs, the chrome hinge at the heel and the
// toe's switch boss. A strip of frames rocks the treadle from heel down
// (frame 0: the toe raised, seen short) to toe down (the last: seen long,
// catching the light), with a lit bar beside it that grows with the value.
void paintWahPedal(SkinFrame& f, SkinPalette& p)
{
    const double position = f.count > 1 ? f.position() : 0.5;
    const uint32_t face = p.colour("face", 0xFF2A2C30), rubber = p.colour("rim", 0xFF151515);
    const double w = f.w, h = f.h;
    fillRoundBox(f, 2.5, 3.5, w - 0.5, h - 0.5, w * 0.12, withAlpha(kSkinBlack, 0.55)); // its shadow
    fillRoundBox(f, 1, 1, w - 2, h - 2, w * 0.12, shadeColour(face, -0.2));
    fillRoundBox(f, 2, 2, w - 3, h * 0.5, w * 0.1, withAlpha(kSkinWhite, 0.12));
    // The treadle narrows toward the toe (the top), as seen at a slant.
    const double top = h * (0.3 - 0.22 * position), bottom = h * 0.8, inset = w * 0.16;
    const double treadle[6] = {w * 0.12, bottom, w * 0.88, bottom, w - inset, top};
    const double treadle2[6] = {w * 0.12, bottom, w - inset, top, inset, top};
    const uint32_t tread = shadeColour(rubber, 0.25 * position);
    fillTriangle(f, treadle, tread);
    fillTriangle(f, treadle2, tread);
    if (f.count > 1) {
        const uint32_t lit = p.colour("mark", 0xFF60E060);
        const double barTop = bottom - (bottom - h * 0.08) * position;
        fillRoundBox(f, w - 5.5, h * 0.08, w - 3.5, bottom, 1, withAlpha(kSkinBlack, 0.6));
        if (position > 0)
            fillRoundBox(f, w - 5.5, barTop, w - 3.5, bottom, 1, lit);
    }
    for (int32_t k = 1; k < 9; ++k) {
        const double t = k / 9.0, y = top + (bottom - top) * t;
        const double half = (w * 0.5 - inset) + (inset - w * 0.12) * t - 3;
        strokeSegment(f, w / 2 - half, y, w / 2 + half, y, 0.6, withAlpha(kSkinWhite, 0.16));
    }
    // The hinge at the heel and the switch boss under the toe.
    fillRoundBox(f, w * 0.1, bottom + 2, w * 0.9, bottom + 6, 2, 0xFFB8BCC0);
    strokeSegment(f, w * 0.1, bottom + 2.5, w * 0.9, bottom + 2.5, 0.4, withAlpha(kSkinWhite, 0.7));
    fillDisc(f, w / 2, top * 0.55 + 1, std::max(2.0, top * 0.45), 0xFFE0E4E8, 0xFF7A7E82);
}

// A routing plate: a small bevelled plate in face with the signal's path
// drawn on it in mark: one line in splitting into two (dir=split) or two
// joining into one (dir=mix), each branch ending in an arrow head.
void paintRoutingPlate(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF3A4048), mark = p.colour("mark", 0xFFE8E0C8);
    const bool split = p.text("dir", "split") == "split";
    fillRoundBox(f, 0, 0, f.w, f.h, 3, shadeColour(face, -0.45));
    fillRoundBox(f, 1, 1, f.w - 1, f.h - 1, 2.5, face);
    fillRoundBox(f, 1, 1, f.w - 1, f.h / 2.0, 2.5, withAlpha(kSkinWhite, 0.1));
    const double cy = f.h / 2.0, x0 = 4, x1 = f.w * 0.45, x2 = f.w - 5, spread = f.h * 0.28;
    const double joinX = split ? x1 : f.w - x1;
    for (double dy : {-spread, spread}) {
        if (split)
            strokeSegment(f, joinX, cy, x2 - 3, cy + dy, 0.8, mark);
        else
            strokeSegment(f, x0, cy + dy, joinX, cy, 0.8, mark);
    }
    strokeSegment(f, split ? x0 : joinX, cy, split ? joinX : x2 - 3, cy, 0.8, mark);
    const auto head = [&](double x, double y) {
        const double pts[6] = {x + 3, y, x - 1, y - 2.5, x - 1, y + 2.5};
        fillTriangle(f, pts, mark);
    };
    if (split) {
        head(x2 - 3, cy - spread);
        head(x2 - 3, cy + spread);
    } else {
        head(x2 - 3, cy);
    }
}

} // namespace korvane_skin
