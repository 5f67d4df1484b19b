// A client of the hardware controller layer that writes down every
// notification as text, for the layer's tests; thread-safe, with a wait.
#pragma once

#include "xhl/src/XHLCallback_XHL.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace xhl_test {

// Turns each callback into one line of text appended to m_log; pedal values and MIDI events also
// go into lists of their own. Every override and accessor works under m_lock, so callbacks may
// come from another thread while a test reads, and the accessors return copies. Each append
// notifies m_changed, which makes waitFor search the log again. Entries stay until clear, so
// waiting for a text that is already logged returns at once.
class Recorder : public QZ::XHL::XHLCallback {
public:
    void switchChanged(unsigned long h, int i, bool pressed) override
    {
        add("switch " + std::to_string(h) + " " + std::to_string(i) + " " + (pressed ? "on" : "off"));
    }
    // The value is kept only in m_pedals, so waitFor can match "pedal 1 0" but not a position.
    void pedalChanged(unsigned long h, int i, float v) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pedals.push_back(v);
        m_log.push_back("pedal " + std::to_string(h) + " " + std::to_string(i));
        m_changed.notify_all();
    }
    void encoderChanged(unsigned long h, int i, float c) override
    {
        // The cast cuts toward zero: -1.0 is logged as -1, and 0.5 as 0.
        add("encoder " + std::to_string(h) + " " + std::to_string(i) + " " + std::to_string(static_cast<int>(c)));
    }
    void connectionChanged(bool c) override { add(c ? "connected" : "disconnected"); }
    void newActiveCallbackHandle(unsigned long h) override { add("active " + std::to_string(h)); }
    void callbackMapChanged() override { add("map"); }
    void callbackMidiEvent(ePortType t, int i, const QZ::AB::Event& e) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_midi.push_back(e);
        m_log.push_back("midi " + std::to_string(t) + " " + std::to_string(i));
        m_changed.notify_all();
    }

    std::vector<std::string> log()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_log;
    }
    std::vector<float> pedals()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_pedals;
    }
    std::vector<QZ::AB::Event> midi()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_midi;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_log.clear();
        m_pedals.clear();
        m_midi.clear();
    }
    // Waits until the text has been logged (at most two seconds).
    bool waitFor(const std::string& text)
    {
        std::unique_lock<std::mutex> g(m_lock);
        // The wait releases the lock so that callbacks can append, and the search runs once before
        // the first sleep.
        return m_changed.wait_for(g, std::chrono::seconds(2), [&] {
            for (const auto& s : m_log)
                if (s == text)
                    return true;
            return false;
        });
    }

private:
    // Takes m_lock itself, so it must not be called with the lock held; the mutex is not
    // recursive.
    void add(std::string s)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_log.push_back(std::move(s));
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_log;
    std::vector<float> m_pedals;
    std::vector<QZ::AB::Event> m_midi;
};

} // namespace xhl_test
