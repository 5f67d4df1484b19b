#include "uia/src/X11/CursorCacheX11_UIA.h"

#include "uia/src/Services/CursorManager_UIA.h"

#include <X11/cursorfont.h>

#include <cstring>
#include <iterator>

namespace QZ::UIA::DETAIL {

namespace {

// The X font cursors of the desktop's themed cursors 0..22, by meaning.
constexpr int kThemedShapes[] = {
    XC_left_ptr,            // 0 arrow
    XC_left_ptr,            // 1 copy arrow
    XC_left_ptr,            // 2 alias arrow
    XC_left_ptr,            // 3 contextual menu arrow
    XC_xterm,               // 4 text beam
    XC_crosshair,           // 5 cross-hair
    XC_plus,                // 6 plus
    XC_watch,               // 7 watch
    XC_fleur,               // 8 closed hand
    XC_hand1,               // 9 open hand
    XC_hand2,               // 10 pointing hand
    XC_hand2,               // 11 counting up hand
    XC_hand2,               // 12 counting down hand
    XC_hand2,               // 13 counting up and down hand
    XC_watch,               // 14 spinning
    XC_left_side,           // 15 resize left
    XC_right_side,          // 16 resize right
    XC_sb_h_double_arrow,   // 17 resize left and right
    XC_X_cursor,            // 18 not allowed
    XC_top_side,            // 19 resize up
    XC_bottom_side,         // 20 resize down
    XC_sb_v_double_arrow,   // 21 resize up and down
    XC_pirate,              // 22 poof
};
static_assert(std::size(kThemedShapes) == CursorManager::kLastThemedCursor + 1);

// 16 rows of 16 bits, leftmost pixel in the top bit, as X bitmap bytes:
// two bytes a row, the leftmost pixel in the lowest bit of the first.
void toXBitmap(const uint16_t (&rows)[16], unsigned char (&out)[32])
{
    for (int row = 0; row < 16; ++row) {
        uint16_t bits = 0;
        for (int x = 0; x < 16; ++x)
            if (rows[row] & (0x8000 >> x))
                bits |= uint16_t(1u << x);
        out[2 * row] = uint8_t(bits & 0xFF);
        out[2 * row + 1] = uint8_t(bits >> 8);
    }
}

} // namespace

CursorCacheX11::~CursorCacheX11()
{
    for (const auto& [shape, cursor] : m_fontCursors)
        XFreeCursor(m_pDisplay, cursor);
    for (const auto& [bits, cursor] : m_ownCursors)
        XFreeCursor(m_pDisplay, cursor);
}

int CursorCacheX11::getFontShape(const void* cursor)
{
    if (!cursor || !CursorManager::isThemedCursor(cursor))
        return -1;
    return kThemedShapes[CursorManager::getThemedCursorNumber(cursor)];
}

Cursor CursorCacheX11::get(const void* cursor)
{
    if (!cursor)
        return None;
    if (CursorManager::isThemedCursor(cursor)) {
        const int shape = getFontShape(cursor);
        auto found = m_fontCursors.find(shape);
        if (found != m_fontCursors.end())
            return found->second;
        return m_fontCursors[shape] = XCreateFontCursor(m_pDisplay, unsigned(shape));
    }
    const auto* record = static_cast<const CursorRecord*>(cursor);
    std::string key(reinterpret_cast<const char*>(record), sizeof(CursorRecord));
    auto found = m_ownCursors.find(key);
    if (found != m_ownCursors.end())
        return found->second;
    unsigned char image[32];
    unsigned char mask[32];
    toXBitmap(record->image, image);
    toXBitmap(record->mask, mask);
    const ::Window root = DefaultRootWindow(m_pDisplay);
    Pixmap imagePixmap = XCreateBitmapFromData(m_pDisplay, root, reinterpret_cast<const char*>(image), 16, 16);
    Pixmap maskPixmap = XCreateBitmapFromData(m_pDisplay, root, reinterpret_cast<const char*>(mask), 16, 16);
    XColor black{};
    XColor white{};
    white.red = white.green = white.blue = 0xFFFF;
    const Cursor made = XCreatePixmapCursor(m_pDisplay, imagePixmap, maskPixmap, &black, &white,
                                            unsigned(record->hotX), unsigned(record->hotY));
    XFreePixmap(m_pDisplay, imagePixmap);
    XFreePixmap(m_pDisplay, maskPixmap);
    return m_ownCursors[key] = made;
}

} // namespace QZ::UIA::DETAIL
