// Driving the equaliser kernels in tests the way the rack does (a control
// tick before each control period), and what their tests measure: impulse
// responses and their magnitude at chosen frequencies, compared with the
// analog prototypes at the bilinear transform's warped frequencies.
#pragma once

#include "dsp/src/ExpTable_DSP.h"
#include "support/DSPStart.h"
#include "tests/dsp/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace korvane_test {

constexpr int kEQPeriod = 128;

// Runs both channels in control periods, each cut into slices of at most
// `slice` frames; a control tick precedes every period.
template <class Kernel>
tStereo runEQ(Kernel& kernel, const std::vector<float>& left, const std::vector<float>& right, int slice = kEQPeriod)
{
    tStereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (size_t done = 0; done < left.size();) {
        if (done % kEQPeriod == 0)
            kernel.onControlRate();
        const size_t periodEnd = (done / kEQPeriod + 1) * kEQPeriod;
        const int n = static_cast<int>(std::min({static_cast<size_t>(slice), left.size() - done, periodEnd - done}));
        const float* in[2] = {left.data() + done, right.data() + done};
        float* o[2] = {out.left.data() + done, out.right.data() + done};
        kernel.processBuffer(in, o, n);
        done += static_cast<size_t>(n);
    }
    return out;
}

// The same input on both channels; the left output.
template <class Kernel>
std::vector<float> runMono(Kernel& kernel, const std::vector<float>& input)
{
    return runEQ(kernel, input, input).left;
}

// A kernel at the rate with the control period of 128: init, rate, the
// settings, resume, and the fade-in run out (the output then follows the
// settings exactly).
template <class Kernel, class Setup>
std::unique_ptr<Kernel> settledEQ(float sampleRate, Setup setup)
{
    startDSPOnce();
    auto kernel = std::make_unique<Kernel>();
    kernel->init();
    kernel->m_fSampleRate = sampleRate;
    kernel->m_iControlPeriod = kEQPeriod;
    kernel->updateRateDependantValues();
    setup(*kernel);
    kernel->resume();
    runMono(*kernel, std::vector<float>((kernel->ramp().clock().length() + 1) * kEQPeriod, 0.0f));
    return kernel;
}

inline std::vector<float> impulse(size_t frames)
{
    std::vector<float> x(frames, 0.0f);
    x[0] = 1.0f;
    return x;
}

// |sum h[n] e^(-j 2 pi f n / fs)|.
inline double magnitudeAt(const std::vector<float>& h, double f, double sampleRate)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> rotation = std::polar(1.0, -2.0 * M_PI * f / sampleRate);
    std::complex<double> phasor = 1.0;
    for (const float v : h) {
        sum += static_cast<double>(v) * phasor;
        phasor *= rotation;
    }
    return std::abs(sum);
}

inline double toDB(double gain)
{
    return 20.0 * std::log10(gain);
}

// The analog frequency that the bilinear transform without prewarping maps
// to f: (fs / pi) tan(pi f / fs).
inline double warped(double f, double sampleRate)
{
    return sampleRate / M_PI * std::tan(M_PI * f / sampleRate);
}

// The frequency of a note number (69 = 440 Hz).
inline double noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

inline double dBGain(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

// A level as the kernels' volume reaches it: through the exponential table,
// which interpolates within about 2e-5.
inline double tableGain(float dB)
{
    return QZ::DSP::ExpTable::getGainFromDB(dB);
}

// About twenty test frequencies, logarithmically from 25 Hz to just below
// Nyquist.
inline std::vector<double> testFrequencies(double sampleRate)
{
    std::vector<double> f;
    const double top = 0.45 * sampleRate;
    for (int i = 0; i < 20; ++i)
        f.push_back(25.0 * std::pow(top / 25.0, i / 19.0));
    return f;
}

// The peaking section (s^2 + 2 c s + w0^2) / (s^2 + 2 a s + w0^2) at s = j 2 pi f.
inline std::complex<double> peaking(double w0Squared, double a, double c, double f)
{
    const std::complex<double> s(0.0, 2.0 * M_PI * f);
    return (s * s + 2.0 * c * s + w0Squared) / (s * s + 2.0 * a * s + w0Squared);
}

// Expects the kernel's impulse response h (delayed or not) to match the
// analog response at the warped frequencies within 0.05 dB.
template <class Analog>
void expectMatchesPrototype(const std::vector<float>& h, double sampleRate, Analog analog, const char* label)
{
    for (const double f : testFrequencies(sampleRate)) {
        const double expected = toDB(analog(warped(f, sampleRate)));
        EXPECT_NEAR(toDB(magnitudeAt(h, f, sampleRate)), expected, 0.05) << label << " at " << f << " Hz";
    }
}

} // namespace korvane_test
