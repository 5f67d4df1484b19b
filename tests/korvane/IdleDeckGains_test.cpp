// An idle tape deck's gains: a resting ramp is left as it is, a moving one
// advances by every idle block as it does while the deck plays.
#include "LoneDeck.h"

#include "src/components/TapeDeck1/TapeDeck1AudioData_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2AudioData_COMP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace IdleDeckGains_test {

using QZ::VANE::COMP::TapeDeck1AudioData;
using QZ::VANE::COMP::TapeDeck2AudioData;
using korvane_test::LoneDeck;

namespace {

constexpr uint32_t kFrames = 32;

struct Channels {
    std::vector<float> a = std::vector<float>(kFrames, 0.25f);
    std::vector<float> b = std::vector<float>(kFrames, -0.5f);
    float* pair[2] = {a.data(), b.data()};
};

void idleBlock(TapeDeck1AudioData& deck)
{
    Channels in, main, side;
    deck.doIdleBuffer(in.pair, main.pair, side.pair, kFrames);
}

void idleBlock(TapeDeck2AudioData& deck)
{
    Channels rack, head, out;
    deck.doIdleBuffer(rack.pair, head.pair, out.pair, kFrames);
}

struct tVolumeCase {
    const char* name;
    float from; // settled first
    float to;   // then set, and followed over the idle blocks
};

std::vector<uint32_t> bitsOf(QZ::DSP::Vec4 v)
{
    return {std::bit_cast<uint32_t>(v.lane(0)), std::bit_cast<uint32_t>(v.lane(1)), std::bit_cast<uint32_t>(v.lane(2)),
            std::bit_cast<uint32_t>(v.lane(3))};
}

// Four idle blocks a control period, against the same deck advanced by hand
// each block: every lane's bits after every block.
template <class Deck>
void followVolume(const tVolumeCase& c)
{
    LoneDeck<Deck> idle;
    LoneDeck<Deck> reference;
    for (LoneDeck<Deck>* lone : {&idle, &reference}) {
        lone->deck.setVolume(c.from);
        for (int tick = 0; tick < 12; ++tick)
            lone->deck.doControlRate();
        lone->deck.setVolume(c.to);
    }
    bool moved = false;
    for (int period = 0; period < 12; ++period) {
        idle.deck.doControlRate();
        reference.deck.doControlRate();
        for (int block = 0; block < 4; ++block) {
            const std::vector<uint32_t> before = bitsOf(idle.deck.getGains().current(0));
            idleBlock(idle.deck);
            QZ::DSP::Vec4 start, end;
            reference.deck.advanceGains(kFrames, start, end);
            ASSERT_EQ(bitsOf(idle.deck.getGains().current(0)), bitsOf(reference.deck.getGains().current(0)))
                << "period " << period << " block " << block;
            moved = moved || before != bitsOf(idle.deck.getGains().current(0));
        }
    }
    EXPECT_EQ(moved, c.from != c.to);
}

class IdleDeckGains : public ::testing::TestWithParam<tVolumeCase> {};

TEST_P(IdleDeckGains, AnIdleDeckFollowsItsVolumeRampBlockByBlock)
{
    followVolume<TapeDeck1AudioData>(GetParam());
    followVolume<TapeDeck2AudioData>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Volumes, IdleDeckGains,
                         ::testing::Values(tVolumeCase{"RestingAtUnity", 1.0f, 1.0f},
                                           tVolumeCase{"RestingAtSilence", 0.0f, 0.0f},
                                           tVolumeCase{"RestingBetween", 0.6f, 0.6f},
                                           tVolumeCase{"RisingFromSilence", 0.0f, 1.0f},
                                           tVolumeCase{"Falling", 1.0f, 0.3f}),
                         [](const ::testing::TestParamInfo<tVolumeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace IdleDeckGains_test
