// Where the built skin places a control of a form, read with
// korvane-tool-panels, so that a host test clicks and reads pixels wherever
// the skin puts the control. Each rectangle is read once per test process:
// the tool opens the whole skin container, which takes a good half second
// in the sanitizer builds, and the built skin does not change during a run.
#pragma once

#include "editor/UiHostRun.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace editor_test {

struct SkinRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool valid() const { return x2 > x1 && y2 > y1; }
    int centreX() const { return (x1 + x2) / 2; }
    int centreY() const { return (y1 + y2) / 2; }
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
};

// The control's rectangle on the form; control 0 gives the form's own
// (0, 0, width, height). Empty when either is not there.
inline SkinRect skinRect(unsigned form, unsigned control)
{
    static std::map<std::pair<unsigned, unsigned>, SkinRect> read;
    const auto known = read.find({form, control});
    if (known != read.end())
        return known->second;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 '" + (buildFolder() / "tools" / "tool-panels" / "korvane-tool-panels").string() +
        "' rect " + std::to_string(form) + " " + std::to_string(control) + " '" +
        (buildFolder() / "lv2" / "korvane.lv2" / "Resources" / "Korvane.zrc").string() + "' 2>/dev/null";
    SkinRect r;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%d %d %d %d", &r.x1, &r.y1, &r.x2, &r.y2) != 4)
            r = SkinRect{};
        ::pclose(pipe);
    }
    read[{form, control}] = r;
    return r;
}

} // namespace editor_test
