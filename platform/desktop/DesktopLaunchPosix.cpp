#include "platform/desktop/DesktopLaunchPosix.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QZ::UIA::DETAIL {

namespace {

std::mutex s_launcherLock;

std::string& launcherProgram()
{
    static std::string s_program = "xdg-open";
    return s_program;
}

// The launcher's path, looked up before forking: between fork and exec only
// async-signal-safe calls may run.
std::string resolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start);
        candidate = (candidate.empty() ? "." : candidate) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// In the grandchild: stdin from /dev/null, then the launcher. On failure the
// errno goes back through the status pipe.
[[noreturn]] void execLauncher(const char* program, const char* text, int statusFd)
{
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (devNull != STDIN_FILENO)
            ::close(devNull);
    }
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(text), nullptr};
    ::execv(program, argv);
    const int error = errno;
    [[maybe_unused]] ssize_t written = ::write(statusFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

void DesktopLaunchPosix::setLauncher(const std::string& program)
{
    std::lock_guard<std::mutex> guard(s_launcherLock);
    launcherProgram() = program;
}

std::string DesktopLaunchPosix::getLauncher()
{
    std::lock_guard<std::mutex> guard(s_launcherLock);
    return launcherProgram();
}

bool DesktopLaunchPosix::open(const std::string& text)
{
    if (text.empty() || text[0] == '-')
        return false;
    const std::string program = resolveProgram(getLauncher());
    if (program.empty())
        return false;

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        return false;
    // Fork twice: the middle process exits at once and is reaped here, so
    // the launcher is adopted by init and never waited for.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(status[0]);
        const pid_t launcher = ::fork();
        if (launcher == 0)
            execLauncher(program.c_str(), text.c_str(), status[1]);
        ::_exit(launcher < 0 ? 1 : 0);
    }
    ::close(status[1]);
    bool started = false;
    if (middle > 0) {
        int middleStatus = 0;
        while (::waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
        }
        // The status pipe closes on a successful exec; an errno arrives when
        // it failed.
        int error = 0;
        ssize_t got;
        while ((got = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(middleStatus) && WEXITSTATUS(middleStatus) == 0 && got == 0;
    }
    ::close(status[0]);
    return started;
}

} // namespace QZ::UIA::DETAIL
