#include "dsp/src/VaneCabinet_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

const char* const kCabTypeTexts[VaneCabinet::c_iNumCabTypes] = {
    "1x12 TWEED ALNICO", "1x12 CUSTOM",      "2x12 TWEED BLUE",  "2x12 TWEED GREEN", "2x12 TWEED CERAM",
    "2x12 BRIT 60s",     "2x12 CHIEF V-30",  "2x12 CUSTOM",      "2x12 JAZZ",        "4x10 TWEED ALNICO",
    "4x12 UK 60s TALL",  "4x12 UK 60s",      "4x12 UK 80s",      "4x12 UK 70s",      "4x12 VEZAVADEZ",
    "1x15 BASS-PRO",     "1x15 BASS-WR",     "4x10 BASS-PRO",    "4x10 BASS-WR",     "8x10 BASS-PRO",
    "8x10 BASS-WR",      "ROTATOR HORN CLS", "ROTATOR HORN OPN", "ROTATOR BASS CLS", "ROTATOR BASS OPN",
    "D.I.-BOX"};

const char* const kMicTexts[VaneCabinet::c_iNumMics] = {"DYNAMIC 57", "DYNAMIC 421", "DYNAMIC 609",
                                                         "CONDENSER 87", "TUBE CONDENS."};

const char* const kMicPosTexts[VaneCabinet::c_iNumMicPositions] = {"ON AXIS", "OFF AXIS", "EDGE", "FAR",
                                                                    "Back/Horn"};

// 1 / pi as the warp constant takes it.
constexpr double kOneOverPi = 0.318309873;

struct tRoot {
    float re;
    float im;
    bool operator==(const tRoot& o) const { return re == o.re && im == o.im; }
};

// The bilinear image (c + s) / (c - s) of a root s in hertz.
void mapRoot(const tRoot& s, double c, double& re, double& im)
{
    const double sr = s.re;
    const double si = s.im;
    const double d = (c - sr) * (c - sr) + si * si;
    re = (c * c - sr * sr - si * si) / d;
    im = 2.0 * c * si / d;
}

// Real part of (c - z1)(c - z2) / ((c - p1)(c - p2)) for any roots; with one
// pair only, z2 and p2 are passed as c + 1 so that they contribute -1 / -1.
double gainFactor(const tRoot& z1, const tRoot& z2, const tRoot& p1, const tRoot& p2, double c, int order)
{
    auto term = [c](const tRoot& r, double& re, double& im) {
        re = c - r.re;
        im = -static_cast<double>(r.im);
    };
    double nr, ni, dr, di;
    term(z1, nr, ni);
    term(p1, dr, di);
    if (order == 2) {
        double ar, ai, br, bi;
        term(z2, ar, ai);
        term(p2, br, bi);
        const double n2r = nr * ar - ni * ai;
        const double n2i = nr * ai + ni * ar;
        const double d2r = dr * br - di * bi;
        const double d2i = dr * bi + di * br;
        nr = n2r;
        ni = n2i;
        dr = d2r;
        di = d2i;
    }
    const double d = dr * dr + di * di;
    return (nr * dr + ni * di) / d;
}

int clampIndex(int value, int last) { return std::clamp(value, 0, last); }

// The text of a table entry given as a whole number (NaN reads as entry 0);
// the empty text outside the table.
void tableText(std::string& text, const char* const* table, int count, float index)
{
    text.clear();
    if (index != index)
        index = 0.0f;
    if (index >= 0.0f && index < static_cast<float>(count))
        text.append(table[static_cast<int>(index)]);
}

} // namespace

int VaneCabinet::getFilterRow(int type, int mic, int pos)
{
    type = clampIndex(type, c_iNumCabTypes - 1);
    mic = clampIndex(mic, c_iNumMics - 1);
    pos = clampIndex(pos, c_iNumMicPositions - 1);
    return s_CabFilterMap[type * c_iNumMics * c_iNumMicPositions + mic * c_iNumMicPositions + pos];
}

const float* VaneCabinet::getImpedanceRow(int type)
{
    return s_CabImpedancePZ + clampIndex(type, c_iNumCabTypes - 1) * c_iImpedanceFloats;
}

float VaneCabinet::getSignedRowGain(int row, int type, int mic)
{
    float gain = s_CabFilterPZ[row * c_iFloatsPerRow + c_iFloatsPerRow - 1];
    if (type <= 14 && type != 8 && mic == 4)
        gain = -gain;
    if (type == 9)
        gain = -gain;
    if (type >= 21 && type <= 24)
        gain = -gain;
    return gain;
}

void VaneCabinet::convertPZ2ab(const float* section, float warp, float& b1, float& b2, float& negA1,
                               float& negA2, float& gain)
{
    tRoot z1{section[0], section[1]};
    tRoot z2{section[2], section[3]};
    tRoot p1{section[4], section[5]};
    tRoot p2{section[6], section[7]};

    // Cancellation of equal zeros and poles, compared exactly.
    int order = 2;
    if (z2 == p2) {
        order = 1;
    } else if (z1 == p2) {
        z1 = z2;
        order = 1;
    } else if (z2 == p1) {
        p1 = p2;
        order = 1;
    }
    if (z1 == p1) {
        if (order == 2) {
            z1 = z2;
            p1 = p2;
        }
        --order;
    }
    b1 = b2 = negA1 = negA2 = 0.0f;
    if (order == 0)
        return;

    // Every pole keeps at least the damping warp x 0.0003 hertz left of the
    // axis (the origin itself stays).
    const float damping = static_cast<float>(static_cast<double>(warp) * 0.0003);
    for (tRoot* p : {&p1, &p2}) {
        if (p->re == 0.0f && p->im == 0.0f)
            continue;
        p->re = -std::fabs(p->re);
        if (-p->re < damping)
            p->re = -damping;
    }

    const double c = warp;
    double z1r, z1i, p1r, p1i;
    mapRoot(z1, c, z1r, z1i);
    mapRoot(p1, c, p1r, p1i);
    if (order == 1) {
        b1 = static_cast<float>(-z1r);
        negA1 = static_cast<float>(p1r);
    } else {
        double z2r, z2i, p2r, p2i;
        mapRoot(z2, c, z2r, z2i);
        mapRoot(p2, c, p2r, p2i);
        b1 = static_cast<float>(-(z1r + z2r));
        b2 = static_cast<float>(z1r * z2r - z1i * z2i);
        negA1 = static_cast<float>(p1r + p2r);
        negA2 = static_cast<float>(-(p1r * p2r - p1i * p2i));
    }
    gain = static_cast<float>(gain * gainFactor(z1, z2, p1, p2, c, order));
}

float VaneCabinet::sizeFromNormed(float x)
{
    return ExpTable::getGainFromDB(6.1960783f * x - 3.0980392f);
}

void VaneCabinet::getCabTypeString(float value, std::string& text)
{
    tableText(text, kCabTypeTexts, c_iNumCabTypes, std::floor(25.0f * value + 0.5f)); // the nearest
}

void VaneCabinet::getMicTypeString(float value, std::string& text)
{
    tableText(text, kMicTexts, c_iNumMics, std::trunc(4.0f * value));
}

void VaneCabinet::getMicPosString(float value, std::string& text)
{
    tableText(text, kMicPosTexts, c_iNumMicPositions, std::trunc(4.0f * value));
}

void VaneCabinet::getVolumeString(float value, std::string& text) { formatNumber(text, "%+5.1fdB", 40.0f * value - 20.0f); }

void VaneCabinet::getMasterVolumeString(float value, std::string& text)
{
    formatNumber(text, "%+5.1fdB", 30.0f * value - 30.0f);
}

void VaneCabinet::getEQString(float value, std::string& text) { formatNumber(text, "%+5.1fdB", 30.0f * value - 15.0f); }

void VaneCabinet::getDistanceString(float value, std::string& text)
{
    formatNumber(text, "%4.2f m", 5.0f * value * value);
}

void VaneCabinet::getSizeString(float value, std::string& text)
{
    formatNumber(text, "%+4.1f%%", (sizeFromNormed(value) - 1.0f) * 100.0f);
}

} // namespace QZ::DSP
