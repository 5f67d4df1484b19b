// A panel with a text inside it: the painted background (PanelItem), the
// text (TextItem) and four borders between the panel's edges and the area
// the text is laid out in.
#pragma once

#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Detail/TextItem_XGL.h"

namespace QZ::XGL::DETAIL {

class TextPanelItem : public PanelItem, public TextItem {
public:
    // Version 1 had no borders.
    static constexpr uint32_t kRecordVersion = 2;

    int32_t getTextBorderTop() const { return m_iBorderTop; }
    int32_t getTextBorderBottom() const { return m_iBorderBottom; }
    int32_t getTextBorderLeft() const { return m_iBorderLeft; }
    int32_t getTextBorderRight() const { return m_iBorderRight; }
    void setTextBorderTop(int32_t pixels) { m_iBorderTop = pixels; }
    void setTextBorderBottom(int32_t pixels) { m_iBorderBottom = pixels; }
    void setTextBorderLeft(int32_t pixels) { m_iBorderLeft = pixels; }
    void setTextBorderRight(int32_t pixels) { m_iBorderRight = pixels; }
    // Text properties, panel properties and borders.
    void setTextPanelPropertiesFrom(const TextPanelItem& other);

    // The text inside the rectangle less the borders, cut to the clip;
    // nothing when that area is empty.
    void drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text) const;

    // u32 version, panel record, text record, then (version 2) s32 left,
    // right, top and bottom borders. A newer version is refused.
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;

private:
    int32_t m_iBorderLeft = 0;
    int32_t m_iBorderRight = 0;
    int32_t m_iBorderTop = 0;
    int32_t m_iBorderBottom = 0;
};

} // namespace QZ::XGL::DETAIL
