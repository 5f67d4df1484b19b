/*
 * Decides whether the processor will do and keeps the result in a flag, showing the user a message
 * on refusal.
 */
#include "src/Products/Korvane/KorvaneAppBase_APP.h"

#include "src/database/UIDatabaseBase_DB.h"
#include "gp/src/Common/SystemInfo_GP.h"
#include "uia/src/Events/Application_UIA.h"

namespace QZ::VANE::APP {

bool KorvaneAppBase::checkSystemRequirements()
{
    // Any one bit of the mask is enough: 8 & 0xA is 8 and passes, 4 & 0xA is 0 and fails.
    return meetsRequirements(QZ::GP::SystemInfo::s_eSIMDSupport);
}

std::string KorvaneAppBase::requirementsMessage(const std::string& title)
{
    return "Sorry, but your computer does not fulfill\nthe minimum requirements to run " + title +
           ".\nYou need a CPU that supports SSE or AltiVec.";
}

bool KorvaneAppBase::init()
{
    // Cleared first, so a refused repeat start does not keep an earlier success.
    m_bFullyInitialized = false;
    UIA::Application* app = getAppPtr();
    if (checkSystemRequirements()) {
        if (app != nullptr)
            app->setApplicationTitle(app->getApplicationTitle().c_str());
        m_bFullyInitialized = true;
        return true;
    }
    DB::UIDatabaseBase::showMessage(requirementsMessage(app != nullptr ? app->getApplicationTitle() : "").c_str());
    return false;
}

} // namespace QZ::VANE::APP
