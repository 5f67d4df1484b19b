// The cabinet data model: builds the cabinet filter map, the 454 cabinet and
// microphone filter rows and the 26 speaker-load rows from a small set of
// per-cabinet, per-microphone and per-position design values, and writes them
// as the C++ source that the cabinet kernel compiles. docs/cabinets.md
// describes the design.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane_tools::cabinets {

constexpr int kNumTypes = 26;
constexpr int kNumMics = 5;
constexpr int kNumPositions = 5;
constexpr int kMapSize = kNumTypes * kNumMics * kNumPositions; // 650
constexpr int kNumRows = 454;
constexpr int kNumSections = 23;
constexpr int kFloatsPerRow = kNumSections * 8 + 1; // 185: sections, then the row gain
constexpr int kLoadFloats = 24;
constexpr int kDIType = 25;
constexpr int kDIRow = 433;

// A zero or pole in hertz: a point of the Laplace variable divided by 2 pi.
struct Root {
    double re = 0.0;
    double im = 0.0;
};

// Two zeros and two poles; the stored order of the eight floats.
struct Section {
    Root z1, z2, p1, p2;
};

struct Row {
    std::array<Section, kNumSections> sections{};
    double gain = 0.0;
};

// Row number per type x 25 + microphone x 5 + position.
std::array<int32_t, kMapSize> buildFilterMap();

// All 454 rows as the kernel stores them (185 floats each).
std::vector<float> buildFilterRows();

// The 26 speaker-load rows (24 floats each).
std::vector<float> buildImpedanceRows();

// The analog response of a stored row (185 floats) at f hertz, warped as the
// bilinear transform at sample rate fs and size factor 1 warps it.
std::complex<double> rowResponse(const float* row, double f, double fs);

// The generated source file, byte for byte.
std::string writeDataSource();

} // namespace korvane_tools::cabinets
