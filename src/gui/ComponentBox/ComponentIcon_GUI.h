// One icon of the component box: a component type's three looks (normal,
// under the mouse, pressed), each a skin form, stacked so that one shows at
// a time. The icon's control ID is the type's table ID plus 1000.
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"

#include <cstdint>

namespace QZ::XGL {
class StackedForm;
}

namespace QZ::VANE::GUI {

class ComponentIcon : public QZ::XGL::SubFormControl {
public:
    enum eLook : int { eNormal = 0, eHighlighted = 1, ePressed = 2 };

    ComponentIcon(int32_t normalFormID, int32_t highlightFormID, int32_t pressedFormID);
    ~ComponentIcon() override;

    QZ::XGL::Form* onCreateEmbeddedForm() override;

    // Shows one of the three looks; the icon takes that form's size with
    // its top-left kept.
    void showLook(eLook look);
    eLook getLook() const { return m_eLook; }
    int32_t getFormID(eLook look) const;

private:
    int32_t m_iNormalFormID = -1;
    int32_t m_iHighlightFormID = -1;
    int32_t m_iPressedFormID = -1;
    eLook m_eLook = eNormal;
    QZ::XGL::StackedForm* m_pStack = nullptr; // the embedded form
};

} // namespace QZ::VANE::GUI
