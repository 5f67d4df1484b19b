/*
 * Formats into a fixed stack buffer, cutting longer text, and prints it through "%s" so percent
 * signs stay literal.
 */
#include "gp/src/Common/DebugTrace_GP.h"

#include <cstdarg>
#include <cstdio>

namespace QZ::GP {

int DebugTrace::outputString(const char* format, ...)
{
    char text[kMaxLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::printf("%s", text);
}

} // namespace QZ::GP
