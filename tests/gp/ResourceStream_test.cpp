/*
 * Checks that a ResourceStream finds a resource by bundle, id and type in registered maps and then
 * reads it as a little-endian stream. The tests register maps by address, open the stream, follow
 * its position and status through reads and seeks, and unregister the maps before they go out of
 * scope.
 */
#include "gp/src/Common/ResourceStream_GP.h"
#include "platform/resources/ResourceMapImplPosix.h"

#include <gtest/gtest.h>

namespace ResourceStream_test {

using QZ::GP::IStorage;
using QZ::GP::ResourceMapImplPosix;
using QZ::GP::ResourceStorage;
using QZ::GP::ResourceStream;

namespace {
// Only the address of this variable matters: it serves as a unique bundle key.
int s_bundleTag;
void* const kBundle = &s_bundleTag;
} // namespace

TEST(ResourceStream, ReadsAResourceOfTheBundleMap)
{
    ResourceMapImplPosix map;
    map.add(ResourceMapImplPosix::typeCode("XTGA"), 128, {1, 0, 0, 0, 'h', 'i'});
    ResourceMapImplPosix::registerMap(kBundle, &map);

    ResourceStream stream;
    ASSERT_TRUE(stream.init(kBundle, 128, "XTGA"));
    EXPECT_EQ(stream.getResourceStorage().getMemoryBufferSize(), 6u);
    EXPECT_EQ(stream.readU32(), 1u);
    EXPECT_EQ(stream.getResourceStorage().getPos(), 4);
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eOk);
    // The last two bytes are 68 and 69 in hex, low byte first, so the result is 0x6968. Consuming
    // the final byte sets eEnd, which is not yet an error; only the next read, which returns 0,
    // sets eError.
    EXPECT_EQ(stream.readU16(), 'h' | ('i' << 8));
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eEnd);
    EXPECT_EQ(stream.readU8(), 0u);
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eError);
    // A seek relative to the current position does not clear an error, but a seek from the
    // beginning does.
    stream.getResourceStorage().seek(1, IStorage::eFromCurrent);
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eError);
    stream.getResourceStorage().seek(4, IStorage::eFromBegin);
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eOk);

    // The bytes were detached: they outlive the map's registration.
    ResourceMapImplPosix::unregisterMap(&map);
    EXPECT_EQ(stream.readU8(), 'h');
    stream.deInit();
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eClosed);
    EXPECT_EQ(stream.getResourceStorage().getPos(), -1);
    EXPECT_EQ(stream.getResourceStorage().getMemoryBuffer(), nullptr);
}

// The id 0xFFFF is taken as a signed 16-bit number and so matches -1. Both maps hold that id, and
// the one registered last answers first, giving 2. Id 5 exists only in the older map, so the
// search goes on to it.
TEST(ResourceStream, IdIsSignedSixteenBitAndNullBundleSearchesTheChain)
{
    ResourceMapImplPosix older, newer;
    older.add(ResourceMapImplPosix::typeCode("snd "), -1, {1});
    older.add(ResourceMapImplPosix::typeCode("snd "), 5, {5});
    newer.add(ResourceMapImplPosix::typeCode("snd "), -1, {2});
    ResourceMapImplPosix::registerMap(nullptr, &older);
    ResourceMapImplPosix::registerMap(nullptr, &newer);

    ResourceStream stream;
    ASSERT_TRUE(stream.init(nullptr, 0xFFFFu, "snd "));
    EXPECT_EQ(stream.readU8(), 2u);
    ASSERT_TRUE(stream.init(nullptr, 5, "snd "));
    EXPECT_EQ(stream.readU8(), 5u);
    // A bundle map is not part of the chain, nor the chain of a bundle.
    EXPECT_FALSE(stream.init(kBundle, 5, "snd "));
    ResourceMapImplPosix::unregisterMap(&older);
    ResourceMapImplPosix::unregisterMap(&newer);
}

TEST(ResourceStream, UnknownResourceFailsAndStaysClosed)
{
    ResourceStream stream;
    EXPECT_FALSE(stream.init(nullptr, 1, "NONE"));
    EXPECT_FALSE(stream.init(nullptr, 1, nullptr));
    EXPECT_EQ(stream.getResourceStorage().getStatus(), IStorage::eClosed);
    // Reading a stream that never opened returns 0.
    EXPECT_EQ(stream.readU8(), 0u);
}

}  // namespace ResourceStream_test
