// korvane-curvegen: designs the 40 waveshaping curves of the amplifiers and
// drive pedals and writes them as C++ source data, together with the anchor
// table of docs/curves.md.
//
//   korvane-curvegen --write <root>   writes both files under the source root
//   korvane-curvegen --check <root>   exits 1 when a committed file differs
//
// Every curve is 256 samples of one smooth monotone shape of its kind:
// - tube stages: a logistic S between the curve's first and last value (a
//   triode flattening into cut-off at one end and grid current at the other);
// - power-tube currents: a soft-onset power law rising from the first value;
// - diode clippers: a linear centre that saturates into flat ends;
// - the diode-current curve: a hyperbolic sine, odd about index 127.5.
// The shape's free parameter puts it through the middle value v[128]. The
// operating points that the kernels' idle states imply (hard anchors) are then
// met by a monotone warp of the index axis, so the curve stays monotone and
// smooth; power curves choose their exponent so that they pass near the idle
// currents at which each kernel's reservoir holds its idle voltage (soft
// anchors). docs/curves.md describes the design; the anchor table there is
// written by this program.
//
// Output must not depend on the build: the arithmetic is plain IEEE double
// (no contraction into fused multiply-adds, see CMakeLists.txt) and the
// numbers are printed with 17 significant digits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kLast = kSize - 1;
using Samples = std::array<double, kSize>;

double gainFromDB(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

// ---------------------------------------------------------------------------
// Anchors

struct Anchor {
    double index;
    double value;
    std::string source;
};

// A tube stage at idle: no signal at its grid, the cathode (or bias) state at
// its equilibrium k·(supply − plate), and an optional fixed grid offset in
// volts. Plate and supply are fractions of B+; the stage reads its curve at
// offset + grid / supply · scale and the curve gives plate / supply there.
Anchor triodeIdle(std::string source, double scale, double offset, double plate, double supply,
                  double cathodeFactor, double gridOffsetVolts = 0.0, double bPlus = 1.0)
{
    const double cathode = cathodeFactor * (supply - plate);
    const double grid = -cathode - gridOffsetVolts / bPlus;
    return {offset + grid / supply * scale, plate / supply, std::move(source)};
}

// A bass-amplifier stage without supply: index = bias + (h·gain − φ·f)·scale
// with f, the bias feedback, at its equilibrium A − plate; plate = A·curve.
Anchor fixedStageIdle(std::string source, double scale, double bias, double amplitude, double feedback,
                      double plate)
{
    return {bias - feedback * (amplitude - plate) * scale, plate / amplitude, std::move(source)};
}

// The idle current per power tube at which the reservoir s = σ·B+ holds: its
// charge from the rectified mains, averaged over one mains period (the
// parabola B+·(1 − φ²) above s with φ uniform in [−1, 1)), equals the
// discharge through both tubes:
//   R·B+·(a·(1 − σ) − a³/3) = 2·|D|·I,  a = √(1 − σ),
// with R = 1000·gain(charge dB) and D = D0·gain(discharge dB) (the common
// factor 1/(4·fs) cancels).
double reservoirIdleCurrent(double chargeDB, double discharge0, double dischargeDB, double sigma,
                            double bPlus)
{
    const double a = std::sqrt(1.0 - sigma);
    const double charge = 1000.0 * gainFromDB(chargeDB) * bPlus * (a * (1.0 - sigma) - a * a * a / 3.0);
    return charge / (2.0 * std::fabs(discharge0 * gainFromDB(dischargeDB)));
}

// ---------------------------------------------------------------------------
// Numerical helpers

// The x in [lo, hi] at which the monotone f reaches target (either direction).
double solveMonotone(const std::function<double(double)>& f, double lo, double hi, double target)
{
    const bool rising = f(hi) > f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) < target) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Monotone piecewise cubic Hermite through knots with increasing x and
// monotone y (Fritsch–Butland slopes): continuous slope, no overshoot.
class MonotoneCubic {
public:
    MonotoneCubic(std::vector<double> x, std::vector<double> y) : m_x(std::move(x)), m_y(std::move(y))
    {
        const size_t n = m_x.size();
        std::vector<double> secant(n - 1);
        for (size_t k = 0; k + 1 < n; ++k)
            secant[k] = (m_y[k + 1] - m_y[k]) / (m_x[k + 1] - m_x[k]);
        m_slope.assign(n, 0.0);
        m_slope[0] = secant[0];
        m_slope[n - 1] = secant[n - 2];
        for (size_t k = 1; k + 1 < n; ++k) {
            const double d0 = secant[k - 1];
            const double d1 = secant[k];
            if (d0 * d1 <= 0.0)
                continue;
            const double h0 = m_x[k] - m_x[k - 1];
            const double h1 = m_x[k + 1] - m_x[k];
            m_slope[k] = 3.0 * (h0 + h1) / ((2.0 * h1 + h0) / d0 + (h1 + 2.0 * h0) / d1);
        }
    }

    double operator()(double t) const
    {
        size_t k = 0;
        while (k + 2 < m_x.size() && t > m_x[k + 1])
            ++k;
        const double h = m_x[k + 1] - m_x[k];
        const double s = (t - m_x[k]) / h;
        const double s2 = s * s;
        const double s3 = s2 * s;
        return (2.0 * s3 - 3.0 * s2 + 1.0) * m_y[k] + (s3 - 2.0 * s2 + s) * h * m_slope[k] +
               (-2.0 * s3 + 3.0 * s2) * m_y[k + 1] + (s3 - s2) * h * m_slope[k + 1];
    }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_slope;
};

// ---------------------------------------------------------------------------
// Shapes

enum class Kind { eTube, ePower, eClipper, eDiodeCurrent };

struct Spec {
    int number = 0;
    const char* symbol = "";
    const char* readers = "";
    double v0 = 0.0;
    double v128 = 0.0;
    double v255 = 0.0;
    Kind kind = Kind::eTube;

    // Tube shapes: logistic width in units of the whole table; a curve that
    // falls or rises "not strictly" holds its first value up to flatLo or its
    // last value from flatHi on, reaching the plateau with zero slope.
    double width = 0.2;
    int flatLo = 0;
    int flatHi = kLast;

    // Clippers: slope of the linear centre (table values per index), half
    // width of the exactly linear part, zero crossing, and the indices at
    // which the curve reaches its flat ends.
    double centreSlope = 0.0;
    double linearCore = 0.0;
    double crossing = 128.0;
    double endLo = 0.0;
    double endHi = kLast;

    std::vector<Anchor> hard; // met exactly (through the warp)
    std::vector<Anchor> soft; // power curves: fitted by the exponent
    std::vector<Anchor> ignored; // implied points the table's own values rule out
    std::vector<std::string> ignoredWhy;
};

struct Shape {
    std::function<double(double)> base; // continuous over [0, 255]
    double exponent = 0.0;               // power curves: the chosen exponent
};

double logistic(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// Tube stage: normalised logistic S over u = i/255 (or the part of the table
// outside the plateau), centred at uc; the centre is solved so that the
// shape passes through v[128]. The width is chosen so that the shape passes
// nearest the curve's operating points (0.2 of the table without any); a
// width too wide to reach v[128] narrows.
std::function<double(double)> tubeShapeOfWidth(const Spec& spec, double width)
{
    const int flatLo = spec.flatLo;
    const int flatHi = spec.flatHi;
    auto eased = [flatLo, flatHi](double i) {
        double u = (i - flatLo) / static_cast<double>(flatHi - flatLo);
        u = std::clamp(u, 0.0, 1.0);
        if (flatHi < kLast)
            u = 1.0 - (1.0 - u) * (1.0 - u);
        if (flatLo > 0)
            u = u * u;
        return u;
    };
    auto normalised = [eased](double i, double centre, double w) {
        const double lo = logistic((0.0 - centre) / w);
        const double hi = logistic((1.0 - centre) / w);
        return (logistic((eased(i) - centre) / w) - lo) / (hi - lo);
    };
    const double target = (spec.v128 - spec.v0) / (spec.v255 - spec.v0);
    for (int tries = 0; !(target > normalised(128.0, 2.0, width) && target < normalised(128.0, -1.0, width)); ++tries) {
        if (tries == 20) {
            std::fprintf(stderr, "curve %d: no logistic reaches v[128]\n", spec.number);
            std::exit(2);
        }
        width *= 0.8;
    }
    const double centre = solveMonotone([&](double c) { return normalised(128.0, c, width); }, -1.0, 2.0, target);
    const double v0 = spec.v0;
    const double span = spec.v255 - spec.v0;
    return [=](double i) { return v0 + span * normalised(i, centre, width); };
}

std::function<double(double)> tubeShape(const Spec& spec)
{
    if (spec.hard.empty())
        return tubeShapeOfWidth(spec, spec.width);
    double best = spec.width;
    double bestError = INFINITY;
    for (int step = 0; step <= 300; ++step) {
        const double width = 0.1 * std::pow(10.0, step / 300.0); // 0.1 .. 1
        const auto f = tubeShapeOfWidth(spec, width);
        double error = 0.0;
        for (const Anchor& a : spec.hard) {
            const double e = f(a.index) - a.value;
            error += e * e;
        }
        if (error < bestError) {
            bestError = error;
            best = width;
        }
    }
    return tubeShapeOfWidth(spec, best);
}

// Power tube: softplus onset raised to the exponent p, normalised between the
// first and last value; the onset index is solved for v[128]. The exponent
// (about 3/2) is chosen from 1.2..2.2 to pass nearest the anchors given.
Shape powerShape(const Spec& spec)
{
    constexpr double kOnsetWidth = 5.0;
    auto raw = [](double i, double onset, double p) {
        const double x = (i - onset) / kOnsetWidth;
        const double soft = x > 40.0 ? x : std::log1p(std::exp(x));
        return std::pow(kOnsetWidth * soft, p);
    };
    auto normalised = [raw](double i, double onset, double p) {
        const double lo = raw(0.0, onset, p);
        return (raw(i, onset, p) - lo) / (raw(static_cast<double>(kLast), onset, p) - lo);
    };
    const double target = (spec.v128 - spec.v0) / (spec.v255 - spec.v0);
    const double v0 = spec.v0;
    const double span = spec.v255 - spec.v0;
    auto build = [&](double p) {
        const double onset =
            solveMonotone([&](double o) { return normalised(128.0, o, p); }, -400.0, 250.0, target);
        return std::function<double(double)>([=](double i) { return v0 + span * normalised(i, onset, p); });
    };
    std::vector<Anchor> fit = spec.soft;
    fit.insert(fit.end(), spec.hard.begin(), spec.hard.end());
    double best = 1.5;
    if (!fit.empty()) {
        double bestError = INFINITY;
        for (int step = 0; step <= 200; ++step) {
            const double p = 1.2 + 0.005 * step;
            const auto f = build(p);
            double error = 0.0;
            for (const Anchor& a : fit) {
                const double e = (f(a.index) - a.value) / a.value;
                error += e * e;
            }
            if (error < bestError) {
                bestError = error;
                best = p;
            }
        }
    }
    return {build(best), best};
}

// Diode clipper: y = m·(i − c) within the linear core, then a saturation
// A − (A − m·d)·(1 − t)^n that meets the core with the same slope and ends
// flat at the end index (n = m·(L − d)/(A − m·d), L the distance to the end).
std::function<double(double)> clipperShape(const Spec& spec)
{
    const double m = spec.centreSlope;
    const double d = spec.linearCore;
    const double c = spec.crossing;
    auto side = [m, d](double x, double amplitude, double length) {
        if (x <= d)
            return m * x;
        const double n = m * (length - d) / (amplitude - m * d);
        const double t = std::min((x - d) / (length - d), 1.0);
        return amplitude - (amplitude - m * d) * std::pow(1.0 - t, n);
    };
    const double up = spec.v255;
    const double down = -spec.v0;
    const double upLength = spec.endHi - c;
    const double downLength = c - spec.endLo;
    return [=](double i) { return i >= c ? side(i - c, up, upLength) : -side(c - i, down, downLength); };
}

// Diode current through a pair of diodes: a·sinh(b·(i − 127.5)), odd about
// the middle of the table; b from the ratio v[255] / v[128].
std::function<double(double)> diodeCurrentShape(const Spec& spec)
{
    const double ratio = spec.v255 / spec.v128;
    const double b = solveMonotone([](double x) { return std::sinh(127.5 * x) / std::sinh(0.5 * x); }, 1e-4, 0.5,
                                   ratio);
    const double a = spec.v255 / std::sinh(127.5 * b);
    return [a, b](double i) { return a * std::sinh(b * (i - 127.5)); };
}

// ---------------------------------------------------------------------------
// The curve table

std::vector<Spec> curveSpecs()
{
    std::vector<Spec> specs;
    auto add = [&](int number, const char* symbol, const char* readers, double v0, double v128, double v255,
                   Kind kind) -> Spec& {
        Spec s;
        s.number = number;
        s.symbol = symbol;
        s.readers = readers;
        s.v0 = v0;
        s.v128 = v128;
        s.v255 = v255;
        s.kind = kind;
        specs.push_back(s);
        return specs.back();
    };

    // Idle operating points (fractions of B+) of the kernels' resume states.
    // VaneZeruz, B+ 485 (Variac 0.5).
    const double zB = 485.0, zS = 0.9162, zV = 0.9169, zN1 = 0.6691, zN2 = 0.5754, zN3 = 0.5409;
    // VaneAC30, B+ 525.
    const double aB = 525.0, aS = 0.6461, aV = 0.6319, aN2 = 0.6052, aN3 = 0.5457, aM0 = 0.3554;
    // VaneBassman, B+ 470.
    const double bB = 470.0, bS = 0.95087, bV = 0.948221, bN1 = 0.852872, bN2 = 0.715555;
    // VaneJCM, B+ 395; stage 1's plate is the level of the tone states it feeds.
    const double jB = 395.0, jN1 = 0.8071, jN2 = 0.7196, jN3 = 0.6913;
    const double jPlate1 = 0.5 * (0.5127 + 0.5129);
    // VaneRectifier, B+ 404.
    const double rB = 404.0, rVB = 0.8986, rW = 0.8915, rN1 = 0.8193, rN2 = 0.7417, rV1 = 0.7643;
    // VaneFender, B+ 485.
    const double fB = 485.0, fS = 0.8946, fV = 0.8994, fN2 = 0.8723, fN3 = 0.7982;

    // Power stages at idle (no drive): the grid index from the filter node and
    // the grid bias; the current from the reservoir's balance.
    auto powerIndex = [](double screenShare, double node, double gridScale, double gridBias, double reservoir,
                         double offset) {
        return (screenShare * node * gridScale + gridBias) / reservoir + offset;
    };
    const double zGridBias = (1.0 * zB * -0.0742 - 14.6) * 3919.5903;
    const Anchor zPower{powerIndex(0.12, zV * zB, 3919.5903, zGridBias, zS * zB, 79.36),
                        reservoirIdleCurrent(-30.0, -476.4, -40.0, zS, zB) / (zS * zB),
                        "VaneZeruz power tubes (reservoir 0.9162)"};
    const double bGridBias = (-0.0936 * 1.0 * bB - 9.7) * 3919.59033;
    const Anchor bPower{powerIndex(0.14, bV * bB, 3919.59033, bGridBias, bS * bB, 78.848),
                        reservoirIdleCurrent(-6.0, -316.23, -32.0, bS, bB) / (bS * bB),
                        "VaneBassman power tubes (reservoir 0.95087)"};
    const double jGridBias = (jB * 0.84 * -0.07848 - 14.6) * 3919.59033;
    const Anchor jPower{powerIndex(0.12, 0.9805 * jB, 3919.59033, jGridBias, 0.9774 * jB, 79.36),
                        reservoirIdleCurrent(-13.0, -476.4, -40.0, 0.9774, jB) / (0.9774 * jB),
                        "VaneJCM power tubes (reservoir 0.9774)"};
    const double rGridBias = (rB * 1.0 * -0.1089 - 9.7) * 951.04;
    const Anchor rPower{powerIndex(0.14, rW * rB, 951.04, rGridBias, rVB * rB, 96.256),
                        reservoirIdleCurrent(-24.0, -1066.4, -41.0, rVB, rB) / (rVB * rB),
                        "VaneRectifier power tubes (reservoir 0.8986)"};
    const double fGridBias = (1.0 * fB * -0.099 - 9.7) * 7050.8286;
    const Anchor fPower{powerIndex(0.14, fV * fB, 7050.8286, fGridBias, fS * fB, 63.232),
                        reservoirIdleCurrent(-26.0, -476.4, -41.0, fS, fB) / (fS * fB),
                        "VaneFender power tubes (reservoir 0.8946)"};
    // VaneAC30: the power cathode state is the low-passed current of both
    // tubes, and its bias feedback (0.055·M0) shifts the grids.
    const double aCathode = aM0 * aB;
    const Anchor aPower{
        (6809.6 * (-0.055 * aCathode + 0.056 * aV * aB) - 7.3 * 6809.6) / (aS * aB) + 118.016,
        0.5 * aCathode / (aS * aB), "VaneAC30 power tubes (cathode 0.3554)"};
    // V6Amp: tube-current state 185.582 for both tubes, range 415.
    const Anchor vPower{((-0.055 * 185.582 + 17.92) * 6809.6 - 49710.08) / 415.0 + 118.016, 0.5 * 185.582 / 415.0,
                        "V6Amp power tubes (current 185.582)"};

    Spec* s = nullptr;
    s = &add(0, "s_diodeclippingTS9", "Zedavedo, Demon", -0.666199, 0.0, 0.649353, Kind::eClipper);
    s->centreSlope = 0.03;
    s->endLo = 1.0;
    s->endHi = 254.0;

    // The pedal facts fix the centre: -0.017333984 at 126, 0.0014038089 at 127;
    // one more equal step gives v[128] (0.0201416 to six digits).
    const double mt2Step = 0.0014038089 - -0.017333984;
    s = &add(1, "s_diodeclippingMT2", "Distortion, Zone", -0.78421, 0.0014038089 + mt2Step, 0.783752, Kind::eClipper);
    s->centreSlope = mt2Step;
    s->crossing = 127.0 - 0.0014038089 / s->centreSlope;
    s->linearCore = 3.0;
    s->endLo = 1.0;
    s->endHi = 254.0;

    s = &add(2, "s_RectifierA2btoA3a", "VaneRectifier", 0.71751, 0.590828, 0.282882, Kind::eTube);
    s->hard = {triodeIdle("VaneRectifier stage 1", 8358.4, 219.136, 0.3869, rV1, 0.0163636),
               triodeIdle("VaneRectifier stage 4", 17510.4, 225.792, 0.4047, rN1, 0.0081818)};
    s = &add(3, "s_RectifierR_G2atoA2a", "VaneRectifier", 0.929762, 0.722334, 0.429824, Kind::eTube);
    s->hard = {triodeIdle("VaneRectifier stage 2", 17305.6, 237.056, 0.5096, rN2, 0.018)};
    s = &add(4, "s_RectifierG2btoA2b", "VaneRectifier", 0.987427, 0.972168, 0.930939, Kind::eTube);
    s->hard = {triodeIdle("VaneRectifier stage 3", 3404.8, 115.2, 0.7235, rN2, 0.0)};
    s = &add(5, "s_RectifierG5batoA5a", "VaneRectifier", 0.525443, 0.663118, 0.859343, Kind::eTube);
    s->hard = {triodeIdle("VaneRectifier phase inverter b", 13219.84, 123.392, 0.536, rN1, 0.0)};
    s = &add(6, "s_RectifierG5batoA5b", "VaneRectifier", 0.897338, 0.723971, 0.51581, Kind::eTube);
    s->hard = {triodeIdle("VaneRectifier phase inverter a", 13173.76, 154.624, 0.5493, rN1, 0.0)};
    s = &add(7, "s_RectifierR_G7toI67", "VaneRectifier, VaneFender", 0.0409582, 0.163491, 0.758547,
             Kind::ePower);
    s->soft = {rPower, fPower};
    s = &add(8, "s_TwinA1atoA1b", "VaneFender", 0.899302, 0.722343, 0.457151, Kind::eTube);
    s->hard = {triodeIdle("VaneFender stage 1", 5721.6, 194.048, 0.5429, fN3, 0.03),
               triodeIdle("VaneFender stage 2", 14387.2, 214.528, 0.543, fN3, 0.0164)};
    s = &add(9, "s_TwinG7atoA7a", "VaneFender, VaneJCM", 0.924589, 0.593216, 0.350634, Kind::eTube);
    s->hard = {triodeIdle("VaneJCM block lane 0", 1941.96484, 84.992, 0.5782, jN3, 0.0, 2.9, jB),
               triodeIdle("VaneFender splitter a", 3297.92, 136.704, 0.4875, fN2, 0.0)};
    s = &add(10, "s_TwinG7atoA7b", "VaneFender", 0.326045, 0.591042, 0.899692, Kind::eTube);
    s->hard = {triodeIdle("VaneFender splitter b", 3919.5903, 111.104, 0.463, fN2, 0.0)};
    s = &add(11, "s_ZeruzInItoA1B", "VaneZeruz, VaneJCM", 0.905884, 0.576717, 0.380702, Kind::eTube);
    s->hard = {triodeIdle("VaneJCM stage 1", 6753.47656, 161.28, jPlate1, jN3, 0.0367346928),
               triodeIdle("VaneZeruz stage 1", 5154.7778, 158.72, 0.3748, zN3, 0.0328)};
    s = &add(12, "s_ZeruzA1BtoK2B", "VaneZeruz", 0.926662, 0.704593, 0.296368, Kind::eTube);
    s->hard = {triodeIdle("VaneZeruz stage 2", 3413.8113, 154.35405, 0.3238, zN2, 0.0)};
    s = &add(13, "s_ZeruzG3AtoA3A", "VaneZeruz, VaneJCM, VaneBassman", 0.898191, 0.783931, 0.541046, Kind::eTube);
    s->hard = {triodeIdle("VaneZeruz splitter a", 11046.887, 183.808, 0.4383, zN1, 0.0),
               triodeIdle("VaneBassman splitter a", 11046.8867, 183.807999, 0.55865, bN1, 0.0),
               triodeIdle("VaneJCM block lane 2", 11046.8867, 183.808, 0.5286, jN1, 0.0)};
    s = &add(14, "s_ZeruzG3AtoA3B", "VaneZeruz, VaneJCM, VaneBassman", 0.527508, 0.66775, 0.843224, Kind::eTube);
    s->hard = {triodeIdle("VaneZeruz splitter b", 12112.666, 123.392, 0.4406, zN1, 0.0),
               triodeIdle("VaneBassman splitter b", 12112.666, 123.391998, 0.56157, bN1, 0.0),
               triodeIdle("VaneJCM block lane 3", 12112.666, 123.392, 0.5315, jN1, 0.0)};
    s = &add(15, "s_ZeruzG4toIA4", "VaneZeruz, VaneJCM, VaneBassman", 0.000001573, 0.129294, 0.685762, Kind::ePower);
    s->soft = {zPower, bPower};
    s->ignored = {jPower};
    s->ignoredWhy = {"below v[128] on a rising curve"};
    s = &add(16, "s_AC30IntoA1a", "VaneAC30", 0.849077, 0.636014, 0.260216, Kind::eTube);
    s->hard = {triodeIdle("VaneAC30 stage 1", 16537.6, 207.36, 0.3685, aN2, 0.0112727266)};
    s = &add(17, "s_AC30A1atoK2a", "VaneAC30", 0.712806, 0.531951, 0.360967, Kind::eTube);
    s->hard = {triodeIdle("VaneAC30 stage 2", 8775.68, 138.24, 0.3301, aN3, 0.0092)};
    s = &add(18, "s_AC30MixtoA5B", "VaneAC30, V6Amp", 0.799667, 0.717048, 0.601703, Kind::eTube);
    s->hard = {triodeIdle("VaneAC30 splitter 1", 13900.8, 125.44, 0.4556, aV, 0.0),
               {125.44, 181.71 / 252.0, "V6Amp splitter 1"}};
    s = &add(19, "s_AC30MixtoA5A", "VaneAC30, V6Amp", 0.603483, 0.716597, 0.801055, Kind::eTube);
    s->ignored = {triodeIdle("VaneAC30 splitter 2", 13593.6, 128.0, 0.4528, aV, 0.0),
                  {128.0, 180.583 / 252.0, "V6Amp splitter 2"}};
    s->ignoredWhy = {"the table's v[128] rules", "the table's v[128] rules"};
    s = &add(20, "s_AC30G89toI89", "VaneAC30, V6Amp", 0.0, 0.236716, 0.8, Kind::ePower);
    s->hard = {vPower, aPower};

    s = &add(21, "s_diodeclippingRat", "Cat", -0.600719, 0.010856806, 0.620545, Kind::eClipper);
    s->centreSlope = 0.03;
    s->crossing = 128.0 - 0.010856806 / s->centreSlope;
    s = &add(22, "s_transistorclippingFuzzAce", "FuzzAce", -8.68594, -5.18618, -0.519462, Kind::eTube);
    s->hard = {{125.44, -5.29264, "FuzzAce read at 125.44"}};
    s = &add(23, "s_diodeCurrentBigFuzz", "BigFuzzPsi", -0.235159, 0.0000034109, 0.235159, Kind::eDiodeCurrent);

    s = &add(24, "s_SVTIntoV16", "VaneSVT, VaneJCM", 0.837341, 0.714793, 0.422433, Kind::eTube);
    s->hard = {fixedStageIdle("VaneSVT stage 1", 29.638193, 205.824, 310.0, 0.015, 194.383),
               triodeIdle("VaneJCM block lane 1", 7731.07178, 209.408, 0.3737, jN2, 0.0, 1.05, jB)};
    s = &add(25, "s_SVTV16toV11", "VaneSVT", 0.634067, 0.334232, 0.179657, Kind::eTube);
    s->hard = {fixedStageIdle("VaneSVT stage 2", 28.308643, 147.968, 310.0, 0.00987395, 133.891)};
    s = &add(26, "s_SVTR35toV33", "VaneSVT", 0.810072, 0.694335, 0.277002, Kind::eTube);
    s->hard = {fixedStageIdle("VaneSVT stage 3", 30.416, 237.056, 320.0, 0.01039823, 158.592)};
    s = &add(27, "s_BassmanBright1toV11", "VaneBassman", 0.886926, 0.490996, 0.208153, Kind::eTube);
    s->hard = {triodeIdle("VaneBassman stage 1", 7163.90381, 172.031998, 0.36056, bN2, 0.01312)};
    s = &add(28, "s_BassmanV11toV28", "VaneBassman", 0.811995, 0.611129, 0.340957, Kind::eTube);
    s->hard = {triodeIdle("VaneBassman stage 2", 5600.66553, 130.917847, 0.42942, bN2, 0.0)};

    add(29, "s_VevozIduStage1", "VaneVevozIdu", 0.736112, 0.491976, 0.262868, Kind::eTube);
    add(30, "s_VevozIduStage2", "VaneVevozIdu", 0.920806, 0.79874, 0.40748, Kind::eTube);
    s = &add(31, "s_VevozIduSplitter1", "VaneVevozIdu", 0.912255, 0.804379, 0.678239, Kind::eTube);
    s->flatHi = 240;
    s = &add(32, "s_VevozIduSplitter2", "VaneVevozIdu", 0.0526353, 0.0954961, 0.340161, Kind::eTube);
    s->flatLo = 16;
    add(33, "s_VevozIduPowerTube", "VaneVevozIdu", 0.0, 0.0709859, 0.499297, Kind::ePower);
    add(34, "s_OrangeStage1", "none", 0.83704, 0.307453, 0.162635, Kind::eTube);
    add(35, "s_OrangeStage2", "none", 0.62405, 0.561949, 0.182288, Kind::eTube);
    s = &add(36, "s_OrangeStage3", "none", 0.500748, 0.15964, 0.126718, Kind::eTube);
    s->flatHi = 240;
    add(37, "s_OrangeSplitter1", "none", 0.0692194, 0.270517, 0.475479, Kind::eTube);
    add(38, "s_OrangeSplitter2", "none", 0.818744, 0.682897, 0.60755, Kind::eTube);
    add(39, "s_RE201", "none", -0.997271, -0.44184, 0.989739, Kind::eTube);
    return specs;
}

// Anchors closer than two indices describe one operating point that two
// kernels (or two rounded resume states) give slightly differently: they are
// met as their mean.
std::vector<Anchor> mergedAnchors(std::vector<Anchor> anchors)
{
    std::sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.index < b.index; });
    std::vector<Anchor> merged;
    for (const Anchor& a : anchors) {
        if (!merged.empty() && a.index - merged.back().index < 2.0) {
            Anchor& m = merged.back();
            const double n = static_cast<double>(std::count(m.source.begin(), m.source.end(), '+') + 1);
            m.index = (m.index * n + a.index) / (n + 1.0);
            m.value = (m.value * n + a.value) / (n + 1.0);
            m.source += "+" + a.source;
        } else {
            merged.push_back(a);
        }
    }
    return merged;
}

// The table's linear interpolation at a fractional index, as kernels read it.
double readTable(const Samples& v, double u)
{
    const int i = std::clamp(static_cast<int>(std::floor(u)), 0, kLast);
    const double slope = i < kLast ? v[i + 1] - v[i] : v[kLast] - v[kLast - 1];
    return v[i] + (u - i) * slope;
}

bool isPinned(int i)
{
    return i == 0 || i == 128 || i == kLast;
}

struct Designed {
    Samples samples;
    double exponent = 0.0;
};

Designed design(const Spec& spec)
{
    Shape shape;
    switch (spec.kind) {
    case Kind::eTube:
        shape.base = tubeShape(spec);
        break;
    case Kind::ePower:
        shape = powerShape(spec);
        break;
    case Kind::eClipper:
        shape.base = clipperShape(spec);
        break;
    case Kind::eDiodeCurrent:
        shape.base = diodeCurrentShape(spec);
        break;
    }

    // The warp: knots map each hard anchor's index to where the base shape
    // has its value; the ends and the middle stay in place.
    const std::vector<Anchor> anchors = mergedAnchors(spec.hard);
    std::vector<double> from = {0.0};
    std::vector<double> to = {0.0};
    const double lo = spec.kind == Kind::eTube ? spec.flatLo : 0.0;
    const double hi = spec.kind == Kind::eTube ? spec.flatHi : kLast;
    // Clippers and the diode curve meet v[128] by construction; the others
    // keep it in place while the warp moves their operating points.
    std::vector<Anchor> knots = anchors;
    if (spec.kind == Kind::eTube || spec.kind == Kind::ePower)
        knots.push_back({128.0, spec.v128, "v[128]"});
    std::sort(knots.begin(), knots.end(), [](const Anchor& a, const Anchor& b) { return a.index < b.index; });
    for (const Anchor& a : knots) {
        from.push_back(a.index);
        to.push_back(solveMonotone(shape.base, lo, hi, a.value));
    }
    from.push_back(kLast);
    to.push_back(kLast);
    const MonotoneCubic warp(from, to);

    Designed result;
    result.exponent = shape.exponent;
    Samples& v = result.samples;
    for (int i = 0; i < kSize; ++i)
        v[i] = shape.base(warp(static_cast<double>(i)));
    v[0] = spec.v0;
    v[128] = spec.v128;
    v[kLast] = spec.v255;
    if (spec.kind == Kind::eDiodeCurrent) {
        for (int i = 0; i < 128; ++i)
            v[i] = -v[kLast - i];
    }

    // The kernels read between samples: move the samples around each anchor
    // by the small interpolation error, so the read value is the anchor's.
    for (const Anchor& a : anchors) {
        const int i = static_cast<int>(std::floor(a.index));
        const double f = a.index - i;
        const double delta = a.value - readTable(v, a.index);
        if (!isPinned(i) && !isPinned(i + 1)) {
            v[i] += delta;
            v[i + 1] += delta;
        } else if (!isPinned(i + 1)) {
            v[i + 1] += delta / f;
        } else {
            v[i] += delta / (1.0 - f);
        }
    }
    return result;
}

// Checks direction and that the curve has no kink; aborts the program
// (the data would be wrong) when a design breaks either.
void verify(const Spec& spec, const Samples& v)
{
    const bool rising = spec.v255 > spec.v0;
    const bool flatEnds = spec.kind == Kind::eClipper && spec.endLo > 0.0;
    double steepest = 0.0;
    for (int i = 0; i < kLast; ++i) {
        const double step = rising ? v[i + 1] - v[i] : v[i] - v[i + 1];
        const bool onPlateau = (spec.kind == Kind::eTube && (i < spec.flatLo || i >= spec.flatHi)) ||
                               (flatEnds && (i < 1 || i >= 254));
        if (onPlateau ? step < 0.0 : step <= 0.0) {
            std::fprintf(stderr, "curve %d is not monotone at %d\n", spec.number, i);
            std::exit(2);
        }
        steepest = std::max(steepest, std::fabs(step));
    }
    for (int i = 1; i < kLast; ++i) {
        const double bend = std::fabs(v[i + 1] - 2.0 * v[i] + v[i - 1]);
        if (bend > 0.25 * steepest) {
            std::fprintf(stderr, "curve %d bends sharply at %d\n", spec.number, i);
            std::exit(2);
        }
    }
}

// ---------------------------------------------------------------------------
// Output

std::string formatDouble(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

std::string dataFile(const std::vector<Spec>& specs, const std::vector<Designed>& curves)
{
    std::ostringstream out;
    out << "// Generated by tools/curvegen (korvane-curvegen --write); do not edit.\n"
           "// The 40 source curves of the waveshaping tables, 256 samples each. Their\n"
           "// design and the operating points they meet are described in docs/curves.md.\n"
           "#include \"dsp/src/WaveshapingTables_DSP.h\"\n\n"
           "namespace QZ::DSP {\n";
    for (size_t c = 0; c < specs.size(); ++c) {
        out << "\n// " << specs[c].number << ": read by " << specs[c].readers << "\n";
        out << "const double WaveshapingTables::" << specs[c].symbol << "[256] = {\n";
        for (int i = 0; i < kSize; i += 4) {
            out << "   ";
            for (int k = i; k < i + 4; ++k)
                out << " " << formatDouble(curves[c].samples[k]) << ",";
            out << "\n";
        }
        out << "};\n";
    }
    out << "\nconst double* const WaveshapingTables::s_SourceCurves[WaveshapingTables::c_numCurves] = {\n";
    for (const Spec& spec : specs)
        out << "    " << spec.symbol << ",\n";
    out << "};\n\n} // namespace QZ::DSP\n";
    return out.str();
}

constexpr const char* kTableBegin = "<!-- anchor table: written by korvane-curvegen -->\n";
constexpr const char* kTableEnd = "<!-- end of anchor table -->\n";

std::string shortDouble(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", x);
    return text;
}

std::string fixed(double x, int digits)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", digits, x);
    return text;
}

std::string anchorTable(const std::vector<Spec>& specs, const std::vector<Designed>& curves)
{
    std::ostringstream out;
    out << kTableBegin;
    out << "\n| # | symbol | kind | v[0] | v[128] | v[255] | operating point | index | implied | curve reads | off |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (size_t c = 0; c < specs.size(); ++c) {
        const Spec& spec = specs[c];
        const Samples& v = curves[c].samples;
        std::string kind;
        switch (spec.kind) {
        case Kind::eTube:
            kind = spec.flatLo > 0 || spec.flatHi < kLast ? "tube, plateau" : "tube";
            break;
        case Kind::ePower:
            kind = "power, p " + fixed(curves[c].exponent, 3);
            break;
        case Kind::eClipper:
            kind = "clipper";
            break;
        case Kind::eDiodeCurrent:
            kind = "diode current";
            break;
        }
        std::vector<std::pair<const Anchor*, std::string>> rows;
        for (const Anchor& a : spec.hard)
            rows.push_back({&a, "met"});
        for (const Anchor& a : spec.soft)
            rows.push_back({&a, "fitted"});
        for (size_t k = 0; k < spec.ignored.size(); ++k)
            rows.push_back({&spec.ignored[k], "not met: " + spec.ignoredWhy[k]});
        const std::string head = "| " + std::to_string(spec.number) + " | `" + spec.symbol + "` | " + kind + " | " +
                                 shortDouble(spec.v0) + " | " + shortDouble(spec.v128) + " | " +
                                 shortDouble(spec.v255) + " | ";
        if (rows.empty()) {
            out << head << "none | | | | |\n";
            continue;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            const Anchor& a = *rows[r].first;
            const double reads = readTable(v, a.index);
            const double off = 100.0 * (reads - a.value) / a.value;
            out << (r == 0 ? head : "| | | | | | | ") << a.source << " (" << rows[r].second << ") | "
                << fixed(a.index, 3) << " | " << fixed(a.value, 6) << " | " << fixed(reads, 6) << " | "
                << fixed(off, 2) << " % |\n";
        }
    }
    out << "\n" << kTableEnd;
    return out.str();
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Replaces the marked anchor table inside the design document.
bool withTable(const std::string& document, const std::string& table, std::string& result)
{
    const size_t begin = document.find(kTableBegin);
    const size_t end = document.find(kTableEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return false;
    result = document.substr(0, begin) + table + document.substr(end + std::string(kTableEnd).size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: %s --write|--check <source root>\n", argv[0]);
        return 2;
    }
    const bool write = std::string(argv[1]) == "--write";
    const std::string root = argv[2];

    const std::vector<Spec> specs = curveSpecs();
    std::vector<Designed> curves;
    for (const Spec& spec : specs) {
        curves.push_back(design(spec));
        verify(spec, curves.back().samples);
    }

    const std::string dataPath = root + "/dsp/src/WaveshapingCurves_DSP.cpp";
    const std::string docsPath = root + "/docs/curves.md";
    const std::string data = dataFile(specs, curves);
    std::string document;
    std::string documentWithTable;
    if (!readFile(docsPath, document) || !withTable(document, anchorTable(specs, curves), documentWithTable)) {
        std::fprintf(stderr, "%s has no anchor table markers\n", docsPath.c_str());
        return 2;
    }

    if (write) {
        if (!writeFile(dataPath, data) || !writeFile(docsPath, documentWithTable)) {
            std::fprintf(stderr, "cannot write under %s\n", root.c_str());
            return 2;
        }
        return 0;
    }
    std::string committed;
    int result = 0;
    if (!readFile(dataPath, committed) || committed != data) {
        std::fprintf(stderr, "%s differs from the generator's output; run korvane-curvegen --write\n",
                     dataPath.c_str());
        result = 1;
    }
    if (document != documentWithTable) {
        std::fprintf(stderr, "the anchor table of %s differs from the generator's output\n", docsPath.c_str());
        result = 1;
    }
    return result;
}
