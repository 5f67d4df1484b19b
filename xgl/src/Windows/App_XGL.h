// The toolkit's application class; the program's application derives from it.
#pragma once

#include "uia/src/Events/Application_UIA.h"

namespace QZ::XGL {

class App : public UIA::Application {
public:
    static UIA::Application* getApplication() { return UIA::Application::getApplication(); }
};

} // namespace QZ::XGL
