#include "uia/src/Events/AsyncEventTarget_UIA.h"

#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Events/FourCC_UIA.h"

#include <map>
#include <mutex>

namespace QZ::UIA {

namespace {

using DETAIL::MainLoopPosix;
using DETAIL::PlatformEventPosix;

constexpr uint32_t kAsyncClass = fourCC("asyn");
constexpr uint32_t kAsyncKind = fourCC("krzk");

// The handle table and its guard live for the whole process, so that
// targets may take and release handles before the layer starts and after
// it ends. The guard is recursive: a delivered event may create or destroy
// further targets.
struct tAsyncTable {
    std::recursive_mutex guard;
    std::map<uint32_t, EventTarget*> targets; // guarded
    uint32_t lastHandle = 0;                  // guarded
    std::atomic<MainLoopPosix*> loop{nullptr}; // set while delivery runs
    MainLoopPosix::Id handler = 0;             // main thread
};

tAsyncTable& asyncTable()
{
    static tAsyncTable s_table;
    return s_table;
}

// The marker that tells this table's posts from others of the same kind.
uint64_t asyncMarker()
{
    return uint64_t(reinterpret_cast<uintptr_t>(&asyncTable()));
}

bool dispatchAsyncEvent(const PlatformEventPosix& event)
{
    if (event.param[2] != asyncMarker())
        return false; // not ours: passed on
    tAsyncTable& table = asyncTable();
    std::lock_guard<std::recursive_mutex> lock(table.guard);
    auto found = table.targets.find(uint32_t(event.param[0]));
    if (found != table.targets.end()) {
        EventData none;
        found->second->sendEvent(uint32_t(event.param[1]), &none);
    }
    return true;
}

} // namespace

bool AsyncEventTargetImpl::init()
{
    tAsyncTable& table = asyncTable();
    if (table.loop.load())
        return true;
    MainLoopPosix& loop = MainLoopPosix::getMain();
    table.handler = loop.installHandler(kAsyncClass, kAsyncKind, dispatchAsyncEvent);
    table.loop.store(&loop);
    return true;
}

void AsyncEventTargetImpl::deInit()
{
    tAsyncTable& table = asyncTable();
    MainLoopPosix* loop = table.loop.exchange(nullptr);
    if (!loop)
        return;
    loop->removeHandler(table.handler);
    table.handler = 0;
}

bool AsyncEventTargetImpl::isActive()
{
    return asyncTable().loop.load() != nullptr;
}

uint32_t AsyncEventTargetImpl::getHandle(EventTarget* target)
{
    tAsyncTable& table = asyncTable();
    std::lock_guard<std::recursive_mutex> lock(table.guard);
    const uint32_t handle = ++table.lastHandle;
    table.targets[handle] = target;
    return handle;
}

void AsyncEventTargetImpl::releaseHandle(uint32_t handle)
{
    tAsyncTable& table = asyncTable();
    std::lock_guard<std::recursive_mutex> lock(table.guard);
    table.targets.erase(handle);
}

void AsyncEventTargetImpl::postEvent(uint32_t handle, uint32_t event)
{
    MainLoopPosix* loop = asyncTable().loop.load();
    if (!loop)
        return;
    PlatformEventPosix post;
    post.eventClass = kAsyncClass;
    post.eventKind = kAsyncKind;
    post.param[0] = handle;
    post.param[1] = event;
    post.param[2] = asyncMarker();
    loop->postEvent(post);
}

} // namespace QZ::UIA
