// What the panel benchmarks stand on, for the length of one benchmark: an
// empty application module whose resources are the built skin container,
// the toolkit's and the product's control classes (and any further classes
// a benchmark registers), and a resource manager over them.
#pragma once

#include "gp/src/Common/Region_GP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"

#include <memory>
#include <vector>

namespace korvane_bench {

class PanelSkin {
public:
    explicit PanelSkin(void (*registerMore)() = nullptr)
    {
        QZ::GP::Region::init();
        m_module.create();
        QZ::UIA::s_theResourceMap.clear();
        QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        if (registerMore != nullptr)
            registerMore();
        resources.init(1, 1);
    }
    ~PanelSkin()
    {
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
        QZ::VANE::GUI::deInitVaneControls();
        m_module.destroy();
        QZ::GP::Region::deInit();
    }
    PanelSkin(const PanelSkin&) = delete;
    PanelSkin& operator=(const PanelSkin&) = delete;

    QZ::XGL::ResourceManager resources;

private:
    struct EmptyModule : QZ::UIA::AppModule {
        bool init() override { return true; }
        void deInit(bool) override {}
    };
    EmptyModule m_module;
};

// One user-interface timer tick of shown panels: each panel's own timer,
// then every bound control's poll.
inline void tickPanels(const std::vector<std::unique_ptr<QZ::VANE::COMP::ComponentUI>>& panels,
                       const std::vector<QZ::XGL::Control*>& polled)
{
    QZ::UIA::TimerEventData tick;
    for (const auto& panel : panels)
        panel->onTimer(0);
    for (QZ::XGL::Control* control : polled)
        control->sendEvent(QZ::UIA::eEvtTimer, &tick);
}

} // namespace korvane_bench
