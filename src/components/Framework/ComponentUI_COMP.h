// The face of a component panel that the component model talks to. Panels
// themselves (forms, controls, pollers, preset menu) derive from this class.
#pragma once

#include "src/database/DatabaseOwner_DB.h"

#include <string>

namespace QZ::XGL {
class ControlEventData;
}

namespace QZ::VANE::COMP {

class Component;
class ParameterBase;

class ComponentUI : public QZ::VANE::DB::DatabaseOwner {
public:
    ComponentUI() = default;
    ~ComponentUI() override = default;

    virtual bool onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data)
    {
        (void)controlID;
        (void)event;
        (void)data;
        return false;
    }
    // Releases the panel's parameter bindings.
    virtual void disconnect() {}
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void onParameterChanged(ParameterBase* parameter) { (void)parameter; }
    // After a preset of the rack or of the component was loaded.
    virtual void onPresetLoad() {}
    // Copies the text of the preset name field; false without such a field.
    virtual bool getPresetNameTextEditValue(std::string& text) const
    {
        (void)text;
        return false;
    }

    void setComponent(Component* component) { m_pComponent = component; }
    Component* getComponent() const { return m_pComponent; }
    bool hasComponent() const { return m_pComponent != nullptr; }
    void resetComponent() { m_pComponent = nullptr; }

private:
    Component* m_pComponent = nullptr;
};

} // namespace QZ::VANE::COMP
