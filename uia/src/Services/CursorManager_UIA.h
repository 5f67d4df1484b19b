// The standard mouse cursors of the layer, named by index wherever a window
// is asked to show a cursor, and registrations of further cursors that are
// removed as a whole. A cursor value is opaque to its users: a number of
// the desktop's themed cursors (0 to 22, cast to a pointer) or a pointer to
// a CursorRecord. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::UIA {

// A cursor of the program's own: 16 × 16 one-bit image and mask (row 0 on
// top, the leftmost pixel in the top bit) and the hot spot.
struct CursorRecord {
    uint16_t image[16];
    uint16_t mask[16];
    int16_t hotX;
    int16_t hotY;
};

class CursorManager {
public:
    enum eStdCursor : int32_t {
        eArrow = 0,
        eCrossHair = 1,
        ePointingHand = 2,
        eTextBeam = 3,
        eNotAllowed = 4,
        eMove = 5,
        eResizeRisingDiagonal = 6,
        eResizeVertical = 7,
        eResizeFallingDiagonal = 8,
        eResizeHorizontal = 9,
        eUpArrow = 10,
        eWatch = 11,
        eEmpty = 12,
        eStdCursorCount = 13,
    };
    static constexpr uintptr_t kLastThemedCursor = 22;

    struct RegistrationHandle {
        int32_t number = -1;
        int32_t position = -1; // -1, -1: none
    };

    // Fills the standard table once; true.
    static bool init();
    static void deInit();
    static bool isInitialised() { return s_bInit; }

    // Registrations nest: a new one begins only while none is open, and only
    // the latest can be ended or removed; calls out of order are ignored.
    static RegistrationHandle beginRegister();
    static void endRegister(RegistrationHandle handle);
    // Frees the cursors the registration collected.
    static void unregister(RegistrationHandle handle);

    // Cursor resources do not exist in this program: always null.
    static void* registerCursor(int id);
    // Moves the mouse pointer (screen coordinates) through the window system.
    static void setCursorPos(const GP::Point& position);

    static bool isThemedCursor(const void* cursor) { return uintptr_t(cursor) <= kLastThemedCursor; }
    static int32_t getThemedCursorNumber(const void* cursor) { return int32_t(uintptr_t(cursor)); }

    static void* s_hStdCursors[eStdCursorCount];
    static std::vector<CursorRecord*> s_collCursors;
    static int32_t s_nCurrentRegistrationPos;
    static int32_t s_nRegistrationCount;
    static RegistrationHandle s_hStdRegistration;
    static bool s_bInit;
};

} // namespace QZ::UIA
