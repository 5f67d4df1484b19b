// Failure reporting for broken programming invariants. Bad data from outside
// (files, chunks, packets) is never reported here: readers return failure.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace QZ::GP {

// What a failure throws inside a host's process (see Assertion::setHosted):
// the call in progress is refused, the host's process goes on.
class AssertionFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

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

    // Reports a broken invariant. Hosted (a plug-in inside a host's
    // process), it writes "korvane: internal check failed at <file name>:
    // <line>: <message>" to standard error, once per place it comes from,
    // and throws AssertionFailure: the call in progress is refused and the
    // host goes on; no handler runs and no box is shown. Otherwise it
    // ends the process with exit code 1:
    // calls the pre-assertion handler, shows "Error <file>:<line>", two line
    // feeds and the message (no message: the first part alone) in a message
    // box with an OK button, calls the termination handler and exits. A
    // failure raised while another one is reported (from a handler or the
    // box) breaks into the debugger, skips the handlers and the window, and
    // writes its own report to standard error before it exits.
    [[noreturn]] static void DoFail(const char* file, int line, const char* message);

    // Whether the program runs inside a host's process; set once by the
    // plug-in's entry before any instance exists.
    static void setHosted(bool hosted);
    static bool isHosted();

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
