#include "gp/src/Common/Assertion_GP.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "platform/debug/DebuggerPosix.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace QZ::GP {

namespace {
volatile bool s_falseConstant = false;
// Handlers and caption are set at start-up, before other threads run.
Assertion::Handler s_preHandler = nullptr;
Assertion::Handler s_terminationHandler = nullptr;
const char* s_caption = nullptr;
// 1 while no failure is being reported; a failure on any thread may come here.
std::atomic<int32_t> s_reentry{1};
} // namespace

bool getFalseConstantInternal()
{
    return s_falseConstant;
}

void InvokeDebugger()
{
    DETAIL::DebuggerPosix::breakIn();
}

Assertion::Handler Assertion::setPreHandler(Handler handler)
{
    Handler previous = s_preHandler;
    s_preHandler = handler;
    return previous;
}

Assertion::Handler Assertion::setTerminationHandler(Handler handler)
{
    Handler previous = s_terminationHandler;
    s_terminationHandler = handler;
    return previous;
}

const char* Assertion::setCaption(const char* caption)
{
    const char* previous = s_caption;
    s_caption = caption;
    return previous;
}

const char* Assertion::getCaption()
{
    return s_caption ? s_caption : "QZ GP Library Runtime Error";
}

void Assertion::formatText(char (&text)[kMaxTextLength + 1], const char* file, int line, const char* message)
{
    if (file == nullptr)
        file = "";
    if (message)
        std::snprintf(text, sizeof text, "Error %s:%d\n\n%s", file, line, message);
    else
        std::snprintf(text, sizeof text, "Error %s:%d", file, line);
}

void Assertion::DoFail(const char* file, int line, const char* message)
{
    bool reentered = false;
    if (--s_reentry < 0) {
        // Reported while another failure is being reported.
        ++s_reentry;
        reentered = true;
        InvokeDebugger();
    }
    // A re-entered failure skips the handlers and the box, one of which has
    // just failed: running them again would recurse without end.
    if (!reentered && s_preHandler)
        s_preHandler();

    char text[kMaxTextLength + 1];
    formatText(text, file, line, message);
    if (reentered) {
        const std::string out = makePlatformString(text, eStringEncodingMacRoman) + "\n";
        std::fputs(out.c_str(), stderr);
        std::fflush(stderr);
    } else {
        Message::show(text, Message::eOK, Message::eButtonNone);
        if (s_terminationHandler)
            s_terminationHandler();
    }
    std::exit(1);
}

} // namespace QZ::GP
