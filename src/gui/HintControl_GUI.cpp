/*
 * Sets up the hint's text box and declines pointer events before the text control can act on them;
 * other events pass to the base.
 */
#include "src/gui/HintControl_GUI.h"

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Detail/TextMeasure_XGL.h"

namespace QZ::VANE::GUI {

void HintControl::onInit(XGL::Form* form)
{
    TextEditControl::onInit(form);
    setTextBorderLeft(5);
    setTextBorderRight(3);
    setTextBorderTop(1);
    setTextBorderBottom(3);
    setFontID(kFontID);
    setPictureID(kBackgroundPictureID);
    setMultiLine(true);
    setReadOnly(true);
    setDrawMode(XGL::eDrawStretched);
    setHorzAlignment(XGL::eAlignNear);
    setVertAlignment(XGL::eAlignCenter);
}

bool HintControl::onEvent(uint32_t event, UIA::EventData* data)
{
    // Tests a range of event numbers, so it relies on the pointer events lying together between
    // these two values.
    if (event >= UIA::eEvtMouseButton && event <= UIA::eEvtMouseLeave)
        return false;
    return TextEditControl::onEvent(event, data);
}

int HintControl::getStringWidth() const
{
    const std::string& text = getText();
    return text.empty() ? 0 : XGL::DETAIL::getTextWidth(getTextPanelItem(), text.c_str());
}

} // namespace QZ::VANE::GUI
