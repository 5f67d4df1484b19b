// The product's look of the preset browser's three cell views (bank view,
// bank list, search result view): the shared scroll-bar pictures, the two
// panels every view lays over its cells (picture 488 stretched behind the
// selected cell, a quarter-opaque dark brown veil over every other cell)
// and the dotted grid (one pixel of 0xFF735238 every fifth pixel) along
// the gaps between cells. The panels are loaded by the first view that
// initialises and released with the last one.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/PictureClip_PM.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

#include <algorithm>
#include <cstdint>

namespace QZ::XGL {
class Control;
}

namespace QZ::VANE::GUI {

class VanePMToolBoxBase {
public:
    static uint32_t getHorzSBHandlePictureID() { return 9; }
    static uint32_t getHorzSBBackgroundPictureID() { return 56; }
    static uint32_t getVertSBHandlePictureID() { return 743; }
    static uint32_t getVertSBBackgroundPictureID() { return 742; }
    static uint32_t getVertUpButtonPictureID() { return 58; }
    static uint32_t getVertDownButtonPictureID() { return 10; }
    static uint32_t getHorzLeftButtonPictureID() { return 280; }
    static uint32_t getHorzRightButtonPictureID() { return 281; }
    static uint32_t getActivePresetBG() { return 488; }
};

class VanePMToolBox {
public:
    static constexpr uint32_t kGridColor = 0xFF735238;
    static constexpr uint32_t kVeilColor = 0x40312B26;
    static constexpr int kGridStep = 5;

    // Counted: the first view loads the panels through its form.
    static void onInitView(QZ::XGL::Control& view);
    // The last view releases them.
    static void onDestroyView(QZ::XGL::Control& view);
    static int getInitCount() { return s_iInitCount; }
    static QZ::XGL::DETAIL::PanelItem& getSelectedPresetBackground() { return s_aSelectedPresetBackground; }
    static QZ::XGL::DETAIL::PanelItem& getUnSelectedPresetPowder() { return s_aUnSelectedPresetPowder; }
    // A panel over the rectangle, clipped to it.
    static void drawPanel(const QZ::XGL::DETAIL::PanelItem& panel, QZ::UIA::Picture& picture, const QZ::GP::Rect& r);

    // The dotted grid of a view over the update region, inside its cell area.
    template <class View>
    static bool onDraw(View& view, QZ::UIA::Picture& picture, const QZ::GP::Region& region);

private:
    static void setPixelIn(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip, int x, int y)
    {
        if (clip.contains(x, y))
            picture.setPixelUC(x, y, kGridColor);
    }

    static QZ::XGL::DETAIL::PanelItem s_aSelectedPresetBackground;
    static QZ::XGL::DETAIL::PanelItem s_aUnSelectedPresetPowder;
    static int s_iInitCount;
};

template <class View>
bool VanePMToolBox::onDraw(View& view, QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    QZ::PM::GUI::PictureClip state(picture);
    // The cell area: the work area with its margins, where the gaps lie.
    const QZ::GP::Rect& work = view.getWorkArea();
    const QZ::GP::Rect area(work.x1 - view.getLeftBorder(), work.y1 - view.getTopBorder(), work.x2 + view.getRightBorder(),
                            work.y2 + view.getBottomBorder());
    const QZ::GP::Rect clip = state.clipTo(area);
    view.updateDistanceBorderToName();
    const QZ::GP::Rect bounds = region.getBounds();
    const int c0 = view.getColumnAt(bounds.x1), c1 = view.getColumnAt(bounds.x2);
    const int r0 = view.getRowAt(bounds.y1), r1 = view.getRowAt(bounds.y2);
    const int rows = view.getNumRows();
    const int sx = view.getXSpaceBetweenCells(), sy = view.getYSpaceBetweenCells();
    const int h = view.getCellHeight();
    auto cellRect = [&view](int column, int row) {
        QZ::GP::Rect r;
        view.getCellRect(view.getCellNumber(column, row), r);
        return r;
    };
    // Cell rectangles of the row layout: a column's cells per column may be
    // more than the rows (one-column layout), the grid follows the rows.
    const int xs = cellRect(c0, 0).x1 - sx / 2;
    const int xe = std::min(bounds.x2, cellRect(c1, 0).x2);
    for (int r = r0; r <= r1; ++r) {
        const int y = cellRect(0, r).y1 - 2;
        for (int x = xs; x < xe; x += kGridStep) {
            setPixelIn(picture, clip, x, y);
            if (r == rows - 1)
                setPixelIn(picture, clip, x, y + h + sy);
        }
    }
    const int ys = cellRect(0, r0).y1 - 2;
    QZ::GP::Rect last;
    view.getCellRect(rows - 1, last);
    for (int c = c0; c < c1; ++c) {
        const int x = cellRect(c, 0).x2 + sx / 2 + 1;
        for (int y = ys; y < last.y2; y += kGridStep)
            setPixelIn(picture, clip, x, y);
    }
    return true;
}

} // namespace QZ::VANE::GUI
