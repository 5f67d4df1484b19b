/*
 * Checks the layout AlignedBlock gives an object: a 32-byte aligned start, with the block's own
 * address in the pointer-sized slot right before it. Release must also tolerate null and a zero
 * slot.
 */
#include "gp/src/Common/AlignedBlock_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace AlignedBlock_test {

using QZ::GP::AlignedBlock;

TEST(AlignedBlock, ObjectIs32ByteAlignedWithTheBlockAddressInAFullPointerBeforeIt)
{
    for (std::size_t size : {1u, 16u, 40u, 1000u, 10000u}) {
        for (int round = 0; round < 8; ++round) {
            void* object = AlignedBlock::allocate(size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(object) % 32, 0u);
            unsigned char* block = nullptr;
            std::memcpy(&block, static_cast<unsigned char*>(object) - sizeof(void*), sizeof(void*));
            const std::ptrdiff_t offset = static_cast<unsigned char*>(object) - block;
            // The slot lies between block and object, so a smaller offset would put it before the
            // block's start.
            EXPECT_GE(offset, static_cast<std::ptrdiff_t>(sizeof(void*)));
            // Size cancels out, leaving offset <= kOverhead: the object's end stays within size +
            // kOverhead bytes of the block.
            EXPECT_LE(static_cast<std::size_t>(offset) + size, size + AlignedBlock::kOverhead);
            if (reinterpret_cast<std::uintptr_t>(block) % 32 == 0) {
                EXPECT_EQ(offset, 32); // an already aligned block: the object starts 32 bytes in
            }
            std::memset(object, 0xEE, size); // ASan: the whole object is ours
            AlignedBlock::release(object);
        }
    }
}

TEST(AlignedBlock, ReleaseOfNullOrEmptySlotDoesNothing)
{
    AlignedBlock::release(nullptr);
    alignas(32) unsigned char fake[64] = {}; // the slot before offset 32 is all zero
    AlignedBlock::release(fake + 32);
}

}  // namespace AlignedBlock_test
