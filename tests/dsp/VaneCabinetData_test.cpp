// The cabinet filter model: map look-ups, the sign rules, the section
// conversion against the exact bilinear image, texts, and the stored data:
// stable, levelled, distinct, and shaped as docs/cabinets.md designs it.
#include "dsp/src/VaneCabinet_DSP.h"
#include "tests/dsp/CabinetResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>

namespace VaneCabinetData_test {

using QZ::DSP::VaneCabinet;
using korvane_test::cabinetProfiles;
using korvane_test::cabinetRowDb;
using korvane_test::logGrid;

namespace {

// The one row of the direct box, type 25, whatever the microphone and position.
constexpr int kDIRow = 433;

// A row is 23 sections of 8 floats followed by the row gain as its last float. The row number is
// not checked here, so it must lie in 0..kNumFilterRows - 1.
const float* rowData(int row) { return VaneCabinet::s_CabFilterPZ + row * VaneCabinet::kFloatsPerRow; }

// Types 0 to 14 are the guitar cabinets. Loops that stop at type 20 treat 15 to 20 as the bass
// cabinets and leave out the rotators and the direct box.
bool isGuitar(int type) { return type <= 14; }
bool hasHorn(int type) { return type == 16 || type == 17 || type == 18 || type == 20; }
// A closed cabinet has no row of its own at position 4 and repeats position 3 there. Of types 0 to
// 20, those not listed here have a separate rear or horn row.
bool isClosed(int type) { return type == 7 || (type >= 10 && type <= 15) || type == 19; }

// Mean level in dB over a band of a row at 44.1 kHz, size 1.
double band(int row, double lo, double hi) { return cabinetProfiles()[row].band(lo, hi); }

// A difference of two bands, so the overall level of a row cancels and only its shape counts. The
// same holds for bassWeight.
double brightness(int row) { return band(row, 3000, 6000) - band(row, 300, 1500); }
double bassWeight(int row) { return band(row, 80, 200) - band(row, 300, 1500); }

} // namespace

// --- Map --------------------------------------------------------------------

TEST(CabinetMap, LooksUpTheRowsOfEachKindOfCabinet)
{
    // The expected rows show the layout. Type 7 starts at row 0 with four positions per
    // microphone, so microphone 3 at position 2 is 3 x 4 + 2 = 14. Type 0 starts at 246, and its
    // shared rear row 262 sits between microphones 3 and 4, which is why microphone 4 at position
    // 1 is 263 + 1 = 264. For type 16 the horn row follows the twenty others: 412 + 20 = 432. The
    // two rotator cases fit five rows per type.
    struct Case {
        int type, mic, pos, row;
    };
    const Case cases[] = {
        {0, 0, 0, 246}, {0, 2, 3, 257}, {0, 4, 1, 264}, {0, 1, 4, 262}, // open back: one shared rear row
        {7, 0, 0, 0},   {7, 3, 2, 14},  {13, 4, 4, 39},                  // closed
        {16, 0, 0, 412}, {16, 3, 4, 432}, {20, 4, 3, 389},                // bass with horn
        {21, 0, 2, 441}, {23, 4, 4, 453},                                 // rotating speakers
        {25, 3, 2, kDIRow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VaneCabinet::getFilterRow(c.type, c.mic, c.pos), c.row) << c.type << " " << c.mic << " " << c.pos;
}

TEST(CabinetMap, RotatorsIgnoreTheMicClosedCabinetsRepeatPositionThreeDIEverywhere)
{
    // Counts how often each row is picked over the whole vocabulary. A count of zero would mean
    // stored data that no setting can reach.
    std::vector<int> reached(VaneCabinet::kNumFilterRows, 0);
    for (int type = 0; type < VaneCabinet::kNumCabTypes; ++type) {
        for (int mic = 0; mic < 5; ++mic) {
            for (int pos = 0; pos < 5; ++pos) {
                const int row = VaneCabinet::getFilterRow(type, mic, pos);
                // The range is asserted before the row is used as an index into the counters.
                ASSERT_GE(row, 0);
                ASSERT_LT(row, VaneCabinet::kNumFilterRows);
                ++reached[row];
                if (type >= 21 && type <= 24) {
                    EXPECT_EQ(row, VaneCabinet::getFilterRow(type, 0, pos));
                }
                if (isClosed(type) && pos == 4) {
                    EXPECT_EQ(row, VaneCabinet::getFilterRow(type, mic, 3));
                }
                if (type == 25) {
                    EXPECT_EQ(row, kDIRow);
                }
            }
        }
    }
    for (int row = 0; row < VaneCabinet::kNumFilterRows; ++row)
        EXPECT_GT(reached[row], 0) << "row " << row << " is never selected";
}

TEST(CabinetMap, IndicesOutsideTheVocabularyAreClamped)
{
    EXPECT_EQ(VaneCabinet::getFilterRow(-3, -1, -9), VaneCabinet::getFilterRow(0, 0, 0));
    // Type 40 is clamped to 25, the direct box.
    EXPECT_EQ(VaneCabinet::getFilterRow(40, 7, 7), kDIRow);
    // A load row has 24 floats, so type 99, clamped to 25, starts 600 floats into the table.
    EXPECT_EQ(VaneCabinet::getImpedanceRow(99), VaneCabinet::s_CabImpedancePZ + 25 * 24);
}

// The polarity depends on the type and the microphone. Microphone 4 inverts types 2 and 14 but not
// 8; type 9 is inverted with microphones 0 and 3 and upright with 4; the rotators 21 and 24 are
// inverted with the microphones tried here.
TEST(CabinetMap, SignRules)
{
    struct Case {
        int type, mic;
        bool inverted;
    };
    const Case cases[] = {
        {2, 4, true},  {0, 3, false}, {14, 4, true}, {8, 4, false}, {9, 0, true},  {9, 3, true},
        {9, 4, false}, {21, 0, true}, {24, 2, true}, {15, 4, false}, {20, 4, false}, {25, 4, false},
    };
    for (const Case& c : cases) {
        const int row = VaneCabinet::getFilterRow(c.type, c.mic, 0);
        // Stored gains can be negative themselves, as in row 0, so the test compares with plus or
        // minus the stored value and not with a fixed sign.
        const float stored = rowData(row)[VaneCabinet::kFloatsPerRow - 1];
        EXPECT_EQ(VaneCabinet::getSignedRowGain(row, c.type, c.mic), c.inverted ? -stored : stored)
            << c.type << " " << c.mic;
    }
}

// --- Section conversion -----------------------------------------------------

namespace {

using Cx = std::complex<double>;

// The digital section times its gain factor at frequency f, against the
// analog section at the warped frequency c tan(pi f / fs): the bilinear
// transform makes them equal.
void expectBilinear(const float* s, const Cx& z1, const Cx& z2, const Cx& p1, const Cx& p2, int order, double fs)
{
    // The factor is 1 / pi, so the warp constant is fs / pi, 14037.5 at 44.1 kHz. That is the
    // usual 2 fs divided by 2 pi, which lets the poles and zeros stay in hertz.
    const float warp = static_cast<float>(fs * 0.318309873);
    // convertPZ2ab multiplies the section's factor into this value, so it has to start at 1 for
    // the factor to be read on its own.
    float b1, b2, a1, a2, gain = 1.0f;
    VaneCabinet::convertPZ2ab(s, warp, b1, b2, a1, a2, gain);
    // When a zero cancels a pole the section drops an order, and the coefficients of the lost
    // order must be exactly zero, not just small.
    if (order < 2) {
        EXPECT_EQ(b2, 0.0f);
        EXPECT_EQ(a2, 0.0f);
    }
    if (order == 0) {
        EXPECT_EQ(b1, 0.0f);
        EXPECT_EQ(a1, 0.0f);
        EXPECT_EQ(gain, 1.0f);
        return;
    }
    for (double f : {30.0, 200.0, 1000.0, 5000.0, 15000.0}) {
        // This is z^-1 on the unit circle at frequency f.
        const Cx zi = std::polar(1.0, -2.0 * M_PI * f / fs);
        // The feedback coefficients carry the opposite sign to the usual textbook form: the
        // denominator is 1 - a1 z^-1 - a2 z^-2.
        const Cx digital = double(gain) * (1.0 + double(b1) * zi + double(b2) * zi * zi) /
                           (1.0 - double(a1) * zi - double(a2) * zi * zi);
        // The warped frequency is slightly above f: at 44.1 kHz, 1000 Hz becomes 14037.5 x
        // tan(0.07124) = 1001.7 Hz.
        const Cx x(0.0, double(warp) * std::tan(M_PI * f / fs));
        Cx analog = (x - z1) / (x - p1);
        if (order == 2)
            analog *= (x - z2) / (x - p2);
        // The difference is taken between complex values, so an error in phase fails just as one
        // in level does.
        EXPECT_NEAR(std::abs(digital - analog) / std::abs(analog), 0.0, 2e-4) << f << " Hz";
    }
}

} // namespace

TEST(CabinetConvert, MatchesTheExactBilinearImage)
{
    // Conjugate pairs, real pairs, a zero in the right half-plane.
    const float peak[8] = {-300, 900, -300, -900, -100, 950, -100, -950};
    expectBilinear(peak, {-300, 900}, {-300, -900}, {-100, 950}, {-100, -950}, 2, 44100);
    // The zero at +3.2e6 is the one in the right half-plane. A zero may lie there without harm to
    // stability; a pole may not.
    const float real[8] = {3.2e6f, 0, -33.36f, 0, -144, 0, -1310, 0};
    expectBilinear(real, {3.2e6, 0}, {-33.36, 0}, {-144, 0}, {-1310, 0}, 2, 48000);
    // Section 10 of row 0 has its poles near 54 kHz, above half of the lower rates. At 192 kHz the
    // warp constant is about 61115 and the pair lies inside the band.
    expectBilinear(rowData(0) + 8 * 10, {-1293.266, 51506.39}, {-1293.266, -51506.39}, {-3335.567, 54270.37},
                   {-3335.567, -54270.37}, 2, 192000);
}

TEST(CabinetConvert, CancelsEqualZerosAndPoles)
{
    // Cancelling roots are complex (e), the surviving ones real, so that the
    // surviving first-order section is an exact bilinear image.
    const Cx a(-100, 200), b(-500, 0), c(-2000, 0), d(-50, 0), e(-3000, 4000);
    // Packs four roots into the stored order. The cancelling root e comes without its conjugate,
    // which real coefficients could not express, so a cancellation that left part of it behind
    // would show up as an error in the response.
    auto section = [](Cx z1, Cx z2, Cx p1, Cx p2) {
        return std::vector<float>{float(z1.real()), float(z1.imag()), float(z2.real()), float(z2.imag()),
                                  float(p1.real()), float(p1.imag()), float(p2.real()), float(p2.imag())};
    };
    // zero 2 = pole 2: zero 1 over pole 1 remains.
    expectBilinear(section(b, e, d, e).data(), b, {}, d, {}, 1, 44100);
    // zero 1 = pole 2: zero 2 over pole 1.
    expectBilinear(section(e, b, c, e).data(), b, {}, c, {}, 1, 44100);
    // zero 2 = pole 1: zero 1 over pole 2.
    expectBilinear(section(c, e, e, d).data(), c, {}, d, {}, 1, 44100);
    // zero 1 = pole 1: zero 2 over pole 2.
    expectBilinear(section(e, b, e, c).data(), b, {}, c, {}, 1, 44100);
    // Both pairs cancel, and an empty section: order 0, gain untouched.
    expectBilinear(section(a, e, e, a).data(), {}, {}, {}, {}, 0, 44100);
    // Zeros and poles all at the origin are equal in pairs, so an empty section reduces to order 0
    // by the same rule and passes the signal unchanged.
    const float empty[8] = {};
    expectBilinear(empty, {}, {}, {}, {}, 0, 44100);
}

TEST(CabinetConvert, PolesKeepTheMinimumDampingExceptAtTheOrigin)
{
    // size 0.7 at 44.1 kHz: damping 0.7 x 44100 x 0.318309873 x 0.0003 = 2.948 Hz.
    const double d = double(0.7f * 44100.0f * 0.318309873f) * 0.0003;
    // The pole real parts of -1 and +2 both lie to the right of -2.948, so each is moved there.
    // The imaginary parts stay at 60 and -60.
    const float s[8] = {-40, 70, -40, -70, -1.0f, 60, 2.0f, -60};
    const float warp = 0.7f * 44100.0f * 0.318309873f;
    float b1, b2, a1, a2, gain = 1.0f;
    VaneCabinet::convertPZ2ab(s, warp, b1, b2, a1, a2, gain);
    // Both poles (one in the right half-plane) land at -d: the denominator
    // is that of -d +- 60j.
    float e1, e2, c1, c2, g2 = 1.0f;
    // The same section with the damping already applied. If the conversion clamps as expected,
    // this one passes through unchanged and both give the same coefficients.
    const float damped[8] = {-40, 70, -40, -70, float(-d), 60, float(-d), -60};
    VaneCabinet::convertPZ2ab(damped, warp, e1, e2, c1, c2, g2);
    EXPECT_FLOAT_EQ(a1, c1);
    EXPECT_FLOAT_EQ(a2, c2);
    EXPECT_FLOAT_EQ(gain, g2);

    // A pole at the origin stays there: the denominator keeps the root z = 1.
    const float origin[8] = {-40, 0, -90, 0, 0, 0, -300, 0};
    VaneCabinet::convertPZ2ab(origin, warp, b1, b2, a1, a2, gain);
    // This is the denominator at z = 1. It vanishes when a pole sits at zero frequency, which the
    // minimum damping would have prevented.
    EXPECT_NEAR(1.0 - a1 - a2, 0.0, 1e-6);
}

// The same section is converted twice with different starting gains. The result must scale with
// the start, because a row is converted section by section with one running gain.
TEST(CabinetConvert, GainFactorMultipliesTheRunningGain)
{
    const float s[8] = {-100, 0, -200, 0, -400, 0, -800, 0};
    float b1, b2, a1, a2, one = 1.0f, three = 3.0f;
    VaneCabinet::convertPZ2ab(s, 14037.0f, b1, b2, a1, a2, one);
    VaneCabinet::convertPZ2ab(s, 14037.0f, b1, b2, a1, a2, three);
    EXPECT_FLOAT_EQ(three, 3.0f * one);
    // (c + 100)(c + 200) / ((c + 400)(c + 800)) at c = 14037
    EXPECT_NEAR(one, (14137.0 * 14237.0) / (14437.0 * 14837.0), 1e-6);
}

// --- Texts ------------------------------------------------------------------

TEST(CabinetTexts, VocabularyAtOneAndFifthAndBeyond)
{
    std::string t;
    struct Case {
        // The text functions share this signature, so one table can hold them along with the knob
        // position and the expected text.
        void (*text)(float, std::string&);
        float x;
        const char* expected;
    };
    // The numbers pin down the curves. Distance fits 5 x squared, giving 1.25 m at 0.5. Size fits
    // 0.7 to the power 1 - 2x: 0.7 at 0, 1 at the middle and 1 / 0.7 = 1.429 at 1, shown as
    // +42.9%.
    const Case cases[] = {
        {VaneCabinet::getCabTypeString, 1.0f, "D.I.-BOX"},   {VaneCabinet::getMicTypeString, 1.0f, "TUBE CONDENS."},
        {VaneCabinet::getMicPosString, 1.0f, "Back/Horn"},   {VaneCabinet::getCabTypeString, 0.2f, "2x12 BRIT 60s"},
        {VaneCabinet::getMicTypeString, 0.2f, "DYNAMIC 57"}, {VaneCabinet::getMicPosString, 0.2f, "ON AXIS"},
        {VaneCabinet::getCabTypeString, 1.04f, ""},          {VaneCabinet::getMicTypeString, 1.3f, ""},
        {VaneCabinet::getVolumeString, 0.5f, " +0.0dB"},     {VaneCabinet::getVolumeString, 0.25f, "-10.0dB"},
        {VaneCabinet::getMasterVolumeString, 0.0f, "-30.0dB"}, {VaneCabinet::getEQString, 1.0f, "+15.0dB"},
        {VaneCabinet::getDistanceString, 1.0f, "5.00 m"},    {VaneCabinet::getDistanceString, 0.5f, "1.25 m"},
        {VaneCabinet::getSizeString, 0.0f, "-30.0%"},        {VaneCabinet::getSizeString, 0.5f, "+0.0%"},
        {VaneCabinet::getSizeString, 1.0f, "+42.9%"},
    };
    for (const Case& c : cases) {
        // Starts from old content, so a function that appends to the string or leaves it alone
        // fails.
        t = "old";
        c.text(c.x, t);
        EXPECT_EQ(t, c.expected) << c.x;
    }
}

// --- Stored data ------------------------------------------------------------

TEST(CabinetData, GivenValuesAreExact)
{
    // Sections 0, 1, 10 and 22 are compared at offsets 0, 8, 80 and 176. The comparison is exact,
    // so editing or reordering these values in the table shows at once.
    const float* r0 = rowData(0);
    EXPECT_EQ(r0[VaneCabinet::kFloatsPerRow - 1], -0.000684236f);
    const float s0[8] = {2.6563f, 53.3231f, 2.6563f, -53.3231f, -8.3267f, 60.631f, -8.3267f, -60.631f};
    const float s1[8] = {0, 0.0074f, 0, -0.0074f, -33.6342f, 125.414f, -33.6342f, -125.414f};
    const float s10[8] = {-1293.266f, 51506.39f, -1293.266f, -51506.39f, -3335.567f, 54270.37f, -3335.567f, -54270.37f};
    const float s22[8] = {3.205676e6f, 0, -33.3598f, 0, -144.0783f, 0, -1309.834f, 0};
    EXPECT_TRUE(std::equal(s0, s0 + 8, r0));
    EXPECT_TRUE(std::equal(s1, s1 + 8, r0 + 8));
    EXPECT_TRUE(std::equal(s10, s10 + 8, r0 + 80));
    EXPECT_TRUE(std::equal(s22, s22 + 8, r0 + 176));

    const float* di = rowData(kDIRow);
    // With 184 zeros each section is empty and reduces to order 0, so the direct box passes the
    // signal at its gain of 1.
    EXPECT_TRUE(std::all_of(di, di + 184, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(di[184], 1.0f);

    // A load row is two resonances of nine floats (two zeros, two poles, a gain), then the coil's
    // zero, pole and gain, and last the output scale.
    const float load0[24] = {0, 0, -100000, 0, -6.0475f, 52.2875f, -6.0475f, -52.2875f, 0.001165035f, 0, 0, -100000,
                             0, -12.4819f, 238.8537f, -12.4819f, -238.8537f, 0.0001200835f, -1042.6166f, 0,
                             -3066.0891f, 0, 2.84714f, 1.0f};
    EXPECT_TRUE(std::equal(load0, load0 + 24, VaneCabinet::getImpedanceRow(0)));
    const float* load25 = VaneCabinet::getImpedanceRow(25);
    // With zeros and poles equal, the resonances have no gain and the coil has gain 1, so the sum
    // is a flat load of 1.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(load25[i], i >= 22 ? 1.0f : 0.0f) << i;
}

TEST(CabinetData, RowsArePairedNonEmptyAndStableAtEveryRateAndSize)
{
    for (int row = 0; row < VaneCabinet::kNumFilterRows; ++row) {
        if (row == kDIRow)
            continue;
        const float* r = rowData(row);
        for (int k = 0; k < VaneCabinet::kNumSections; ++k) {
            const float* s = r + 8 * k;
            ASSERT_FALSE(std::all_of(s, s + 8, [](float v) { return v == 0.0f; })) << row << "/" << k;
            // Offset 0 holds the zeros and offset 4 the poles. Two roots give real coefficients
            // only as exact conjugates or as two real values, which is why the check uses equality
            // and no tolerance.
            for (int pair : {0, 4}) {
                const bool conjugate = s[pair] == s[pair + 2] && s[pair + 1] == -s[pair + 3];
                const bool real = s[pair + 1] == 0.0f && s[pair + 3] == 0.0f;
                ASSERT_TRUE(conjugate || real) << row << "/" << k;
            }
            // The stored poles must lie in the left half-plane by themselves, without relying on
            // the minimum damping in the conversion.
            ASSERT_LT(s[4], 0.0f);
            ASSERT_LT(s[6], 0.0f);
        }
        for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
            // The two ends and the middle of the size range, as in the size texts: 0.7, 1 and 1 /
            // 0.7.
            for (float size : {0.7f, 1.0f, 1.0f / 0.7f}) {
                // Begins with the stored row gain and collects the factor of each section in turn,
                // so the value checked after the loop is the one for the whole row.
                float gain = r[VaneCabinet::kFloatsPerRow - 1];
                for (int k = 0; k < VaneCabinet::kNumSections; ++k) {
                    float b1, b2, a1, a2;
                    VaneCabinet::convertPZ2ab(r + 8 * k, size * fs * 0.318309873f, b1, b2, a1, a2, gain);
                    // Stability triangle of 1 - a1 z^-1 - a2 z^-2.
                    ASSERT_TRUE(std::isfinite(b1) && std::isfinite(b2));
                    // Both poles lie inside the unit circle exactly when |a2| < 1 and |a1| < 1 -
                    // a2 in this sign convention.
                    ASSERT_TRUE(std::fabs(a2) < 1.0f && std::fabs(a1) < 1.0f - a2) << row << "/" << k << " at " << fs;
                }
                ASSERT_TRUE(std::isfinite(gain) && gain != 0.0f) << row;
            }
        }
    }
}

// Keeps the loudness steady when the cabinet, microphone or position changes: the highest level
// between 80 Hz and 8 kHz stays within 1 dB of 0. The direct box meets this with its flat gain of
// 1.
TEST(CabinetData, EveryRowPeaksAtTheSameLevel)
{
    for (int row = 0; row < VaneCabinet::kNumFilterRows; ++row)
        EXPECT_NEAR(cabinetProfiles()[row].peak(80, 8000), 0.0, 1.0) << row;
}

TEST(CabinetData, NoTwoRowsShareAResponse)
{
    const auto& grid = korvane_test::CabinetProfile::grid();
    for (int a = 0; a < VaneCabinet::kNumFilterRows; ++a) {
        const auto& da = cabinetProfiles()[a].db();
        for (int b = a + 1; b < VaneCabinet::kNumFilterRows; ++b) {
            const auto& db = cabinetProfiles()[b].db();
            // The largest gap in level between two rows from 100 Hz to 6 kHz. A gap of 1 dB at a
            // single frequency is enough to tell them apart. Polarity plays no part, since levels
            // are compared.
            double apart = 0.0;
            for (size_t i = 0; i < grid.size(); ++i) {
                if (grid[i] >= 100.0 && grid[i] <= 6000.0)
                    apart = std::max(apart, std::fabs(da[i] - db[i]));
            }
            EXPECT_GE(apart, 1.0) << "rows " << a << " and " << b;
        }
    }
}

TEST(CabinetData, GuitarCabinetsRollOffAboveTheirCorner)
{
    const auto& grid = korvane_test::CabinetProfile::grid();
    for (int type = 0; type <= 14; ++type) {
        for (int mic = 0; mic < 5; ++mic) {
            for (int pos = 0; pos < 5; ++pos) {
                const int row = VaneCabinet::getFilterRow(type, mic, pos);
                const auto& db = cabinetProfiles()[row].db();
                // Levels are judged against the row's own mids, so the limits do not depend on its
                // absolute gain.
                const double mids = band(row, 1000, 4000);
                // The last frequency above 3 kHz still within 10 dB of the mids.
                double corner = 3000.0;
                // Later matches overwrite earlier ones, so a dip that recovers does not end the
                // search. If nothing above 3 kHz matches, the corner stays at 3000 and fails the
                // lower limit of 3500.
                for (size_t i = 0; i < grid.size(); ++i) {
                    if (grid[i] >= 3000.0 && db[i] >= mids - 10.0)
                        corner = grid[i];
                }
                EXPECT_GE(corner, 3500.0) << row;
                EXPECT_LE(corner, 10000.0) << row;
                // Above 10 kHz even the highest point must be more than 30 dB below the mids,
                // which rules out a narrow peak up there.
                EXPECT_LT(cabinetProfiles()[row].peak(10000, 16000), mids - 30.0) << row;
            }
        }
    }
}

TEST(CabinetData, BassCabinetsReachDeeper)
{
    for (int mic = 0; mic < 5; ++mic) {
        // Position 4 is left out because it means a rear, horn or repeated row depending on the
        // type.
        for (int pos = 0; pos < 4; ++pos) {
            double deepestGuitar = -1e9, shallowestBass = 1e9;
            for (int type = 0; type <= 20; ++type) {
                const int row = VaneCabinet::getFilterRow(type, mic, pos);
                // Level between 40 and 70 Hz below the row's own peak.
                const double deep = band(row, 40, 70) - cabinetProfiles()[row].peak(80, 8000);
                if (isGuitar(type))
                    deepestGuitar = std::max(deepestGuitar, deep);
                else
                    shallowestBass = std::min(shallowestBass, deep);
            }
            // The weakest bass cabinet must beat the strongest guitar cabinet by more than 3 dB,
            // with the same microphone and position. Comparing averages would let a single cabinet
            // break the order unseen.
            EXPECT_GT(shallowestBass, deepestGuitar + 3.0) << mic << " " << pos;
        }
    }
}

TEST(CabinetData, PositionsRankAsDesigned)
{
    for (int type = 0; type <= 20; ++type) {
        for (int mic = 0; mic < 5; ++mic) {
            // Positions 0 to 3 are on axis, off axis, edge and far.
            const int on = VaneCabinet::getFilterRow(type, mic, 0);
            const int off = VaneCabinet::getFilterRow(type, mic, 1);
            const int edge = VaneCabinet::getFilterRow(type, mic, 2);
            const int far = VaneCabinet::getFilterRow(type, mic, 3);
            EXPECT_GT(brightness(on), brightness(off)) << type << " " << mic;
            EXPECT_GT(brightness(off), brightness(edge)) << type << " " << mic;
            // The far position is ranked against on axis alone, in brightness and in bass. Its
            // order relative to off axis and edge is left open.
            EXPECT_LT(brightness(far), brightness(on)) << type << " " << mic;
            EXPECT_LT(bassWeight(far), bassWeight(on)) << type << " " << mic;
        }
        if (isClosed(type))
            continue;
        // The rear and horn rows are heard with microphone 3.
        const int rear = VaneCabinet::getFilterRow(type, 3, 4);
        // The front row uses microphone 3 as well, so the comparison shows the position and not
        // the microphone.
        const int front = VaneCabinet::getFilterRow(type, 3, 0);
        // A horn makes position 4 brighter and leaner than the front; an open back makes it darker
        // and fuller. The two groups need opposite checks.
        if (hasHorn(type)) {
            EXPECT_GT(brightness(rear), brightness(front)) << type;
            EXPECT_LT(bassWeight(rear), bassWeight(front)) << type;
        } else {
            EXPECT_LT(brightness(rear), brightness(front)) << type;
            EXPECT_GT(bassWeight(rear), bassWeight(front)) << type;
        }
    }
}

TEST(CabinetData, MicrophonesRankAsDesigned)
{
    for (int type = 0; type <= 14; ++type) {
        for (int pos = 0; pos < 4; ++pos) {
            int row[5];
            for (int mic = 0; mic < 5; ++mic)
                row[mic] = VaneCabinet::getFilterRow(type, mic, pos);
            // Each measure is a difference of two bands, so it ignores level: air compares 6-8 kHz
            // with the mids, warmth the low mids with 2-5 kHz, and presence 5-6 kHz with the band
            // around 8 kHz.
            auto air = [](int r) { return band(r, 6000, 8000) - band(r, 500, 2000); };
            auto warmth = [](int r) { return band(r, 200, 500) - band(r, 2000, 5000); };
            auto presence = [](int r) { return band(r, 5000, 6000) - band(r, 7500, 8500); };
            if (pos < 3) { // the dynamics' proximity bass, close to the cone
                EXPECT_GT(bassWeight(row[0]), bassWeight(row[3])) << type << " " << pos;
                EXPECT_GT(bassWeight(row[1]), bassWeight(row[3])) << type << " " << pos;
            }
            EXPECT_GT(presence(row[0]), presence(row[3])) << type << " " << pos;
            for (int mic = 0; mic < 5; ++mic) {
                // The comparison is strict, so a microphone must not be compared with itself.
                // Microphone 3 has to have the most air and microphone 4 the most warmth at each
                // type and position.
                if (mic != 3) {
                    EXPECT_GT(air(row[3]), air(row[mic])) << type << " " << pos << " " << mic;
                }
                if (mic != 4) {
                    EXPECT_GT(warmth(row[4]), warmth(row[mic])) << type << " " << pos << " " << mic;
                }
            }
        }
    }
}

TEST(CabinetData, SizeMovesTheFeaturesDown)
{
    // The strongest peak between 1 and 5 kHz of a few rows, at size 1 and at
    // size 1 / 0.7: it moves down by the factor 0.7.
    const auto grid = logGrid(700, 6000, 1500);
    for (int row : {0, 120, 246, 100, 350}) {
        // Size multiplies the warp constant, so a larger size moves each feature of the row down
        // by the same factor.
        auto peakAt = [&](float size) {
            const auto db = cabinetRowDb(row, 44100.0, size, grid);
            return grid[std::max_element(db.begin(), db.end()) - db.begin()];
        };
        EXPECT_NEAR(peakAt(1.0f / 0.7f) / peakAt(1.0f), 0.7, 0.01) << row;
    }
}

TEST(CabinetData, LoadRowsLieInTheirRangesAndGiveAResonanceBump)
{
    // The four rotators share one load, so types 22 to 24 must repeat row 21.
    const float* r21 = VaneCabinet::getImpedanceRow(21);
    for (int type : {22, 23, 24})
        EXPECT_TRUE(std::equal(r21, r21 + 24, VaneCabinet::getImpedanceRow(type))) << type;
    for (int type = 0; type < 25; ++type) {
        const float* r = VaneCabinet::getImpedanceRow(type);
        // The two resonances start at floats 0 and 9 and have the same form: a zero at the origin,
        // one at -100000, a conjugate pole pair and a gain.
        for (int resonance : {0, 9}) {
            const float* q = r + resonance;
            EXPECT_EQ(q[0], 0.0f);
            EXPECT_EQ(q[1], 0.0f);
            EXPECT_EQ(q[2], -100000.0f);
            EXPECT_EQ(q[3], 0.0f);
            EXPECT_EQ(q[4], q[6]);
            EXPECT_EQ(q[5], -q[7]);
            EXPECT_GE(q[8], 0.0001f);
            EXPECT_LE(q[8], 0.031f);
        }
        // Ranges for the real and imaginary part of the first resonance's pole. The next lines do
        // the same for the second resonance, the coil's zero, its pole and its gain. For type 0
        // the pole is -6.05 + 52.29j.
        EXPECT_TRUE(r[4] <= -3.49f && r[4] >= -10.46f && r[5] >= 31.8f && r[5] <= 120.3f) << type;
        EXPECT_TRUE(r[13] <= -1.65f && r[13] >= -853.1f && r[14] >= 17.6f && r[14] <= 1916.9f) << type;
        EXPECT_TRUE(r[18] <= -710.8f && r[18] >= -6975.2f && r[19] == 0.0f) << type;
        EXPECT_TRUE(r[20] <= -1566.6f && r[20] >= -15210.6f && r[21] == 0.0f) << type;
        EXPECT_TRUE(r[22] >= 1.1865f && r[22] <= 3.0577f) << type;
        EXPECT_EQ(r[23], 1.0f);

        // The load as an amplifier sums it: two resonances and the coil. Its
        // largest value below 200 Hz lies at the first resonance and stands
        // well above the level at 1 kHz.
        auto load = [r](double f) {
            // The roots are in hertz, so s is j f without a factor of 2 pi.
            const Cx s(0.0, f);
            auto resonance = [&s](const float* q) {
                return double(q[8]) * (s - Cx(q[0], q[1])) * (s - Cx(q[2], q[3])) /
                       ((s - Cx(q[4], q[5])) * (s - Cx(q[6], q[7])));
            };
            // The three parts are added as complex values before the magnitude is taken, so their
            // phases count.
            return std::abs(resonance(r) + resonance(r + 9) + double(r[22]) * (s - Cx(r[18], r[19])) / (s - Cx(r[20], r[21])));
        };
        double best = 0.0, bestF = 0.0;
        for (double f : logGrid(20, 200, 400)) {
            if (load(f) > best) {
                best = load(f);
                bestF = f;
            }
        }
        // The imaginary part of the pole gives the resonance frequency. For type 0 the maximum has
        // to lie within 3 per cent of 52.3 Hz, about 1.6 Hz to either side.
        EXPECT_NEAR(bestF, r[5], 0.03 * r[5]) << type;
        // More than 12 dB means that the load at resonance is about four times its value at 1 kHz.
        EXPECT_GT(20.0 * std::log10(best / load(1000.0)), 12.0) << type;
    }
}

}  // namespace VaneCabinetData_test
