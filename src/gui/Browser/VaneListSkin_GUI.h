// The product's metrics, colours and drawing shared by its three cell views
// (VaneBankControl, VaneBankListControl, VaneSearchResultView): cells 167 x
// 12 with 3 pixels between them, borders 9 above, 6 left, 4 right and
// below, 17-pixel scroll bars of the shared pictures, a translucent white
// for marked cells, the selected cell on picture 488, every other cell
// veiled, the dotted grid over all.
#pragma once

#include "src/gui/Browser/VanePMToolBox_GUI.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

// Derives from its own template parameter, so one set of overrides serves cell views with
// different bases. Base has to provide the virtual functions overridden here as well as
// getSelectedCellNumber and getCellRect. A derived view can still replace single values, as
// VaneBankListControl does with the cell width.
template <class Base>
class VaneListSkin : public Base {
public:
    // The top byte is the opacity: 0x64 is 100 of 255, about 39 percent.
    uint32_t getDNDTargetColor() const override { return 0x64FF0000; }
    uint32_t getDropShadowColor() const override { return 0x64FFFFFF; }
    uint32_t getReplaceWarningColor() const override { return 0x64FF0000; }
    uint32_t getMarkedCellBackgroundColor() const override { return 0x32FFFFFF; }
    // Opacity 0 here and for the selected border leaves both invisible; the panels drawn below
    // mark the difference instead.
    uint32_t getUnMarkedCellBackgroundColor() const override { return 0x00FFFFFF; }
    uint32_t getSelectedCellBorderColor() const override { return 0x00FFFFFF; }
    int getScrollbarItemWidth() const override { return 17; }
    int getCellHeight() const override { return 12; }
    // Width and height plus the gap give steps of 167 + 3 = 170 and 12 + 3 = 15. Both are
    // multiples of the grid step 5, so the dots fall on the same pixels whichever cell a partial
    // redraw starts from.
    int getCellWidth() const override { return 167; }
    int getDistanceBorderToNumber() const override { return 1; }
    // The four borders also set how far the grid reaches beyond the work area, in
    // VanePMToolBox::onDraw.
    int getTopBorder() const override { return 9; }
    int getLeftBorder() const override { return 6; }
    int getRightBorder() const override { return 4; }
    int getBottomBorder() const override { return 4; }
    int getXSpaceBetweenCells() const override { return 3; }
    int getYSpaceBetweenCells() const override { return 3; }
    int getRightDistanceNameToBorder() const override { return 16; }
    int getTopDistanceCellToText() const override { return -1; }
    void getScrollablePaneBorders(QZ::GP::Rect& r) const override { r = QZ::GP::Rect(2, 2, 2, 2); }
    uint32_t getHorzSBHandlePictureID() const override { return VanePMToolBoxBase::getHorzSBHandlePictureID(); }
    uint32_t getHorzSBBackgroundPictureID() const override { return VanePMToolBoxBase::getHorzSBBackgroundPictureID(); }
    uint32_t getVertSBHandlePictureID() const override { return VanePMToolBoxBase::getVertSBHandlePictureID(); }
    uint32_t getVertSBBackgroundPictureID() const override { return VanePMToolBoxBase::getVertSBBackgroundPictureID(); }
    uint32_t getVertUpButtonPictureID() const override { return VanePMToolBoxBase::getVertUpButtonPictureID(); }
    uint32_t getVertDownButtonPictureID() const override { return VanePMToolBoxBase::getVertDownButtonPictureID(); }
    uint32_t getHorzLeftButtonPictureID() const override { return VanePMToolBoxBase::getHorzLeftButtonPictureID(); }
    uint32_t getHorzRightButtonPictureID() const override { return VanePMToolBoxBase::getHorzRightButtonPictureID(); }

    void onInit(QZ::XGL::Form* form) override
    {
        // Raises the shared panel count, so each onInit needs its matching onDestroy.
        Base::onInit(form);
        VanePMToolBox::onInitView(*this);
    }
    void onDestroy() override
    {
        // Released before the base is torn down, because the last view still has to release the
        // panels through itself.
        VanePMToolBox::onDestroyView(*this);
        Base::onDestroy();
    }
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override
    {
        // The grid goes over what the base has drawn, and the toolbox's result, which is true, is
        // returned in place of the base's.
        Base::onDraw(picture, region);
        return VanePMToolBox::onDraw(*this, picture, region);
    }
    using Base::onDraw;
    void drawCellBackground(int cell, QZ::UIA::Picture& picture) override
    {
        Base::drawCellBackground(cell, picture);
        // This test and the opposite one in drawCell give a cell either the picture or the veil,
        // not both.
        if (cell != this->getSelectedCellNumber())
            return;
        QZ::GP::Rect r;
        this->getCellRect(cell, r);
        VanePMToolBox::drawPanel(VanePMToolBox::getSelectedPresetBackground(), picture, r);
    }
    void drawCell(int cell, QZ::UIA::Picture& picture) override
    {
        // The veil follows the base's drawing, so it tints the cell's content too.
        Base::drawCell(cell, picture);
        if (cell == this->getSelectedCellNumber())
            return;
        QZ::GP::Rect r;
        this->getCellRect(cell, r);
        VanePMToolBox::drawPanel(VanePMToolBox::getUnSelectedPresetPowder(), picture, r);
    }
};

} // namespace QZ::VANE::GUI
