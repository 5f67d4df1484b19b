/*
 * Links a window object to a native one through a separately allocated part, refusing a null
 * handle or a second attachment.
 */
#include "uia/src/Services/AttachedWindow_UIA.h"

#include "uia/src/Services/AttachedWindowImpl_UIA.h"

namespace QZ::UIA {

AttachedWindow::~AttachedWindow()
{
    detach();
}

bool AttachedWindow::attach(void* nativeWindow)
{
    if (m_pImpl || !nativeWindow)
        return false;
    auto* part = new DETAIL::AttachedWindowImpl(*this);
    if (!part->attach(nativeWindow)) {
        // This also deletes the part, so it must not be used afterwards.
        part->detach();
        return false;
    }
    return true;
}

void AttachedWindow::detach()
{
    if (m_pImpl)
        static_cast<DETAIL::AttachedWindowImpl*>(m_pImpl)->detach();
}

} // namespace QZ::UIA
