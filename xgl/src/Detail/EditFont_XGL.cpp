/*
 * Measures and draws single-line runs of text for fields being edited, and holds the editing steps
 * such fields share. EditFontChoice picks the font, either a skin font behind SkinEditFont or the
 * standard face behind StandardEditFont, and the free functions work through the common interface.
 * Cursor placement and scrolling need only the measuring part and accept a null font, while the
 * drawing helpers need a real one. Selection and cursor state stays in the TextEditBuffer passed
 * in.
 */
#include "xgl/src/Detail/EditFont_XGL.h"

#include "uia/src/Services/ClipBoard_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/TextEditBuffer_XGL.h"
#include "xgl/src/Detail/TextItem_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QZ::XGL::DETAIL {

namespace {

const UIA::DETAIL::FontImplFreeType& editStandardFace() { return UIA::DETAIL::FontImplFreeType::getStandard(); }

} // namespace

const StandardEditFont* StandardEditFont::get()
{
    static const StandardEditFont font;
    // The loaded state is asked on each call, so a face that is not loaded yields null instead of
    // a font without glyphs.
    return editStandardFace().isLoaded() ? &font : nullptr;
}

int32_t StandardEditFont::getCharPos(const char* text, int32_t count, int32_t width) const
{
    // At least 1, so the division below cannot be by zero. With an advance of 8 and a width of 50,
    // six characters fit, or fewer if count is smaller or a newline comes first.
    const int32_t advance = std::max(editStandardFace().getMetrics().advance, 1);
    const int32_t fit = std::min(std::max(width, 0) / advance, count);
    for (int32_t i = 0; i < fit; ++i)
        if (text[i] == '\n')
            return i;
    return fit;
}

int32_t StandardEditFont::getTextWidth(const char*, int32_t count) const
{
    return count * editStandardFace().getMetrics().advance;
}

int32_t StandardEditFont::getCharHeight() const
{
    const auto& metrics = editStandardFace().getMetrics();
    return metrics.ascent + metrics.descent;
}

void StandardEditFont::drawInk(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                               int32_t count, uint32_t rgb) const
{
    const bool wasClipping = picture.isClipping();
    const GP::Rect savedClip = picture.getClipRect();
    GP::Rect cut(x, y, x + w, y + h);
    if (wasClipping)
        cut = cut.intersection(savedClip);
    // Leaving here is possible only because the picture's clip has not been changed yet.
    if (cut.isEmpty() || count <= 0)
        return;
    picture.setClipRect(cut);
    const std::string run(text, size_t(count));
    // The caller's y is the top of the line, so the ascent is added to reach the baseline.
    editStandardFace().draw(picture, x, y + editStandardFace().getMetrics().ascent, run.c_str(), rgb);
    if (wasClipping)
        picture.setClipRect(savedClip);
    else
        picture.resetClipRect();
}

void StandardEditFont::draw(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                            int32_t count) const
{
    drawInk(picture, x, y, w, h, text, count, TextItem::kTextColor);
}

void StandardEditFont::drawSelected(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                                    const char* text, int32_t count) const
{
    // The background covers the full width w but no more than one character height, and it is
    // filled before the text so that the glyphs end up on top.
    GP::Rect box(x, y, x + w, y + std::min(h, getCharHeight()));
    if (picture.isClipping())
        box = box.intersection(picture.getClipRect());
    if (!box.isEmpty())
        picture.fillArea(box.x1, box.y1, box.getWidth(), box.getHeight(), kSelectionBackColor);
    drawInk(picture, x, y, w, h, text, count, kSelectionTextColor);
}

void StandardEditFont::drawCursor(UIA::Picture& picture, int32_t x, int32_t y) const
{
    picture.drawLineV(x, y, getCharHeight(), kCursorColor);
}

int32_t SkinEditFont::getCharPos(const char* text, int32_t count, int32_t width) const
{
    if (!m_pFont || count <= 0 || width <= 0)
        return 0;
    // The character holding x = width is the first that does not fit.
    const std::string run(text, size_t(count));
    return std::min(m_pFont->getCharPos(run.c_str(), width, true), count);
}

int32_t SkinEditFont::getTextWidth(const char* text, int32_t count) const
{
    return m_pFont && count > 0 ? m_pFont->getStringWidth(text, count) : 0;
}

int32_t SkinEditFont::getCharHeight() const { return m_pFont ? m_pFont->getCharHeight() : 0; }

void SkinEditFont::draw(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                        int32_t count) const
{
    if (m_pFont && w > 0 && h > 0 && count > 0)
        m_pFont->draw(picture, x, y, w, h, std::string(text, size_t(count)).c_str());
}

void SkinEditFont::drawSelected(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
                                const char* text, int32_t count) const
{
    h = std::min(h, getCharHeight());
    if (m_pFont && w > 0 && h > 0 && count > 0)
        m_pFont->drawSelected(picture, x, y, w, h, std::string(text, size_t(count)).c_str());
}

void SkinEditFont::drawCursor(UIA::Picture& picture, int32_t x, int32_t y) const
{
    if (m_pFont)
        m_pFont->drawCursor(picture, x, y);
}

const EditFont* EditFontChoice::get(const TextItem& item) const
{
    // A font set explicitly wins even when it is null, so null is returned without trying the skin
    // font or the standard face.
    if (m_bSet)
        return m_pSet;
    if (const Font* font = item.getFont()) {
        // The result points into this object, so it is valid only as long as the choice lives, and
        // a later call may switch it to another skin font.
        m_skin.setFont(font);
        return &m_skin;
    }
    return StandardEditFont::get();
}

int32_t editTextWidth(const TextMeasure* font, const char* text, int32_t count)
{
    return font ? font->getTextWidth(text, count) : count * TextLines::kNoFontCharSize;
}

// Finds the gap between characters closest to x, not going past a newline. With characters 8 wide,
// x = 13 gives distances 13, 5 and 3 for the gaps 0, 1 and 2, so 2 is returned. On a tie such as x
// = 12 the left gap stays.
int32_t editNearestBoundary(const TextMeasure* font, const char* text, int32_t count, int32_t x)
{
    int32_t best = 0;
    int32_t bestDistance = std::abs(x);
    for (int32_t i = 1; i <= count && text[i - 1] != '\n'; ++i) {
        const int32_t distance = std::abs(editTextWidth(font, text, i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void editKeepCursorVisible(const TextMeasure* font, TextEditBuffer& buffer, const std::string& shown, int32_t width)
{
    const int32_t cursor = buffer.getCursor();
    if (cursor < 0 || shown.empty())
        return;
    // A cursor left of the view pulls the view back to it. Otherwise characters are dropped on the
    // left until the text before the cursor is narrower than width: with 8 per character, width 40
    // and cursor 10, first moves from 0 to 6.
    int32_t first = std::min(buffer.getFirstVisible(), cursor);
    while (first < cursor && editTextWidth(font, shown.data() + first, cursor - first) >= width)
        ++first;
    buffer.setFirstVisible(first);
}

void editDrawSpan(UIA::Picture& picture, const EditFont& font, const TextEditBuffer& buffer, const std::string& shown,
                  int32_t start, int32_t count, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rightEdge)
{
    const char* text = shown.data() + start;
    int selStart = 0, selEnd = 0;
    buffer.getSelection(selStart, selEnd, false);
    // The selection is made relative to the span and cut to it. For start 5, count 10 and
    // selection 8 to 20, a is 3 and b is 10, so nothing is drawn after the selected part.
    const int32_t a = std::clamp(selStart - start, 0, count);
    const int32_t b = std::clamp(selEnd - start, 0, count);
    if (!buffer.hasSelection() || a == b) {
        font.draw(picture, x, y, w, h, text, count);
        return;
    }
    // Both edges are measured from the start of the span, so the pieces join where the whole text
    // would have them.
    const int32_t xa = x + font.getTextWidth(text, a);
    const int32_t xb = x + font.getTextWidth(text, b);
    if (a > 0)
        font.draw(picture, x, y, xa - x, h, text, a);
    font.drawSelected(picture, xa, y, std::min(xb, rightEdge) - xa, h, text + a, b - a);
    if (b < count)
        font.draw(picture, xb, y, std::max(x + w - xb, 0), h, text + b, count - b);
}

// Draws the text at half strength by saving the pixels beneath it, drawing normally and averaging
// old and new. Pixels the text leaves alone average to themselves and stay unchanged.
void editDrawDimmed(UIA::Picture& picture, const EditFont& font, int32_t x, int32_t y, int32_t w, int32_t h,
                    const char* text, int32_t count)
{
    const GP::Point origin = picture.getOrigin();
    // The box is cut to the picture, expressed relative to the origin, because the loops below
    // index the pixel data directly.
    GP::Rect box = GP::Rect(x, y, x + w, y + h).intersection(
        GP::Rect(-origin.x, -origin.y, picture.getWidth() - origin.x, picture.getHeight() - origin.y));
    if (picture.isClipping())
        box = box.intersection(picture.getClipRect());
    if (box.isEmpty() || count <= 0)
        return;
    std::vector<uint32_t> before;
    before.reserve(size_t(box.getWidth()) * size_t(box.getHeight()));
    for (int32_t row = box.y1; row < box.y2; ++row)
        for (int32_t col = box.x1; col < box.x2; ++col)
            before.push_back(picture.getPixel(col + origin.x, row + origin.y));
    font.draw(picture, x, y, w, h, text, count);
    uint32_t* pixels = picture.getData();
    auto saved = before.begin();
    for (int32_t row = box.y1; row < box.y2; ++row)
        for (int32_t col = box.x1; col < box.x2; ++col, ++saved) {
            // The last term adds back the low bit where both have it: channel values 0xFF and 0x01
            // give 0x7F + 0x00 + 0x01 = 0x80.
            uint32_t& pixel = pixels[int64_t(row + origin.y) * picture.getWidth() + col + origin.x];
            // Both halves without the lowest bit of each channel: no carry
            // crosses into the next channel.
            pixel = ((pixel >> 1) & 0x7F7F7F7Fu) + ((*saved >> 1) & 0x7F7F7F7Fu) + (pixel & *saved & 0x01010101u);
        }
}

void editSetHasDisabledState(Control& field, bool& hasDisabledState, bool on)
{
    if (on == hasDisabledState)
        return;
    hasDisabledState = on;
    field.invalidate(0);
}

void editSetEnable(Control& field, bool hasDisabledState, bool enable)
{
    if (enable == field.isEnabled())
        return;
    // The qualified call runs the base version directly. A virtual call would re-enter a field's
    // own setEnable override when that override uses this helper.
    field.Control::setEnable(enable);
    if (hasDisabledState)
        field.invalidate(0);
}

void editCopy(const TextEditBuffer& buffer)
{
    if (buffer.hasSelection())
        UIA::ClipBoard::setText(buffer.getSelectedText());
}

bool editCut(TextEditBuffer& buffer)
{
    if (!buffer.hasSelection())
        return false;
    // Copying must come first, since erasing removes the text to be copied.
    editCopy(buffer);
    return buffer.eraseSelection();
}

bool editPaste(TextEditBuffer& buffer)
{
    std::string text;
    if (!UIA::ClipBoard::containsText() || !UIA::ClipBoard::getText(text))
        return false;
    // An empty clipboard text still counts as a paste when there is a selection; without one it
    // would change nothing, so false is returned.
    if (text.empty() && !buffer.hasSelection())
        return false;
    buffer.insert(text);
    return true;
}

} // namespace QZ::XGL::DETAIL
