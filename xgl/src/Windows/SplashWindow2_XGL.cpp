#include "xgl/src/Windows/SplashWindow2_XGL.h"

#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Services/WindowPart_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::XGL {

namespace {

// Bounds the dispatch of waiting events: a source that keeps producing work
// in every round must not hold the splash forever.
constexpr int kMaxSplashPumpRounds = 1000;

constexpr uint32_t kSplashCreateFlags = UIA::WindowBase::CreateData::eParentGiven |
                                        UIA::WindowBase::CreateData::eDefault |
                                        UIA::WindowBase::CreateData::ePositionGiven;
constexpr uint32_t kSplashStyleNoFrame = 0x80;

} // namespace

bool SplashWindow2::create(UIA::Window* parent, const GP::Point& position)
{
    UIA::WindowBase::CreateData data;
    data.m_uFlags = kSplashCreateFlags;
    data.m_uStyle = kSplashStyleNoFrame;
    data.m_rect = GP::Rect(position.x, position.y, position.x, position.y);
    data.m_pParent = parent;
    return create(data);
}

void SplashWindow2::forceRedraw()
{
    if (FormManager* manager = getFormManager())
        manager->onInvalidate(true);
    invalidate();
    update();

    UIA::DETAIL::WindowSystem* system = UIA::DETAIL::WindowSystem::get();
    UIA::DETAIL::WindowPart* part = system ? system->findPartByHandle(getOSHandle()) : nullptr;
    if (part)
        system->beginModal(*part);
    UIA::DETAIL::MainLoopPosix& loop = UIA::DETAIL::MainLoopPosix::getMain();
    for (int round = 0; round < kMaxSplashPumpRounds && loop.pump(); ++round) {
    }
    // The window, even the window system, may have gone while events ran.
    system = UIA::DETAIL::WindowSystem::get();
    if (part && system && (part = system->findPartByHandle(getOSHandle())) != nullptr)
        system->endModal(*part);
}

} // namespace QZ::XGL
