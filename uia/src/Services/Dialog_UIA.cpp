/*
 * Holds the dialog's mode and answers its close requests, leaving the window and the modal run to
 * a platform part. doDialog settles the mode, creates that part and hands over; a dialog that
 * still has a part refuses to start again.
 */
#include "uia/src/Services/Dialog_UIA.h"

#include "uia/src/Services/DialogImpl_UIA.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

namespace QZ::UIA {

bool Dialog::s_bDefaultModeless = false;

Dialog::~Dialog()
{
    if (m_pImpl)
        destroy();
}

bool Dialog::precreate(const CreateData&, uint32_t mode)
{
    if (m_pImpl || (mode & (eModal | eModeless)) == (eModal | eModeless))
        return false;
    // eWithoutRun alone names neither kind, so 4 becomes 5 when the default is modal.
    if (mode & (eModal | eModeless))
        m_uMode = mode;
    else
        m_uMode = mode | (s_bDefaultModeless ? eModeless : eModal);
    return true;
}

bool Dialog::doDialog(const CreateData& data, uint32_t mode)
{
    if (!precreate(data, mode))
        return false;
    DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get();
    DETAIL::DialogImpl* impl = platform ? platform->createDialogImpl(*this) : nullptr;
    if (!impl)
        return false;
    // Stored before the call below, since a modal dialog stays inside it until it ends and
    // endDialog needs the part meanwhile.
    m_pImpl = impl;
    return impl->doDialog(m_uMode, data);
}

void Dialog::endDialog()
{
    if (m_pImpl)
        static_cast<DETAIL::DialogImpl*>(m_pImpl)->endDialog();
}

bool Dialog::onEvent(uint32_t event, EventData* data)
{
    if (event == eEvtCloseQuery) {
        static_cast<BoolQueryEventData*>(data)->allowed = (m_uStyleFlags & kAllowClose) != 0;
        return true;
    }
    if (event == eEvtDialogCloseQuery) {
        static_cast<BoolQueryEventData*>(data)->allowed = (m_uStyleFlags & kAllowDialogClose) != 0;
        return true;
    }
    return WindowBase::onEvent(event, data);
}

} // namespace QZ::UIA
