// The working state of one message box: its type, default and cancel
// buttons and the result, the rules for keys and button hits, and the
// placement of the box's parts that a window backend draws.
#pragma once

#include "gp/src/Common/Message_GP.h"

#include <cstdint>
#include <functional>
#include <string>

namespace QZ::GP::DETAIL {

class MessageImpl {
public:
    // Keys the box reacts to, in the layer's key numbering.
    enum eKey : int32_t {
        eKeyReturn = 36,
        eKeyEscape = 53,
        eKeyEnter = 76 // keypad Enter
    };

    struct tRect {
        int32_t top = 0;
        int32_t left = 0;
        int32_t bottom = 0;
        int32_t right = 0;
        bool operator==(const tRect&) const = default;
    };

    struct tButtonPlace {
        Message::eButton button = Message::eButtonNone;
        tRect rect;
        bool isDefault = false;
        bool isCancel = false;
    };

    struct tLayout {
        tRect window; // content rectangle, centred on the screen
        tRect icon;
        tRect text;
        int32_t buttonCount = 0;
        tButtonPlace buttons[Message::kMaxButtons];
    };

    // The height that the text needs when wrapped to a width.
    using tMeasure = std::function<int32_t(const std::string& text, int32_t width)>;

    MessageImpl(Message::eType type, Message::eButton defaultButton);

    Message::eType getType() const { return m_type; }
    Message::eButton getDefault() const { return m_default; }
    Message::eButton getCancel() const { return m_cancel; }
    Message::eButton getResult() const { return m_result; }
    bool isDone() const { return m_result != Message::eButtonNone; }

    // A hit on a button with that command code; false (not handled) for a
    // control without one of the box's codes.
    bool onCommand(uint32_t commandCode);
    // Return and Enter choose the default, Escape the cancel button (also
    // when that button is not shown). False for other keys.
    bool onKey(int32_t key);

    // Places icon, text and buttons; `measure` gives the text's height at a
    // width, the screen's size centres the window.
    tLayout layout(const std::string& text, const tMeasure& measure, int32_t screenWidth,
                   int32_t screenHeight) const;

private:
    Message::eType m_type;
    Message::eButton m_default;
    Message::eButton m_cancel;
    Message::eButton m_result = Message::eButtonNone;
};

} // namespace QZ::GP::DETAIL
