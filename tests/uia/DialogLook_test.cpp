// The look of the layer's own windows: the newest look installed draws,
// removing it brings back the one before, and text wraps by the widths the
// current look measures.
#include "uia/src/Services/DialogDrawing_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DialogLook_test {

using QZ::UIA::DETAIL::DialogDrawing;
using QZ::UIA::DETAIL::DialogLook;

namespace {

// A look whose characters are `advance` pixels wide, on its own ground.
class FixedLook : public DialogLook {
public:
    FixedLook(int32_t advance, uint32_t ground) : m_advance(advance), m_colours{ground, 0, 0, 0, 0, 0} {}
    const tColours& getColours() const override { return m_colours; }
    int32_t getLineHeight() const override { return 10; }
    int32_t getTextWidth(const std::string& text) const override { return int32_t(text.size()) * m_advance; }
    void drawText(QZ::UIA::Picture&, int32_t, int32_t, const std::string&, uint32_t, const QZ::GP::Rect&) const override {}
    void drawButton(QZ::UIA::Picture&, const QZ::GP::Rect&, const char*, bool, bool) const override {}

private:
    int32_t m_advance;
    tColours m_colours;
};

} // namespace

TEST(DialogLook, TheNewestLookDrawsAndRemovingOneBringsBackTheOneBefore)
{
    const DialogLook& standard = DialogDrawing::getStandardLook();
    EXPECT_EQ(&DialogDrawing::getLook(), &standard);
    FixedLook first(5, 0xFF111111), second(7, 0xFF222222);
    DialogDrawing::install(&first);
    DialogDrawing::install(&second);
    EXPECT_EQ(DialogDrawing::getColours().background, 0xFF222222u);
    DialogDrawing::remove(&first); // an older one goes: the newest still draws
    EXPECT_EQ(&DialogDrawing::getLook(), &second);
    DialogDrawing::install(&first);
    EXPECT_EQ(&DialogDrawing::getLook(), &first);
    DialogDrawing::remove(&first);
    DialogDrawing::remove(&second);
    EXPECT_EQ(&DialogDrawing::getLook(), &standard);
}

TEST(DialogLook, TextWrapsByTheWidthsOfTheCurrentLook)
{
    FixedLook narrow(5, 0), wide(10, 0);
    const struct {
        const FixedLook* look;
        std::vector<std::string> lines;
    } cases[] = {
        {&narrow, {"one two", "threex"}},        // 35 pixels hold seven characters
        {&wide, {"one", "two", "thr", "eex"}}, // three: a longer word is cut
    };
    for (const auto& c : cases) {
        DialogDrawing::install(c.look);
        EXPECT_EQ(DialogDrawing::wrapText("one two threex", 35), c.lines);
        DialogDrawing::remove(c.look);
    }
}

} // namespace DialogLook_test
