// Failure reporting for broken programming invariants. Bad data from outside
// (files, chunks, packets) is never reported here: readers return failure.
#pragma once

#include <cstdint>

namespace QZ::GP {

// A false that the compiler cannot see through; the condition of the
// do-while loop around each assertion macro.
bool getFalseConstantInternal();

// Breaks into an attached debugger; without one it only notes the request.
void InvokeDebugger();

class Assertion {
public:
    using Handler = void (*)();

    // The longest report text; longer ones are cut.
    static constexpr int32_t kMaxTextLength = 1023;

    // Reports a broken invariant and ends the process with exit code 1:
    // calls the pre-assertion handler, shows "Error <file>:<line>", two line
    // feeds and the message (no message: the first part alone) in a message
    // box with an OK button, calls the termination handler and exits. A
    // failure raised while another one is reported (from a handler or the
    // box) breaks into the debugger, skips the handlers and the window, and
    // writes its own report to standard error before it exits.
    [[noreturn]] static void DoFail(const char* file, int line, const char* message);

    // Install a handler and return the previous one.
    static Handler setPreHandler(Handler handler);
    static Handler setTerminationHandler(Handler handler);

    // The caption pointer is stored, not copied; setCaption returns the
    // previous one, getCaption "QZ GP Library Runtime Error" when none is set.
    static const char* setCaption(const char* caption);
    static const char* getCaption();

    // The report text of a failure, cut to kMaxTextLength characters.
    static void formatText(char (&text)[kMaxTextLength + 1], const char* file, int line, const char* message);
};

} // namespace QZ::GP

// Fails unconditionally with a message (or nullptr).
#define QZ_GP_FAIL(message)                                              \
    do {                                                                 \
        ::QZ::GP::Assertion::DoFail(__FILE__, __LINE__, (message));      \
    } while (::QZ::GP::getFalseConstantInternal())

// Fails when the condition does not hold; active in every build.
#define QZ_GP_ASSERT(condition, message)                                 \
    do {                                                                 \
        if (!(condition))                                                \
            ::QZ::GP::Assertion::DoFail(__FILE__, __LINE__, (message));  \
    } while (::QZ::GP::getFalseConstantInternal())

// Debug-only check (compiled out with NDEBUG).
#ifdef NDEBUG
#define QZ_GP_DEBUG_ASSERT(condition, message) ((void)0)
#else
#define QZ_GP_DEBUG_ASSERT(condition, message) QZ_GP_ASSERT(condition, message)
#endif
