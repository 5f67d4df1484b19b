// The command line of the window demos: `--headless` plays a scripted
// session on the headless window system, `--screenshot FILE.png` writes
// what the demo shows and ends it (on a display once its windows have been
// drawn), `--until-closed` keeps it running on a display until its window
// is closed, the picture written then.
#pragma once

#include <cstring>
#include <string>

namespace korvane_tools {

struct tDemoArguments {
    bool headless = false;
    bool untilClosed = false;
    std::string screenshot;
};

// False on an unknown argument or a `--screenshot` without its file.
inline bool parseArguments(int argc, char** argv, tDemoArguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            arguments.headless = true;
        else if (std::strcmp(argv[i], "--until-closed") == 0)
            arguments.untilClosed = true;
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            arguments.screenshot = argv[++i];
        else
            return false;
    }
    return true;
}

} // namespace korvane_tools
