// printf-style debug text on standard output.
#pragma once

#include <cstdint>

namespace QZ::GP {

class DebugTrace {
public:
    // The longest text written at once; longer output is cut.
    static constexpr int32_t kMaxLength = 511;

    // Formats like printf and writes the text (no line feed is added);
    // answers what the output call answers.
    static int outputString(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace QZ::GP
