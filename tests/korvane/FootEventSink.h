// An audio class for the foot controllers' tests that records the
// controller events handed to it (control number and value), from any thread.
#pragma once

#include "EngineFixture.h"

#include "src/database/FootControllerEvent_AUDIO.h"

#include <mutex>
#include <utility>
#include <vector>

namespace korvane_test {

struct FootEventSink : FakeAudioClass {
    FootEventSink() : FakeAudioClass(m_aOwnLog) {}
    void processEvent(const QZ::VANE::AUDIO::Event& e) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto& f = static_cast<const QZ::VANE::AUDIO::FootControllerEvent&>(e);
        m_aEvents.emplace_back(f.getNumSwitch(), f.getValue());
    }
    std::vector<std::pair<int, float>> events()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_aEvents;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_aEvents.clear();
    }
    CallLog m_aOwnLog;
    std::mutex m_lock;
    std::vector<std::pair<int, float>> m_aEvents;
};

} // namespace korvane_test
