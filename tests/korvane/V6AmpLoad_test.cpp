// The cabinet head's dispatch hands its speaker load to the V6Amp output
// stage for the amplifier table id 77000.
#include "support/DSPStart.h"
#include "support/SpeakerRows.h"

#include "ComponentHarness.h"

#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"
#include "src/components/V6Amp/V6AmpAudioData_COMP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace V6AmpLoad_test {

using namespace QZ::VANE::COMP;

TEST(V6AmpLoad, TheHeadsDispatchReachesTheKernel)
{
    korvane_test::startDSPOnce();
    ASSERT_TRUE(SpeakerLoadDispatch::isAmplifier(77000));
    const SpeakerLoadDispatch::Sender send = SpeakerLoadDispatch::getSender(77000);
    ASSERT_NE(send, nullptr);
    auto data = std::make_unique<V6AmpAudioData>();
    data->initData();
    data->setKernelSampleRate(44100.0f, 128);
    send(data.get(), 9, korvane_test::kResonantSpeakerRow);
    data->m_aKernel.onControlRate();
    EXPECT_FLOAT_EQ(data->m_aKernel.loadScale(), korvane_test::kResonantSpeakerRow[23] * 0.85f * 7.5e-6f);
    EXPECT_EQ(data->m_aKernel.speakerLoad().vGain.lane(0), korvane_test::kResonantSpeakerRow[8]);
    // The direct box: a flat load.
    send(data.get(), 25, korvane_test::kResonantSpeakerRow);
    data->m_aKernel.onControlRate();
    EXPECT_EQ(data->m_aKernel.loadScale(), 7.5e-6f);
    EXPECT_EQ(data->m_aKernel.speakerLoad().vGain.lane(2), 1.0f);
}

// Other audio data under the same table id (no registered type has it) is
// left alone.
TEST(V6AmpLoad, OtherAudioDataUnderTheIdIsLeftAlone)
{
    korvane_test::GainStageAudioData other;
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&other),
                                            reinterpret_cast<unsigned char*>(&other) + sizeof(other));
    SpeakerLoadDispatch::getSender(77000)(&other, 9, korvane_test::kResonantSpeakerRow);
    EXPECT_EQ(std::memcmp(before.data(), &other, sizeof(other)), 0);
}

}  // namespace V6AmpLoad_test
