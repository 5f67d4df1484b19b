/*
 * Checks the in-memory store behind the containers: records are found by type and id together, the
 * first one added wins, and removal or clearing leaves no empty types behind.
 */
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"

#include <gtest/gtest.h>

namespace ResourceMap_test {

using QZ::UIA::fourCC;
using QZ::UIA::ResourceMap;

TEST(ResourceMap, FirstRecordWinsAndTheMapOwnsCopies)
{
    ResourceMap map;
    EXPECT_TRUE(map.isEmpty());
    char bytes[] = "abc";
    EXPECT_TRUE(map.addResource(fourCC("XTGA"), 7, bytes, 3));
    bytes[0] = 'z'; // the map holds its own copy
    // The return value tells the caller that the record was not taken; the lookup below shows that
    // the old bytes were not replaced.
    EXPECT_FALSE(map.addResource(fourCC("XTGA"), 7, "def", 3));
    const ResourceMap::Bytes* found = map.find(fourCC("XTGA"), 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->begin(), found->end()), "abc");
    // A null pointer is accepted together with length 0. The record then exists, so find gives an
    // empty vector and not null.
    EXPECT_TRUE(map.addResource(fourCC("XTGA"), 8, nullptr, 0)); // an empty record
    EXPECT_EQ(map.find(fourCC("XTGA"), 8)->size(), 0u);
    EXPECT_EQ(map.find(fourCC("FRM "), 7), nullptr);
    EXPECT_EQ(map.find(fourCC("XTGA"), 9), nullptr);
}

TEST(ResourceMap, RemovingTheLastRecordRemovesTheTypeAndClearEmptiesAll)
{
    ResourceMap map;
    map.addResource(fourCC("FNT "), 1, "x", 1);
    map.addResource(fourCC("FNT "), 2, "y", 1);
    map.addResource(fourCC("PM  "), 1, "z", 1);
    map.removeResource(fourCC("FNT "), 1);
    EXPECT_TRUE(map.hasType(fourCC("FNT ")));
    map.removeResource(fourCC("FNT "), 2);
    EXPECT_FALSE(map.hasType(fourCC("FNT ")));
    map.removeResource(fourCC("FNT "), 2); // nothing left: nothing happens
    map.clear();
    EXPECT_TRUE(map.isEmpty());
}

}  // namespace ResourceMap_test
