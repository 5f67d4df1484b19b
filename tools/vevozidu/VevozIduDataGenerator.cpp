// korvane-vevozidu-data: designs the data of the VevozIdu kernel and writes it
// as dsp/src/VaneVevozIduData_DSP.h:
// - the knob tapers, sixth-degree polynomials: an audio taper for the two
//   volumes that meets the linear law 11.118749037824555 x v at the 0.045
//   knee (the gain 1/(2 - taper) equals 0.045 x 11.118749037824555 there),
//   and a loaded linear taper for the tone;
// - the equaliser's weights and corners as polynomials in the tapers, least-
//   squares fits of the small RC networks they stand for;
// - the resume map: the stages' idle plates solved on the waveshaping curves
//   and the power stage's index offset at which the reservoir holds its idle
//   voltage at the default settings (B+ = 595).
//
//   korvane-vevozidu-data --write <root>   writes the header under the root
//   korvane-vevozidu-data --check <root>   exits 1 when the committed one differs
//
// The arithmetic is plain IEEE double (no fused multiply-adds, see
// CMakeLists.txt), so the output does not depend on the build.
#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/VevozIduDesign_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace design = QZ::DSP::VevozIduDesign;

using Poly = std::vector<double>; // coefficients of x^0, x^1, ...

constexpr double kPi = 3.14159265358979323846;
constexpr int kFitPoints = 401;

Poly multiply(const Poly& a, const Poly& b)
{
    Poly r(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            r[i + j] += a[i] * b[j];
    return r;
}

Poly add(Poly a, const Poly& b)
{
    if (a.size() < b.size())
        a.resize(b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

double evaluate(const Poly& p, double x)
{
    double y = 0.0;
    for (size_t i = p.size(); i-- > 0;)
        y = y * x + p[i];
    return y;
}

// Least squares min |A c - b| by Householder QR; A is rows x cols, row-major.
std::vector<double> leastSquares(std::vector<double> a, std::vector<double> b, int rows, int cols)
{
    for (int k = 0; k < cols; ++k) {
        double norm = 0.0;
        for (int i = k; i < rows; ++i)
            norm += a[i * cols + k] * a[i * cols + k];
        norm = std::sqrt(norm);
        const double alpha = a[k * cols + k] > 0.0 ? -norm : norm;
        std::vector<double> v(rows, 0.0);
        for (int i = k; i < rows; ++i)
            v[i] = a[i * cols + k];
        v[k] -= alpha;
        double vv = 0.0;
        for (int i = k; i < rows; ++i)
            vv += v[i] * v[i];
        if (vv == 0.0)
            continue;
        for (int j = k; j < cols; ++j) {
            double s = 0.0;
            for (int i = k; i < rows; ++i)
                s += v[i] * a[i * cols + j];
            s = 2.0 * s / vv;
            for (int i = k; i < rows; ++i)
                a[i * cols + j] -= s * v[i];
        }
        double s = 0.0;
        for (int i = k; i < rows; ++i)
            s += v[i] * b[i];
        s = 2.0 * s / vv;
        for (int i = k; i < rows; ++i)
            b[i] -= s * v[i];
    }
    std::vector<double> c(cols, 0.0);
    for (int k = cols - 1; k >= 0; --k) {
        double s = b[k];
        for (int j = k + 1; j < cols; ++j)
            s -= a[k * cols + j] * c[j];
        c[k] = s / a[k * cols + k];
    }
    return c;
}

double fitPoint(int i)
{
    return static_cast<double>(i) / (kFitPoints - 1);
}

// The polynomial base(x) + basis(x) q(x) with q of the given degree that
// fits target on [0, 1]; base and basis carry the constraints.
Poly constrainedFit(const std::function<double(double)>& target, const Poly& base, const Poly& basis, int degree)
{
    const int cols = degree + 1;
    std::vector<double> a(kFitPoints * cols);
    std::vector<double> b(kFitPoints);
    for (int i = 0; i < kFitPoints; ++i) {
        const double x = fitPoint(i);
        double power = evaluate(basis, x);
        for (int j = 0; j < cols; ++j) {
            a[i * cols + j] = power;
            power *= x;
        }
        b[i] = target(x) - evaluate(base, x);
    }
    return add(base, multiply(basis, leastSquares(a, b, kFitPoints, cols)));
}

Poly plainFit(const std::function<double(double)>& target, int degree)
{
    return constrainedFit(target, Poly{0.0}, Poly{1.0}, degree);
}

double maxError(const Poly& p, const std::function<double(double)>& target, bool relative)
{
    double worst = 0.0;
    for (int i = 0; i < kFitPoints; ++i) {
        const double x = fitPoint(i);
        const double e = std::fabs(evaluate(p, x) - target(x)) / (relative ? std::fabs(target(x)) : 1.0);
        worst = e > worst ? e : worst;
    }
    return worst;
}

// ---------------------------------------------------------------------------
// Tapers

// The volume's taper at the knee: 1/(2 - taper) = 0.045 x 11.118749037824555.
double kneeTaper()
{
    return 2.0 - 1.0 / (static_cast<double>(design::kVolumeKnee) * design::kKneeSlope);
}

// An audio (logarithmic) law 200^v through 0 and 1, fitted by a sixth-degree
// polynomial that passes exactly through 0, the knee and 1.
Poly volumeTaper()
{
    const double knee = design::kVolumeKnee;
    const double tk = kneeTaper();
    // The quadratic through (0, 0), (knee, tk), (1, 1).
    const double c2 = (tk - knee) / (knee * knee - knee);
    const Poly base{0.0, 1.0 - c2, c2};
    const Poly basis = multiply(multiply(Poly{0.0, 1.0}, Poly{-knee, 1.0}), Poly{-1.0, 1.0});
    return constrainedFit([](double v) { return (std::pow(200.0, v) - 1.0) / 199.0; }, base, basis, 3);
}

// A linear pot loaded at its wiper: v / (1 + 0.3 (1 - v)), exact at 0 and 1.
double toneLaw(double v)
{
    return v / (1.0 + 0.3 * (1.0 - v));
}

Poly toneTaper()
{
    return constrainedFit(toneLaw, Poly{0.0, 1.0}, Poly{0.0, -1.0, 1.0}, 4);
}

// ---------------------------------------------------------------------------
// Equaliser networks, each a function of one taper t in [0, 1]

// Tone tilt about the pivot: treble over bass from -9 dB to +9 dB, the two
// weights summing to 2 (flat at the centre).
double tiltRatio(double t)
{
    return std::pow(10.0, 0.9 * (t - 0.5));
}
double tiltLow(double t)
{
    return 2.0 / (1.0 + tiltRatio(t));
}
double tiltHigh(double t)
{
    return 2.0 * tiltRatio(t) / (1.0 + tiltRatio(t));
}

// The normal channel's top: the volume pot's source resistance t (1 - t) x
// 1 MOhm plus 100 kOhm into 150 pF at the next grid.
double normalCornerHz(double t)
{
    return 1.0 / (2.0 * kPi * (t * (1.0 - t) * 1.0e6 + 1.0e5) * 150.0e-12);
}

// The bright capacitor (120 pF) across the upper part (1 - t) x 1 MOhm of the
// bright volume, with 100 kOhm in series.
double brightCornerHz(double t)
{
    return 1.0 / (2.0 * kPi * ((1.0 - t) * 1.0e6 + 1.0e5) * 120.0e-12);
}

// What the capacitor passes above its corner relative to the wiper's share:
// 5 (+14 dB) with the volume at 0, fading to 1 (no lift) at full volume.
double brightTreble(double t)
{
    return 1.25 / (t + 0.25);
}

// ---------------------------------------------------------------------------
// Resume map

double readCurve(int curve, double index)
{
    const float* c = &QZ::DSP::WaveshapingTables::s_WaveshapingTables[curve * 256].value;
    return QZ::DSP::CurveLookup::read(c, static_cast<float>(index));
}

// The plate share p of a stage at idle: no signal, its cathode at
// k (supply - plate), so it reads its curve at offset - k (1 - p) scale.
double idlePlate(int lane)
{
    const double k = design::kCathodeFactor[lane];
    auto excess = [&](double p) {
        const double index = design::kStageOffset[lane] - k * (1.0 - p) * design::kStageScale[lane];
        return readCurve(design::kStageCurve[lane], index) - p;
    };
    double lo = 0.0;
    double hi = 1.5;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (excess(mid) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The reservoir's share of B+ at idle.
double reservoirShare()
{
    return static_cast<double>(design::kScreenShare) / design::kScreenWeight;
}

// The index offset of the push-pull stage at which both tubes draw the current
// that keeps the reservoir at its idle share at default sag and response:
// the rectified mains parabola above the reservoir, averaged over a mains
// period, charges R B+ (a (1 - s) - a^3 / 3) with a = sqrt(1 - s), which the
// two tubes discharge as 2 |D| I; R / |D| = gain(sag centre).
double powerIndexOffset()
{
    const double bPlus = 0.5 * design::kVariacSpan;
    const double s = reservoirShare();
    const double a = std::sqrt(1.0 - s);
    const double chargeOverDischarge = std::pow(10.0, design::kSagCentre / 20.0);
    const double current = chargeOverDischarge * bPlus * (a * (1.0 - s) - a * a * a / 3.0) / 2.0;
    const double wanted = current / design::kPlateIdle;
    double lo = -255.0;
    double hi = 510.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (readCurve(design::kPowerCurve, mid) < wanted ? lo : hi) = mid;
    }
    const double index = 0.5 * (lo + hi);
    const double bias = 0.5 * design::kBiasPerKnob;
    const double screen = design::kScreenFactor * design::kScreenShare * bPlus;
    return index - (bias + screen) * design::kGridScale / design::kPlateIdle;
}

// ---------------------------------------------------------------------------
// Output

std::string number(double x, bool asFloat)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, asFloat ? "%.9gf" : "%.17g", x);
    std::string text = buffer;
    if (asFloat && text.find_first_of(".e") == std::string::npos)
        text.insert(text.size() - 1, ".0");
    return text;
}

void writeArray(std::ostringstream& out, const char* type, const char* name, const Poly& values, bool asFloat)
{
    out << "inline constexpr " << type << ' ' << name << '[' << values.size() << "] = {";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i == 0 ? "" : ", ") << number(values[i], asFloat);
    out << "};\n";
}

struct Fit {
    const char* name;
    const char* what;
    std::function<double(double)> target;
    int degree;
};

std::string header()
{
    std::ostringstream out;
    out << "// Written by korvane-vevozidu-data (tools/vevozidu); design in docs/vevozidu.md.\n"
           "// Regenerate with korvane-vevozidu-data --write <source root>; do not edit.\n"
           "#pragma once\n\n"
           "namespace QZ::DSP::VevozIduData {\n\n"
           "// Knob tapers, coefficients of v^0 .. v^6: the volumes' audio taper (through\n"
           "// the knee "
        << number(kneeTaper(), false)
        << " at 0.045) and the tone's loaded linear taper.\n";
    const Poly volume = volumeTaper();
    const Poly tone = toneTaper();
    writeArray(out, "float", "kVolumeTaper", volume, true);
    writeArray(out, "float", "kToneTaper", tone, true);
    out << "// Largest distance from the audio law: " << number(maxError(volume, [](double v) {
        return (std::pow(200.0, v) - 1.0) / 199.0; }, false), false)
        << "; from the tone law: " << number(maxError(tone, toneLaw, false), false) << ".\n\n";

    const Fit fits[] = {
        {"kTiltLow", "tilt weight of the low-passes below the pivot (tone taper)", tiltLow, 8},
        {"kTiltHigh", "tilt weight of their complements (tone taper)", tiltHigh, 8},
        {"kNormalCornerHz", "normal channel's top corner in Hz (normal volume taper)", normalCornerHz, 12},
        {"kBrightCornerHz", "bright capacitor's corner in Hz (bright volume taper)", brightCornerHz, 12},
        {"kBrightTreble", "bright capacitor's treble weight (bright volume taper)", brightTreble, 12},
    };
    out << "// Equaliser fits, coefficients of t^0 .. t^n in the taper t, evaluated in\n"
           "// double precision.\n";
    for (const Fit& fit : fits) {
        const Poly p = plainFit(fit.target, fit.degree);
        out << "// The " << fit.what << "; largest relative error "
            << number(maxError(p, fit.target, true), false) << ".\n";
        writeArray(out, "double", fit.name, p, false);
    }
    out << "\n";

    Poly plates;
    for (int lane = 0; lane < 4; ++lane)
        plates.push_back(idlePlate(lane));
    out << "// Resume map at B+ = 595: each stage's idle plate as a share of the stage\n"
           "// supply, the reservoir's share of B+, and the power stage's index offset.\n";
    writeArray(out, "float", "kIdlePlate", plates, true);
    out << "inline constexpr float kReservoirShare = " << number(reservoirShare(), true) << ";\n";
    out << "inline constexpr float kPowerIndexOffset = " << number(powerIndexOffset(), true) << ";\n\n";
    out << "} // namespace QZ::DSP::VevozIduData\n";
    return out.str();
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: %s --write|--check <source root>\n", argv[0]);
        return 2;
    }
    QZ::DSP::WaveshapingTables::init();
    const std::string path = std::string(argv[2]) + "/dsp/src/VaneVevozIduData_DSP.h";
    const std::string text = header();
    if (std::string(argv[1]) == "--write") {
        const std::string temporary = path + ".tmp";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        return 0;
    }
    std::string committed;
    if (!readFile(path, committed) || committed != text) {
        std::fprintf(stderr, "%s differs from the generator's output; run %s --write\n", path.c_str(), argv[0]);
        return 1;
    }
    return 0;
}
