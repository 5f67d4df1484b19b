// The horizontal bar the user drags to move the split between the lists
// and the bank view.
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"

namespace QZ::PM::GUI {

class PresetManagerForm;

class ResizeBar : public QZ::XGL::SubFormControl {
public:
    static const char* getClassID() { return "ResizeBar"; }
    static QZ::XGL::Control* createControl() { return new ResizeBar(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool isDragging() const { return m_bDragging; }
    PresetManagerForm* getPresetManagerForm() const;

private:
    bool m_bDragging = false;
    int m_iGrabX = 0;
    int m_iGrabY = 0;
};

} // namespace QZ::PM::GUI
