// What the engine's warnings need of the editor: whether its main window is
// open, and showing a message there. The UI database provides it; without
// one, warnings are not shown.
#pragma once

#include <string>

namespace QZ::VANE::DB {

class UIMessageTarget {
public:
    virtual ~UIMessageTarget() = default;
    // True when the main window exists and its platform window is open.
    virtual bool hasOpenWindow() const = 0;
    virtual void showMessage(const std::string& text) = 0;
};

} // namespace QZ::VANE::DB
