// What the components database knows of one component type: display name,
// table ID, component-box forms, category and info file, and the factory.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::VANE::COMP {

class Component;

class ComponentDescriptor {
public:
    ComponentDescriptor(const char* name, unsigned long tableID, uint32_t iconForm1, uint32_t iconForm2,
                        uint32_t iconForm3, uint32_t infoForm, const std::string& category,
                        const char* infoFile);
    // One icon form for all three pages.
    ComponentDescriptor(const char* name, unsigned long tableID, uint32_t iconForm, uint32_t infoForm,
                        const std::string& category, const char* infoFile);
    virtual ~ComponentDescriptor();

    // Returns a new component of the type; the caller owns it.
    virtual Component* create() = 0;

    unsigned long getTableID() const { return m_uTableID; }
    uint32_t getIconForm(int page) const { return m_aIconForms[page]; }
    uint32_t getInfoForm() const { return m_uInfoForm; }
    const std::string& getCategory() const { return m_sCategory; }
    const char* getInfoFile() const { return m_pInfoFile; }
    const char* getName() const { return m_pName; }

private:
    unsigned long m_uTableID;
    uint32_t m_aIconForms[3];
    uint32_t m_uInfoForm;
    std::string m_sCategory;
    const char* m_pInfoFile; // static text, null for hidden types
    const char* m_pName;     // static text
};

} // namespace QZ::VANE::COMP
