// The font every text-drawing item and control uses: a standard glyph
// source for plain text and an optional selection glyph source, the text,
// selection and cursor colours, and an optional cursor picture. Mode 0 cuts
// glyphs from font pictures, mode 1 (mask) builds no glyph source, mode 2
// draws TrueType font data. The "FNT " record holds the mode, the three
// picture references and two colours; the rest is set by code.
#pragma once

#include "uia/src/Services/CGPicture_UIA.h"
#include "xgl/src/Fonts/BasicFont_XGL.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

#include <memory>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::XGL {

class PictureManager;
class FontManager;

namespace DETAIL {
class TrueTypeFont;
} // namespace DETAIL

class Font {
public:
    enum eMode : uint32_t { ePictureFont = 0, eMask = 1, eTrueType = 2 };
    static constexpr uint32_t kRecordVersion = 1;

    Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // Gives back its pictures and font data.
    virtual ~Font();

    // Releases everything, then reads the "FNT " record; a newer version is
    // refused (logged, false).
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;
    // Builds the glyph sources of the mode; false (managers forgotten) when a
    // needed picture or data is missing, or for an unknown mode.
    bool init(PictureManager* pictureManager, FontManager* fontManager);
    void deInit();
    void resetResources();

    int getStringWidth(const char* text, int n) const;
    int getCharPos(const char* text, int x, bool containing) const;
    int getCharHeight() const;
    void draw(UIA::Picture& picture, int x, int y, int w, int h, const char* text) const;
    void drawSelected(UIA::Picture& picture, int x, int y, int w, int h, const char* text) const;
    void drawCursor(UIA::Picture& picture, int x, int y) const;
    void setDontTranslateStandardFont();
    void setDontTranslateSelectionFont();
    DETAIL::TrueTypeFont* createTrueTypeFont(uint32_t fontDataID);

    // Each does nothing when the value is unchanged.
    void setMode(eMode mode);
    void setStandardFontPictureID(uint32_t id);
    void setSelectionFontPictureID(uint32_t id);
    void setCursorPictureID(uint32_t id);
    void setFontResourceID(uint32_t standardID, uint32_t selectionID);
    void setFontHeight(int height);
    void setFontWidth(int width);
    void setMaskResourceID(uint32_t id);

    eMode getMode() const { return m_eMode; }
    PictureManager* getPictureManager() const { return m_pPictureManager; }
    FontManager* getFontManager() const { return m_pFontManager; }
    uint32_t getStandardFontPictureID() const { return m_standardPicture.getID(); }
    uint32_t getSelectionFontPictureID() const { return m_selectionPicture.getID(); }
    uint32_t getCursorPictureID() const { return m_cursorPicture.getID(); }
    int getFontHeight() const { return m_iFontHeight; }
    DETAIL::BasicFont* getStandardGlyphSource() const { return m_pStandard.get(); }
    DETAIL::BasicFont* getSelectionGlyphSource() const { return m_pSelection.get(); }

    // Colours, 0xAARRGGBB; the owners set them directly.
    uint32_t m_uTextColor = 0xFF000000;
    uint32_t m_uSelectionTextColor = 0; // alpha 0: the text colour
    uint32_t m_uSelectionBackColor = 0xFFFFFFFF;
    uint32_t m_uCursorColor = 0xFF000000;

private:
    using PictureRef = DETAIL::ResourceRef<UIA::CGPicture, PictureManager>;

    bool initPictureFonts();
    bool initTrueTypeFonts();
    bool initCursor();
    std::unique_ptr<DETAIL::BasicFont> makePictureFont(PictureRef& ref);
    // Releases everything and, with a picture manager, builds again.
    void rebuild();
    void setPictureID(PictureRef& ref, uint32_t id, bool reinitInPictureMode);
    // Stores a TrueType setting; in TrueType mode the glyph sources are
    // rebuilt with it, their old font data given back first.
    void setTrueTypeValue(int32_t& field, int value);

    eMode m_eMode = ePictureFont;
    PictureManager* m_pPictureManager = nullptr;
    FontManager* m_pFontManager = nullptr;
    PictureRef m_standardPicture;
    PictureRef m_selectionPicture;
    uint32_t m_uMaskResourceID = 0;
    uint32_t m_arrFontDataIDs[2] = {0, 0};
    int32_t m_iFontHeight = 10;
    int32_t m_iFontWidth = 0;
    PictureRef m_cursorPicture;
    std::unique_ptr<DETAIL::BasicFont> m_pStandard;
    std::unique_ptr<DETAIL::BasicFont> m_pSelection;
};

} // namespace QZ::XGL
