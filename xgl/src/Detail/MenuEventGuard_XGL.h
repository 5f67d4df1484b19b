// Menus run their listeners (panels, command handlers) inside the window's
// event dispatch. An exception one of them throws is logged here and the
// event counts as handled, so that it never unwinds through the window.
#pragma once

#include "gp/src/Common/DebugTrace_GP.h"

#include <cstdint>
#include <exception>

namespace QZ::XGL::DETAIL {

// Runs handle() and answers its result; an exception is logged with the
// menu's name and the event, and answers true.
template <class Handler>
bool guardMenuEvent(const char* menu, uint32_t event, Handler&& handle)
{
    try {
        return handle();
    } catch (const std::exception& e) {
        GP::DebugTrace::outputString("%s: event %u failed: %s\n", menu, event, e.what());
    } catch (...) {
        GP::DebugTrace::outputString("%s: event %u failed\n", menu, event);
    }
    return true;
}

} // namespace QZ::XGL::DETAIL
