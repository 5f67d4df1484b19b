// The editor's window inside a host: a child window in the host's plug-in
// window, which an AttachedWindow wraps and hands over as the parent. The
// host interface creates it when the host gives the editor a view, passes
// itself as the notifier that asks the host for another size, and destroys
// it when the host takes the view away.
#pragma once

#include "uia/src/Services/ChildWindow_UIA.h"

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::RTAS {
class Notifier;
} // namespace QZ::RTAS

namespace QZ::UIA {

class RTASWindow : public ChildWindow {
public:
    // Makes the platform part in the parent's native window (the attached
    // host window) and sends 1000000; the rectangle, style, title and flags
    // of the creation data are not used. False, and no platform part, when
    // the parent has no native window.
    bool create(const CreateData& data);
    // Hands a new notifier to the platform part; without one only the
    // stored value changes.
    void setNotifier(QZ::RTAS::Notifier* notifier);
    QZ::RTAS::Notifier* getNotifier() const { return m_pNotifier; }
    // Sets the plug-in's mouse offset and window origin.
    void setPluginOffset(const GP::Point& offset);

private:
    QZ::RTAS::Notifier* m_pNotifier = nullptr;
};

} // namespace QZ::UIA
