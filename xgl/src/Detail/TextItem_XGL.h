// The text of a control: a font reference, horizontal and vertical
// alignment and the text itself (Mac Roman). Until a font manager hands the
// item its font, text is drawn in the window layer's standard face.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Font;
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

enum eAlignment : uint32_t {
    eAlignNear = 0,   // left or top
    eAlignCenter = 1,
    eAlignFar = 2,    // right or bottom
};

namespace DETAIL {

class TextItem {
public:
    static constexpr uint32_t kRecordVersion = 1;
    // Ink of the text: opaque black.
    static constexpr uint32_t kTextColor = 0x000000;

    uint32_t getFontID() const { return m_uFontID; }
    UIA::Font* getFont() const { return m_pFont; }
    eAlignment getHorzAlignment() const { return m_eHorz; }
    eAlignment getVertAlignment() const { return m_eVert; }
    const std::string& getText() const { return m_strText; }

    // Each answers whether something changed.
    bool setFontID(uint32_t id);
    bool setHorzAlignment(eAlignment alignment);
    bool setVertAlignment(eAlignment alignment);
    bool setText(const char* text);
    bool setText(const std::string& text);
    bool setTextPropertiesFrom(const TextItem& other);

    // Draws the text (or `text` when not null) aligned inside `area`, cut to
    // the clip rectangle.
    void drawAligned(UIA::Picture& target, const GP::Rect& area, const GP::Rect& clip, const char* text) const;

    // u32 version 1, font reference (u32 1, u32 ID), u32 horizontal and u32
    // vertical alignment, string text. A newer version is refused.
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;

private:
    uint32_t m_uFontID = 0;
    UIA::Font* m_pFont = nullptr;
    eAlignment m_eHorz = eAlignCenter;
    eAlignment m_eVert = eAlignCenter;
    std::string m_strText;
};

} // namespace DETAIL
} // namespace QZ::XGL
