// The control the rack view places once per visible rack component: it
// embeds the component's panel for the current view mode, takes the
// panel's size, counts as selected in its form when pressed, and draws on
// top of the panel the marks of a drop position and the outline of a
// multiple selection. Destroying the frame destroys the panel it embeds.
// Main thread only.
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"

namespace QZ::VANE::COMP {
class Component;
class ComponentUI;
}

namespace QZ::VANE::GUI {

class Rack;

class RackFrame : public QZ::XGL::SubFormControl {
public:
    // Rows of a drop mark and rings of the selection outline.
    static constexpr int kMarkLines = 14;
    static constexpr int kOutlineRings = 7;
    // The strip shown for a component type without panel forms.
    static constexpr int kBareWidth = 480;
    static constexpr int kBareHeight = 40;
    static constexpr uint32_t kBareColour = 0xFF2A2D33;
    // The edges of a unit: a lit top row, a shaded bottom.
    static constexpr uint32_t kUnitLight = 0x50FFFFFF;
    static constexpr uint32_t kUnitShadow = 0xC0000000;
    static constexpr uint32_t kUnitShade = 0x60000000;

    RackFrame() = default;
    ~RackFrame() override;

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    // The component's current panel; a type without panel classes gets the
    // panel base, so every component shows in the rack.
    QZ::XGL::Form* onCreateEmbeddedForm() override;

    void setComponent(COMP::Component* component);
    COMP::Component* getComponent() const { return m_pComponent; }
    COMP::ComponentUI* getComponentUI() const;
    // The rack view the frame is on; null elsewhere.
    Rack* getRack() const;

    // Alpha of the rows of the marks and rings of the outline.
    static uint32_t dropBeforeAlpha(int row);
    static uint32_t dropAfterAlpha(int row);
    static uint32_t outlineAlpha(int ring);

private:
    void drawUnitEdges(QZ::UIA::Picture& picture) const;
    void drawMarks(QZ::UIA::Picture& picture) const;
    void drawOutline(QZ::UIA::Picture& picture) const;
    bool isOutlined() const;

    COMP::Component* m_pComponent = nullptr;
};

} // namespace QZ::VANE::GUI
