// The standard look of a popup menu level: a white list with a grey
// translucent highlight, separator rows (1 pixel of black by default),
// check boxes in front of the text and arrows after sub-menu entries, drawn
// from pictures when they are set and by inverting pixels otherwise. A level
// with check boxes indents its text by the box; one with sub-menus keeps
// room for the arrow on the right.
#pragma once

#include "uia/src/Services/CGPicture_UIA.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Detail/MenuControl_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

namespace QZ::XGL {
class PictureManager;
} // namespace QZ::XGL

namespace QZ::XGL::DETAIL {

class StandardMenuControl : public MenuControl<ListControlDefImpl> {
public:
    static constexpr uint32_t kSelectionColor = 0x7D7D7D7D;  // translucent grey over the row
    static constexpr uint32_t kSeparatorColor = 0xFF000000;
    static constexpr int32_t kMarkSpace = 20;                // text indent for a check box or arrow without picture
    static constexpr int32_t kMinColumnWidth = 20;

    StandardMenuControl(PopupMenuControlBase& owner, const tMenuIndexPath& path, int firstEntryOffset);
    ~StandardMenuControl() override;

    void onInit(Form* form) override;
    void onDestroy() override;
    bool onDraw(UIA::Picture& picture, const GP::Region& region) override;
    using Control::onDraw;
    void drawListCell(UIA::Picture& picture, int row, int col, const GP::Rect& rect) override;

    PopupMenuControlBase& getPopupMenuControlMaster() const { return getOwner(); }
    bool getHasSubmenus() const { return m_bHasSubmenus; }
    bool getHasCheckBoxes() const { return m_bHasCheckBoxes; }

    // Each answers whether a picture was loaded.
    bool setCheckBoxPictureID(uint32_t id, PictureManager* manager);
    bool setSubMenuPictureID(uint32_t id, PictureManager* manager);

    void setSeparatorDrawMode(eDrawMode mode);
    void setSeparatorColor(uint32_t colour);
    void setSeparatorPictureID(uint32_t id);
    void setSeparatorPanelPropertiesFrom(const PanelItem& item);
    void setSeparatorExternalPicture(UIA::Picture* picture, PictureManager* manager);
    eDrawMode getSeparatorDrawMode() const { return m_separator.getDrawMode(); }
    uint32_t getSeparatorPictureID() const { return m_separator.getPictureID(); }
    UIA::Picture* getSeparatorPicture() const { return m_separator.getPicture(); }
    uint32_t getSeparatorColor() const { return m_separator.getColor(); }

private:
    using tPictureRef = ResourceRef<UIA::CGPicture, PictureManager>;

    static bool setPictureRefID(tPictureRef& ref, uint32_t id, PictureManager* manager);
    void drawCheckBox(UIA::Picture& picture, const GP::Rect& cell, bool checked) const;
    void drawSubMenuArrow(UIA::Picture& picture, const GP::Rect& cell) const;
    void measureRows();

    tPictureRef m_checkBoxPicture;
    tPictureRef m_subMenuPicture;
    PanelItem m_separator;
    bool m_bHasCheckBoxes = false;
    bool m_bHasSubmenus = false;
};

} // namespace QZ::XGL::DETAIL
