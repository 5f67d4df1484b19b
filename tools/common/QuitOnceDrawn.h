// How a window demo given a picture to write ends on a display: once its
// windows have been drawn (or after kDrawnWait, so a window the display never
// shows does not keep it running), it writes the picture and quits.
#pragma once

#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Events/Application_UIA.h"

#include <chrono>
#include <functional>

namespace korvane_tools {

constexpr std::chrono::seconds kDrawnWait{5};

// Asks drawn() on the main loop every 20 ms; the first time it answers true,
// or once kDrawnWait has passed, runs write and quits the application. The
// timer's id, for removing it once the loop has ended.
inline QZ::UIA::DETAIL::MainLoopPosix::Id quitOnceDrawn(QZ::UIA::Application& app, std::function<bool()> drawn,
                                                         std::function<void()> write)
{
    using Clock = std::chrono::steady_clock;
    constexpr uint64_t kPoll = 20000000; // ns
    const Clock::time_point deadline = Clock::now() + kDrawnWait;
    bool done = false;
    return QZ::UIA::DETAIL::MainLoopPosix::getMain().addTimer(
        kPoll, kPoll, [&app, drawn = std::move(drawn), write = std::move(write), deadline, done]() mutable {
            if (done || (!drawn() && Clock::now() < deadline))
                return;
            done = true;
            write();
            app.quit();
        });
}

} // namespace korvane_tools
