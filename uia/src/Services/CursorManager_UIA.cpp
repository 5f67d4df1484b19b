/*
 * Builds the table of standard cursors and keeps the registrations of further ones. init fills the
 * table with themed numbers and with pointers to static records, whose images and masks it works
 * out from the character drawings. Registrations work like a stack over s_collCursors: each
 * remembers where its cursors start, and removing the latest cuts the list back to that place. All
 * state is static, and init and deInit may be repeated, as s_bInit guards both.
 */
#include "uia/src/Services/CursorManager_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

namespace QZ::UIA {

void* CursorManager::s_hStdCursors[eStdCursorCount] = {};
std::vector<CursorRecord*> CursorManager::s_collCursors;
// Start of the open registration in s_collCursors; -1 means that none is open.
int32_t CursorManager::s_nCurrentRegistrationPos = -1;
int32_t CursorManager::s_nRegistrationCount = 0;
CursorManager::RegistrationHandle CursorManager::s_hStdRegistration;
bool CursorManager::s_bInit = false;

namespace {

using tCursorArt = const char* [16];

// The program's own cursors, drawn as 16 rows of 16 pixels ('X' black).
// Each gets a mask with a one-pixel outline around its shape.
constexpr tCursorArt kMoveArt = {
    "................", "................", ".......X........", "......XXX.......",
    ".....XXXXX......", ".......X........", "...X...X...X....", "..XX...X...XX...",
    ".XXXXXXXXXXXXX..", "..XX...X...XX...", "...X...X...X....", ".......X........",
    ".....XXXXX......", "......XXX.......", ".......X........", "................",
};
constexpr tCursorArt kRisingDiagonalArt = {
    "................", "................", ".........XXXXX..", "..........XXXX..",
    "...........XXX..", "..........X.XX..", ".........X...X..", "........X.......",
    ".......X........", "......X.........", ".X...X..........", ".XX.X...........",
    ".XXX............", ".XXXX...........", ".XXXXX..........", "................",
};
constexpr tCursorArt kVerticalArt = {
    "................", ".......X........", "......XXX.......", ".....XXXXX......",
    "....XXXXXXX.....", ".......X........", ".......X........", ".......X........",
    ".......X........", ".......X........", "....XXXXXXX.....", ".....XXXXX......",
    "......XXX.......", ".......X........", "................", "................",
};
constexpr tCursorArt kFallingDiagonalArt = {
    "................", ".XXXXX..........", ".XXXX...........", ".XXX............",
    ".XX.X...........", ".X...X..........", "......X.........", ".......X........",
    "........X.......", ".........X...X..", "..........X.XX..", "...........XXX..",
    "..........XXXX..", ".........XXXXX..", "................", "................",
};
constexpr tCursorArt kHorizontalArt = {
    "................", "................", "................", "................",
    "....X.....X.....", "...XX.....XX....", "..XXX.....XXX...", ".XXXXXXXXXXXXX..",
    "..XXX.....XXX...", "...XX.....XX....", "....X.....X.....", "................",
    "................", "................", "................", "................",
};
constexpr tCursorArt kUpArrowArt = {
    "........X.......", ".......XXX......", "......XXXXX.....", ".....XXXXXXX....",
    "....XXXXXXXXX...", "...XXXXXXXXXXX..", ".......XXX......", ".......XXX......",
    ".......XXX......", ".......XXX......", ".......XXX......", ".......XXX......",
    "................", "................", "................", "................",
};

// Standard cursors of the desktop's themed set: index → themed number.
struct tThemedCursor {
    int32_t index;
    uintptr_t themed;
};
// The arrow has themed number 0, so its table entry is a null pointer: null in the table does not
// mean that a cursor is absent.
constexpr tThemedCursor kThemedCursors[] = {
    {CursorManager::eArrow, 0},      {CursorManager::eCrossHair, 5},   {CursorManager::ePointingHand, 10},
    {CursorManager::eTextBeam, 4},   {CursorManager::eNotAllowed, 18}, {CursorManager::eWatch, 7},
};

// Static storage, one record per index, so the pointers in the table stay valid after deInit.
// These records must never enter s_collCursors, whose members are deleted.
CursorRecord s_ownCursors[CursorManager::eStdCursorCount];

uint16_t cursorRowBits(const char* row)
{
    uint16_t bits = 0;
    for (int x = 0; x < 16; ++x)
        if (row[x] == 'X')
            bits |= uint16_t(0x8000u >> x);
    return bits;
}

// The image's pixels and every pixel next to one of them (eight
// neighbours): a one-pixel outline that keeps the cursor visible on black.
void outlineMask(CursorRecord& c)
{
    for (int y = 0; y < 16; ++y) {
        uint16_t around = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            // Rows beyond the image are skipped, so a shape that touches the edge has no outline
            // on that side, as at the tip of the up arrow in row 0.
            if (y + dy < 0 || y + dy > 15)
                continue;
            const uint16_t row = c.image[y + dy];
            // Widens a row by one pixel each way: 0x0100 becomes 0x0380. The cast drops what is
            // shifted out on the left. Row 1 of the move cursor is empty but gets this mask from
            // the tip in row 2.
            around |= uint16_t(row | row << 1 | row >> 1);
        }
        c.mask[y] = around;
    }
}

void* makeOwnCursor(int32_t index, const tCursorArt* art, int16_t hotX, int16_t hotY)
{
    CursorRecord& c = s_ownCursors[index];
    for (int y = 0; y < 16; ++y)
        c.image[y] = art ? cursorRowBits((*art)[y]) : 0;
    // Without a drawing both image and mask are zero, which makes the empty cursor.
    if (art)
        outlineMask(c);
    else
        std::fill(std::begin(c.mask), std::end(c.mask), uint16_t(0));
    c.hotX = hotX;
    c.hotY = hotY;
    return &c;
}

} // namespace

bool CursorManager::init()
{
    if (s_bInit)
        return true;
    // With a registration already open beginRegister would refuse, so the table is filled without
    // one; the handle then stays at none and deInit's unregister ignores it.
    const bool openedStandard = s_nCurrentRegistrationPos < 0;
    if (openedStandard)
        s_hStdRegistration = beginRegister();
    for (const tThemedCursor& t : kThemedCursors)
        s_hStdCursors[t.index] = reinterpret_cast<void*>(t.themed);
    // The last two numbers are the hot spot as column and row. Each lies on a black pixel of its
    // drawing: (7, 8) is the centre of this cross, and (8, 0) below is the tip of the up arrow.
    s_hStdCursors[eMove] = makeOwnCursor(eMove, &kMoveArt, 7, 8);
    s_hStdCursors[eResizeRisingDiagonal] = makeOwnCursor(eResizeRisingDiagonal, &kRisingDiagonalArt, 7, 8);
    s_hStdCursors[eResizeVertical] = makeOwnCursor(eResizeVertical, &kVerticalArt, 7, 7);
    s_hStdCursors[eResizeFallingDiagonal] = makeOwnCursor(eResizeFallingDiagonal, &kFallingDiagonalArt, 7, 7);
    s_hStdCursors[eResizeHorizontal] = makeOwnCursor(eResizeHorizontal, &kHorizontalArt, 7, 7);
    s_hStdCursors[eUpArrow] = makeOwnCursor(eUpArrow, &kUpArrowArt, 8, 0);
    s_hStdCursors[eEmpty] = makeOwnCursor(eEmpty, nullptr, 0, 0);
    if (openedStandard)
        endRegister(s_hStdRegistration);
    s_bInit = true;
    return true;
}

void CursorManager::deInit()
{
    if (!s_bInit)
        return;
    // Only the latest registration can be removed, so those begun after init have to be
    // unregistered before this call. The table keeps its entries.
    unregister(s_hStdRegistration);
    s_hStdRegistration = RegistrationHandle();
    s_bInit = false;
}

CursorManager::RegistrationHandle CursorManager::beginRegister()
{
    if (s_nCurrentRegistrationPos >= 0)
        return {};
    // The first registration gets number 0 and position 0 and raises the count to 1. Its number is
    // therefore always one below the count while it is the latest, which is what the other two
    // methods test.
    RegistrationHandle handle{s_nRegistrationCount, int32_t(s_collCursors.size())};
    ++s_nRegistrationCount;
    s_nCurrentRegistrationPos = handle.position;
    return handle;
}

void CursorManager::endRegister(RegistrationHandle handle)
{
    // The position and the number must both match: an older handle can have the same position if
    // no cursor was added in between.
    if (handle.number >= 0 && handle.position == s_nCurrentRegistrationPos &&
        handle.number == s_nRegistrationCount - 1)
        s_nCurrentRegistrationPos = -1;
}

void CursorManager::unregister(RegistrationHandle handle)
{
    // Nothing is removed while a registration is open, so an open one has to be ended first, even
    // to remove itself.
    if (handle.number < 0 || s_nCurrentRegistrationPos >= 0 || s_nRegistrationCount == 0 ||
        handle.number != s_nRegistrationCount - 1 || handle.position < 0)
        return;
    const auto position = size_t(handle.position);
    // The list owns its cursors from here on, so each must have been allocated with new.
    for (size_t i = position; i < s_collCursors.size(); ++i)
        delete s_collCursors[i];
    s_collCursors.resize(position, nullptr);
    --s_nRegistrationCount;
}

void* CursorManager::registerCursor(int)
{
    // Null reads as themed number 0, the same value as the arrow's entry in the table.
    return nullptr;
}

void CursorManager::setCursorPos(const GP::Point& position)
{
    if (DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get())
        platform->setCursorPos(position);
}

} // namespace QZ::UIA
