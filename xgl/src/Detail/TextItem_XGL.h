// The text of a control or cell: a font reference, horizontal and vertical
// alignment and the text itself (Mac Roman, lines separated by line feeds).
// The font is taken by ID from the font manager with init (one counted use)
// and given back with deInit or a change of ID.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

class Font;
class FontManager;

enum eAlignment : uint32_t {
    eAlignNear = 0,   // left or top
    eAlignCenter = 1,
    eAlignFar = 2,    // right or bottom
};

namespace DETAIL {

class TextItem {
public:
    using FontRef = ResourceRef<Font, FontManager>;

    static constexpr uint32_t kRecordVersion = 1;
    // Ink of the text drawn without a loaded font: opaque black.
    static constexpr uint32_t kTextColor = 0x000000;

    TextItem() = default;
    virtual ~TextItem() = default;
    TextItem(const TextItem&) = default;
    TextItem& operator=(const TextItem&) = default;

    uint32_t getFontID() const { return getFontRef().getID(); }
    // The effective font, null when none is loaded.
    Font* getFont() const { return getFontRef().get(); }
    eAlignment getHorzAlignment() const { return m_eHorz; }
    eAlignment getVertAlignment() const { return m_eVert; }
    const std::string& getText() const { return m_strText; }
    // 0 for the empty text, else the line feeds plus one.
    int32_t getLineCount() const { return m_iLineCount; }
    int32_t countLines();

    // Each answers whether something changed.
    bool setHorzAlignment(eAlignment alignment);
    bool setVertAlignment(eAlignment alignment);
    bool setText(const char* text);
    bool setText(const std::string& text);
    // Font ID, both alignments and text; a loaded font stays as it is. True
    // when an alignment or the text changed.
    bool setTextPropertiesFrom(const TextItem& other);

    // Stores the ID without a manager: true when it changed.
    bool setFontID(uint32_t id);
    // As PanelItem::setPictureID, init and deInit, for the font.
    bool setFontID(uint32_t id, FontManager* manager, bool flag);
    bool init(FontManager* manager, bool flag);
    void deInit(FontManager* manager);

    virtual const FontRef& getFontRef() const { return m_font; }
    virtual FontRef& getFontRef() { return m_font; }

    // Draws `text` (one line) or, when null, the item's own lines aligned in
    // `box` with the effective font; selected draws with the font's
    // selection look. Nothing without a loaded font.
    void draw(UIA::Picture& target, const GP::Rect& box, const char* text, bool selected) const;
    // Draws the text like draw, cut to `area` and `clip`; without a loaded
    // font, one line in the window layer's standard face.
    void drawAligned(UIA::Picture& target, const GP::Rect& area, const GP::Rect& clip, const char* text) const;

    // "Text Item": u32 version 1, font reference (u32 1, u32 ID), u32
    // horizontal and u32 vertical alignment, string text. A newer version
    // is refused (logged, false).
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream) const;

private:
    void drawStandardFace(UIA::Picture& target, const GP::Rect& area, const char* text) const;

    FontRef m_font;
    eAlignment m_eHorz = eAlignNear;
    eAlignment m_eVert = eAlignNear;
    std::string m_strText;
    int32_t m_iLineCount = 0;
};

} // namespace DETAIL
} // namespace QZ::XGL
