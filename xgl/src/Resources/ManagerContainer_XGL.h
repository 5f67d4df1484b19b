// The base of every toolkit window and dialog: it ties a form manager to the
// resource manager its forms use and leads to the window.
#pragma once

namespace QZ::UIA {
class WindowBase;
} // namespace QZ::UIA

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

    FormManager* getFormManager() const { return m_pFormManager; }
    ResourceManager* getResourceManager() const { return m_pResourceManager; }
    ManagerContainer* getParent() const { return m_pParent; }

private:
    ManagerContainer* m_pParent = nullptr;
    FormManager* m_pFormManager = nullptr;
    bool m_bOwnsFormManager = false;
    ResourceManager* m_pResourceManager = nullptr;
};

} // namespace QZ::XGL
