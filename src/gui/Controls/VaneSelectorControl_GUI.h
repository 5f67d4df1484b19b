// The product's knob and slider: a toolkit selector bound to a component
// parameter. Each user change becomes a float undo record (a drag merges
// into one step), the knob follows the parameter on every timer tick, tells
// host automation when it is grabbed and released, opens the parameter's
// real-time control menu on a right click, accepts dropped modulation
// connections, draws a translucent "ghost" knob where modulation takes the
// parameter, and shows "name: value" as its hint while dragged.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"

#include <map>

namespace QZ::UIA {
class CachePicture;
}

namespace QZ::VANE::GUI {

class VaneSelectorControl : public HintSelector, public QZ::XGL::ControlListener, public CapsulePoller {
public:
    // Vertical drag scale per pixel of control height.
    static constexpr float kDragScalePerPixel = 0.0078125f; // 1/128
    // Changes of the parameter below this are not shown.
    static constexpr float kFollowEpsilon = 1e-20f;
    // The ghost picture's alpha: half the knob's, never above this.
    static constexpr uint32_t kGhostAlphaCap = 125;

    VaneSelectorControl() = default;
    ~VaneSelectorControl() override;

    static const char* getClassID() { return "VaneSelectorControl"; }
    static QZ::XGL::Control* createControl() { return new VaneSelectorControl(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    void onDraw(QZ::UIA::Picture& picture) override;
    using QZ::XGL::Control::onDraw;

    bool getValueHintEnabled() const override { return getHintEnabled(); }
    bool getHintText(std::string& text) override;
    bool canShowHint() const override;

    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onUpdateTimerTick() override;
    void onCapsuleSet() override;
    QZ::XGL::Control* getControlPtr() override { return this; }

    void setIsRemoteTarget(bool remote) { m_bRemoteTarget = remote; }
    bool getIsRemoteTarget() const { return m_bRemoteTarget; }

    // Builds the ghost picture of the control's picture once per picture ID.
    void createModulationPicture();
    // The ghost picture of a picture ID; null when none was made.
    static const QZ::UIA::CachePicture* getModulationPicture(uint32_t pictureID);
    static size_t getModulationPictureCount() { return s_aPicMap.size(); }
    // Frees every ghost picture (application de-initialisation).
    static void staticDeInit();
    // The frame of an n-frame knob picture that shows normalised m.
    static uint32_t ghostFrame(uint32_t frames, bool disabledFrame, float m);

protected:
    // Shows the parameter's value (clamped to the control's range) when it
    // differs from the control's; no notification, so no record.
    void showParameterValue();
    // The control's range, lower bound first.
    float lowerBound() const;
    float upperBound() const;
    // The knob's own drawing with the ghost overlay.
    void drawKnob(QZ::UIA::Picture& picture);

private:
    void drawModulationOverlay(QZ::UIA::Picture& picture);
    // Whether the hint tells the parameter's value: a bound knob while
    // dragged, or under the mouse unless the panel turned its hints off.
    bool showsValueHint() const;

    bool m_bRemoteTarget = true;
    // Picture ID of a knob picture → its ghost; owned, shared by all knobs.
    static inline std::map<uint32_t, QZ::UIA::CachePicture*> s_aPicMap;
};

} // namespace QZ::VANE::GUI
