// The X cursors of the layer's cursor values: a themed cursor number becomes
// the X font cursor of the same meaning, a cursor record of the program's
// own a 16 x 16 pixmap cursor. Each is made once per connection.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>

namespace QZ::UIA::DETAIL {

class CursorCacheX11 {
public:
    explicit CursorCacheX11(Display* display) : m_pDisplay(display) {}
    ~CursorCacheX11();
    CursorCacheX11(const CursorCacheX11&) = delete;
    CursorCacheX11& operator=(const CursorCacheX11&) = delete;

    // The X cursor for a cursor value; None for null (the parent's cursor).
    Cursor get(const void* cursor);
    // The X font cursor shape of a themed cursor number 0..22; -1 otherwise.
    static int getFontShape(const void* cursor);

private:
    Display* m_pDisplay;
    std::map<int, Cursor> m_fontCursors;
    std::map<std::string, Cursor> m_ownCursors; // by the record's bytes
};

} // namespace QZ::UIA::DETAIL
