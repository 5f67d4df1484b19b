// The source-position map of audio blocks: ordered, fixed capacity held
// inline, so that the audio thread fills it without allocating.
#include "ab/src/AudioBlock_AB.h"

#include <gtest/gtest.h>

namespace SourcePositionMap_test {

using QZ::AB::AudioBlock;
using Entries = QZ::AB::ConstAudioBlock::SourcePositionEntries;

TEST(SourcePositionMap, KeepsKeysInOrderAndReplacesEqualKeys)
{
    Entries entries;
    entries[30.0] = 3.0;
    entries[10.0] = 1.0;
    entries[20.0] = 2.0;
    entries[10.0] = 1.5;
    ASSERT_EQ(entries.size(), 3u);
    double previous = -1.0;
    for (const auto& [key, value] : entries) {
        EXPECT_GT(key, previous);
        previous = key;
    }
    EXPECT_EQ(entries.at(10.0), 1.5);
    EXPECT_THROW((void)entries.at(11.0), std::out_of_range);
    EXPECT_EQ(entries.lower_bound(15.0)->first, 20.0);
    EXPECT_EQ(entries.upper_bound(20.0)->first, 30.0);
    entries.erase(entries.lower_bound(10.0), entries.lower_bound(25.0));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, 30.0);
}

TEST(SourcePositionMap, AFullMapDropsAndCountsFurtherKeys)
{
    AudioBlock block;
    block.allocateBuffers(1, 16);
    auto* map = block.createSourceTargetMap();
    for (uint32_t i = 0; i < Entries::kCapacity; ++i)
        map->entries[double(i)] = double(i) * 2.0;
    map->entries[1000.0] = 5.0;
    EXPECT_EQ(map->entries.size(), size_t(Entries::kCapacity));
    EXPECT_EQ(map->entries.getDroppedCount(), 1u);
    EXPECT_EQ(map->entries.at(63.0), 126.0);
    map->entries[5.0] = 7.0; // an existing key still takes a new value
    EXPECT_EQ(map->entries.at(5.0), 7.0);
}

}  // namespace SourcePositionMap_test
