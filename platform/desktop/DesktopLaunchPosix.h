// Opens a URL or a document with the desktop's default handler by starting
// the launcher program (xdg-open) with the text as its one argument. No
// shell ever sees the text, and a text that begins with '-' is refused so
// that it cannot be read as an option. The launcher runs detached: it is
// never waited for and never left behind as a zombie.
#pragma once

#include <string>

namespace QZ::UIA::DETAIL {

class DesktopLaunchPosix {
public:
    // True when the launcher started.
    static bool open(const std::string& text);
    // The launcher program, found along PATH unless it names a path;
    // "xdg-open" by default. Tests put a harmless program in its place.
    static void setLauncher(const std::string& program);
    static std::string getLauncher();
};

} // namespace QZ::UIA::DETAIL
