// A panel with a text inside it: the painted background (PanelItem), the
// text (TextItem) and four borders between the panel's edges and the box
// the text is laid out in.
#pragma once

#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Detail/TextItem_XGL.h"

namespace QZ::XGL::DETAIL {

class TextPanelItem : public PanelItem, public TextItem {
public:
    // Version 1 had no borders, version 0 nothing but its version.
    static constexpr uint32_t kRecordVersion = 2;
    static constexpr int32_t kDefaultTextBorder = 1;
    // The character height assumed when no font is loaded.
    static constexpr int32_t kNoFontCharHeight = 8;

    // The panel's draw (picture, rect, frame, clip) and the text's (picture,
    // box, text, selected) side by side.
    using PanelItem::draw;
    using TextItem::draw;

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

    // The panel's picture, then the text's font; true when both are there.
    bool init(PictureManager* pictureManager, FontManager* fontManager, bool forceOriginalSkin);
    void deInit(PictureManager* pictureManager, FontManager* fontManager);
    // The font's character height (8 without font) plus top and bottom borders.
    int32_t getItemHeight() const;

    // The text in the rectangle less the borders (moved right by xOffset),
    // by TextItem::draw; nothing when that box has a negative size. The
    // caller has clipped the picture already.
    void drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text, bool selected,
                  uint32_t xOffset) const;
    // The text inside the rectangle less the borders, cut to the clip; with
    // no loaded font in the window layer's standard face.
    void drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text) const;

    // "TextPanel Item": u32 version, panel record, text record, then
    // (version 2) s32 left, right, top and bottom borders. Version 0 holds
    // only its version; 0 and 1 keep the borders. A newer version is
    // refused (logged, false).
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) const override;

private:
    GP::Rect textBox(const GP::Rect& rect, int32_t xOffset) const;

    int32_t m_iBorderLeft = kDefaultTextBorder;
    int32_t m_iBorderRight = kDefaultTextBorder;
    int32_t m_iBorderTop = kDefaultTextBorder;
    int32_t m_iBorderBottom = kDefaultTextBorder;
};

} // namespace QZ::XGL::DETAIL
