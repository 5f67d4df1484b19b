// The shadow that follows the pointer while a rack component is dragged,
// shown in the form manager's overlay above every form. With a form
// resource it shows that form (the pressed icon of a component type); with
// resource 0 a translucent near-white block.
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"

namespace QZ::VANE::GUI {

class DNDShadowControl : public QZ::XGL::SubFormControl {
public:
    static constexpr uint32_t kBlankColour = 0x3CFAFAFA;

    DNDShadowControl() = default;
    ~DNDShadowControl() override;

    // The block (resource 0) is cut to the window area: the size of the
    // container of the form it is in; nothing without a form. Always true.
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    void showShadow(bool show) { Control::setVisible(show); }
    bool isVisible() const { return Control::isVisible(); }
};

} // namespace QZ::VANE::GUI
