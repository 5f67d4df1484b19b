/*
 * Forwards appearance changes to one text panel item and tells the derived control when to refit.
 * Setters whose item reports a change pass through applyIfChanged(); the picture, border and
 * whole-item setters notify unconditionally. The derived control's onPanelChanged() is expected to
 * use fitToPanel() and drawPanel(), which both work on the control's current rectangle. The item
 * borrows its resources between onInit() and onDestroy().
 */
#include "xgl/src/Controls/TextPanelControl_XGL.h"

namespace QZ::XGL {

TextPanelControl::TextPanelControl()
{
    m_item.setDrawMode(eDrawColor);
    m_item.setColor(DETAIL::PanelItem::kDefaultColor);
    // Captions sit centred on the whole panel unless the record says else.
    m_item.setHorzAlignment(eAlignCenter);
    m_item.setVertAlignment(eAlignCenter);
    m_item.setTextBorderLeft(0);
    m_item.setTextBorderRight(0);
    m_item.setTextBorderTop(0);
    m_item.setTextBorderBottom(0);
}

void TextPanelControl::applyIfChanged(bool changed)
{
    if (changed)
        onPanelChanged();
}

void TextPanelControl::setDrawMode(eDrawMode mode) { applyIfChanged(m_item.setDrawMode(mode)); }
void TextPanelControl::setPictureID(uint32_t id)
{
    // Compared before the call, because afterwards the item may already hold the new id. The call
    // stays the left operand of ||, since with `changed` first the short circuit would skip it.
    const bool changed = id != m_item.getPictureID();
    applyIfChanged(setPanelItemPictureID(m_item, id) || changed);
}
void TextPanelControl::setColor(uint32_t color) { applyIfChanged(m_item.setColor(color)); }
void TextPanelControl::setPanelPropertiesFrom(const DETAIL::PanelItem& panel)
{
    applyIfChanged(m_item.setPanelPropertiesFrom(panel));
}
void TextPanelControl::setFontID(uint32_t id)
{
    // Same order as in setPictureID(): compare first, then call, so that a new id counts as a
    // change even when the call returns false.
    const bool changed = id != m_item.getFontID();
    applyIfChanged(setTextItemFontID(m_item, id) || changed);
}
void TextPanelControl::setHorzAlignment(eAlignment alignment) { applyIfChanged(m_item.setHorzAlignment(alignment)); }
void TextPanelControl::setVertAlignment(eAlignment alignment) { applyIfChanged(m_item.setVertAlignment(alignment)); }
void TextPanelControl::setText(const char* text) { applyIfChanged(m_item.setText(text)); }
void TextPanelControl::setText(const std::string& text) { applyIfChanged(m_item.setText(text)); }
void TextPanelControl::setTextPropertiesFrom(const DETAIL::TextItem& text)
{
    applyIfChanged(m_item.setTextPropertiesFrom(text));
}

void TextPanelControl::setExternalPicture(UIA::Picture* picture)
{
    m_item.setExternalPicture(picture);
    onPanelChanged();
}
void TextPanelControl::applyBorder(void (DETAIL::TextPanelItem::*set)(int32_t), int32_t pixels)
{
    (m_item.*set)(pixels);
    onPanelChanged();
}

void TextPanelControl::setTextBorderTop(int32_t pixels) { applyBorder(&DETAIL::TextPanelItem::setTextBorderTop, pixels); }
void TextPanelControl::setTextBorderBottom(int32_t pixels)
{
    applyBorder(&DETAIL::TextPanelItem::setTextBorderBottom, pixels);
}
void TextPanelControl::setTextBorderLeft(int32_t pixels) { applyBorder(&DETAIL::TextPanelItem::setTextBorderLeft, pixels); }
void TextPanelControl::setTextBorderRight(int32_t pixels)
{
    applyBorder(&DETAIL::TextPanelItem::setTextBorderRight, pixels);
}
void TextPanelControl::setTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item)
{
    m_item.setTextPanelPropertiesFrom(item);
    onPanelChanged();
}

bool TextPanelControl::isTransparent() const { return m_item.isTransparent(); }

void TextPanelControl::onInit(Form* form)
{
    // The base class comes first here and last in onDestroy(), so the item takes and returns its
    // resources while the base is initialised.
    Control::onInit(form);
    initTextPanelItem(m_item);
}

void TextPanelControl::onDestroy()
{
    deInitTextPanelItem(m_item);
    Control::onDestroy();
}

void TextPanelControl::fitToPanel()
{
    // Works on a copy, so the new size reaches the control through setPosition() and not behind
    // its back.
    GP::Rect rect = getPosition();
    m_item.adjustSize(rect);
    setPosition(rect);
}

void TextPanelControl::drawPanel(UIA::Picture& picture, uint32_t frame) const
{
    const GP::Rect& rect = getPosition();
    m_item.draw(picture, rect, frame, rect);
    m_item.drawText(picture, rect, rect, nullptr);
}

} // namespace QZ::XGL
