// A component panel drawn offscreen, whole and at its own size, as the rack
// shows it: for the tools that keep panel pictures and the tests that look
// at a panel's pixels.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "uia/src/Services/Picture_UIA.h"

namespace korvane_tools {

// False (the picture untouched) when the panel has no size or the picture
// cannot be made; the picture starts black.
inline bool drawPanel(QZ::VANE::COMP::ComponentUI& panel, QZ::UIA::Picture& picture)
{
    int width = 0, height = 0;
    panel.getTotalSize(width, height);
    panel.setVisibleSize(QZ::GP::Point(width, height));
    const QZ::GP::Point size = panel.getVisibleSize();
    if (size.x <= 0 || size.y <= 0 || !picture.setSize(size.x, size.y, true))
        return false;
    picture.clear(0xFF000000);
    panel.onDraw(picture, QZ::GP::Region(QZ::GP::Rect(0, 0, size.x, size.y)));
    return true;
}

} // namespace korvane_tools
