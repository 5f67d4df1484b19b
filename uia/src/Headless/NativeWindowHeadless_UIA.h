// A native window of the headless window system: a view on one of its
// window records. The program's own windows are destroyed with their view;
// a foreign window only answers geometry and may be resized.
#pragma once

#include "uia/src/Services/NativeWindow_UIA.h"

namespace QZ::UIA::DETAIL {

class WindowSystemHeadless;

class NativeWindowHeadless : public NativeWindow {
public:
    NativeWindowHeadless(WindowSystemHeadless& system, void* handle, bool foreign);
    ~NativeWindowHeadless() override;
    NativeWindowHeadless(const NativeWindowHeadless&) = delete;
    NativeWindowHeadless& operator=(const NativeWindowHeadless&) = delete;

    void* getHandle() const override { return m_pHandle; }
    bool isForeign() const override { return m_bForeign; }
    GP::Rect getClientRect() override;
    tFrameExtents getFrameExtents() override;
    void setClientRect(const GP::Rect& rect) override;
    void setSizeLimits(const GP::Point& minimum, const GP::Point& maximum) override;
    void show(bool show) override;
    bool isShown() override;
    void setMinimized(bool minimized) override;
    bool isMinimized() override;
    void activate() override;
    void setKeyFocus(bool take) override;
    bool hasKeyFocus() override;
    void setTitle(const std::string& utf8) override;
    void setCursor(void* cursor) override;
    void setPointerGrab(bool grab) override;
    Picture* getSurface() override;
    void present(const GP::Rect* rects, size_t count) override;
    void acceptDrops() override;
    void showDropHighlight(bool show) override;

private:
    WindowSystemHeadless& m_system;
    void* m_pHandle;
    bool m_bForeign;
};

} // namespace QZ::UIA::DETAIL
