// The cabinet simulation kernel of the cabinet head: up to eight miked
// cabinets, each a 23-section pole/zero filter chosen by cabinet, microphone
// and position (docs/cabinets.md), with distance delay, a bass and treble
// shelf, volume, pan, phase and a send into a shared room of two multi-tap
// delay lines.
#pragma once

#include "dsp/src/EffectBase_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class VaneCabinet : public EffectKernel<VaneCabinet> {
public:
    // Vocabulary and table sizes.
    static constexpr int c_iNumCabTypes = 26;
    static constexpr int c_iNumMics = 5;
    static constexpr int c_iNumMicPositions = 5;
    static constexpr int c_iDIType = 25;      // the D.I. box: no cabinet at all
    static constexpr int c_iMapSize = c_iNumCabTypes * c_iNumMics * c_iNumMicPositions;
    static constexpr int c_iNumFilterRows = 454;
    static constexpr int c_iNumSections = 23;  // cabinet sections per row
    static constexpr int c_iFloatsPerRow = c_iNumSections * 8 + 1; // sections, then the row gain
    static constexpr int c_iImpedanceFloats = 24;
    static constexpr int c_iNumSlots = 8;

    // Row of s_CabFilterPZ per type x 25 + microphone x 5 + position.
    static const int32_t s_CabFilterMap[c_iMapSize];
    // 454 rows of 23 sections (zero 1, zero 2, pole 1, pole 2 as real and
    // imaginary parts in hertz) and a gain.
    alignas(16) static const float s_CabFilterPZ[c_iNumFilterRows * c_iFloatsPerRow];
    // Per cabinet type the speaker load handed to the amplifier above.
    alignas(16) static const float s_CabImpedancePZ[c_iNumCabTypes * c_iImpedanceFloats];

    // The filter row for a triple; arguments outside the vocabulary are
    // clamped into it.
    static int getFilterRow(int type, int mic, int pos);
    // The speaker-load row of a cabinet type (24 floats), clamped into 0..25.
    static const float* getImpedanceRow(int type);
    // The row gain with the kernel's sign rules for the type and microphone.
    static float getSignedRowGain(int row, int type, int mic);

    // One section (eight floats) by the bilinear transform with warp constant
    // c (hertz): the four coefficients of y = x + b1 x1 + b2 x2 - a1 y1 - a2 y2
    // (denominator stored negated), and the section's gain factor multiplied
    // into gain.
    static void convertPZ2ab(const float* section, float warp, float& b1, float& b2, float& negA1, float& negA2,
                             float& gain);

    // Display texts of normalised values.
    static void getCabTypeString(float value, std::string& text);
    static void getMicTypeString(float value, std::string& text);
    static void getMicPosString(float value, std::string& text);
    static void getVolumeString(float value, std::string& text);
    static void getMasterVolumeString(float value, std::string& text);
    static void getEQString(float value, std::string& text);
    static void getDistanceString(float value, std::string& text);
    static void getSizeString(float value, std::string& text);

    // Size factor of a normalised value: -3.098 dB to +3.098 dB as a gain,
    // 0.7 to 1 / 0.7.
    static float sizeFromNormed(float x);

    void updateRateDependantValues() override {}
    void processBuffer(const float* const*, float**, int) {}
    void onControlRate() {}
};

} // namespace QZ::DSP
