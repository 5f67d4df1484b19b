// Where a skin form places one of its controls, for tests that drive the
// editor from outside: they follow the skin wherever it puts things.
#pragma once

#include "skin/compiler/SkinFormRender_SKIN.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <cstdint>
#include <cstdio>

namespace korvane_tools {

// Prints the control's rectangle on the form ("X1 Y1 X2 Y2"); control 0
// stands for the form itself ("0 0 WIDTH HEIGHT"). False, after saying why
// on stderr, when the form or the control is not there.
inline bool printSkinRect(const char* tool, uint32_t formID, uint32_t controlID)
{
    QZ::XGL::ResourceManager resources;
    if (!resources.init(korvane_skin::skinListFor(formID), korvane_skin::skinListFor(formID))) {
        std::fprintf(stderr, "%s: the skin's lists cannot be loaded\n", tool);
        return false;
    }
    bool found = false;
    {
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        if (form.create(formID)) {
            const QZ::GP::Point size = form.getVisibleSize();
            const QZ::XGL::Control* control = controlID != 0 ? form.getControl(controlID) : nullptr;
            const QZ::GP::Rect r = control != nullptr ? control->getPosition() : QZ::GP::Rect(0, 0, size.x, size.y);
            found = controlID == 0 || control != nullptr;
            if (found)
                std::printf("%d %d %d %d\n", r.x1, r.y1, r.x2, r.y2);
        }
    }
    resources.deInit();
    if (!found)
        std::fprintf(stderr, "%s: form %u has no control %u\n", tool, formID, controlID);
    return found;
}

} // namespace korvane_tools
