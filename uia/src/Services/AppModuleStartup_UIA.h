// The entry points that the product's start-up glue calls: pass the bundle
// in, create and destroy the current module, and (the program on its own)
// run the application's loop.
#pragma once

namespace QZ::UIA::DETAIL {

class AppModuleStartup {
public:
    static void setOSInst(void* bundle);
    // True when a current module exists and its create succeeds.
    static bool init();
    static void deInit();
    // The attached application's run.
    static void messageLoop();
    // create, run the application when one is attached, destroy.
    static void run();
};

} // namespace QZ::UIA::DETAIL
