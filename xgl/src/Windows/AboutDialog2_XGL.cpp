/*
 * Sets up the about form and ends the dialog when its close switch reports a changed value. init
 * loads the form, fills the labels, then registers this object as the switch's listener;
 * onControlEvent answers that switch and leaves other events unhandled. The control numbers come
 * from virtual getters that a subclass supplies, so init has to run after construction.
 */
#include "xgl/src/Windows/AboutDialog2_XGL.h"

#include "gp/src/Common/SystemInfo_GP.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Windows/DialogControls_XGL.h"

namespace QZ::XGL {

AboutDialog2::AboutDialog2()
    : Dialog(nullptr, nullptr, false)
{
}

AboutDialog2::~AboutDialog2()
{
    // The form is a member: it leaves the form manager before it goes.
    if (FormManager* manager = getFormManager())
        manager->removeForm(&m_form);
}

void AboutDialog2::enableControls(Form*) {}

bool AboutDialog2::onControlEvent(uint32_t controlID, uint32_t event, ControlEventData*)
{
    if (event != eCtlValueChanged || controlID != getCloseSwitchControlID())
        return false;
    endDialog();
    return true;
}

void AboutDialog2::init(ResourceManager* resourceManager)
{
    setResourceManager(resourceManager);
    m_form.setResourceManager(resourceManager);
    // The form comes first: the label and switch lookups below search its controls by ID.
    getFormManager()->createAndAddForm(&m_form, getMainFormID(), true);
    DETAIL::setDialogLabelText(m_form, getVersionLabelControlID(), DETAIL::getModuleVersionText());
    DETAIL::setDialogLabelText(m_form, getProcessorModeLabelControlID(),
                               getProcessorModeText(GP::SystemInfo::s_eSIMDSupport));
    if (auto* close = DETAIL::findControlOfClass<SwitchControl>(m_form, getCloseSwitchControlID()))
        close->addEventListener(this);
    if (resourceManager)
        DETAIL::setFontsUntranslated(*resourceManager);
    // Last, so that an override finds the form created and the labels set.
    enableControls(&m_form);
}

std::string AboutDialog2::getProcessorModeText(uint32_t simdFlags)
{
    struct tUnit {
        uint32_t flag;
        const char* text;
    };
    static constexpr tUnit kUnits[] = {{GP::SystemInfo::eSSE, "SSE, "},
                                       {GP::SystemInfo::eSSE2, "SSE2, "},
                                       {GP::SystemInfo::eSSE3, "SSE3, "},
                                       {GP::SystemInfo::eAltiVec, "AltiVec, "}};
    std::string text;
    for (const tUnit& unit : kUnits)
        if (simdFlags & unit.flag)
            text += unit.text;
    // Must return before the resize below: size() - 2 on an empty string would wrap to a huge
    // length.
    if (text.empty())
        return "None";
    // With SSE and SSE2 set, "SSE, SSE2, " is cut from 11 characters to 9, giving "SSE, SSE2
    // enabled".
    text.resize(text.size() - 2); // the last ", "
    return text + " enabled";
}

} // namespace QZ::XGL
