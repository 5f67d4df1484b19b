/*
 * Collects the path features a host passes to instantiate and to each save or restore, and uses
 * them to make new paths or translate existing ones. Each Call object links itself into a
 * thread-local chain for its scope, and the path methods search that chain for a call of their own
 * instance. Mapping works only inside a call of the matching kind, whereas making a path falls
 * back to the instantiate features. Every path the host returns goes through taken, which copies
 * and frees it.
 */
#include "platform/hostlib/SessionPaths.h"

#include <cstdlib>
#include <cstring>

namespace QZ::HOSTLIB {

namespace {

// The innermost host state call running on this thread (of any instance).
thread_local const SessionPaths::Call* t_pInnermost = nullptr;

} // namespace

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

// The features are settled before the object becomes the innermost call. The outer pointer is
// saved first, so calls can nest, even across instances.
SessionPaths::Call::Call(const SessionPaths& paths, eCall kind, const LV2_Feature* const* features)
    : m_rPaths(paths), m_eKind(kind), m_features(featuresOf(features)), m_pOuter(t_pInnermost)
{
    // makePath counts only in the call it is given to and that may use it:
    // a save.
    if (kind != eCall::eSave)
        m_features.make = nullptr;
    // A call without its own freePath frees with the one the instance was
    // given, if any.
    if (m_features.free == nullptr)
        m_features.free = paths.m_instance.free;
    t_pInnermost = this;
}

// Calls on a thread must end in the reverse order of their start, or the chain would point at a
// destroyed object.
SessionPaths::Call::~Call() { t_pInnermost = m_pOuter; }

// Skips calls of other instances, so a call nested inside another instance's call does not hide
// the outer one.
const SessionPaths::Call* SessionPaths::callHere() const
{
    for (const Call* call = t_pInnermost; call != nullptr; call = call->m_pOuter)
        if (&call->m_rPaths == this)
            return call;
    return nullptr;
}

const SessionPaths::Features* SessionPaths::mapping(eCall kind) const
{
    const Call* call = callHere();
    return call != nullptr && call->m_eKind == kind && call->m_features.map != nullptr ? &call->m_features : nullptr;
}

// Returns the whole feature set, so that a path is freed with the freePath that belongs to the
// makePath it came from.
const SessionPaths::Features* SessionPaths::maker() const
{
    if (const Call* call = callHere(); call != nullptr && call->m_features.make != nullptr &&
                                       call->m_features.make->path != nullptr)
        return &call->m_features;
    return m_instance.make != nullptr && m_instance.make->path != nullptr ? &m_instance : nullptr;
}

bool SessionPaths::canMakePaths() const { return maker() != nullptr; }

// Takes ownership of the path. The copy must come before the free, and a null from the host
// becomes an empty string.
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

SessionPaths::eCall SessionPaths::currentCall() const
{
    const Call* call = callHere();
    return call != nullptr ? call->m_eKind : eCall::eNone;
}

std::string SessionPaths::abstractPath(const std::string& absolute) const
{
    const Features* save = mapping(eCall::eSave);
    if (save == nullptr || save->map->abstract_path == nullptr || absolute.empty())
        return std::string();
    return taken(save->map->abstract_path(save->map->handle, absolute.c_str()), save->free);
}

std::string SessionPaths::absolutePath(const std::string& abstract) const
{
    const Features* restore = mapping(eCall::eRestore);
    if (restore == nullptr || restore->map->absolute_path == nullptr || abstract.empty())
        return std::string();
    return taken(restore->map->absolute_path(restore->map->handle, abstract.c_str()), restore->free);
}

} // namespace QZ::HOSTLIB
