// Windows with a frame of their own: minimise, maximise, normal and ideal
// size, the normal-size rectangle, the file proxy and the modified mark.
#pragma once

#include "uia/src/Services/WindowBase_UIA.h"

namespace QZ::GP {
class FileName;
} // namespace QZ::GP

namespace QZ::UIA {

class Window : public WindowBase {
public:
    void maximize();
    void minimize();
    void normalSize();
    void idealSize();
    bool isMaximized() const;
    bool isMinimized() const;
    bool isNormalSize() const;
    bool isIdealSize() const;
    void setNormalSizeRect(const GP::Rect& rect, bool client);
    void getNormalSizeRect(GP::Rect& rect, bool client) const; // zero without a platform part
    void setFileProxy(const GP::FileName& name);
    void setModified(bool modified);

    // Once per process, before the first window and after the last.
    static bool globalInit();
    static void globalDeinit();
    // The largest client size on the main screen; (0, 0) without a window
    // system.
    static GP::Point getMaxClientRectSize();
    static void getDesktopWorkspaceRect(GP::Rect&) {}

private:
    static bool s_bGlobalInit;
};

} // namespace QZ::UIA
