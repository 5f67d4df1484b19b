#include "xgl/src/Detail/TextMeasure_XGL.h"

#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include <cstring>

namespace QZ::XGL::DETAIL {

namespace {
// Character height counted when no face is there.
constexpr int32_t kNoFontCharHeight = 8;

const UIA::DETAIL::FontImplFreeType* measuringFace(const TextItem&)
{
    const UIA::DETAIL::FontImplFreeType& face = UIA::DETAIL::FontImplFreeType::getStandard();
    return face.isLoaded() ? &face : nullptr;
}
} // namespace

bool hasTextFont(const TextItem& item) { return measuringFace(item) != nullptr; }

int32_t getTextCharHeight(const TextItem& item)
{
    const auto* face = measuringFace(item);
    return face ? face->getMetrics().ascent + face->getMetrics().descent : kNoFontCharHeight;
}

int32_t getTextWidth(const TextItem& item, const char* text)
{
    const auto* face = measuringFace(item);
    if (!face || !text)
        return 0;
    const char* end = std::strchr(text, '\n');
    const size_t length = end ? size_t(end - text) : std::strlen(text);
    return face->getMetrics().advance * int32_t(length);
}

int32_t getTextPanelItemHeight(const TextPanelItem& item)
{
    return getTextCharHeight(item) + item.getTextBorderTop() + item.getTextBorderBottom();
}

} // namespace QZ::XGL::DETAIL
