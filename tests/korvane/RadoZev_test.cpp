// The Rado Zev in the real rack: its stamped parameters, the inverted
// "Bright", the ensemble switched by "Ensemble Mode" on the unit's own delay
// memory, and the head's row at the input rate.
#include "CabinetRig.h"

#include "dsp/src/VaneCabinet_DSP.h"
#include "src/components/RadoZev/RadoZevAU_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RadoZev_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// Goes through the component's audio data with an unchecked cast, so the component passed in must
// be a RadoZev. The reference is to the live kernel, which is why the tests process blocks after
// each parameter change before they read it.
const QZ::DSP::RadoZev& radoKernel(Component* amp)
{
    return static_cast<RadoZevAudioData*>(amp->getAudioDataPointer())->getKernel();
}

// A sine at 0.2 peak, stepping 0.05 radians a sample (about 351 Hz at 44100). The phase starts at
// zero on every call.
std::vector<float> radoTone(size_t frames)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));
    return x;
}

} // namespace

TEST(RadoZevComponent, StampedParametersAndTheInvertedBright)
{
    startDSPOnce();
    CabinetRig rig;
    Component* amp = rig.add(new RadoZev());
    for (const auto& entry : amp->getAudio()->getParameterCollection())
        EXPECT_EQ(entry.second->getVersionStamp(), 502171343u) << entry.second->getDisplayName();
    rig.silence(2);
    EXPECT_EQ(radoKernel(amp).model().fBoost, 1.0f);
    setParameter(amp, "Bright", true);
    rig.silence(2);
    EXPECT_EQ(radoKernel(amp).model().fBoost, 0.0f);
    EXPECT_EQ(amp->getViewMode(), Component::eMid);
}

TEST(RadoZevComponent, EnsembleModeRunsTheEnsembleOnTheUnitsMemory)
{
    startDSPOnce();
    CabinetRig rig;
    Component* amp = rig.add(new RadoZev());
    auto* unit = static_cast<RadoZevAU*>(amp->getAudio());
    // Kept for the whole test: the same pointer is read for the written signal and compared again
    // after the rate change.
    const float* memory = unit->delayMemory();
    ASSERT_NE(memory, nullptr);
    rig.silence(4);
    EXPECT_FALSE(radoKernel(amp).ensembleActive());

    setParameter(amp, "Ensemble Mode", 2);
    // A tone of 2560 frames is needed here, as silence could leave the delay line all zeros and
    // the sum below would prove nothing.
    rig.run(radoTone(128 * 20));
    EXPECT_TRUE(radoKernel(amp).ensembleActive());
    EXPECT_FALSE(radoKernel(amp).ensembleVibrato());
    // The delay line is the unit's memory: the wet signal was written there.
    double written = 0.0;
    // Adds magnitudes so that positive and negative samples cannot cancel, and stops at the frame
    // count for 44100.
    for (int32_t i = 0; i < QZ::DSP::VaneEnsemble::delayFramesFor(44100.0f); ++i)
        written += std::fabs(memory[i]);
    EXPECT_GT(written, 0.0);

    // A new rate keeps the same memory.
    unit->setSampleRate(96000.0f, 128);
    rig.silence(2);
    EXPECT_EQ(unit->delayMemory(), memory);
    unit->setSampleRate(44100.0f, 128);

    setParameter(amp, "Ensemble Mode", 1);
    rig.silence(20);
    EXPECT_FALSE(radoKernel(amp).ensembleActive());
}

TEST(RadoZevComponent, TheHeadsRowReachesTheKernel)
{
    startDSPOnce();
    CabinetRig rig;
    Component* amp = rig.add(new RadoZev());
    CabinetHead* head = rig.addHead();
    Cabinet* cabinet = head->getCabinets().front();
    for (int type : {8, 25}) {
        setParameter(cabinet, "Cabinet", type);
        rig.silence(40);
        const QZ::DSP::RadoZev& kernel = radoKernel(amp);
        // A copy of the kernel's load, so rebuilding it below leaves the kernel untouched. Type 25
        // expects the flat load and a level of exactly 1; type 8 expects the load computed from
        // its row, with the level taken from row[23].
        QZ::DSP::SpeakerLoad expected = kernel.speakerLoad();
        const float* row = QZ::DSP::VaneCabinet::getImpedanceRow(type);
        const float fs = kernel.sampleRate();
        if (type == 25)
            expected.setFlat();
        else
            expected.setFromRow(row, 0.31830987f * fs, fs * 7.936502e-5f);
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(kernel.speakerLoad().vA1.lane(l), expected.vA1.lane(l)) << type;
        EXPECT_EQ(kernel.model().fCabinetLevel, type == 25 ? 1.0f : row[23]) << type;
    }
}

}  // namespace RadoZev_test
