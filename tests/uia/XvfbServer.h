// A virtual X server for the tests that need a real display: Xvfb started on
// a free display number (it reports the number it took), with a US keyboard
// and no window manager, and stopped again by the process that started it.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace uia_test {

class XvfbServer {
public:
    XvfbServer() { start(); }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return m_pid > 0; }
    // ":N", or empty when the server could not start.
    const std::string& getDisplayName() const { return m_display; }
    const std::string& getFailure() const { return m_failure; }

    // Ends the server (its clients lose their connection).
    void stop()
    {
        if (m_pid <= 0 || ::getpid() != m_owner)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ::close(m_readEnd);
        m_pid = -1;
    }

    // The server the whole test process shares.
    static XvfbServer& shared()
    {
        static XvfbServer s_server;
        return s_server;
    }

private:
    void start()
    {
        int pipeEnds[2];
        // Close-on-exec: only the server gets the write end (as a copy).
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            m_failure = "no pipe for Xvfb";
            return;
        }
        m_owner = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            const std::string fd = std::to_string(::dup(pipeEnds[1]));
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        if (m_pid < 0) {
            ::close(pipeEnds[0]);
            m_failure = "cannot fork for Xvfb";
            return;
        }
        // Xvfb writes its display number and a line feed once it accepts
        // connections; the pipe stays open while it runs, since a server
        // whose write fails ends.
        m_readEnd = pipeEnds[0];
        std::string number;
        char c = 0;
        pollfd ready{m_readEnd, POLLIN, 0};
        while (number.size() < 8 && ::poll(&ready, 1, 10000) > 0 && ::read(m_readEnd, &c, 1) == 1 && c != '\n')
            number += c;
        if (number.empty() || c != '\n') {
            m_failure = "Xvfb did not start (is the xvfb package installed?)";
            stop();
            return;
        }
        m_display = ":" + number;
    }

    pid_t m_pid = -1;
    pid_t m_owner = -1;
    int m_readEnd = -1;
    std::string m_display;
    std::string m_failure;
};

} // namespace uia_test
