#include "gp/src/Common/MessageImpl_GP.h"

#include <algorithm>

namespace QZ::GP::DETAIL {

namespace {

// The box's fixed geometry, in pixels.
constexpr int32_t s_margin = 20;          // around icon and text
constexpr int32_t s_iconSize = 42;        // icon at (20, 20, 62, 62)
constexpr int32_t s_textLeft = 70;        // icon right edge plus 8
constexpr int32_t s_windowWidth = 500;    // the text's first width: 500 - 20 - 70
constexpr int32_t s_iconBottom = s_margin + s_iconSize;
constexpr int32_t s_narrowStep = 10;      // the text is narrowed in these steps
constexpr int32_t s_buttonWidth = 70;
constexpr int32_t s_buttonHeight = 20;
constexpr int32_t s_buttonGap = 10;
constexpr int32_t s_bottomMargin = 50;    // text bottom to window bottom: gap, button, margin

// The narrowest text a type allows, so that its buttons fit below it.
int32_t minimumTextWidth(Message::eType type)
{
    switch (type) {
    case Message::eOK: return 70;
    case Message::eYesNoCancel:
    case Message::eAbortRetryIgnore: return 160;
    default: return 80;
    }
}

} // namespace

MessageImpl::MessageImpl(Message::eType type, Message::eButton defaultButton)
    : m_type(type)
    , m_default(Message::getDefaultButton(type, defaultButton))
    , m_cancel(Message::getCancelButton(type, defaultButton))
{
}

bool MessageImpl::onCommand(uint32_t commandCode)
{
    const Message::eButton button = Message::getButtonForCommand(commandCode);
    if (button == Message::eButtonNone)
        return false;
    m_result = button;
    return true;
}

bool MessageImpl::onKey(int32_t key)
{
    switch (key) {
    case eKeyReturn:
    case eKeyEnter:
        m_result = m_default;
        return true;
    case eKeyEscape:
        m_result = m_cancel;
        return true;
    default:
        return false;
    }
}

MessageImpl::tLayout MessageImpl::layout(const std::string& text, const tMeasure& measure,
                                         int32_t screenWidth, int32_t screenHeight) const
{
    tLayout result;
    result.icon = {s_margin, s_margin, s_iconBottom, s_margin + s_iconSize};

    // The text starts as wide as the window allows and as high as it needs.
    int32_t width = s_windowWidth - s_margin - s_textLeft;
    const int32_t bestHeight = measure(text, width);
    if (s_margin + bestHeight < s_iconBottom) {
        // A short text: narrow it while it keeps its height and the buttons
        // still fit, so that the box does not stretch around a few words.
        const int32_t minimum = minimumTextWidth(m_type);
        while (width - s_margin > minimum) {
            width -= s_narrowStep;
            if (measure(text, width) != bestHeight) {
                width += s_narrowStep;
                break;
            }
        }
    }
    result.text = {s_margin, s_textLeft, std::max(s_margin + bestHeight, s_iconBottom), s_textLeft + width};

    Message::eButton buttons[Message::s_maxButtons];
    result.buttonCount = Message::getButtons(m_type, buttons);
    const int32_t top = result.text.bottom + s_buttonGap;
    for (int32_t i = 0; i < result.buttonCount; ++i) {
        tButtonPlace& place = result.buttons[i];
        place.button = buttons[i];
        const int32_t right = result.text.right - i * (s_buttonWidth + s_buttonGap);
        place.rect = {top, right - s_buttonWidth, top + s_buttonHeight, right};
        // The left-most button of the three-button boxes stands apart, under
        // the text's left edge.
        const bool apart = (m_type == Message::eYesNoCancel && place.button == Message::eButtonCancel)
            || (m_type == Message::eAbortRetryIgnore && place.button == Message::eButtonAbort);
        if (apart && place.rect.left > s_textLeft)
            place.rect = {top, s_textLeft, top + s_buttonHeight, s_textLeft + s_buttonWidth};
        place.isDefault = place.button == m_default;
        place.isCancel = place.button == m_cancel;
    }

    const int32_t windowWidth = result.text.right + s_margin;
    const int32_t windowHeight = result.text.bottom + s_bottomMargin;
    const int32_t left = (screenWidth - windowWidth) / 2;
    const int32_t topEdge = (screenHeight - windowHeight) / 2;
    result.window = {topEdge, left, topEdge + windowHeight, left + windowWidth};
    return result;
}

} // namespace QZ::GP::DETAIL
