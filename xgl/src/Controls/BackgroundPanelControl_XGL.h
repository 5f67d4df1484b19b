// The common ground of the selector and the scope: a control painted over a
// background panel item (nothing, a colour, or a picture frame). The
// setters repaint the control when the panel reports a change; an external
// picture always repaints. On a form the picture of the ID comes from the
// form's picture manager.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

namespace QZ::XGL {

class BackgroundPanelControl : public Control {
public:
    void setBackgroundDrawMode(eDrawMode mode);
    void setBackgroundPictureID(uint32_t id);
    void setBackgroundColor(uint32_t color);
    void setBackgroundPanelPropertiesFrom(const DETAIL::PanelItem& panel);
    // Shows a picture the caller owns.
    void setBackgroundExternalPicture(UIA::Picture* picture);
    eDrawMode getBackgroundDrawMode() const { return m_background.getDrawMode(); }
    uint32_t getBackgroundPictureID() const { return m_background.getPictureID(); }
    UIA::Picture* getBackgroundPicture() const { return m_background.getPicture(); }
    uint32_t getBackgroundColor() const { return m_background.getColor(); }

    // Take the background's picture from the form's picture manager, and
    // give it back.
    void onInit(Form* form) override;
    void onDestroy() override;

protected:
    // Frame 0 of the panel over the control's rectangle, cut to it.
    void drawBackground(UIA::Picture& picture) const;

    DETAIL::PanelItem m_background;
};

} // namespace QZ::XGL
