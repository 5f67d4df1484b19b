/*
 * Completes the creation data in a separate object before the window layer runs the dialog,
 * leaving the caller's data unchanged.
 */
#include "xgl/src/Windows/Dialog_XGL.h"

namespace QZ::XGL {

Dialog::Dialog(ManagerContainer* parent, FormManager* formManager, bool owned)
    : Window<UIA::Dialog>(parent, formManager, owned)
{
}

bool Dialog::doDialog(const UIA::Dialog::CreateData& data, uint32_t mode)
{
    UIA::Dialog::CreateData completed;
    completeCreateData(data, completed, true);
    return UIA::Dialog::doDialog(completed, mode);
}

} // namespace QZ::XGL
