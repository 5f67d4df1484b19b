#include "gp/src/Common/Assertion_GP.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "platform/debug/DebuggerPosix.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
std::atomic<bool> s_hosted{false};

// The places whose failure was written to standard error already. A fixed
// table: a failure may come from any thread, the audio thread too, and
// allocates nothing to note itself. Once it is full every further place is
// written each time.
class ReportedPlaces {
public:
    // True the first time file and line come here.
    bool firstTime(const char* file, int line)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = 0; i < m_uCount; ++i)
            if (m_places[i].line == line && std::strcmp(m_places[i].file, file) == 0)
                return false;
        if (m_uCount < kCapacity)
            m_places[m_uCount++] = {file, line};
        return true;
    }

private:
    static constexpr size_t kCapacity = 256;
    struct tPlace {
        const char* file;
        int line;
    };
    std::mutex m_lock;
    tPlace m_places[kCapacity] = {};
    size_t m_uCount = 0;
};

ReportedPlaces s_reported;

// The last part of a source path: a report never shows the build's folders.
const char* fileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Inside a host: write the failure once per place, then refuse the call.
[[noreturn]] void refuseCall(const char* file, int line, const char* message)
{
    const std::string text = std::string("internal check failed at ") + fileName(file) + ":" +
                             std::to_string(line) + (message != nullptr && *message != '\0' ? ": " : "") +
                             (message != nullptr ? makePlatformString(message, eStringEncodingMacRoman) : "");
    if (s_reported.firstTime(file, line)) {
        std::fprintf(stderr, "korvane: %s\n", text.c_str());
        std::fflush(stderr);
    }
    throw AssertionFailure(text);
}

} // namespace

bool getFalseConstantInternal()
{
    return s_falseConstant;
}

void InvokeDebugger()
{
    DETAIL::DebuggerPosix::breakIn();
}

void Assertion::setHosted(bool hosted)
{
    s_hosted.store(hosted);
}

bool Assertion::isHosted()
{
    return s_hosted.load();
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
    if (file == nullptr)
        file = "";
    if (s_hosted.load())
        refuseCall(file, line, message);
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
