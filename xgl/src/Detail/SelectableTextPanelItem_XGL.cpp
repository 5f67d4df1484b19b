/*
 * Draws one item in its normal, selected or disabled state and keeps the looks of those states in
 * a stream record. A draw is a bracket: startDraw stores the state in members, the caller paints
 * panel and text, and endDraw adds a colour on top if needed and clears the state. In between,
 * getFontRef and getPanelFrame answer from those members, so the state need not be passed along.
 * The two colour tests read the same members and are false outside a draw.
 */
#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"

namespace QZ::XGL::DETAIL {

bool SelectableTextPanelItem::init(PictureManager* pictureManager, FontManager* fontManager, bool forceOriginalSkin)
{
    if (!TextPanelItem::init(pictureManager, fontManager, forceOriginalSkin))
        return false;
    return m_selectedFont.init(fontManager, forceOriginalSkin) && m_disabledFont.init(fontManager, forceOriginalSkin);
}

void SelectableTextPanelItem::deInit(PictureManager* pictureManager, FontManager* fontManager)
{
    if (fontManager) {
        m_disabledFont.release(fontManager);
        m_selectedFont.release(fontManager);
    }
    TextPanelItem::deInit(pictureManager, fontManager);
}

bool SelectableTextPanelItem::setSelectedFontID(uint32_t id, FontManager* manager, bool flag)
{
    return m_selectedFont.setID(id, manager, flag);
}

bool SelectableTextPanelItem::setDisabledFontID(uint32_t id, FontManager* manager, bool flag)
{
    return m_disabledFont.setID(id, manager, flag);
}

void SelectableTextPanelItem::setSelectableTextPanelPropertiesFrom(const SelectableTextPanelItem& other)
{
    // The state of a draw in progress and the saved draw mode are not copied; they belong to this
    // item's own startDraw and endDraw.
    setTextPanelPropertiesFrom(other);
    m_selectedFont.setID(other.m_selectedFont.getID());
    m_disabledFont.setID(other.m_disabledFont.getID());
    m_uSelectedColor = other.m_uSelectedColor;
    m_uDisabledColor = other.m_uDisabledColor;
    m_bDrawSelectedOnTop = other.m_bDrawSelectedOnTop;
    m_bDrawDisabledOnTop = other.m_bDrawDisabledOnTop;
    m_bDrawSelectionUsingSelectionFont = other.m_bDrawSelectionUsingSelectionFont;
}

const TextItem::FontRef& SelectableTextPanelItem::stateFontRef(const FontRef& normal) const
{
    if (m_bDrawingSelected && m_selectedFont.isLoaded())
        return m_selectedFont;
    if (m_bDrawingDisabled && m_disabledFont.isLoaded())
        return m_disabledFont;
    return normal;
}

const TextItem::FontRef& SelectableTextPanelItem::getFontRef() const { return stateFontRef(TextItem::getFontRef()); }

TextItem::FontRef& SelectableTextPanelItem::getFontRef()
{
    // The cast removes just the const that stateFontRef added: the result is a member of this
    // non-const object or the reference obtained from the non-const TextItem::getFontRef().
    return const_cast<FontRef&>(stateFontRef(TextItem::getFontRef()));
}

uint32_t SelectableTextPanelItem::panelFrameCount() const
{
    return isPictureLoaded() ? getPicture()->getNumAnimations() : 0;
}

// Without enough frames of its own, a state's look is its colour: under the
// text in place of the panel, or over the whole item.
bool SelectableTextPanelItem::colourReplacesPanel() const
{
    // The frame limits differ per state. With a one-frame picture the count is 1, so a disabled
    // item takes its colour and a selected one does not; with no picture the count is 0 and both
    // do.
    return (m_bDrawingSelected && !m_bDrawSelectedOnTop && panelFrameCount() == 0) ||
           (m_bDrawingDisabled && !m_bDrawDisabledOnTop && panelFrameCount() <= 1);
}

bool SelectableTextPanelItem::colourOverItem() const
{
    // Same limits with the on-top flag set, so at most one of the two tests holds for a state and
    // its colour is filled once per draw.
    return (m_bDrawingSelected && m_bDrawSelectedOnTop && panelFrameCount() == 0) ||
           (m_bDrawingDisabled && m_bDrawDisabledOnTop && panelFrameCount() <= 1);
}

void SelectableTextPanelItem::startDraw(UIA::Picture& target, const GP::Rect&, const GP::Rect& clip, bool selected,
                                        bool disabled)
{
    m_bDrawingDisabled = disabled;
    // Clearing selected for a disabled item keeps the two flags exclusive. They are set first
    // because the colour test below reads them.
    m_bDrawingSelected = selected && !disabled;
    m_uPanelFrame = m_bDrawingDisabled ? 2 : m_bDrawingSelected ? 1 : 0;
    // Saved before eDrawNothing can replace it, which keeps the panel from painting over the fill.
    // A second startDraw before endDraw could save eDrawNothing and lose the real mode.
    m_eSavedDrawMode = getDrawMode();
    if (colourReplacesPanel()) {
        target.fillArea(clip.x1, clip.y1, clip.getWidth(), clip.getHeight(),
                        m_bDrawingDisabled ? m_uDisabledColor : m_uSelectedColor);
        setDrawMode(eDrawNothing);
    }
}

void SelectableTextPanelItem::endDraw(UIA::Picture& target, const GP::Rect&, const GP::Rect& clip)
{
    setDrawMode(m_eSavedDrawMode);
    // Must be tested before the flags are cleared, or it would be false.
    if (colourOverItem())
        target.fillArea(clip.x1, clip.y1, clip.getWidth(), clip.getHeight(),
                        m_bDrawingDisabled ? m_uDisabledColor : m_uSelectedColor);
    m_bDrawingDisabled = false;
    m_bDrawingSelected = false;
    m_uPanelFrame = 0;
}

void SelectableTextPanelItem::draw(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text,
                                   bool selected, bool disabled)
{
    startDraw(target, rect, clip, selected, disabled);
    PanelItem::draw(target, rect, m_uPanelFrame, clip);
    drawText(target, rect, clip, text, m_bDrawingSelected && m_bDrawSelectionUsingSelectionFont, 0);
    endDraw(target, rect, clip);
}

bool SelectableTextPanelItem::readTextPanelItem(GP::Stream& stream)
{
    // Reset ahead of the read, so these four change even when the read fails.
    m_uSelectedColor = 0;
    m_uDisabledColor = 0;
    m_bDrawSelectedOnTop = false;
    m_bDrawDisabledOnTop = false;
    return TextPanelItem::read(stream);
}

bool SelectableTextPanelItem::read(GP::Stream& stream)
{
    // The base part is applied first: a later false leaves it changed, while the fields of this
    // class keep their old values.
    if (!TextPanelItem::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "SelTextPanel Item"))
        return false;
    // Version 0 has nothing more to read, and the fields keep their current values.
    if (version < kRecordVersion)
        return true;
    // Read into locals and assigned after the isOk test, so a truncated record cannot leave the
    // state looks half replaced.
    FontRef selected;
    FontRef disabled;
    selected.read(stream);
    disabled.read(stream);
    const uint32_t selectedColor = stream.readU32();
    const uint32_t disabledColor = stream.readU32();
    const bool selectedOnTop = stream.readBoolean();
    const bool disabledOnTop = stream.readBoolean();
    if (!stream.isOk())
        return false;
    m_selectedFont.setID(selected.getID());
    m_disabledFont.setID(disabled.getID());
    m_uSelectedColor = selectedColor;
    m_uDisabledColor = disabledColor;
    m_bDrawSelectedOnTop = selectedOnTop;
    m_bDrawDisabledOnTop = disabledOnTop;
    return true;
}

bool SelectableTextPanelItem::write(GP::Stream& stream) const
{
    TextPanelItem::write(stream);
    stream.writeU32(kRecordVersion);
    m_selectedFont.write(stream);
    m_disabledFont.write(stream);
    stream.writeU32(m_uSelectedColor);
    stream.writeU32(m_uDisabledColor);
    stream.writeBoolean(m_bDrawSelectedOnTop);
    stream.writeBoolean(m_bDrawDisabledOnTop);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
