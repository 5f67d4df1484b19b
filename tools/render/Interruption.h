// How korvane-render ends on Ctrl-C, SIGTERM and SIGHUP. While the plug-in
// runs (a Rendering scope lives), the first signal is only noted: the render
// stops at its next block and lets the plug-in go, which removes its
// temporary files and the takes no saved state named, its output files are
// discarded, and the program then ends with that signal (endIfInterrupted).
// Before and after that, and at a second signal, the handler removes the
// .part files still open and ends the program with the signal at once.
#pragma once

#include <string>

namespace korvane_render {

class Interruption {
public:
    // Installs the handlers (once).
    static void install();
    // Whether a signal asked the render to stop.
    static bool isRequested();
    // Ends the program with the signal that asked it to stop, as the signal
    // would have; returns when none did.
    static void endIfInterrupted();

    // The .part files the handler removes: a slot for path, -1 when the
    // table is full or the path too long (the file is then only removed on
    // the program's own ways out).
    static int rememberPart(const std::string& path);
    static void forgetPart(int slot);

    // While one lives the first signal is noted, not acted on at once.
    class Rendering {
    public:
        Rendering();
        ~Rendering();
        Rendering(const Rendering&) = delete;
        Rendering& operator=(const Rendering&) = delete;
    };
};

} // namespace korvane_render
