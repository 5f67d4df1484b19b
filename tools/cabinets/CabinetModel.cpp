#include "tools/cabinets/CabinetModel.h"

#include "dsp/src/VaneCabinet_DSP.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace korvane_tools::cabinets {

namespace {

// --- Vocabulary and map ------------------------------------------------------

enum class Layout {
    Rear,   // positions 0..3 per microphone, then one rear row, then microphone 4
    Closed, // positions 0..3 per microphone; position 4 repeats position 3
    Horn,   // positions 0..3 per microphone, then one horn row
    Rotor,  // one row per position, every microphone alike
    DI      // one flat row everywhere
};

enum class Family { Guitar, Bass, RotorHorn, RotorDrum, DI };


struct TypeLayout {
    Layout layout;
    int firstRow;
};

const TypeLayout kLayouts[kNumTypes] = {
    {Layout::Rear, 246},   {Layout::Rear, 267},   {Layout::Rear, 120},   {Layout::Rear, 141},
    {Layout::Rear, 183},   {Layout::Rear, 204},   {Layout::Rear, 162},   {Layout::Closed, 0},
    {Layout::Rear, 288},   {Layout::Rear, 225},   {Layout::Closed, 40},  {Layout::Closed, 60},
    {Layout::Closed, 80},  {Layout::Closed, 20},  {Layout::Closed, 100}, {Layout::Closed, 350},
    {Layout::Horn, 412},   {Layout::Horn, 329},   {Layout::Horn, 391},   {Layout::Closed, 309},
    {Layout::Horn, 370},   {Layout::Rotor, 439},  {Layout::Rotor, 434},  {Layout::Rotor, 449},
    {Layout::Rotor, 444},  {Layout::DI, kDIRow}};

int mapRow(int type, int mic, int pos)
{
    const TypeLayout& t = kLayouts[type];
    switch (t.layout) {
    case Layout::Rear:
        if (pos == 4)
            return t.firstRow + 16;
        return mic < 4 ? t.firstRow + 4 * mic + pos : t.firstRow + 17 + pos;
    case Layout::Closed:
        return t.firstRow + 4 * mic + std::min(pos, 3);
    case Layout::Horn:
        return pos == 4 ? t.firstRow + 20 : t.firstRow + 4 * mic + pos;
    case Layout::Rotor:
        return t.firstRow + pos;
    case Layout::DI:
        break;
    }
    return t.firstRow;
}

// The triple the cabinet's parameters send after their consistency rules:
// no rear position on closed cabinets, the rear or horn position always with
// microphone 3, the rotating speakers with microphone 0, the D.I. box with 0, 0.
void correctTriple(int type, int& mic, int& pos)
{
    const Layout layout = kLayouts[type].layout;
    if (layout == Layout::Closed && pos >= 4)
        pos = 3;
    if (pos == 4)
        mic = 3;
    if (layout == Layout::Rotor)
        mic = 0;
    if (layout == Layout::DI)
        mic = pos = 0;
}

// How often the kernel negates a row's gain for this triple: tube condenser
// on the guitar cabinets up to type 14 except the jazz cabinet, type 9, and
// the rotating speakers.
int kernelSignFlips(int type, int mic)
{
    int flips = 0;
    if (type <= 14 && type != 8 && mic == 4)
        ++flips;
    if (type == 9)
        ++flips;
    if (type >= 21 && type <= 24)
        ++flips;
    return flips;
}

// --- Design values -----------------------------------------------------------

// A cabinet type's voice. Frequencies in hertz, levels in decibels.
struct CabinetDesign {
    Family family;
    double box;                 // box resonance: a dip just below, a bump at it
    double cone, coneDamping;   // the cone's low cut (second order)
    double body, bodyDb;        // low-mid body
    double honk, honkDb;        // mid character
    double breakup1, breakup1Db; // first break-up peak
    double notch, notchDb;      // break-up notch
    double breakup2, breakup2Db; // second break-up peak
    double corner;              // roll-off corner
    double tilt;                // first-order tilt pole
    double shelfZero, shelfPole; // low shelf under the cone
    double standing, standingDb; // standing wave in the box
    double comb;                // first comb notch heard from afar
    double horn;                // low cut of the horn position (bass cabinets with horn)
    double lift, liftDb;        // broad lift of the upper mids
};

const CabinetDesign kCabinets[kNumTypes - 1] = {
    // family          box   cone   damp   body  dB    honk  dB    bu1   dB   notch  dB    bu2   dB   corner tilt      shelf z  shelf p  stand  dB   comb horn lift  dB
    {Family::Guitar,    72.0, 115.0, 0.30,  280,  1.0,  800,  1.5, 1700, 3.5, 2400, -4.0, 3400, 4.5, 5600, 3600,    30,      120,     240,  1.0, 520, 0, 3200, 4.0},
    {Family::Guitar,    70.0, 105.0, 0.32,  300, -1.0, 1000,  2.5, 2000, 3.0, 2900, -5.0, 4000, 5.0, 6100, 3200,    28,      115,     270, -1.0, 560, 0, 3400, 3.0},
    {Family::Guitar,    66.0, 100.0, 0.28,  330,  0.5, 1150,  3.0, 2300, 4.5, 3200, -6.0, 4300, 5.5, 6600, 3800,    28,      112,     250,  1.5, 600, 0, 3600, 3.0},
    {Family::Guitar,    63.0,  92.0, 0.30,  360,  1.5, 1400,  3.5, 1750, 3.0, 2600, -3.0, 3600, 3.0, 5600, 2900,    30,      110,     280,  1.0, 540, 0, 3000, 4.5},
    {Family::Guitar,    68.0,  98.0, 0.27,  310, -0.8, 1050,  1.5, 2500, 5.5, 3400, -4.0, 4600, 4.0, 6200, 3500,    30,      118,     255, -1.2, 580, 0, 3500, 3.0},
    {Family::Guitar,    64.0,  88.0, 0.33,  390,  1.2, 1250,  4.0, 2050, 2.5, 3000, -5.0, 3950, 4.5, 5600, 2800,    27,      108,     290,  2.0, 500, 0, 3200, 4.0},
    {Family::Guitar,    67.0,  96.0, 0.29,  340,  0.8, 1550,  2.5, 2450, 6.0, 3500, -7.0, 4900, 3.0, 6800, 3400,    29,      112,     245,  1.5, 620, 0, 3300, 3.5},
    {Family::Guitar,    61.2, 129.85, 0.259, 250, -1.5, 900, 2.0, 1800, 6.0, 2600, -4.0, 3600, 7.0, 6000, 1309.834, 33.3598, 144.0783, 300, -1.0, 480, 0, 3200, 9.0},
    {Family::Guitar,    58.0,  80.0, 0.38,  300,  1.5,  700, -1.5, 1500, 1.5, 2200, -2.0, 3000, 1.5, 6800, 4200,    25,       95,     220,  1.0, 560, 0, 3500, 2.0},
    {Family::Guitar,    78.0, 120.0, 0.25,  420,  1.0, 1350,  3.0, 2150, 4.0, 3000, -5.0, 4100, 5.0, 6400, 3600,    35,      150,     330, -1.0, 640, 0, 3400, 3.0},
    {Family::Guitar,    62.0,  85.0, 0.33,  230,  2.0,  850, -2.0, 1650, 3.5, 2550, -5.0, 3450, 4.0, 5500, 2700,    24,       90,     190,  2.0, 460, 0, 3100, 4.0},
    {Family::Guitar,    72.0,  90.0, 0.33,  270,  1.5, 1000, -1.0, 1900, 3.0, 2800, -4.0, 3800, 4.0, 5400, 2500,    26,       98,     220,  1.5, 500, 0, 3000, 4.5},
    {Family::Guitar,    78.0,  88.0, 0.36,  290,  1.5,  800, -3.5, 2200, 4.5, 3200, -5.0, 4400, 5.0, 6000, 3100,    27,      104,     250,  1.5, 530, 0, 3400, 3.5},
    {Family::Guitar,    74.0,  84.0, 0.34,  310,  1.0, 1100,  1.5, 2000, 4.0, 3000, -6.0, 4100, 4.5, 5800, 2900,    25,       96,     235,  1.0, 490, 0, 3200, 4.0},
    {Family::Guitar,    70.0,  84.0, 0.40,  250,  2.5,  750, -4.0, 2500, 5.0, 3600, -5.0, 4900, 4.0, 6600, 3800,    23,       88,     210,  2.5, 470, 0, 3600, 3.0},
    {Family::Bass,      48.0,  40.0, 0.35,  220,  2.0,  700, -2.0, 1200, 3.0, 1800, -4.0, 2600, 3.0, 3600, 2000,    12,       45,     160,  2.0, 420, 0, 2000, 2.0},
    {Family::Bass,      45.0,  42.0, 0.33,  250,  1.5,  800, -1.5, 1100, 2.5, 1700, -3.0, 2400, 3.0, 3400, 1900,    12,       44,     170,  1.5, 440, 1700, 2000, 2.0},
    {Family::Bass,      55.0,  48.0, 0.30,  300,  1.0,  900,  1.0, 1500, 3.0, 2300, -4.0, 3300, 4.0, 4800, 2600,    15,       40,     200,  1.0, 500, 1500, 2400, 2.0},
    {Family::Bass,      58.0,  50.0, 0.30,  280,  1.5, 1000, -1.0, 1600, 2.0, 2500, -3.0, 3500, 3.0, 4500, 2400,    16,       42,     210, -1.5, 520, 1800, 2300, 2.5},
    {Family::Bass,      50.0,  48.0, 0.34,  240,  3.0,  750, -2.5, 1400, 3.0, 2100, -5.0, 3100, 3.5, 4200, 2100,    13,       50,     150,  2.5, 400, 0, 2100, 2.0},
    {Family::Bass,      52.0,  50.0, 0.32,  260,  2.5,  850, -2.0, 1300, 2.5, 2000, -4.0, 2900, 3.0, 4000, 2000,    13,       52,     165,  2.0, 420, 1600, 2000, 2.5},
    {Family::RotorHorn, 1200.0, 800.0, 0.50, 1500, 3.0, 2200, 2.0, 3000, 3.0, 4000, -3.0, 5000, 2.0, 6500, 4000,   200,      600,    1100,  2.0, 600, 0, 3000, 2.0},
    {Family::RotorHorn, 1300.0, 850.0, 0.45, 1600, 2.0, 2500, 3.0, 3200, 2.0, 4400, -4.0, 5600, 3.0, 7500, 4500,   200,      600,    1000, -1.5, 650, 0, 3200, 2.5},
    {Family::RotorDrum,   70.0,  45.0, 0.40,  200, 3.0,  500, -1.0,  600, 2.0,  900, -3.0, 1300, 1.0,  800,  700,    14,       50,     150,  2.0, 450, 0, 400, 1.0},
    {Family::RotorDrum,   65.0,  42.0, 0.38,  180, 2.0,  450,  1.0,  650, 3.0, 1000, -4.0, 1500, 1.5,  900,  800,    13,       48,     140, -1.5, 470, 0, 450, 1.5},
};

// A microphone's voice.
struct MicDesign {
    double proximityDb, proximity; // bass bump close to the cone
    double presence, presenceQ, presenceDb;
    double top, topDb;             // the top octave (quality 1.2)
    double warmthDb;               // added to the cabinet's body
    double cornerScale, tiltScale; // how far up it reaches
};

// Guitar cabinets and the rotating horn: 57, 421, 609, 87, tube condenser.
const MicDesign kGuitarMics[kNumMics] = {
    {3.0, 140, 5500, 1.4, 5.5, 9000, -6.0, 0.0, 1.00, 1.00},
    {5.0, 110, 3200, 1.0, 3.0, 10000, -2.0, -1.5, 1.05, 1.25},
    {2.0, 180, 2500, 0.8, 6.0, 8000, -5.0, -2.5, 1.00, 1.30},
    {1.5, 100, 8000, 0.8, 2.0, 11000, 3.0, 0.5, 1.15, 1.60},
    {2.0, 120, 5000, 0.7, -2.0, 7000, -4.0, 4.0, 1.00, 0.90},
};

// Bass cabinets: the kick-drum dynamic, 421, 609, the flat broadcast dynamic
// without proximity effect, the large tube condenser.
const MicDesign kBassMics[kNumMics] = {
    {5.0, 80, 4500, 1.0, 4.0, 9000, -4.0, -3.0, 1.00, 1.0},
    {4.0, 100, 4000, 0.9, 3.0, 10000, -3.0, 0.8, 1.05, 1.1},
    {2.5, 130, 3000, 0.7, 5.0, 8000, -6.0, -1.2, 0.95, 1.2},
    {0.5, 90, 5000, 0.8, 1.0, 11000, -2.0, 0.0, 1.10, 1.3},
    {3.0, 90, 6000, 0.8, 0.5, 9000, -2.0, 3.0, 1.10, 1.0},
};

// The rotating speakers' own microphones: a small condenser at the horn, a
// large one at the drum.
const MicDesign kRotorHornMic = {1.0, 900, 8000, 0.9, 1.5, 11000, 1.0, 0.0, 1.0, 1.0};
const MicDesign kRotorDrumMic = {2.0, 90, 7000, 0.8, 1.5, 10000, 2.0, 0.5, 1.0, 1.0};

// A microphone position's effect.
struct PositionDesign {
    double proximityScale;      // share of the microphone's proximity bump
    double highShelfDb, highShelf; // first-order shelf above the frequency
    double lowShelfDb, lowShelf;   // first-order shelf below the frequency
    double midDipDb;            // dip at about 900 Hz
    double combDb;              // comb notches of a distant microphone
    double coneScale, tiltScale, cornerScale, presenceScale;
};

const PositionDesign kPositions[kNumPositions] = {
    // on axis: the brightest
    {1.00, 1.0, 4000, 0.3, 150, -1.0, -0.4, 1.00, 1.00, 1.00, 1.0},
    // off axis: duller above 3 kHz
    {0.85, -4.0, 3000, 0.5, 150, -1.0, -0.4, 1.00, 0.85, 1.00, 0.6},
    // edge of the cone: darker, with a dip in the mids
    {0.70, -7.0, 2500, 0.8, 150, -5.0, -0.4, 1.05, 0.70, 0.95, 0.4},
    // far: thinner, a mild comb from the floor reflection
    {0.00, -3.5, 3500, -4.0, 150, -1.0, -3.5, 1.15, 0.95, 1.00, 0.5},
    // behind an open cabinet: darker and fuller
    {0.50, -9.0, 2000, 5.0, 180, -2.0, -1.0, 0.85, 0.55, 0.90, 0.2},
};

// The horn of the bass cabinets: bright and thin.
struct HornDesign {
    double throat;   // throat resonance
    double cut;      // the horn's low cut
    double corner;   // its own roll-off
};

// The large real zero that every row shares: far above the band, its
// bilinear image lies just beyond the Nyquist frequency.
constexpr double kFarZero = 3.205676e6;

// --- Sections ----------------------------------------------------------------

// A conjugate pair (or, damped beyond critical, a real pair) of natural
// frequency f and damping ratio zeta.
void rootPair(double f, double zeta, Root& a, Root& b)
{
    if (zeta < 1.0) {
        a = {-zeta * f, f * std::sqrt(1.0 - zeta * zeta)};
        b = {a.re, -a.im};
    } else {
        const double d = std::sqrt(zeta * zeta - 1.0);
        a = {-f * (zeta - d), 0.0};
        b = {-f * (zeta + d), 0.0};
    }
}

// A bell of level db and quality q at f: boosts widen the zeros' damping,
// cuts the poles'. Never exactly flat: zeros and poles would cancel.
Section bell(double f, double q, double db)
{
    if (std::fabs(db) < 0.25)
        db = db < 0.0 ? -0.25 : 0.25;
    const double a = std::pow(10.0, db / 20.0);
    const double base = 1.0 / (2.0 * q);
    Section s;
    rootPair(f, db >= 0.0 ? base * a : base, s.z1, s.z2);
    rootPair(f, db >= 0.0 ? base : base / a, s.p1, s.p2);
    return s;
}

// Second-order low cut: a zero pair at (practically) 0 Hz under a resonant
// pole pair.
Section lowCut(double f, double zeta)
{
    Section s;
    s.z1 = {0.0, 0.0074};
    s.z2 = {0.0, -0.0074};
    rootPair(f, zeta, s.p1, s.p2);
    return s;
}

// Second-order roll-off at f with a lightly damped zero pair above the band.
Section rollOff(double f, double zeta, double zeroF)
{
    Section s;
    rootPair(zeroF, 0.03, s.z1, s.z2);
    rootPair(f, zeta, s.p1, s.p2);
    return s;
}

// A pair near or above the Nyquist frequency that fills a section with a
// fixed level step and a notch at the top of the band.
Section filler(double zeroF, double zeroZeta, double poleF, double poleZeta)
{
    Section s;
    rootPair(zeroF, zeroZeta, s.z1, s.z2);
    rootPair(poleF, poleZeta, s.p1, s.p2);
    return s;
}

// The top octave's roll-off: a well damped pole pair above the band under a
// zero pair at 127 kHz. Below the poles it lifts the row's level, which the
// row gain takes back; so the floor at the Nyquist frequency, where every
// section's gain returns to 1, ends up far below the band.
Section topRollOff(double f) { return filler(127000.0, 0.05, f, 0.7); }

// The box resonance: a non-minimum-phase zero pair just below a pole pair,
// a narrow dip followed by the box's bump.
Section box(double f)
{
    Section s;
    const double zf = 0.8724 * f;
    const double zz = 0.0497;
    s.z1 = {zz * zf, zf * std::sqrt(1.0 - zz * zz)};
    s.z2 = {s.z1.re, -s.z1.im};
    rootPair(f, 0.136, s.p1, s.p2);
    return s;
}

// Two first-order shelves in one section: db1 above f1 relative to below
// it, and db2 below f2 relative to above it. A shelf (s - z) / (s - p) with
// real roots changes its level by p / z from below to above.
Section shelves(double f1, double db1, double f2, double db2)
{
    if (std::fabs(db1) < 0.2)
        db1 = 0.2;
    if (std::fabs(db2) < 0.2)
        db2 = 0.2;
    const double a = std::sqrt(std::pow(10.0, db1 / 20.0));
    const double b = std::sqrt(std::pow(10.0, db2 / 20.0));
    Section s;
    s.z1 = {-f1 / a, 0.0};
    s.p1 = {-f1 * a, 0.0};
    s.z2 = {-f2 * b, 0.0};
    s.p2 = {-f2 / b, 0.0};
    return s;
}

// The last section: the shared far zero with a low shelf and the tilt pole.
Section tiltSection(double shelfZero, double shelfPole, double tilt)
{
    Section s;
    s.z1 = {kFarZero, 0.0};
    s.z2 = {-shelfZero, 0.0};
    s.p1 = {-shelfPole, 0.0};
    s.p2 = {-tilt, 0.0};
    return s;
}

// Stored values carry six significant digits, so the source stays short and
// reading it back gives exactly the float the generator meant.
double round6(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", x);
    return std::strtod(text, nullptr);
}

Root round6(Root r) { return {round6(r.re), round6(r.im)}; }

Section round6(const Section& s) { return {round6(s.z1), round6(s.z2), round6(s.p1), round6(s.p2)}; }

// --- Rows --------------------------------------------------------------------

const MicDesign& micFor(int type, int mic)
{
    switch (kCabinets[type].family) {
    case Family::Bass:
        return kBassMics[mic];
    case Family::RotorHorn:
        return kRotorHornMic;
    case Family::RotorDrum:
        return kRotorDrumMic;
    default:
        return kGuitarMics[mic];
    }
}

double proximityCentre(Family family, const MicDesign& mic)
{
    return family == Family::Bass ? 0.75 * mic.proximity : mic.proximity;
}

Row designSpeakerRow(int type, int mic, int pos)
{
    const CabinetDesign& c = kCabinets[type];
    const MicDesign& m = micFor(type, mic);
    const PositionDesign& p = kPositions[pos];
    const double corner = c.corner * m.cornerScale * p.cornerScale;
    const double tilt = c.tilt * m.tiltScale * p.tiltScale;
    // The mid dip sits where the cabinet's own mids sit.
    const double mid = c.family == Family::RotorHorn ? 1.6 * c.honk : 900.0 * c.honk / 1000.0;

    Row r;
    auto& s = r.sections;
    s[0] = box(c.box);
    s[1] = lowCut(c.cone * p.coneScale, c.coneDamping);
    s[2] = bell(proximityCentre(c.family, m), 0.8, m.proximityDb * p.proximityScale + (pos == 3 ? -2.0 : 0.0));
    s[3] = bell(c.body, 1.0, c.bodyDb + m.warmthDb + (pos == 4 ? 2.0 : 0.0));
    s[4] = bell(mid, 1.2, p.midDipDb);
    s[5] = bell(c.breakup1, 1.5, c.breakup1Db);
    s[6] = bell(c.notch, 4.0, c.notchDb);
    s[7] = bell(c.breakup2, 2.0, c.breakup2Db);
    s[8] = bell(m.presence, m.presenceQ, m.presenceDb > 0.0 ? m.presenceDb * p.presenceScale : m.presenceDb);
    s[9] = bell(c.lift, 0.6, c.liftDb);
    s[10] = filler(51522.0, 0.0251, 54372.0, 0.0613);
    s[11] = rollOff(corner, 0.45, 2.2 * corner);
    s[12] = rollOff(1.3 * corner, 0.7, 2.8 * corner);
    s[13] = filler(1.9 * corner, 0.05, 1.2 * corner, 0.9);
    // The drum of the rotating speaker ends below 1 kHz: its position shelves
    // act an octave and more lower.
    const double shelfScale = c.family == Family::RotorDrum ? 0.3 : 1.0;
    s[14] = shelves(shelfScale * p.highShelf, p.highShelfDb, p.lowShelf, p.lowShelfDb);
    s[15] = bell(c.comb, 3.0, p.combDb);
    s[16] = bell(3.0 * c.comb, 3.0, p.combDb);
    s[17] = bell(m.top, 1.2, m.topDb);
    s[18] = bell(c.honk, 1.5, c.honkDb);
    s[19] = bell(c.standing, 3.0, c.standingDb);
    s[20] = topRollOff(30000.0);
    s[21] = topRollOff(36000.0);
    s[22] = tiltSection(c.shelfZero, c.shelfPole, tilt);
    return r;
}

// The horn position of the bass cabinets 16, 17, 18 and 20, heard with the
// small condenser that the rear/horn position always uses.
Row designHornRow(int type)
{
    const CabinetDesign& c = kCabinets[type];
    const double cut = c.horn;
    Row r;
    auto& s = r.sections;
    s[0] = bell(0.65 * cut, 3.0, 3.0); // throat resonance
    s[1] = lowCut(cut, 0.6);
    s[2] = lowCut(0.8 * cut, 0.8);
    s[3] = bell(1.5 * cut, 1.5, 3.0);
    s[4] = bell(2.4 * cut, 2.0, -2.0);
    s[5] = bell(5500.0, 2.0, 3.0);
    s[6] = bell(7000.0, 3.0, -3.0);
    s[7] = bell(9000.0, 2.0, 2.0);
    s[8] = bell(8000.0, 1.0, 2.0);
    s[9] = bell(1.9 * cut, 4.0, -2.0);
    s[10] = filler(51522.0, 0.0251, 54372.0, 0.0613);
    s[11] = rollOff(12000.0, 0.45, 21600.0);
    s[12] = rollOff(15000.0, 0.7, 27600.0);
    s[13] = filler(18600.0, 0.05, 13200.0, 0.9);
    s[14] = shelves(3000.0, 2.0, 600.0, -6.0);
    s[15] = bell(c.comb, 3.0, -0.4);
    s[16] = bell(3.0 * c.comb, 3.0, -0.4);
    s[17] = bell(11000.0, 1.0, -2.0);
    s[18] = bell(c.honk * 2.0, 2.0, c.honkDb);
    s[19] = bell(c.standing * 3.0, 3.0, c.standingDb);
    s[20] = topRollOff(30000.0);
    s[21] = topRollOff(36000.0);
    s[22] = tiltSection(c.shelfZero, c.shelfPole, 8000.0);
    return r;
}

// Row 0 keeps four sections that anchor the data (2x12 custom, dynamic 57,
// on axis) and its gain. With its gain given, its two top sections attenuate
// instead: damped poles at 127 kHz over zero pairs at 30 kHz and at
// `levelZero`, placed so that the given gain levels the row.
void applyAnchors(Row& r, double levelZero)
{
    r.sections[0] = {{2.6563, 53.3231}, {2.6563, -53.3231}, {-8.3267, 60.631}, {-8.3267, -60.631}};
    r.sections[1] = {{0.0, 0.0074}, {0.0, -0.0074}, {-33.6342, 125.414}, {-33.6342, -125.414}};
    r.sections[10] = {{-1293.266, 51506.39}, {-1293.266, -51506.39}, {-3335.567, 54270.37}, {-3335.567, -54270.37}};
    r.sections[20] = round6(filler(30000.0, 0.04, 127000.0, 0.9));
    r.sections[21] = round6(filler(levelZero, 0.05, 127000.0, 0.9));
    r.sections[22] = {{3.205676e6, 0.0}, {-33.3598, 0.0}, {-144.0783, 0.0}, {-1309.834, 0.0}};
    r.gain = -0.000684236;
}

std::complex<double> sectionResponse(const Section& s, std::complex<double> x)
{
    auto c = [](Root r) { return std::complex<double>(r.re, r.im); };
    return (x - c(s.z1)) * (x - c(s.z2)) / ((x - c(s.p1)) * (x - c(s.p2)));
}

std::complex<double> response(const Row& r, double f)
{
    std::complex<double> h(r.gain, 0.0);
    for (const Section& s : r.sections)
        h *= sectionResponse(s, std::complex<double>(0.0, f));
    return h;
}

// The peak magnitude between 80 Hz and 8 kHz on a fine logarithmic grid.
double bandPeak(const Row& r)
{
    double peak = 0.0;
    for (int i = 0; i <= 400; ++i) {
        const double f = 80.0 * std::exp(std::log(100.0) * i / 400.0);
        peak = std::max(peak, std::abs(response(r, f)));
    }
    return peak;
}

// Every row's band peak is brought to this level (0 dB).
constexpr double kTargetPeak = 1.0;

// The zero of row 0's level section (see applyAnchors): the section's gain
// below its poles is (zero / pole)^2.
double solveLevelZero()
{
    double zero = 40000.0;
    for (int pass = 0; pass < 4; ++pass) {
        Row r = designSpeakerRow(7, 0, 0);
        for (Section& s : r.sections)
            s = round6(s);
        applyAnchors(r, zero);
        zero = round6(zero * std::sqrt(kTargetPeak / bandPeak(r)));
    }
    if (zero < 20000.0 || zero > 127000.0)
        throw std::runtime_error("cabinet data: the level section of row 0 left the top of the band");
    return zero;
}

void levelRow(Row& r, int sign)
{
    r.gain = 1.0;
    r.gain = sign * round6(kTargetPeak / bandPeak(r));
}

void fail(const std::string& what) { throw std::runtime_error("cabinet data: " + what); }

// Structural checks of a finished row.
void checkRow(const Row& r, int index)
{
    for (int k = 0; k < kNumSections; ++k) {
        const Section& s = r.sections[k];
        auto pairOk = [](Root a, Root b) {
            return (a.re == b.re && a.im == -b.im && a.im != 0.0) || (a.im == 0.0 && b.im == 0.0);
        };
        auto same = [](Root a, Root b) { return a.re == b.re && a.im == b.im; };
        if (!pairOk(s.z1, s.z2) || !pairOk(s.p1, s.p2))
            fail("row " + std::to_string(index) + " section " + std::to_string(k) + " has an unpaired root");
        if (!(s.p1.re < 0.0 && s.p2.re < 0.0))
            fail("row " + std::to_string(index) + " section " + std::to_string(k) + " has a pole off the left half-plane");
        if (same(s.z1, s.p1) || same(s.z1, s.p2) || same(s.z2, s.p1) || same(s.z2, s.p2))
            fail("row " + std::to_string(index) + " section " + std::to_string(k) + " cancels");
    }
}

std::vector<Row> buildRows()
{
    std::vector<Row> rows(kNumRows);
    std::vector<int> designed(kNumRows, 0);
    std::vector<int> flips(kNumRows, -1);
    const double levelZero = solveLevelZero();
    for (int type = 0; type < kNumTypes; ++type) {
        for (int rawMic = 0; rawMic < kNumMics; ++rawMic) {
            for (int rawPos = 0; rawPos < kNumPositions; ++rawPos) {
                int mic = rawMic, pos = rawPos;
                correctTriple(type, mic, pos);
                const int row = mapRow(type, mic, pos);
                const int f = kernelSignFlips(type, mic) % 2;
                if (flips[row] >= 0 && flips[row] != f)
                    fail("row " + std::to_string(row) + " is reached with both polarities");
                flips[row] = f;
                if (designed[row] != 0 || type == kDIType)
                    continue;
                designed[row] = 1;
                const bool horn = kLayouts[type].layout == Layout::Horn && pos == 4;
                rows[row] = horn ? designHornRow(type) : designSpeakerRow(type, mic, pos);
                for (Section& s : rows[row].sections)
                    s = round6(s);
                // The far zero makes the in-band sign negative: a negative
                // gain is a normal polarity. The rear position hears the cone
                // from behind, inverted. The kernel's own sign rules are
                // undone so that what plays has the designed polarity.
                int sign = -1;
                if (pos == 4 && !horn)
                    sign = -sign;
                if (f != 0)
                    sign = -sign;
                if (row == 0) {
                    applyAnchors(rows[row], levelZero);
                } else {
                    levelRow(rows[row], sign);
                }
            }
        }
    }
    rows[kDIRow] = Row{};
    rows[kDIRow].gain = 1.0;
    for (int i = 0; i < kNumRows; ++i) {
        if (flips[i] < 0)
            fail("row " + std::to_string(i) + " is not reached by the map");
        if (i != kDIRow)
            checkRow(rows[i], i);
    }
    return rows;
}

// --- Speaker loads ----------------------------------------------------------

// A type's load: the speaker's resonance in its box, a second, weaker
// resonance, the voice coil's rise (a real zero and pole) and its level.
// The resonance gains follow from the bump they give over the plain coil:
// bump = gain x 100000 / (2 x damping) against level x zero / pole.
struct LoadDesign {
    double f1, d1, bump1;
    double f2, d2, bump2;
    double zero, pole, level;
};

const LoadDesign kLoads[kNumTypes - 1] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, // row 0 is given (kLoadRow0)
    {78, 7.2, 10, 310, 25, 0.5, 1150, 3400, 2.6},
    {68, 6.5, 10, 280, 18, 0.5, 980, 3100, 2.2},
    {72, 6.8, 10, 295, 20, 0.5, 1020, 2950, 2.3},
    {75, 7.5, 10, 320, 30, 0.5, 1100, 3300, 2.1},
    {70, 6.2, 11, 300, 22, 0.5, 1000, 3000, 2.25},
    {80, 7.8, 10, 350, 35, 0.5, 1200, 3600, 2.4},
    {92, 8.5, 9, 380, 40, 0.6, 1250, 3800, 2.5},
    {60, 5.5, 9, 260, 15, 0.5, 900, 2600, 2.0},
    {95, 8.0, 10, 420, 45, 0.6, 1400, 4200, 1.6},
    {88, 8.2, 11, 360, 38, 0.5, 1300, 3900, 1.9},
    {95, 8.8, 11, 390, 42, 0.5, 1350, 4000, 1.95},
    {102, 9.5, 10, 410, 50, 0.6, 1450, 4400, 2.05},
    {98, 9.1, 11, 400, 46, 0.5, 1380, 4100, 2.0},
    {105, 10.0, 10, 440, 55, 0.7, 1500, 4600, 2.1},
    {38, 4.0, 14, 150, 60, 0.6, 2800, 6500, 2.9},
    {41, 4.4, 14, 165, 70, 0.6, 3000, 7000, 3.0},
    {62, 5.8, 12, 250, 90, 0.5, 3600, 9000, 1.5},
    {66, 6.0, 12, 270, 100, 0.5, 3800, 9400, 1.55},
    {50, 5.0, 14, 200, 120, 0.6, 4500, 11000, 1.3},
    {53, 5.3, 14, 210, 130, 0.6, 4700, 11500, 1.35},
    {45, 4.8, 10, 180, 80, 0.5, 2000, 5000, 2.4},
    {45, 4.8, 10, 180, 80, 0.5, 2000, 5000, 2.4},
    {45, 4.8, 10, 180, 80, 0.5, 2000, 5000, 2.4},
    {45, 4.8, 10, 180, 80, 0.5, 2000, 5000, 2.4},
};

// The given load of type 0.
const float kLoadRow0[kLoadFloats] = {0.0f, 0.0f, -100000.0f, 0.0f, -6.0475f, 52.2875f, -6.0475f, -52.2875f,
                                      0.001165035f, 0.0f, 0.0f, -100000.0f, 0.0f, -12.4819f, 238.8537f, -12.4819f,
                                      -238.8537f, 0.0001200835f, -1042.6166f, 0.0f, -3066.0891f, 0.0f, 2.84714f, 1.0f};

void writeResonance(float* out, double f, double d, double gain)
{
    const float row[9] = {0.0f, 0.0f, -100000.0f, 0.0f, static_cast<float>(round6(-d)),
                          static_cast<float>(round6(f)), static_cast<float>(round6(-d)),
                          static_cast<float>(round6(-f)), static_cast<float>(round6(gain))};
    std::copy(row, row + 9, out);
}

// --- Text --------------------------------------------------------------------

void appendFloat(std::string& text, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string number(buffer, result.ptr);
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    text += number;
    text += 'f';
}

void appendFloats(std::string& text, const float* values, int count, int perLine)
{
    for (int i = 0; i < count; ++i) {
        if (i % perLine == 0)
            text += "    ";
        appendFloat(text, values[i]);
        text += ',';
        text += (i % perLine == perLine - 1 || i == count - 1) ? '\n' : ' ';
    }
}

} // namespace

std::array<int32_t, kMapSize> buildFilterMap()
{
    std::array<int32_t, kMapSize> map{};
    for (int type = 0; type < kNumTypes; ++type)
        for (int mic = 0; mic < kNumMics; ++mic)
            for (int pos = 0; pos < kNumPositions; ++pos)
                map[type * 25 + mic * 5 + pos] = mapRow(type, mic, pos);
    return map;
}

std::vector<float> buildFilterRows()
{
    const std::vector<Row> rows = buildRows();
    std::vector<float> data(static_cast<size_t>(kNumRows) * kFloatsPerRow);
    for (int i = 0; i < kNumRows; ++i) {
        float* out = data.data() + static_cast<size_t>(i) * kFloatsPerRow;
        for (int k = 0; k < kNumSections; ++k) {
            const Section& s = rows[i].sections[k];
            const Root roots[4] = {s.z1, s.z2, s.p1, s.p2};
            for (int j = 0; j < 4; ++j) {
                out[8 * k + 2 * j] = static_cast<float>(roots[j].re);
                out[8 * k + 2 * j + 1] = static_cast<float>(roots[j].im);
            }
        }
        out[kFloatsPerRow - 1] = static_cast<float>(rows[i].gain);
    }
    return data;
}

std::vector<float> buildImpedanceRows()
{
    std::vector<float> data(static_cast<size_t>(kNumTypes) * kLoadFloats, 0.0f);
    std::copy(kLoadRow0, kLoadRow0 + kLoadFloats, data.begin());
    for (int t = 1; t < kNumTypes - 1; ++t) {
        const LoadDesign& l = kLoads[t];
        float* out = data.data() + static_cast<size_t>(t) * kLoadFloats;
        const double coil = l.level * l.zero / l.pole; // the plain coil's level below its rise
        const double g1 = l.bump1 * 2.0 * l.d1 * coil / 100000.0;
        const double g2 = l.bump2 * 2.0 * l.d2 * coil / 100000.0;
        writeResonance(out, l.f1, l.d1, g1);
        writeResonance(out + 9, l.f2, l.d2, g2);
        out[18] = static_cast<float>(round6(-l.zero));
        out[20] = static_cast<float>(round6(-l.pole));
        out[22] = static_cast<float>(round6(l.level));
        out[23] = 1.0f;
    }
    float* di = data.data() + static_cast<size_t>(kDIType) * kLoadFloats;
    di[22] = 1.0f;
    di[23] = 1.0f;
    return data;
}

std::complex<double> rowResponse(const float* row, double f, double fs)
{
    const double warped = fs / M_PI * std::tan(M_PI * f / fs);
    std::complex<double> h(row[kFloatsPerRow - 1], 0.0);
    const std::complex<double> x(0.0, warped);
    for (int k = 0; k < kNumSections; ++k) {
        const float* s = row + 8 * k;
        bool empty = true;
        for (int j = 0; j < 8; ++j)
            empty = empty && s[j] == 0.0f;
        if (empty)
            continue;
        const std::complex<double> z1(s[0], s[1]), z2(s[2], s[3]), p1(s[4], s[5]), p2(s[6], s[7]);
        h *= (x - z1) * (x - z2) / ((x - p1) * (x - p2));
    }
    return h;
}

std::string writeDataSource()
{
    const std::array<int32_t, kMapSize> map = buildFilterMap();
    const std::vector<float> rows = buildFilterRows();
    const std::vector<float> loads = buildImpedanceRows();

    // Which (type, microphone, position) a row was designed for, for the
    // row comments.
    std::vector<std::string> rowNames(kNumRows);
    for (int type = kNumTypes - 1; type >= 0; --type)
        for (int mic = kNumMics - 1; mic >= 0; --mic)
            for (int pos = kNumPositions - 1; pos >= 0; --pos) {
                int m = mic, p = pos;
                correctTriple(type, m, p);
                rowNames[mapRow(type, m, p)] = std::string(QZ::DSP::VaneCabinet::getCabTypeName(type)) + ", microphone " +
                                               std::to_string(m) + ", position " + std::to_string(p);
            }

    std::string text;
    text += "// Generated by tools/cabinets (target update-cabinet-data) from the design in\n"
            "// docs/cabinets.md. Do not edit: change the generator and run it again.\n"
            "#include \"dsp/src/VaneCabinet_DSP.h\"\n\n"
            "namespace QZ::DSP {\n\n";
    text += "// Filter row per cabinet type x 25 + microphone x 5 + position.\n"
            "const int32_t VaneCabinet::s_CabFilterMap[VaneCabinet::kMapSize] = {\n";
    for (int type = 0; type < kNumTypes; ++type) {
        text += "    // " + std::string(QZ::DSP::VaneCabinet::getCabTypeName(type)) + "\n    ";
        for (int i = 0; i < 25; ++i) {
            text += std::to_string(map[type * 25 + i]);
            text += i == 24 ? ",\n" : (i % 5 == 4 ? ",  " : ", ");
        }
    }
    text += "};\n\n";
    text += "// Per row: 23 sections of zero 1, zero 2, pole 1, pole 2 (real, imaginary;\n"
            "// hertz), then the row gain.\n"
            "alignas(16) const float VaneCabinet::s_CabFilterPZ[VaneCabinet::kNumFilterRows * "
            "VaneCabinet::kFloatsPerRow] = {\n";
    for (int i = 0; i < kNumRows; ++i) {
        text += "    // row " + std::to_string(i) + ": " + rowNames[i] + "\n";
        appendFloats(text, rows.data() + static_cast<size_t>(i) * kFloatsPerRow, kFloatsPerRow, 8);
    }
    text += "};\n\n";
    text += "// Per cabinet type: two load resonances (zeros, poles, gain), a real zero, a\n"
            "// real pole, the level and the coupling.\n"
            "alignas(16) const float VaneCabinet::s_CabImpedancePZ[VaneCabinet::kNumCabTypes * "
            "VaneCabinet::kImpedanceFloats] = {\n";
    for (int t = 0; t < kNumTypes; ++t) {
        text += "    // " + std::string(QZ::DSP::VaneCabinet::getCabTypeName(t)) + "\n";
        appendFloats(text, loads.data() + static_cast<size_t>(t) * kLoadFloats, kLoadFloats, 8);
    }
    text += "};\n\n} // namespace QZ::DSP\n";
    return text;
}

} // namespace korvane_tools::cabinets
