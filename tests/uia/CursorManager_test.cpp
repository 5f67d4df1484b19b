/*
 * Checks the table of standard cursors, the bitmaps behind some of its entries, and the
 * bookkeeping of cursor registrations. An entry is either a themed cursor, identified by number,
 * or a pointer to a CursorRecord with a 16 by 16 image, mask and hot spot. Registrations are
 * opened, closed and later undone from the latest backwards. All of this state is static, so the
 * tests call init themselves and compare against the count they find.
 */
#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/CursorManager_UIA.h"

#include "UiaTestSupport.h"

#include <bit>

namespace CursorManager_test {

using namespace QZ::UIA;

namespace {

// The cast is unchecked: pass only an index whose entry is not a themed cursor.
const CursorRecord& ownCursor(int index)
{
    return *static_cast<const CursorRecord*>(CursorManager::s_hStdCursors[index]);
}

} // namespace

TEST(CursorManager, StandardIndicesNameThemedCursorsAndOwnRecords)
{
    EXPECT_TRUE(CursorManager::init());
    // Calling init again is allowed and also reports success.
    EXPECT_TRUE(CursorManager::init());
    struct Themed {
        int index;
        int32_t number;
    };
    for (const Themed& t : {Themed{0, 0}, Themed{1, 5}, Themed{2, 10}, Themed{3, 4}, Themed{4, 18}, Themed{11, 7}}) {
        EXPECT_TRUE(CursorManager::isThemedCursor(CursorManager::s_hStdCursors[t.index])) << t.index;
        EXPECT_EQ(CursorManager::getThemedCursorNumber(CursorManager::s_hStdCursors[t.index]), t.number);
    }
    struct Own {
        int index;
        int16_t x, y;
    };
    for (const Own& o : {Own{5, 7, 8}, Own{6, 7, 8}, Own{7, 7, 7}, Own{8, 7, 7}, Own{9, 7, 7}, Own{10, 8, 0}}) {
        ASSERT_FALSE(CursorManager::isThemedCursor(CursorManager::s_hStdCursors[o.index]));
        // In each row the top bit is column 0, so column x is 0x8000 >> x: a hot spot at x = 7 is
        // tested with 0x0100.
        const CursorRecord& c = ownCursor(o.index);
        EXPECT_EQ(c.hotX, o.x) << o.index;
        EXPECT_EQ(c.hotY, o.y) << o.index;
        // The hot spot is on the shape, and the mask is the shape with a
        // one-pixel outline: it covers every image pixel and more.
        EXPECT_TRUE(c.image[o.y] & (0x8000 >> o.x)) << o.index;
        int imagePixels = 0, maskPixels = 0;
        for (int y = 0; y < 16; ++y) {
            // Image bits missing from the mask would remain here, so 0 means the mask covers the
            // whole row.
            EXPECT_EQ(c.image[y] & ~c.mask[y], 0) << o.index;
            imagePixels += std::popcount(unsigned(c.image[y]));
            maskPixels += std::popcount(unsigned(c.mask[y]));
        }
        EXPECT_GT(maskPixels, imagePixels) << o.index;
    }
    const CursorRecord& empty = ownCursor(12);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(empty.image[y] | empty.mask[y], 0);
    EXPECT_EQ(CursorManager::registerCursor(0), nullptr);
    EXPECT_EQ(CursorManager::registerCursor(128), nullptr);
}

TEST(CursorManager, OutlineIsOnePixelAroundTheShape)
{
    CursorManager::init();
    // The up arrow's tip (8, 0): the mask holds the tip's neighbours.
    // The up arrow: tip at (8, 0), three-pixel shaft in columns 7 to 9
    // down to row 11.
    const CursorRecord& up = ownCursor(10);
    // Read as columns, 0x0080 is column 8 alone, 0x01C0 is 7 to 9 and 0x03E0 is 6 to 10.
    EXPECT_EQ(up.image[0], 0x0080);
    EXPECT_EQ(up.mask[0], 0x03E0); // the row below widens it to columns 6 to 10
    EXPECT_EQ(up.image[11], 0x01C0);
    EXPECT_EQ(up.mask[11], 0x03E0);
    EXPECT_EQ(up.mask[12], 0x03E0); // the outline under the shaft
    EXPECT_EQ(up.mask[13], 0x0000);
}

TEST(CursorManager, RegistrationsNestAndOnlyTheLatestEnds)
{
    CursorManager::init();
    // Read instead of assumed to be 0, since registrations made earlier in the process count too.
    const int32_t count = CursorManager::s_nRegistrationCount;
    auto first = CursorManager::beginRegister();
    EXPECT_EQ(first.number, count);
    auto nested = CursorManager::beginRegister();
    // While first is open, another begin gets -1 for both fields and takes no number, so second
    // still gets count + 1.
    EXPECT_EQ(nested.number, -1);
    EXPECT_EQ(nested.position, -1);
    CursorManager::endRegister(first);
    auto second = CursorManager::beginRegister();
    EXPECT_EQ(second.number, count + 1);
    CursorManager::endRegister(second);
    // Must come from new: unregister deletes it, and the test does not.
    CursorManager::s_collCursors.push_back(new CursorRecord{});
    // The latest registration is count + 1 while first is count, so this call changes neither the
    // count nor the collection.
    CursorManager::unregister(first); // not the latest: ignored
    EXPECT_EQ(CursorManager::s_nRegistrationCount, count + 2);
    EXPECT_EQ(CursorManager::s_collCursors.size(), 1u);
    CursorManager::unregister(second); // frees what it collected
    EXPECT_TRUE(CursorManager::s_collCursors.empty());
    // With second gone, first is the latest, and the same call now takes effect.
    CursorManager::unregister(first);
    EXPECT_EQ(CursorManager::s_nRegistrationCount, count);
}

TEST(CursorManager, DeInitWithoutInitAndPointerMoves)
{
    CursorManager::init();
    CursorManager::deInit();
    EXPECT_FALSE(CursorManager::isInitialised());
    CursorManager::deInit(); // nothing
    // Shows that init works again after deInit, and leaves the manager ready for the next call.
    EXPECT_TRUE(CursorManager::init());
    uia_test::FakeWindowPlatform platform;
    CursorManager::setCursorPos(QZ::GP::Point(12, 34));
    EXPECT_EQ(platform.cursorPos, QZ::GP::Point(12, 34));
}

}  // namespace CursorManager_test
