// A row of the abstract controller list (form 46): the controller's name,
// the learned control, the component and parameter it drives (a click on
// the target area picks them from the target menu) and the range of the
// parameter that the controller sweeps.
#pragma once

#include "src/gui/Assignment/EditorElement_GUI.h"

#include <memory>

namespace QZ::VANE::COMP {
class ParameterBase;
}

namespace QZ::VANE::GUI {

class AELElement : public EditorElement {
public:
    enum eRowControl : uint32_t {
        eTargetArea = 1,
        eRange = 11,
        eRangeMinText = 26,
        eRangeMaxText = 27,
        eComponentName = 32,
        eParameterName = 33,
        eRangeFrame = 38,
    };
    static constexpr const char* kNotAssigned = "NOT ASSIGNED";

    static const char* getName() { return "AELElement"; }
    static QZ::XGL::Form* create() { return new AELElement(); }

    bool init() override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void setupElement() override;
    void updateLabels();

protected:
    // Pops the target menu up at the point (window coordinates); the UI
    // database assigns the chosen parameter, then the row shows it (unless
    // the row went while the menu was up).
    virtual void openTargetMenu(const QZ::GP::Point& point);

private:
    QZ::VANE::COMP::ParameterBase* findParameter() const;

    // Expires with the row: a pick that comes later leaves it alone.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>();
};

} // namespace QZ::VANE::GUI
