#include "uia/src/Services/DialogDrawing_UIA.h"

#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

constexpr int32_t kLineGap = 2;
constexpr uint32_t kButtonFace = 0xFFF8F8F8;
constexpr uint32_t kButtonPressed = 0xFFC8C8C8;
constexpr uint32_t kDefaultOutline = 0xFF303030;
constexpr uint32_t kCautionYellow = 0xFFF5C518;

const FontImplFreeType& dialogFace()
{
    return FontImplFreeType::getStandard();
}

// The characters of one advance that fit into the width (at least one).
size_t charactersFitting(int32_t width)
{
    const int32_t advance = std::max(1, dialogFace().getMetrics().advance);
    return size_t(std::max(1, width / advance));
}

} // namespace

int32_t DialogDrawing::getLineHeight()
{
    const FontImplFreeType::tMetrics& metrics = dialogFace().getMetrics();
    return metrics.ascent + metrics.descent + kLineGap;
}

int32_t DialogDrawing::getTextWidth(const std::string& text)
{
    return int32_t(text.size()) * dialogFace().getMetrics().advance;
}

std::vector<std::string> DialogDrawing::wrapText(const std::string& text, int32_t width)
{
    const size_t fit = charactersFitting(width);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t lineBreak = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, lineBreak - start);
        // Wrap the paragraph at the last space that keeps a line in the width.
        while (paragraph.size() > fit) {
            size_t cut = paragraph.rfind(' ', fit);
            const bool atSpace = cut != std::string::npos && cut > 0;
            if (!atSpace)
                cut = fit;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, atSpace ? cut + 1 : cut);
        }
        lines.push_back(paragraph);
        start = lineBreak + 1;
    }
    return lines;
}

void DialogDrawing::drawText(Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                             const GP::Rect& clip)
{
    target.setClipRect(clip);
    dialogFace().draw(target, x, y + dialogFace().getMetrics().ascent, text.c_str(), rgb);
    target.resetClipRect();
}

void DialogDrawing::drawFrame(Picture& target, const GP::Rect& rect, uint32_t colour)
{
    target.drawRectangle(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), colour);
}

void DialogDrawing::drawButton(Picture& target, const GP::Rect& rect, const char* label, bool isDefault,
                               bool pressed)
{
    target.fillArea(rect.x1, rect.y1, rect.getWidth(), rect.getHeight(), pressed ? kButtonPressed : kButtonFace);
    drawFrame(target, rect, kFrame);
    if (isDefault)
        drawFrame(target, GP::Rect(rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1), kDefaultOutline);
    const std::string text = label ? label : "";
    const int32_t x = rect.x1 + (rect.getWidth() - getTextWidth(text)) / 2;
    const int32_t y = rect.y1 + (rect.getHeight() - getLineHeight() + kLineGap) / 2;
    drawText(target, x, y, text, kText, rect);
}

void DialogDrawing::drawCautionSign(Picture& target, const GP::Rect& rect)
{
    // Row by row, a triangle from the top middle to the bottom edge.
    const int32_t height = rect.getHeight();
    const int32_t middle = rect.x1 + rect.getWidth() / 2;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t half = (row * rect.getWidth()) / (2 * std::max(1, height));
        target.drawLineH(middle - half, rect.y1 + row, 2 * half + 1, kCautionYellow);
    }
    // The exclamation mark: a bar and a dot on the triangle's axis.
    const int32_t barWidth = std::max(2, rect.getWidth() / 10);
    target.fillArea(middle - barWidth / 2, rect.y1 + height / 3, barWidth, height / 3, 0xFF000000);
    target.fillArea(middle - barWidth / 2, rect.y1 + (3 * height) / 4, barWidth, barWidth, 0xFF000000);
}

} // namespace QZ::UIA::DETAIL
