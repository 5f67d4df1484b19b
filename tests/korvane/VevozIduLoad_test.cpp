// The cabinet head's dispatch hands its speaker load to the VevozIdu kernel
// for the amplifier table id 79000, and to no other audio data under that id.
#include "support/DSPStart.h"
#include "support/SpeakerRows.h"

#include "ComponentHarness.h"

#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"
#include "src/components/VevozIdu/VevozIduAudioData_COMP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace VevozIduLoad_test {

using namespace QZ::VANE::COMP;

// Sends one speaker row through the sender for three load types and reads the coupling and first
// gain back from the kernel. The second test calls the same sender with a different audio data
// class and compares that object's bytes before and after.
TEST(VevozIduLoad, TheHeadsRowReachesTheKernel)
{
    korvane_test::startDSPOnce();
    ASSERT_TRUE(SpeakerLoadDispatch::isAmplifier(79000));
    const SpeakerLoadDispatch::Sender send = SpeakerLoadDispatch::getSender(79000);
    ASSERT_NE(send, nullptr);
    auto data = std::make_unique<VevozIduAudioData>();
    data->initData();
    data->setKernelSampleRate(44100.0f, 128);
    const float* row = korvane_test::kResonantSpeakerRow;
    const struct {
        int type;
        float coupling;
        float gain0;
    } cases[] = {{9, 0.00439632684f * row[23], row[8]},
                 {22, 0.00439632684f * row[23], 0.5f * row[8]},
                 {25, 0.00439632684f, 0.0f}}; // the direct box: flat
    // The cases share one data object, so each must replace what the last one left: type 25 has to
    // bring the first gain from half of row[8] down to 0.
    for (const auto& c : cases) {
        send(data.get(), c.type, row);
        data->m_aKernel.onControlRate();
        EXPECT_FLOAT_EQ(data->m_aKernel.outputCoupling(), c.coupling) << c.type;
        EXPECT_FLOAT_EQ(data->m_aKernel.speakerLoad().vGain.lane(0), c.gain0) << c.type;
    }
}

TEST(VevozIduLoad, OtherAudioDataUnderTheIdIsLeftAlone)
{
    korvane_test::GainStageAudioData other;
    // The copy covers the whole object, so a write to any member would show in the comparison.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&other),
                                            reinterpret_cast<unsigned char*>(&other) + sizeof(other));
    // Type 9 is one that changes the kernel in the test above, so the unchanged bytes come from
    // the kind of data passed.
    SpeakerLoadDispatch::getSender(79000)(&other, 9, korvane_test::kResonantSpeakerRow);
    EXPECT_EQ(std::memcmp(before.data(), &other, sizeof(other)), 0);
}

}  // namespace VevozIduLoad_test
