// The editor window's platform part inside a host: the host's window is
// adopted only to read and change its geometry and to hear when it changes
// size or goes away; the editor draws and takes input in a child window of
// its own, laid at minus the plug-in window origin over the host's window.
// Geometry follows the host's window with the origin added; a new client
// size is asked of the host through the notifier.
#pragma once

#include "uia/src/Services/WindowImplPlugin_UIA.h"

#include <memory>

namespace QZ::RTAS {
class Notifier;
} // namespace QZ::RTAS

namespace QZ::UIA {
class RTASWindow;
} // namespace QZ::UIA

namespace QZ::UIA::DETAIL {

class RTASWindowImpl : public WindowImplPlugin {
public:
    RTASWindowImpl(RTASWindow& owner, void* hostWindow);

    // Adopts the host's window and makes the editor's child window in it,
    // with the plug-in offset and origin at the host window's top-left
    // (0, 0), of the given client size (the host window's size when none is
    // given). False when the host's window cannot be adopted.
    bool attachToHost(const GP::Point& size = GP::Point());
    void setNotifier(QZ::RTAS::Notifier* notifier) { m_pNotifier = notifier; }
    QZ::RTAS::Notifier* getNotifier() const { return m_pNotifier; }
    // Both the mouse offset and the window origin.
    void setPluginOffset(const GP::Point& offset);
    void* getHostWindow() const { return m_pHostWindow; }

    bool isVisible() override { return true; }
    void setTitle(const char*) override {}
    // Sends 1000001 and ends the part; the host's window stays as it is.
    void destroy() override;
    void getRect(GP::Rect& rect, bool client) override;
    void setRect(const GP::Rect& rect, bool client) override;
    GP::Point getPosition(bool client) override;
    void setPosition(const GP::Point& position, bool client) override;
    GP::Point getSize(bool client) override;
    void setSize(const GP::Point& size, bool client) override;
    // Clicks with Command+Control (and Option) are the host's.
    bool sendEvent(uint32_t event, EventData* data, bool toApplication) override;

protected:
    bool handleEvent(NativeWindow& from, const NativeEvent& event) override;
    NativeWindow* getFrameWindow() const override { return m_pHost.get(); }
    void dispose() override;

private:
    // The child window's place: at minus the origin, over the host's client
    // area and the origin beyond it.
    GP::Rect childRect() const;
    void placeChild();

    void* m_pHostWindow;
    std::unique_ptr<NativeWindow> m_pHost;
    QZ::RTAS::Notifier* m_pNotifier = nullptr;
};

} // namespace QZ::UIA::DETAIL
