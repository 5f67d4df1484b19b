// The DSP part of the product's start-up: the DSP library, then the
// expansion of the shared waveshaping tables, on which every tube stage and
// clipping pedal runs. It runs once per process before any kernel is made.
#pragma once

namespace QZ::VANE::APP {

class DSPStartup {
public:
    // Starts the DSP library with the version and flavour this program was
    // built with, then expands the waveshaping tables whatever the library
    // start returned; returns the library start's result.
    static bool init();
    // For callers that may run before the module's start-up (an instance
    // that a tool creates on its own): init unless the library already
    // runs. Safe from several threads.
    static void ensureStarted();
};

} // namespace QZ::VANE::APP
