/*
 * Checks how resources are found by a type code and a signed id, either in files below a folder or
 * in a map filled by hand. A folder map turns the code back into a subfolder name and the id into
 * a file name. Maps can also be registered under an address, through which the static load finds
 * them while they live.
 */
#include "platform/resources/ResourceMapImplPosix.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ResourceMapImplPosix_test {

using QZ::GP::ResourceMapImplPosix;

TEST(ResourceMapImplPosix, TypeCodeTakesFourCharactersFirstInTopByte)
{
    // X, T, G, A are 0x58, 0x54, 0x47, 0x41. Longer text is cut after four characters, and shorter
    // text is filled with zero bytes at the low end.
    EXPECT_EQ(ResourceMapImplPosix::typeCode("XTGA"), 0x58544741u);
    EXPECT_EQ(ResourceMapImplPosix::typeCode("XTGA and more"), 0x58544741u);
    EXPECT_EQ(ResourceMapImplPosix::typeCode("ab"), 0x61620000u);
    EXPECT_EQ(ResourceMapImplPosix::typeCode(nullptr), 0u);
}

TEST(ResourceMapImplPosix, ServesResourceFilesOfAFolder)
{
    const auto folder = korvane_test::freshFolder("rsrc");
    std::filesystem::create_directories(folder / "FONT");
    std::ofstream(folder / "FONT" / "-3", std::ios::binary) << "abc";

    ResourceMapImplPosix map(folder.string());
    ResourceMapImplPosix::Bytes bytes;
    ASSERT_TRUE(map.get(ResourceMapImplPosix::typeCode("FONT"), -3, bytes));
    EXPECT_EQ(bytes, (ResourceMapImplPosix::Bytes{'a', 'b', 'c'}));
    EXPECT_FALSE(map.get(ResourceMapImplPosix::typeCode("FONT"), 3, bytes));
    // Types that would leave the folder are never looked up.
    EXPECT_FALSE(map.get(ResourceMapImplPosix::typeCode("../F"), 1, bytes));
    EXPECT_FALSE(map.get(ResourceMapImplPosix::typeCode(".."), 1, bytes));
}

TEST(ResourceMapImplPosix, MapsUnregisterOnDestruction)
{
    // Just the address serves as the key; the number is not used.
    int bundle = 0;
    {
        ResourceMapImplPosix map;
        map.add(1, 2, {9});
        ResourceMapImplPosix::registerMap(&bundle, &map);
        ResourceMapImplPosix::Bytes bytes;
        ASSERT_TRUE(ResourceMapImplPosix::load(&bundle, 1, 2, bytes));
        EXPECT_EQ(bytes, ResourceMapImplPosix::Bytes{9});
    }
    ResourceMapImplPosix::Bytes bytes;
    EXPECT_FALSE(ResourceMapImplPosix::load(&bundle, 1, 2, bytes));
}

}  // namespace ResourceMapImplPosix_test
