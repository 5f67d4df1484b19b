// The blinking caret of a text or number field: the form timer that drives
// it and the phase it shows.
#pragma once

#include <cstdint>

namespace QZ::XGL {
class Control;
} // namespace QZ::XGL

namespace QZ::XGL::DETAIL {

class EditCaret {
public:
    static constexpr uint32_t kTimer = 0;
    static constexpr uint32_t kPeriod = 10; // frame ticks per blink phase

    // Subscribes the field to the caret timer once; stop gives it back.
    void start(Control& field);
    void stop(Control& field);

    bool isShown() const { return m_bShown; }
    void show() { m_bShown = true; }
    void blink() { m_bShown = !m_bShown; }

private:
    bool m_bShown = false;
    bool m_bTimer = false;
};

} // namespace QZ::XGL::DETAIL
