// The application's main window: its destruction quits the application;
// its close request asks the application's quit query, and its drag and
// drop events go to the application.
#pragma once

#include "uia/src/Services/Window_UIA.h"

namespace QZ::UIA {

class ChildWindow;

class MainWindow : public Window {
public:
    // Toolbars are not part of this layer.
    void addToolbar(ChildWindow*) {}
    void removeToolbar(ChildWindow*) {}

    bool onEvent(uint32_t event, EventData* data) override;

private:
    bool sendToApplication(uint32_t event, EventData* data);
};

} // namespace QZ::UIA
