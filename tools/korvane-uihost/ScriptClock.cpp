#include "tools/korvane-uihost/ScriptClock.h"

#include <cmath>

namespace korvane_tools {

void ScriptClock::advanceTo(double seconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_allowed = uint64_t(std::llround(seconds * m_rate));
    m_changed.notify_all();
    // The audio renders whole blocks: the wait ends with the last block that
    // fits into the allowed time.
    m_changed.wait(lock, [&] { return m_released || m_rendered + m_block > m_allowed; });
}

bool ScriptClock::waitForBlock(uint64_t end)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_released || end <= m_allowed; });
    return !m_released;
}

void ScriptClock::rendered(uint64_t frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rendered = frames;
    m_changed.notify_all();
}

void ScriptClock::release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_released = true;
    m_changed.notify_all();
}

} // namespace korvane_tools
