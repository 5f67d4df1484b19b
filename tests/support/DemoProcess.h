// A demo program run as a child process on a given display, whose printed
// lines a test reads.
#pragma once

#include "support/WaitUntil.h"

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane_test {

using namespace std::chrono_literals;

// The demo as a child process whose standard output the test reads.
class DemoProcess {
public:
    // The demo with "--screenshot" and the file, running until its window is
    // closed.
    DemoProcess(const std::string& program, const std::string& display, const std::string& screenshot)
        : DemoProcess(display, {program, "--screenshot", screenshot, "--until-closed"})
    {
    }
    // A program with its arguments (the first is the program's path).
    DemoProcess(const std::string& display, const std::vector<std::string>& arguments)
    {
        int out[2];
        if (arguments.empty() || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::setenv("DISPLAY", display.c_str(), 1);
            // The leak check at exit of a sanitised build would take most of
            // the test's time; the window layer's own tests check for leaks.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~DemoProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    // Reads lines until one starts with the text; false when none does in
    // time. Every line read is kept in the log.
    bool waitForLine(const std::string& start, std::string* found = nullptr, std::chrono::milliseconds limit = 5s)
    {
        bool matched = false;
        test_support::waitUntil(
            limit,
            [&] {
                matched = takeLine(start, found);
                return matched || m_bClosed;
            },
            [this] { readSome(20); });
        return matched;
    }
    // Whether a line that starts with the text came among what the demo has
    // printed so far (it flushes each line before it goes on); no wait.
    bool hasLine(const std::string& start, std::string* found = nullptr)
    {
        while (readSome(0)) {
        }
        return takeLine(start, found);
    }
    // Waits for the demo to end; its exit status, or -1.
    int waitForExit(std::chrono::milliseconds limit = 5s)
    {
        int status = -1;
        test_support::waitUntil(
            limit,
            [&] {
                int exit = 0;
                if (::waitpid(m_pid, &exit, WNOHANG) != m_pid)
                    return false;
                m_pid = -1;
                status = WIFEXITED(exit) ? WEXITSTATUS(exit) : -1;
                return true;
            },
            [this] { readSome(20); });
        return status;
    }
    const std::vector<std::string>& getLog() const { return m_lines; }

private:
    // The next unread line that starts with the text, if one came.
    bool takeLine(const std::string& start, std::string* found)
    {
        for (; m_next < m_lines.size(); ++m_next) {
            if (m_lines[m_next].compare(0, start.size(), start) == 0) {
                if (found)
                    *found = m_lines[m_next];
                ++m_next;
                return true;
            }
        }
        return false;
    }
    // Reads what the demo printed within the time; false when nothing came
    // (its output closed: m_bClosed).
    bool readSome(int milliseconds)
    {
        pollfd ready{m_out, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(m_out, buffer, sizeof(buffer));
        if (got <= 0) {
            m_bClosed = true;
            return false;
        }
        m_partial.append(buffer, size_t(got));
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_bClosed = false;
    std::string m_partial;
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};

} // namespace korvane_test
