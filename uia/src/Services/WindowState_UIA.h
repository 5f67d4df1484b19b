// The saved placement of a window.
#pragma once

#include <cstdint>

namespace QZ::UIA {

struct WindowState {
    static constexpr int32_t kUnknown = -10000;

    int32_t show = 0;        // 0 hidden, 1 shown, 2 shown and minimised
    int32_t x = kUnknown;    // top-left of the frame on the screen
    int32_t y = kUnknown;
    int32_t width = 0;       // client size; 0 unknown
    int32_t height = 0;
    int32_t reserved1 = kUnknown;
    int32_t reserved2 = kUnknown;
    int32_t level = 0;       // 0 unknown, 3 ordinary, 4 the program's top group, 5 floating
    int32_t order = 0;       // index among the visible windows of its group
};

} // namespace QZ::UIA
