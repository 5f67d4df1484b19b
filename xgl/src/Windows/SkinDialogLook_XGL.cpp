/*
 * Draws dialog text and buttons with a font and a button picture taken from the resource manager
 * by number. The constructor installs the look only when the font was found, and the measuring and
 * drawing methods rely on that: they use the font without a check. The picture may be missing;
 * buttons are then filled and framed in the given colours.
 */
#include "xgl/src/Windows/SkinDialogLook_XGL.h"

#include "uia/src/Services/CGPicture_UIA.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {
// Frames of a skin button picture: up, pressed (then hot and disabled).
constexpr uint32_t kButtonUp = 0;
constexpr uint32_t kButtonPressed = 1;
constexpr int32_t kLineGap = 4;
} // namespace

SkinDialogLook::SkinDialogLook(ResourceManager& resources, uint32_t fontID, uint32_t buttonPictureID,
                               const tColours& colours)
    : m_rResources(resources)
    , m_uFontID(fontID)
    , m_uButtonID(buttonPictureID)
    , m_colours(colours)
{
    if (FontManager* fonts = resources.getFontManager())
        m_pFont = fonts->allocResource(fontID, false);
    if (PictureManager* pictures = resources.getPictureManager())
        m_pButton = pictures->allocResource(buttonPictureID, false);
    if (m_pFont != nullptr)
        UIA::DETAIL::DialogDrawing::install(this);
}

SkinDialogLook::~SkinDialogLook()
{
    // Uninstalled first, so that the look is out of use before its font and picture are given
    // back. Each release matches an allocation that succeeded.
    UIA::DETAIL::DialogDrawing::remove(this);
    if (m_pFont != nullptr && m_rResources.getFontManager() != nullptr)
        m_rResources.getFontManager()->releaseResource(m_uFontID);
    if (m_pButton != nullptr && m_rResources.getPictureManager() != nullptr)
        m_rResources.getPictureManager()->releaseResource(m_uButtonID);
}

int32_t SkinDialogLook::getLineHeight() const { return m_pFont->getCharHeight() + kLineGap; }

int32_t SkinDialogLook::getTextWidth(const std::string& text) const
{
    return m_pFont->getStringWidth(text.c_str(), int(text.size()));
}

void SkinDialogLook::drawText(UIA::Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t,
                              const GP::Rect& clip) const
{
    target.setClipRect(clip);
    // The width handed to the font is what is left up to the clip's right edge, or 0 when the text
    // starts beyond it.
    m_pFont->draw(target, x, y, std::max(0, clip.x2 - x), getLineHeight(), text.c_str());
    target.resetClipRect();
}

void SkinDialogLook::drawButton(UIA::Picture& target, const GP::Rect& rect, const char* label, bool isDefault,
                                bool pressed) const
{
    const uint32_t frame = pressed ? kButtonPressed : kButtonUp;
    // A picture with a single frame serves only the button that is up; pressed asks for frame 1
    // and gets the plain fill.
    if (m_pButton != nullptr && m_pButton->getNumAnimations() > frame) {
        target.putStretched(rect, *m_pButton, frame, nullptr);
    } else {
        target.fillArea(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), m_colours.field);
        UIA::DETAIL::DialogDrawing::drawFrame(target, rect, m_colours.frame);
    }
    if (isDefault)
        UIA::DETAIL::DialogDrawing::drawFrame(target, GP::Rect(rect.x1 - 1, rect.y1 - 1, rect.x2 + 1, rect.y2 + 1),
                                              m_colours.selection);
    const std::string text = label != nullptr ? label : "";
    // A 50 wide label in an 80 wide button starts 15 from its left edge; a 60 wide label in a 40
    // wide one starts 10 before it and is clipped at both ends.
    const int32_t x = rect.x1 + (rect.getWidth() - getTextWidth(text)) / 2;
    const int32_t y = rect.y1 + (rect.getHeight() - m_pFont->getCharHeight()) / 2;
    drawText(target, x, y, text, m_colours.text, rect);
}

} // namespace QZ::XGL
