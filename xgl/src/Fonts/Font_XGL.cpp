/*
 * Builds the glyph sources and cursor for the chosen mode, then forwards measuring and drawing to
 * them. Reading a record only fills in settings; init takes the managers and does the building,
 * and the setters rebuild what depends on the changed value. resetResources is the common way
 * back: it releases according to the current mode, IDs and managers, so it has to run before any
 * of these change. Both managers are held as plain pointers and must outlive the resources taken
 * from them.
 */
#include "xgl/src/Fonts/Font_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"
#include "xgl/src/Fonts/TrueTypeFont_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

namespace QZ::XGL {

namespace {
constexpr uint32_t kAlphaMask = 0xFF000000u;
} // namespace

Font::Font() = default;

Font::~Font() { resetResources(); }

bool Font::read(GP::Stream& stream)
{
    // The old pictures and font data go back while the old mode and manager are still known; after
    // that the manager is cleared, so the font stays unbuilt until init.
    resetResources();
    m_pPictureManager = nullptr;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "Font"))
        return false;
    // The number is stored as read; init refuses a mode it does not know.
    m_eMode = eMode(stream.readU32());
    m_standardPicture.read(stream);
    m_selectionPicture.read(stream);
    m_cursorPicture.read(stream);
    m_uSelectionBackColor = stream.readU32();
    m_uCursorColor = stream.readU32();
    return stream.isOk();
}

bool Font::write(GP::Stream& stream) const
{
    // The order and widths here must match read field by field.
    stream.writeU32(kRecordVersion);
    stream.writeU32(m_eMode);
    m_standardPicture.write(stream);
    m_selectionPicture.write(stream);
    m_cursorPicture.write(stream);
    stream.writeU32(m_uSelectionBackColor);
    stream.writeU32(m_uCursorColor);
    return stream.isOk();
}

bool Font::init(PictureManager* pictureManager, FontManager* fontManager)
{
    // Releasing first lets init be called again on a font that is already built.
    resetResources();
    m_pPictureManager = pictureManager;
    m_pFontManager = fontManager;
    bool ok = false;
    switch (m_eMode) {
    case ePictureFont:
        ok = initPictureFonts() && initCursor();
        break;
    case eMask:
        ok = initCursor();
        break;
    case eTrueType:
        ok = initTrueTypeFonts() && initCursor();
        break;
    default:
        return false;
    }
    // A partly built font is taken down completely, so a failure leaves no glyph source behind.
    if (!ok) {
        resetResources();
        m_pPictureManager = nullptr;
    }
    return ok;
}

void Font::deInit()
{
    resetResources();
    m_pPictureManager = nullptr;
}

void Font::resetResources()
{
    m_standardPicture.release(m_pPictureManager);
    m_selectionPicture.release(m_pPictureManager);
    m_cursorPicture.release(m_pPictureManager);
    // Noted before the reset below clears the pointers. Font data is returned only for a source
    // that existed, because createTrueTypeFont has already returned it for one that failed.
    const bool hadStandard = m_pStandard != nullptr;
    const bool hadSelection = m_pSelection != nullptr;
    m_pStandard.reset();
    m_pSelection.reset();
    // The glyph sources went first: they draw from the data until they go.
    if (m_eMode == eTrueType && m_pFontManager) {
        if (hadStandard)
            m_pFontManager->releaseFontData(m_arrFontDataIDs[0]);
        if (hadSelection)
            m_pFontManager->releaseFontData(m_arrFontDataIDs[1]);
    }
}

std::unique_ptr<DETAIL::BasicFont> Font::makePictureFont(PictureRef& ref)
{
    // An unloaded picture gives no glyph source, and the drawing and measuring methods check for
    // that.
    if (!ref.isLoaded())
        return nullptr;
    auto font = std::make_unique<DETAIL::PictureFont>();
    font->create(*ref.get());
    return font;
}

bool Font::initPictureFonts()
{
    // ID 0 means no standard picture, which needs no manager; the font then has no standard source
    // and its text measures 0.
    if (m_standardPicture.getID() != 0 && !m_pPictureManager)
        return false;
    if (m_pPictureManager) {
        m_standardPicture.load(*m_pPictureManager, false);
        m_selectionPicture.load(*m_pPictureManager, false);
    }
    m_pStandard = makePictureFont(m_standardPicture);
    m_pSelection = makePictureFont(m_selectionPicture);
    return true;
}

bool Font::initTrueTypeFonts()
{
    // Without a standard ID nothing is built and the call still succeeds, so a selection ID alone
    // has no effect.
    if (m_arrFontDataIDs[0] == 0)
        return true;
    m_pStandard.reset(createTrueTypeFont(m_arrFontDataIDs[0]));
    if (m_arrFontDataIDs[1] != 0)
        m_pSelection.reset(createTrueTypeFont(m_arrFontDataIDs[1]));
    // Only the standard source decides success; when the selection source fails, drawSelected
    // falls back to the standard one.
    return m_pStandard != nullptr;
}

bool Font::initCursor()
{
    // No cursor picture is a valid setting: drawCursor then draws a line.
    if (m_cursorPicture.getID() == 0 || m_cursorPicture.isLoaded())
        return true;
    if (!m_pPictureManager)
        return false;
    m_cursorPicture.load(*m_pPictureManager, false);
    return true;
}

// The caller owns the returned source. On success one use of the font data stays taken, which
// resetResources gives back after the source is destroyed.
DETAIL::TrueTypeFont* Font::createTrueTypeFont(uint32_t fontDataID)
{
    if (!m_pFontManager)
        return nullptr;
    DETAIL::FontData* data = m_pFontManager->allocFontData(fontDataID);
    auto font = std::make_unique<DETAIL::TrueTypeFont>();
    if (!data || !font->create(data, m_iFontHeight)) {
        m_pFontManager->releaseFontData(fontDataID);
        return nullptr;
    }
    return font.release();
}

// Measuring uses the standard source even for text that is drawn selected, and gives 0 when there
// is none.
int Font::getStringWidth(const char* text, int n) const { return m_pStandard ? m_pStandard->getStringWidth(text, n) : 0; }

int Font::getCharPos(const char* text, int x, bool containing) const
{
    return m_pStandard ? m_pStandard->getCharPos(text, x, containing) : 0;
}

int Font::getCharHeight() const { return m_pStandard ? m_pStandard->getCharHeight() : 0; }

void Font::draw(UIA::Picture& picture, int x, int y, int w, int h, const char* text) const
{
    if (m_pStandard)
        m_pStandard->draw(picture, x, y, w, h, m_uTextColor, text);
}

void Font::drawSelected(UIA::Picture& picture, int x, int y, int w, int h, const char* text) const
{
    // A selection source draws with its own glyphs and no background fill; the fill and the colour
    // choice below serve only the fallback to the standard source.
    if (m_pSelection) {
        m_pSelection->draw(picture, x, y, w, h, m_uSelectionTextColor, text);
        return;
    }
    if (!m_pStandard)
        return;
    if (m_uSelectionBackColor & kAlphaMask)
        picture.fillArea(x, y, w, h, m_uSelectionBackColor);
    // Any alpha above 0 counts as a set colour: 0x80FF0000 is used as it is, while the default 0
    // selects the text colour.
    const uint32_t colour = (m_uSelectionTextColor & kAlphaMask) ? m_uSelectionTextColor : m_uTextColor;
    m_pStandard->draw(picture, x, y, w, h, colour, text);
}

void Font::drawCursor(UIA::Picture& picture, int x, int y) const
{
    if (m_cursorPicture.isLoaded())
        picture.putPicture(x, y, *m_cursorPicture.get(), 0, nullptr);
    else
        picture.drawLineV(x, y, getCharHeight(), m_uCursorColor);
}

// The switch lives in the glyph source and not in the font, so it has to be set again after
// anything that rebuilds the sources.
void Font::setDontTranslateStandardFont()
{
    if (m_pStandard)
        m_pStandard->setDontTranslate(true);
}

void Font::setDontTranslateSelectionFont()
{
    if (m_pSelection)
        m_pSelection->setDontTranslate(true);
}

// Without a picture manager the font has not been initialised, and a changed setting just waits
// for init.
void Font::rebuild()
{
    if (m_pPictureManager)
        init(m_pPictureManager, m_pFontManager);
}

void Font::setMode(eMode mode)
{
    if (mode == m_eMode)
        return;
    // Must run under the old mode: resetResources returns font data only in TrueType mode, so
    // switching first would leave those uses taken.
    resetResources();
    m_eMode = mode;
    init(m_pPictureManager, m_pFontManager);
}

void Font::setPictureID(PictureRef& ref, uint32_t id, bool reinitInPictureMode)
{
    if (id == ref.getID())
        return;
    // The old picture is released while the reference still carries its ID.
    ref.release(m_pPictureManager);
    ref.setID(id);
    if (!m_pPictureManager)
        return;
    ref.load(*m_pPictureManager, false);
    // Picture-font glyphs are cut from these pictures, so the sources must be built again; in the
    // other modes loading the reference is enough.
    if (reinitInPictureMode && m_eMode == ePictureFont)
        init(m_pPictureManager, m_pFontManager);
}

void Font::setStandardFontPictureID(uint32_t id) { setPictureID(m_standardPicture, id, true); }

void Font::setSelectionFontPictureID(uint32_t id) { setPictureID(m_selectionPicture, id, true); }

void Font::setCursorPictureID(uint32_t id) { setPictureID(m_cursorPicture, id, true); }

void Font::setFontResourceID(uint32_t standardID, uint32_t selectionID)
{
    if (standardID == m_arrFontDataIDs[0] && selectionID == m_arrFontDataIDs[1])
        return;
    // The data is returned by ID, so this must come before the IDs are overwritten. Changing 5 to
    // 7 gives back 5 here, and the rebuild then takes 7.
    if (m_eMode == eTrueType && m_pPictureManager)
        resetResources();
    m_arrFontDataIDs[0] = standardID;
    m_arrFontDataIDs[1] = selectionID;
    if (m_eMode == eTrueType)
        rebuild();
}

void Font::setTrueTypeValue(int32_t& field, int value)
{
    if (value == field)
        return;
    if (m_eMode == eTrueType && m_pPictureManager)
        resetResources();
    // The field is one of the font's own members and must be stored before the rebuild, which
    // reads the height when it creates the sources.
    field = value;
    if (m_eMode == eTrueType)
        rebuild();
}

void Font::setFontHeight(int height) { setTrueTypeValue(m_iFontHeight, height); }

void Font::setFontWidth(int width) { setTrueTypeValue(m_iFontWidth, width); }

void Font::setMaskResourceID(uint32_t id)
{
    if (id == m_uMaskResourceID)
        return;
    m_uMaskResourceID = id;
    // In the other modes the ID is only stored and the built sources stay as they are.
    if (m_eMode == eMask)
        rebuild();
}

} // namespace QZ::XGL
