// Failure reporting for broken programming invariants. Bad data from outside
// (files, chunks, packets) is never reported here: readers return failure.
#pragma once

namespace QZ::GP {

// A false that the compiler cannot see through; the condition of the
// do-while loop around each assertion macro.
bool getFalseConstantInternal();

class Assertion {
public:
    using Handler = void (*)();

    // Reports a broken invariant and ends the process with exit code 1.
    [[noreturn]] static void DoFail(const char* file, int line, const char* message);

    static Handler setPreHandler(Handler handler);
    static Handler setTerminationHandler(Handler handler);
    static const char* setCaption(const char* caption);
    static const char* getCaption();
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
