// Every factory program plays through a miked cabinet, as a host loads it
// by a MIDI program change: its rack holds a cabinet head over its cabinets
// (the head's and the cabinet's host controls are connected), and the
// cabinet takes the amplifier's fizz away: the share of the output above
// 10 kHz lies far below that of the same program with the head switched off,
// whose cabinets then pass the amplifier's raw output on. (The factory racks
// used to hold a cabinet without a head, which passes its input on.)
#include "ProgramHostKit.h"
#include "tools/common/GuitarTake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace FactoryCabinets_test {

using namespace program_host;

namespace {

// The first two strums of the demo take.
constexpr size_t kTakeFrames = size_t(2.0 * kRate) / kBlock * kBlock;

// A second-order Butterworth high-pass (bilinear, prewarped) at the corner.
class HighPass {
public:
    explicit HighPass(double corner)
    {
        const double k = std::tan(M_PI * corner / kRate);
        const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
        m_b0 = norm;
        m_b1 = -2.0 * norm;
        m_b2 = norm;
        m_a1 = 2.0 * (k * k - 1.0) * norm;
        m_a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
    }
    double operator()(double x)
    {
        const double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return y;
    }

private:
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_z1 = 0.0, m_z2 = 0.0;
};

// The share of the signal's energy above 10 kHz (24 dB an octave below), dB.
double shareAbove10kHzDb(const std::vector<float>& x)
{
    HighPass first(10000.0), second(10000.0);
    double high = 0.0, all = 1e-30;
    for (const float v : x) {
        const double y = second(first(v));
        high += y * y;
        all += double(v) * v;
    }
    return 10.0 * std::log10(std::max(high, 1e-30) / all);
}

// The left output of the take through a new instance after the program
// change, with the cabinet head switched off when headOn is false; false
// with a message when the program or a control cannot be set.
bool renderProgram(int program, bool headOn, std::vector<float>& left, std::string& error)
{
    const std::unique_ptr<RenderHost> host = started();
    if (programChange(*host, program) != Program::eLoaded)
        return error = "the program change loads nothing", false;
    for (const char* name : {"Cabinet Head On/Off", "Cabinet&Mic Cabinet"}) {
        const int control = host->findControl(name, error);
        if (control < 0)
            return false;
        if (!host->isControlConnected(size_t(control)))
            return error = std::string(name) + " is not connected", false;
        if (!headOn && std::string(name) == "Cabinet Head On/Off" &&
            (!host->setControlByIndex(size_t(control), 0.0f) || !host->insistOnControl(size_t(control))))
            return error = "the head cannot be switched off", false;
    }
    runSilence(*host, kSettle);
    const std::vector<float> take = korvane_tools::demoTake(kRate);
    std::vector<float> right(kBlock);
    left.assign(kTakeFrames, 0.0f);
    for (size_t at = 0; at + kBlock <= kTakeFrames; at += kBlock) {
        const float* inputs[2] = {take.data() + at, take.data() + at};
        float* outputs[2] = {left.data() + at, right.data()};
        host->run(inputs, outputs, kBlock);
    }
    return true;
}

// How far the cabinet must take the share above 10 kHz down: the factory
// cabinets take it down by 14 to 30 dB, a rack without one by none.
constexpr double kLeastCutDb = 10.0;

} // namespace

TEST(FactoryCabinets, EveryFactoryProgramPlaysThroughACabinetThatTakesTheFizzAway)
{
    const std::unique_ptr<RenderHost> bank = started();
    int programs = 0;
    for (; bank->hasPreset(uint32_t(programs)); ++programs) {
        std::vector<float> miked, raw;
        std::string error;
        ASSERT_TRUE(renderProgram(programs, true, miked, error)) << "program " << programs << ": " << error;
        ASSERT_TRUE(renderProgram(programs, false, raw, error)) << "program " << programs << ": " << error;
        ASSERT_GT(rms(miked), 1e-3) << "program " << programs;
        ASSERT_GT(rms(raw), 1e-3) << "program " << programs;
        const double mikedDb = shareAbove10kHzDb(miked), rawDb = shareAbove10kHzDb(raw);
        std::printf("program %d: above 10 kHz %.1f dB of the whole through the cabinet, %.1f dB without\n", programs,
                    mikedDb, rawDb);
        EXPECT_LT(mikedDb, rawDb - kLeastCutDb) << "program " << programs;
    }
    EXPECT_GT(programs, 0);
}

} // namespace FactoryCabinets_test
