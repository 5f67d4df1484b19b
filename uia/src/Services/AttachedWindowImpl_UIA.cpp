/*
 * Gets a view on an existing window from the installed window system and gives it up again,
 * failing when no system is installed.
 */
#include "uia/src/Services/AttachedWindowImpl_UIA.h"

#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::UIA::DETAIL {

bool AttachedWindowImpl::attach(void* nativeWindow)
{
    WindowSystem* system = WindowSystem::get();
    if (!system)
        return false;
    adopt(system->adoptWindow(nativeWindow), false);
    return m_pNative != nullptr;
}

void AttachedWindowImpl::detach()
{
    abandon(this);
}

} // namespace QZ::UIA::DETAIL
