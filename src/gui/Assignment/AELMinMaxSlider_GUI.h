// The range slider of an abstract controller's row: two handles for the
// lower and upper end of the parameter range that the controller sweeps.
// The ends are independent; a minimum above the maximum reverses the sweep.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class AELMinMaxSlider : public QZ::XGL::Control {
public:
    // Sent with 100001: both ends, each within 0..1.
    struct RangeEventData : QZ::XGL::ControlEventData {
        float minimum = 0.0f;
        float maximum = 1.0f;
    };
    static constexpr uint32_t kLineColor = 0xFFDD9156;
    // Half the width of a handle's hit zone, as a share of the track.
    static constexpr float kBlurSpace = 0.15f;

    AELMinMaxSlider() = default;
    ~AELMinMaxSlider() override;

    static const char* getClassID() { return "AELMinMaxSlider"; }
    static QZ::XGL::Control* createControl() { return new AELMinMaxSlider(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    virtual uint32_t getMinHandleBitmapID() const { return 627; }
    virtual uint32_t getMaxHandleBitmapID() const { return 626; }
    static float getBlurSpace() { return kBlurSpace; }

    void setMin(float value);
    void setMax(float value);
    float getMin() const;
    float getMax() const;
    // The track: the control narrowed on both sides by the width of the
    // minimum handle's picture.
    void getUserPosition(QZ::GP::Rect& track) const;
    bool isGrabbingMin() const { return m_bGrabMin; }
    bool isGrabbingMax() const { return m_bGrabMax; }

private:
    bool onMouseDown(int32_t x);
    bool onMouseMove(int32_t x);
    float positionOf(int32_t x) const;
    int32_t handleWidth(const QZ::XGL::DETAIL::PanelItem& handle) const;
    int32_t handleHeight(const QZ::XGL::DETAIL::PanelItem& handle) const;

    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    bool m_bGrabMin = false;
    bool m_bGrabMax = false;
    QZ::XGL::DETAIL::PanelItem m_aMinHandle;
    QZ::XGL::DETAIL::PanelItem m_aMaxHandle;
};

} // namespace QZ::VANE::GUI
