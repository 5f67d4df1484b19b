/*
 * Chooses which look draws the layer's own windows and adds text wrapping, frames and the caution
 * sign. Installed looks sit in one shared list, newest last; the last one draws, and an empty list
 * falls back to a built-in look in the standard face. Wrapping measures with the look in force at
 * that moment, so lines should be wrapped and drawn under the same look. Looks are held by bare
 * pointer and must be removed before they are destroyed.
 */
#include "uia/src/Services/DialogDrawing_UIA.h"

#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

// Counted in the line height but not part of the glyphs, so a button label is centred without it.
constexpr int32_t kLineGap = 2;
constexpr uint32_t kButtonFace = 0xFFF8F8F8;
constexpr uint32_t kButtonPressed = 0xFFC8C8C8;
constexpr uint32_t kDefaultOutline = 0xFF303030;
constexpr uint32_t kCautionYellow = 0xFFF5C518;

class StandardDialogLook final : public DialogLook {
public:
    const tColours& getColours() const override
    {
        static constexpr tColours kColours{0xFFECECEC, 0x00000000, 0xFF808080, 0xFF3875D7, 0x00FFFFFF, 0xFFFFFFFF};
        return kColours;
    }
    int32_t getLineHeight() const override
    {
        const FontImplFreeType::tMetrics& metrics = face().getMetrics();
        return metrics.ascent + metrics.descent + kLineGap;
    }
    int32_t getTextWidth(const std::string& text) const override
    {
        // Bytes times one advance is the width because the face is monospaced and Mac Roman has
        // one byte per character.
        return int32_t(text.size()) * face().getMetrics().advance;
    }
    void drawText(Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                  const GP::Rect& clip) const override
    {
        target.setClipRect(clip);
        // The face draws from the baseline, so the ascent is added to the given top.
        face().draw(target, x, y + face().getMetrics().ascent, text.c_str(), rgb);
        target.resetClipRect();
    }
    void drawButton(Picture& target, const GP::Rect& rect, const char* label, bool isDefault,
                    bool pressed) const override
    {
        target.fillArea(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), pressed ? kButtonPressed : kButtonFace);
        DialogDrawing::drawFrame(target, rect, getColours().frame);
        if (isDefault)
            DialogDrawing::drawFrame(target, GP::Rect(rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1),
                                     kDefaultOutline);
        const std::string text = label ? label : "";
        // A label wider than the button gets a negative offset here and is cut at both sides by
        // the clip to rect.
        const int32_t x = rect.x1 + (rect.getWidth() - getTextWidth(text)) / 2;
        const int32_t y = rect.y1 + (rect.getHeight() - getLineHeight() + kLineGap) / 2;
        drawText(target, x, y, text, getColours().text, rect);
    }

private:
    static const FontImplFreeType& face() { return FontImplFreeType::getStandard(); }
};

std::vector<const DialogLook*>& installedLooks()
{
    static std::vector<const DialogLook*> s_looks;
    return s_looks;
}

// The longest start of the text that fits the width, cut after a space when
// one lies inside it; at least one character.
size_t fittingLength(const std::string& text, int32_t width, bool& atSpace)
{
    // Starting at 1 guarantees progress even when one character is too wide. With 6-pixel
    // characters and a width of 30, "hello world" stops at 5.
    size_t fit = 1;
    while (fit < text.size() && DialogDrawing::getTextWidth(text.substr(0, fit + 1)) <= width)
        ++fit;
    atSpace = false;
    if (fit >= text.size())
        return fit;
    // The search includes the character just after the fitting part, so "hello world" cut at 5
    // finds the space at 5 and keeps the whole word.
    const size_t space = text.rfind(' ', fit);
    // A space at 0 is refused, since cutting there would give an empty line.
    if (space != std::string::npos && space > 0) {
        atSpace = true;
        return space;
    }
    return fit;
}

} // namespace

void DialogDrawing::install(const DialogLook* look)
{
    if (look != nullptr)
        installedLooks().push_back(look);
}

void DialogDrawing::remove(const DialogLook* look)
{
    std::vector<const DialogLook*>& looks = installedLooks();
    // Takes out each entry of this look, even if it was installed twice; a look that is not in the
    // list changes nothing.
    looks.erase(std::remove(looks.begin(), looks.end(), look), looks.end());
}

const DialogLook& DialogDrawing::getStandardLook()
{
    static const StandardDialogLook s_standard;
    return s_standard;
}

const DialogLook& DialogDrawing::getLook()
{
    const std::vector<const DialogLook*>& looks = installedLooks();
    return looks.empty() ? getStandardLook() : *looks.back();
}

std::vector<std::string> DialogDrawing::wrapText(const std::string& text, int32_t width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The end position itself is let in, so an empty text gives one empty line and "a\n" gives "a"
    // and an empty line.
    while (start <= text.size()) {
        const size_t lineBreak = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, lineBreak - start);
        // Wrap the paragraph at the last space that keeps a line in the width.
        while (getTextWidth(paragraph) > width && paragraph.size() > 1) {
            bool atSpace = false;
            const size_t cut = fittingLength(paragraph, width, atSpace);
            lines.push_back(paragraph.substr(0, cut));
            // Only the one space at the cut is dropped; further spaces start the next line.
            paragraph.erase(0, atSpace ? cut + 1 : cut);
        }
        lines.push_back(paragraph);
        start = lineBreak + 1;
    }
    return lines;
}

void DialogDrawing::drawFrame(Picture& target, const GP::Rect& rect, uint32_t colour)
{
    target.drawRectangle(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), colour);
}

void DialogDrawing::drawCautionSign(Picture& target, const GP::Rect& rect)
{
    // Row by row, a triangle from the top middle to the bottom edge.
    const int32_t height = rect.getHeight();
    const int32_t middle = rect.x1 + rect.getWidth() / 2;
    for (int32_t row = 0; row < height; ++row) {
        // Half the row's width, growing with the row: in a 32 x 32 rectangle row 0 is 1 pixel wide
        // and row 31 is 2 * 15 + 1 = 31.
        const int32_t half = (row * rect.getWidth()) / (2 * std::max(1, height));
        target.drawLineH(middle - half, rect.y1 + row, 2 * half + 1, kCautionYellow);
    }
    // The exclamation mark: a bar and a dot on the triangle's axis.
    const int32_t barWidth = std::max(2, rect.getWidth() / 10);
    target.fillArea(middle - barWidth / 2, rect.y1 + height / 3, barWidth, height / 3, 0xFF000000);
    target.fillArea(middle - barWidth / 2, rect.y1 + (3 * height) / 4, barWidth, barWidth, 0xFF000000);
}

} // namespace QZ::UIA::DETAIL
