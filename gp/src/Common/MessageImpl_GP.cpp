#include "gp/src/Common/MessageImpl_GP.h"

#include <algorithm>

namespace QZ::GP::DETAIL {

namespace {

// The box's fixed geometry, in pixels.
constexpr int32_t kMargin = 20;          // around icon and text
constexpr int32_t kIconSize = 42;        // icon at (20, 20, 62, 62)
constexpr int32_t kTextLeft = 70;        // icon right edge plus 8
constexpr int32_t kWindowWidth = 500;    // the text's first width: 500 - 20 - 70
constexpr int32_t kIconBottom = kMargin + kIconSize;
constexpr int32_t kNarrowStep = 10;      // the text is narrowed in these steps
constexpr int32_t kButtonWidth = 70;
constexpr int32_t kButtonHeight = 20;
constexpr int32_t kButtonGap = 10;
constexpr int32_t kBottomMargin = 50;    // text bottom to window bottom: gap, button, margin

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
    result.icon = {kMargin, kMargin, kIconBottom, kMargin + kIconSize};

    // The text starts as wide as the window allows and as high as it needs.
    int32_t width = kWindowWidth - kMargin - kTextLeft;
    const int32_t bestHeight = measure(text, width);
    if (kMargin + bestHeight < kIconBottom) {
        // A short text: narrow it while it keeps its height and the buttons
        // still fit, so that the box does not stretch around a few words.
        const int32_t minimum = minimumTextWidth(m_type);
        while (width - kMargin > minimum) {
            width -= kNarrowStep;
            if (measure(text, width) != bestHeight) {
                width += kNarrowStep;
                break;
            }
        }
    }
    result.text = {kMargin, kTextLeft, std::max(kMargin + bestHeight, kIconBottom), kTextLeft + width};

    Message::eButton buttons[Message::kMaxButtons];
    result.buttonCount = Message::getButtons(m_type, buttons);
    const int32_t top = result.text.bottom + kButtonGap;
    for (int32_t i = 0; i < result.buttonCount; ++i) {
        tButtonPlace& place = result.buttons[i];
        place.button = buttons[i];
        const int32_t right = result.text.right - i * (kButtonWidth + kButtonGap);
        place.rect = {top, right - kButtonWidth, top + kButtonHeight, right};
        // The left-most button of the three-button boxes stands apart, under
        // the text's left edge.
        const bool apart = (m_type == Message::eYesNoCancel && place.button == Message::eButtonCancel)
            || (m_type == Message::eAbortRetryIgnore && place.button == Message::eButtonAbort);
        if (apart && place.rect.left > kTextLeft)
            place.rect = {top, kTextLeft, top + kButtonHeight, kTextLeft + kButtonWidth};
        place.isDefault = place.button == m_default;
        place.isCancel = place.button == m_cancel;
    }

    const int32_t windowWidth = result.text.right + kMargin;
    const int32_t windowHeight = result.text.bottom + kBottomMargin;
    const int32_t left = (screenWidth - windowWidth) / 2;
    const int32_t topEdge = (screenHeight - windowHeight) / 2;
    result.window = {topEdge, left, topEdge + windowHeight, left + windowWidth};
    return result;
}

} // namespace QZ::GP::DETAIL
