// The look of the window layer's own windows (message boxes, the file
// chooser) in a program's skin: text in one of the skin's fonts, buttons of
// one of its button pictures (stretched, the pressed frame while pressed),
// and the colours the program gives (its menus' ground, highlight and
// lines). It installs itself while it lives; the resource manager it takes
// the font and picture from must outlive it. Main thread only.
#pragma once

#include "uia/src/Services/DialogDrawing_UIA.h"

#include <cstdint>

namespace QZ::UIA {
class CGPicture;
}

namespace QZ::XGL {

class Font;
class ResourceManager;

class SkinDialogLook final : public UIA::DETAIL::DialogLook {
public:
    // The default button carries a second outline in the highlight colour.
    SkinDialogLook(ResourceManager& resources, uint32_t fontID, uint32_t buttonPictureID, const tColours& colours);
    ~SkinDialogLook() override;
    SkinDialogLook(const SkinDialogLook&) = delete;
    SkinDialogLook& operator=(const SkinDialogLook&) = delete;

    // Whether the skin had the font (without it the standard look draws).
    bool hasFont() const { return m_pFont != nullptr; }

    const tColours& getColours() const override { return m_colours; }
    int32_t getLineHeight() const override;
    int32_t getTextWidth(const std::string& text) const override;
    void drawText(UIA::Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                  const GP::Rect& clip) const override;
    void drawButton(UIA::Picture& target, const GP::Rect& rect, const char* label, bool isDefault,
                    bool pressed) const override;

private:
    ResourceManager& m_rResources;
    uint32_t m_uFontID;
    uint32_t m_uButtonID;
    tColours m_colours;
    Font* m_pFont = nullptr;              // a use of the font manager's
    UIA::CGPicture* m_pButton = nullptr;  // a use of the picture manager's
};

} // namespace QZ::XGL
