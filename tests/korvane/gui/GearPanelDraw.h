// Draws a bound panel offscreen, whole and at its own size, as the rack
// shows it, for tests that look at its pixels.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "uia/src/Services/Picture_UIA.h"

#include <memory>

namespace gear_panel_test {

// Null when the panel has no size or the picture cannot be made.
inline std::unique_ptr<QZ::UIA::Picture> drawPanel(QZ::VANE::COMP::ComponentUI& ui)
{
    int width = 0, height = 0;
    ui.getTotalSize(width, height);
    ui.setVisibleSize(QZ::GP::Point(width, height));
    auto surface = std::make_unique<QZ::UIA::Picture>();
    if (width <= 0 || height <= 0 || !surface->setSize(width, height, true))
        return nullptr;
    surface->clear(0xFF000000);
    ui.onDraw(*surface, QZ::GP::Region(QZ::GP::Rect(0, 0, width, height)));
    return surface;
}

} // namespace gear_panel_test
