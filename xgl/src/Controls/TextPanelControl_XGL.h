// The common ground of the label and the switch: a control showing a text
// panel item (a painted panel with a caption). Every appearance setter
// forwards to the item; a setter whose item reports a change, and the
// setters that always apply, end in onPanelChanged(), where the derived
// control fits its rectangle and repaints.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include <string>

namespace QZ::XGL {

class TextPanelControl : public Control {
public:
    TextPanelControl();

    // Only when the item reports a change.
    void setDrawMode(eDrawMode mode);
    void setPictureID(uint32_t id);
    void setColor(uint32_t color);
    void setPanelPropertiesFrom(const DETAIL::PanelItem& panel);
    void setFontID(uint32_t id);
    void setHorzAlignment(eAlignment alignment);
    void setVertAlignment(eAlignment alignment);
    void setText(const char* text);
    void setText(const std::string& text);
    void setTextPropertiesFrom(const DETAIL::TextItem& text);

    // Always.
    void setExternalPicture(UIA::Picture* picture);
    void setTextBorderTop(int32_t pixels);
    void setTextBorderBottom(int32_t pixels);
    void setTextBorderLeft(int32_t pixels);
    void setTextBorderRight(int32_t pixels);
    void setTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item);

    eDrawMode getDrawMode() const { return m_item.getDrawMode(); }
    uint32_t getPictureID() const { return m_item.getPictureID(); }
    UIA::Picture* getPicture() const { return m_item.getPicture(); }
    uint32_t getColor() const { return m_item.getColor(); }
    uint32_t getFontID() const { return m_item.getFontID(); }
    Font* getFont() const { return m_item.getFont(); }
    eAlignment getHorzAlignment() const { return m_item.getHorzAlignment(); }
    eAlignment getVertAlignment() const { return m_item.getVertAlignment(); }
    const std::string& getText() const { return m_item.getText(); }
    int32_t getTextBorderTop() const { return m_item.getTextBorderTop(); }
    int32_t getTextBorderBottom() const { return m_item.getTextBorderBottom(); }
    int32_t getTextBorderLeft() const { return m_item.getTextBorderLeft(); }
    int32_t getTextBorderRight() const { return m_item.getTextBorderRight(); }
    const DETAIL::TextPanelItem& getTextPanelItem() const { return m_item; }

    // The panel's transparency.
    bool isTransparent() const override;
    // Take the panel's picture and the text's font from the form's managers,
    // and give them back.
    void onInit(Form* form) override;
    void onDestroy() override;

protected:
    // Fits the rectangle to one frame of the panel's picture.
    void fitToPanel();
    // The panel frame at the rectangle, then the caption inside the borders.
    void drawPanel(UIA::Picture& picture, uint32_t frame) const;
    virtual void onPanelChanged() = 0;

    DETAIL::TextPanelItem m_item;

private:
    void applyIfChanged(bool changed);
    void applyBorder(void (DETAIL::TextPanelItem::*set)(int32_t), int32_t pixels);
};

} // namespace QZ::XGL
