// A text panel with the looks of the selected and disabled states, used by
// the cells of lists, trees and menus: a font per state, state colours
// filled under the text (replacing the panel) or over everything, and panel
// picture frames per state (0 normal, 1 selected, 2 disabled). A skin gives
// the looks either by enough picture frames or by the colours.
#pragma once

#include "xgl/src/Detail/TextPanelItem_XGL.h"

namespace QZ::XGL::DETAIL {

class SelectableTextPanelItem : public TextPanelItem {
public:
    static constexpr uint32_t kRecordVersion = 1;
    static constexpr uint32_t kDefaultSelectedColor = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultDisabledColor = 0xFF7D7D7D;

    // The text panel's resources, then the selected and the disabled font.
    // False when a font must be loaded and there is no font manager.
    bool init(PictureManager* pictureManager, FontManager* fontManager, bool forceOriginalSkin);
    void deInit(PictureManager* pictureManager, FontManager* fontManager);

    // As TextItem::setFontID.
    bool setSelectedFontID(uint32_t id, FontManager* manager, bool flag);
    bool setDisabledFontID(uint32_t id, FontManager* manager, bool flag);
    uint32_t getSelectedFontID() const { return m_selectedFont.getID(); }
    uint32_t getDisabledFontID() const { return m_disabledFont.getID(); }
    Font* getSelectedFont() const { return m_selectedFont.get(); }
    Font* getDisabledFont() const { return m_disabledFont.get(); }
    void setSelectedColor(const uint32_t& color) { m_uSelectedColor = color; }
    uint32_t getSelectedColor() const { return m_uSelectedColor; }
    void setDisabledColor(const uint32_t& color) { m_uDisabledColor = color; }
    uint32_t getDisabledColor() const { return m_uDisabledColor; }
    void setDrawSelectedOnTop(bool onTop) { m_bDrawSelectedOnTop = onTop; }
    bool getDrawSelectedOnTop() const { return m_bDrawSelectedOnTop; }
    void setDrawDisabledOnTop(bool onTop) { m_bDrawDisabledOnTop = onTop; }
    bool getDrawDisabledOnTop() const { return m_bDrawDisabledOnTop; }
    // Draw the selected state's text with the font's selection look.
    void setDrawSelectionUsingSelectionFont(bool on) { m_bDrawSelectionUsingSelectionFont = on; }
    bool getDrawSelectionUsingSelectionFont() const { return m_bDrawSelectionUsingSelectionFont; }
    // Text panel properties, both font IDs, both colours and the three flags.
    void setSelectableTextPanelPropertiesFrom(const SelectableTextPanelItem& other);

    // During a draw in the selected or disabled state, that state's font
    // when loaded; otherwise the normal font.
    const FontRef& getFontRef() const override;
    FontRef& getFontRef() override;

    using TextPanelItem::draw;
    // startDraw, the panel with the state's frame, the text, endDraw.
    // Disabled wins over selected.
    void draw(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text, bool selected,
              bool disabled);
    // The state colour under the item (when it replaces the panel) and the
    // state; the caller draws panel and text between the two halves.
    void startDraw(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, bool selected, bool disabled);
    // The state colour over the item (on-top looks); clears the state.
    void endDraw(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip);
    // The panel frame of the state being drawn: 0, 1 selected, 2 disabled.
    uint32_t getPanelFrame() const { return m_uPanelFrame; }

    // A "TextPanel Item" record followed by the "SelTextPanel Item" part:
    // u32 version 1, selected and disabled font references, u32 selected and
    // disabled colours, bool selected and disabled on top. A newer version
    // is refused (logged, false).
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) const override;
    // A "TextPanel Item" record alone: colours 0, on-top flags off.
    bool readTextPanelItem(GP::Stream& stream);

private:
    // The animation frames of the loaded panel picture, 0 without one.
    uint32_t panelFrameCount() const;
    bool colourReplacesPanel() const;
    bool colourOverItem() const;
    const FontRef& stateFontRef(const FontRef& normal) const;

    FontRef m_selectedFont;
    FontRef m_disabledFont;
    uint32_t m_uSelectedColor = kDefaultSelectedColor;
    uint32_t m_uDisabledColor = kDefaultDisabledColor;
    bool m_bDrawSelectedOnTop = false;
    bool m_bDrawDisabledOnTop = false;
    bool m_bDrawingDisabled = false;
    bool m_bDrawingSelected = false;
    uint32_t m_uPanelFrame = 0;
    eDrawMode m_eSavedDrawMode = eDrawColor;
    bool m_bDrawSelectionUsingSelectionFont = false;
};

} // namespace QZ::XGL::DETAIL
