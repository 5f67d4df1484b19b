// The DadiZO in the real rack: it plays through its cabinet head, the head's
// row reaches its kernel at the input rate, and its switches and bands act
// through the parameters.
#include "CabinetRig.h"

#include "dsp/src/VaneCabinet_DSP.h"
#include "src/components/SVT/SVTAudioData_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DadiZO_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// The reference points into the amp's current audio data, so the tests take it again after each
// parameter change instead of keeping it.
const QZ::DSP::VaneSVT& svtKernel(Component* amp)
{
    return static_cast<SVTAudioData*>(amp->getAudioDataPointer())->getKernel();
}

// A sine of amplitude 0.3 with a period of about 314 frames, so 8192 frames hold some 26 periods.
std::vector<float> svtTone(size_t frames)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
    return x;
}

} // namespace

TEST(DadiZO, TheHeadsRowReachesTheKernelAtTheInputRate)
{
    startDSPOnce();
    CabinetRig rig;
    Component* amp = rig.add(new SVT());
    CabinetHead* head = rig.addHead();
    Cabinet* cabinet = head->getCabinets().front();
    // Type 25 is the flat case and comes last, so the load has to leave a row's values behind to
    // pass.
    for (int type : {19, 3, 25}) {
        setParameter(cabinet, "Cabinet", type);
        // The new type is read from the kernel only after some silence has run through the rig.
        rig.silence(40);
        const QZ::DSP::VaneSVT& kernel = svtKernel(amp);
        // Starts as a copy of the kernel's load and is then set by the same functions with the
        // kernel's own rate. At 44100 the two factors would be about 14037 and 3.5.
        QZ::DSP::SpeakerLoad expected = kernel.speakerLoad();
        const float* row = QZ::DSP::VaneCabinet::getImpedanceRow(type);
        const float fs = kernel.rates().fSampleRate;
        if (type == 25)
            expected.setFlat();
        else
            expected.setFromRow(row, 0.31830987f * fs, fs * 7.936502e-5f);
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(kernel.speakerLoad().vB1.lane(l), expected.vB1.lane(l)) << type;
            EXPECT_EQ(kernel.speakerLoad().vA2.lane(l), expected.vA2.lane(l)) << type;
        }
        // The row is read only when the type is not 25; the flat case has the level 1.0.
        EXPECT_EQ(kernel.model().fCabinetLevel, type == 25 ? 1.0f : row[23]) << type;
    }
}

TEST(DadiZO, PlaysThroughItsHeadAndTheEqualiserSwitch)
{
    startDSPOnce();
    CabinetRig rig;
    Component* amp = rig.add(new SVT());
    rig.addHead();
    const std::vector<float> plain = rig.run(svtTone(8192));
    float level = 0.0f;
    // Only the second half is measured, so the start of the signal cannot supply the level on its
    // own.
    for (size_t i = 4096; i < plain.size(); ++i) {
        ASSERT_TRUE(std::isfinite(plain[i]));
        level = std::max(level, std::fabs(plain[i]));
    }
    EXPECT_GT(level, 1e-3f);

    setParameter(amp, "Graphic EQ", true);
    rig.silence(10);
    // The switch changes the amount of work as well as the model: three active vectors with the
    // equaliser, one without it.
    EXPECT_EQ(svtKernel(amp).activeVectors(), 3);
    EXPECT_TRUE(svtKernel(amp).model().bGraphicOn);
    setParameter(amp, "Graphic EQ", false);
    rig.silence(10);
    EXPECT_EQ(svtKernel(amp).activeVectors(), 1);
}

}  // namespace DadiZO_test
