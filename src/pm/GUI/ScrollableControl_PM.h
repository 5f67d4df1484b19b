// A toolkit control with a scrolling work area and skinnable scroll bars:
// the toolkit's sub-form control over the toolkit's scroll pane. Every
// setting is a virtual getter (content size, scroll-bar pictures and
// thickness, visibilities, pane and work-area borders), handed to the pane
// by updateLayout(), so that a subclass or skin changes them by overriding.
// The control ticks on every second timer tick of its form (80 ms).
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Detail/ScrollablePane_XGL.h"

namespace QZ::UIA {
class WindowBase;
}

namespace QZ::PM::GUI {

class ScrollableControl : public QZ::XGL::SubFormControl, public QZ::XGL::DETAIL::ScrollablePane {
public:
    static constexpr uint32_t kNoPicture = 0xFFFFFFFF;

    ScrollableControl();
    ~ScrollableControl() override;

    // ---- settings
    void getTotalSize(int& w, int& h) const override;
    virtual int getNeededWidth() const { return 10; }
    virtual int getNeededHeight() const { return 10; }
    virtual void getScrollablePaneBorders(QZ::GP::Rect&) const {}
    virtual uint32_t getHorzSBHandlePictureID() const { return kNoPicture; }
    virtual uint32_t getHorzSBBackgroundPictureID() const { return kNoPicture; }
    virtual uint32_t getVertSBHandlePictureID() const { return kNoPicture; }
    virtual uint32_t getVertSBBackgroundPictureID() const { return kNoPicture; }
    virtual uint32_t getVertUpButtonPictureID() const { return kNoPicture; }
    virtual uint32_t getVertDownButtonPictureID() const { return kNoPicture; }
    virtual uint32_t getHorzLeftButtonPictureID() const { return kNoPicture; }
    virtual uint32_t getHorzRightButtonPictureID() const { return kNoPicture; }
    virtual int getScrollbarItemWidth() const { return 10; }
    virtual int getTopBorder() const { return 0; }
    virtual int getLeftBorder() const { return 0; }
    virtual int getRightBorder() const { return 0; }
    virtual int getBottomBorder() const { return 0; }
    virtual uint32_t getHorzScrollbarVisibility() const { return 1; }
    virtual uint32_t getVertScrollbarVisibility() const { return 1; }

    // Hands the getters to the pane.
    void updateLayout();
    // The window of the form's container's manager container.
    QZ::UIA::WindowBase* getWindowBase() const;

    // ---- pane hooks
    void setMouseCapture() override;
    bool hasMouseCapture() const override;
    bool releaseMouseCapture() override;
    void setTimer(uint32_t timerID, uint32_t period) override;
    void deleteTimer(uint32_t timerID) override;
    void invalidateScrollablePane() override;
    bool setPanelItemPictureID(QZ::XGL::DETAIL::PanelItem& item, uint32_t pictureID) override;

    // ---- control
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void setPosition(const QZ::GP::Rect& rect) override;
    void setVisible(bool visible) override;
    void invalidate(uint32_t aspects) override;
    bool getInvalidRegion(QZ::GP::Region& region, uint32_t aspects) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using QZ::XGL::SubFormControl::onDraw;
};

} // namespace QZ::PM::GUI
