/*
 * Builds a top-level window in a fixed order: part, native window, owner, frame correction,
 * created event. The style and the specification's type decide whether the part floats or belongs
 * to the top group, which getLevel() later reports.
 */
#include "uia/src/Services/WindowImplTopLevel_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::UIA::DETAIL {

WindowImplTopLevel::WindowImplTopLevel(WindowBase& owner, bool floating, bool topGroup)
    : WindowImplStandAlone(owner)
    , m_bFloating(floating)
    , m_bTopGroup(topGroup)
{
}

int32_t WindowImplTopLevel::getLevel() const
{
    // Floating wins over the top group: a part with both flags reports 5.
    if (m_bFloating)
        return 5;
    return m_bTopGroup ? 4 : 3;
}

bool WindowImplTopLevel::create(WindowBase& owner, const WindowBase::CreateData& data, NativeWindowSpec spec)
{
    spec.above = (data.m_uStyle & WindowBase::CreateData::kStyleTopGroup) != 0;
    auto* part = new WindowImplTopLevel(owner, spec.type == NativeWindowSpec::eFloating, spec.above);
    if (owner.getAutoDelete())
        part->setDeleteWindowObject(true);
    owner.setParent(nullptr);
    if (!part->makeNativeWindow(data, spec)) {
        abandon(part);
        return false;
    }
    // When the creation data names no parent, setOwner() looks for a part that is handling an
    // event.
    if (part->isFloating())
        if (WindowSystem* system = WindowSystem::get())
            system->setOwner(*part, data.m_pParent);
    // Corrected before the event is sent, so its handlers already see the final frame.
    part->correctFrame(data);
    part->sendEvent(eEvtWindowCreated, nullptr, false);
    return true;
}

} // namespace QZ::UIA::DETAIL
