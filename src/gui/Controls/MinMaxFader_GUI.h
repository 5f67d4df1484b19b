// A horizontal range selector with two handles, a minimum and a maximum
// between 0 and 1, that the user drags; the handles push each other and
// never overlap, a double click resets the range to 0..1, and listeners
// hear every change. Its poller part only lets modulation connections be
// dropped on it.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

namespace QZ::UIA {
struct MouseEventData;
}

namespace QZ::VANE::GUI {

// What the fader tells its listeners with 100001.
struct MinMaxFaderEventData : QZ::XGL::ControlEventData {
    float minimum = 0.0f;
    float maximum = 1.0f;
};

class MinMaxFader : public QZ::XGL::Control, public CapsulePoller {
public:
    static constexpr uint32_t kMinHandlePicture = 322;
    static constexpr uint32_t kMaxHandlePicture = 320;

    enum eDragMode : int32_t { eNoDrag = 0, eDragMin = 1, eDragMax = 2 };

    static const char* getClassID() { return "VaneMinMaxFader"; }
    static QZ::XGL::Control* createControl() { return new MinMaxFader(); }

    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using QZ::XGL::Control::onDraw;
    void setPosition(const QZ::GP::Rect& rect) override;
    QZ::XGL::Control* getControlPtr() override { return this; }

    void setMinMaxPictureIDs(int32_t minID, int32_t maxID);
    // Pictures the caller owns, in place of the skin's.
    void setHandlePictures(QZ::UIA::Picture* minHandle, QZ::UIA::Picture* maxHandle);
    void initDependentVars();
    // minimum ≥ maximum gives 0..1; no notification.
    void setMinMax(float minimum, float maximum);
    float getMin() const { return m_fMin; }
    float getMax() const { return m_fMax; }
    void setLoop(bool active);
    bool isActive() const { return m_bActive; }
    void setDragScale(float scale) { m_fDragScale = scale; }
    float getHandleWidth() const { return m_fHandleWidth; }
    int32_t getDragMode() const { return m_iDragMode; }

    void getMinSliderPosition(int32_t& x, int32_t& y) const;
    void getMaxSliderPosition(int32_t& x, int32_t& y) const;
    bool isClickInsideMinFader(const QZ::GP::Point& point) const;
    bool isClickInsideMaxFader(const QZ::GP::Point& point) const;
    float calculateMinMouseDragPos(int32_t x, int32_t y, bool start, float scale);
    float calculateMaxMouseDragPos(int32_t x, int32_t y, bool start, float scale);

private:
    bool onMouseButton(QZ::UIA::EventData* data);
    bool onMouseMove(QZ::UIA::EventData* data);
    void notify(uint32_t uiaEvent, QZ::UIA::EventData* data);
    // The drag's pixel span: the control's width less one.
    int32_t dragSpan() const { return getPosition().getWidth() - 1; }
    int32_t frameWidth(const QZ::XGL::DETAIL::PanelItem& item) const;
    int32_t handleX(const QZ::XGL::DETAIL::PanelItem& item, float value) const;
    bool isInside(const QZ::XGL::DETAIL::PanelItem& item, float value, const QZ::GP::Point& point) const;

    bool m_bActive = true;
    int32_t m_iDragMode = eNoDrag;
    int32_t m_iMinGrabOffset = 0;
    int32_t m_iMinLastX = 0;
    int32_t m_iMaxGrabOffset = 0;
    int32_t m_iMaxLastX = 0;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    float m_fMinDrag = 0.0f;
    float m_fMaxDrag = 0.0f;
    float m_fDragScale = 1.0f;
    float m_fHandleWidth = 0.0f;
    QZ::XGL::DETAIL::PanelItem m_aMinHandle;
    QZ::XGL::DETAIL::PanelItem m_aMaxHandle;
};

} // namespace QZ::VANE::GUI
