/*
 * Holds the fixed description of a component type. The name and the info file are kept as bare
 * pointers, so both texts must outlive the descriptor, whereas the category is copied.
 */
#include "src/components/Framework/ComponentDescriptor_COMP.h"

namespace QZ::VANE::COMP {

ComponentDescriptor::ComponentDescriptor(const char* name, unsigned long tableID, uint32_t iconForm1,
                                         uint32_t iconForm2, uint32_t iconForm3, uint32_t infoForm,
                                         const std::string& category, const char* infoFile)
    : m_uTableID(tableID)
    , m_aIconForms{iconForm1, iconForm2, iconForm3}
    , m_uInfoForm(infoForm)
    , m_sCategory(category)
    , m_pInfoFile(infoFile)
    , m_pName(name)
{
}

// The one form is stored for pages 0, 1 and 2 alike, so getIconForm needs no special case.
ComponentDescriptor::ComponentDescriptor(const char* name, unsigned long tableID, uint32_t iconForm,
                                         uint32_t infoForm, const std::string& category, const char* infoFile)
    : ComponentDescriptor(name, tableID, iconForm, iconForm, iconForm, infoForm, category, infoFile)
{
}

ComponentDescriptor::~ComponentDescriptor() = default;

} // namespace QZ::VANE::COMP
