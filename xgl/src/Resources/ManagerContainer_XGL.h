// The base of every toolkit window and dialog: it ties a form manager to the
// resource manager its forms use and leads to the window.
#pragma once

#include "uia/src/Services/WindowBase_UIA.h"

namespace QZ::XGL {

class FormManager;
class ResourceManager;

class ManagerContainer {
public:
    // Without a form manager a new one is made and owned; with a parent the
    // parent's resource manager is taken over.
    explicit ManagerContainer(ManagerContainer* parent = nullptr, FormManager* formManager = nullptr,
                              bool owned = false);
    virtual ~ManagerContainer();
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;

    virtual const UIA::WindowBase* getWindowBase() const = 0;
    virtual UIA::WindowBase* getWindowBase() = 0;
    // Deletes the current form manager when owned, then takes the new one.
    virtual void setFormManager(FormManager* formManager, bool owned);
    virtual void setResourceManager(ResourceManager* resourceManager) { m_pResourceManager = resourceManager; }

    // Copies the creation data and fills in what the caller left open: the
    // parent container's window as parent, the forms' size as client size,
    // and for a dialog (unless its style has bit 0x01) the resizable style
    // when its only form is resizable.
    void completeCreateData(const UIA::WindowBase::CreateData& data, UIA::WindowBase::CreateData& out,
                            bool dialog);

    FormManager* getFormManager() const { return m_pFormManager; }
    ResourceManager* getResourceManager() const { return m_pResourceManager; }
    ManagerContainer* getParentContainer() const { return m_pParent; }

private:
    ManagerContainer* m_pParent = nullptr;
    FormManager* m_pFormManager = nullptr;
    bool m_bOwnsFormManager = false;
    ResourceManager* m_pResourceManager = nullptr;
};

} // namespace QZ::XGL
