#include "platform/hostlib/SessionPaths.h"

#include <cstdlib>
#include <cstring>

namespace QZ::HOSTLIB {

SessionPaths::SessionPaths(const LV2_Feature* const* instantiateFeatures)
    : m_instance(featuresOf(instantiateFeatures))
{
}

SessionPaths::Features SessionPaths::featuresOf(const LV2_Feature* const* features)
{
    Features found;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        const LV2_Feature* f = features[i];
        if (f->URI == nullptr || f->data == nullptr)
            continue;
        if (std::strcmp(f->URI, LV2_STATE__makePath) == 0)
            found.make = static_cast<const LV2_State_Make_Path*>(f->data);
        else if (std::strcmp(f->URI, LV2_STATE__mapPath) == 0)
            found.map = static_cast<const LV2_State_Map_Path*>(f->data);
        else if (std::strcmp(f->URI, LV2_STATE__freePath) == 0)
            found.free = static_cast<const LV2_State_Free_Path*>(f->data);
    }
    return found;
}

SessionPaths::Call::Call(SessionPaths& paths, eCall kind, const LV2_Feature* const* features) : m_rPaths(paths)
{
    m_rPaths.m_call = featuresOf(features);
    // A save or restore without its own freePath frees with the one the
    // instance was given, if any.
    if (m_rPaths.m_call.free == nullptr)
        m_rPaths.m_call.free = m_rPaths.m_instance.free;
    m_rPaths.m_eCallKind = kind;
    m_rPaths.m_callThread.store(std::this_thread::get_id(), std::memory_order_release);
}

SessionPaths::Call::~Call()
{
    m_rPaths.m_callThread.store(std::thread::id(), std::memory_order_release);
    m_rPaths.m_call = Features();
    m_rPaths.m_eCallKind = eCall::eNone;
}

bool SessionPaths::onCallThread() const
{
    return m_callThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

const SessionPaths::Features* SessionPaths::maker() const
{
    if (onCallThread() && m_call.make != nullptr && m_call.make->path != nullptr)
        return &m_call;
    return m_instance.make != nullptr && m_instance.make->path != nullptr ? &m_instance : nullptr;
}

bool SessionPaths::canMakePaths() const { return maker() != nullptr; }

std::string SessionPaths::taken(char* path, const LV2_State_Free_Path* free)
{
    if (path == nullptr)
        return std::string();
    std::string copy(path);
    if (free != nullptr && free->free_path != nullptr)
        free->free_path(free->handle, path);
    else
        std::free(path);
    return copy;
}

std::string SessionPaths::makePath(const std::string& name) const
{
    const Features* features = maker();
    if (features == nullptr || name.empty())
        return std::string();
    return taken(features->make->path(features->make->handle, name.c_str()), features->free);
}

SessionPaths::eCall SessionPaths::currentCall() const { return onCallThread() ? m_eCallKind : eCall::eNone; }

bool SessionPaths::mapsPaths() const { return onCallThread() && m_call.map != nullptr; }

std::string SessionPaths::abstractPath(const std::string& absolute) const
{
    if (!mapsPaths() || m_call.map->abstract_path == nullptr || absolute.empty())
        return std::string();
    return taken(m_call.map->abstract_path(m_call.map->handle, absolute.c_str()), m_call.free);
}

std::string SessionPaths::absolutePath(const std::string& abstract) const
{
    if (!mapsPaths() || m_call.map->absolute_path == nullptr || abstract.empty())
        return std::string();
    return taken(m_call.map->absolute_path(m_call.map->handle, abstract.c_str()), m_call.free);
}

} // namespace QZ::HOSTLIB
