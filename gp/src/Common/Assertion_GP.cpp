#include "gp/src/Common/Assertion_GP.h"

#include <cstdio>
#include <cstdlib>

namespace QZ::GP {

namespace {
volatile bool s_falseConstant = false;
Assertion::Handler s_preHandler = nullptr;
Assertion::Handler s_terminationHandler = nullptr;
const char* s_caption = nullptr;
int s_reentry = 1;
} // namespace

bool getFalseConstantInternal()
{
    return s_falseConstant;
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

void Assertion::DoFail(const char* file, int line, const char* message)
{
    if (--s_reentry < 0)
        ++s_reentry;
    if (s_preHandler)
        s_preHandler();
    char text[1024];
    if (message)
        std::snprintf(text, sizeof text, "Error %s:%d\n\n%s", file, line, message);
    else
        std::snprintf(text, sizeof text, "Error %s:%d", file, line);
    std::fprintf(stderr, "%s\n%s\n", getCaption(), text);
    if (s_terminationHandler)
        s_terminationHandler();
    std::exit(1);
}

} // namespace QZ::GP
