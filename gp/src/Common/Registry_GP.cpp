/*
 * Forwards static calls to the one heap object in s_impl, which init creates and deInit flushes
 * and deletes. The reads, writes, removals and flush reach it through impl(), which asserts that
 * init has run. changeKey keeps the same object and moves it to another domain. No lock is taken
 * here.
 */
#include "gp/src/Common/Registry_GP.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/RegistryImpl_GP.h"

namespace QZ::GP {

// Set by init and cleared by deInit, both on the main thread before and
// after every other use.
DETAIL::IRegistryImpl* Registry::s_impl = nullptr;

DETAIL::IRegistryImpl& Registry::impl()
{
    QZ_GP_ASSERT(s_impl != nullptr, "Registry used before Registry::init");
    return *s_impl;
}

bool Registry::init(const std::string& productName, const std::string& key)
{
    // With the key Synth the domain is com.quazar.Synth and productName is not used.
    const std::string domain = key.empty() ? productName : std::string(kDomainPrefix) + key;
    // The old store is flushed and deleted before the new one takes its domain, so a repeated init
    // does not leak.
    deInit();
    auto* created = new DETAIL::RegistryImpl;
    const bool ok = created->init(domain);
    // Kept even when ok is false, so that later calls reach an object and not the assertion in
    // impl().
    s_impl = created;
    return ok;
}

bool Registry::changeKey(const std::string& domain)
{
    return impl().init(domain);
}

bool Registry::deInit()
{
    // Tests s_impl directly and not through impl(), so a call before init, or a second call, does
    // nothing.
    if (s_impl) {
        s_impl->flush();
        delete s_impl;
        s_impl = nullptr;
    }
    return true;
}

bool Registry::isInitialised()
{
    // Tells that the object exists, not that its domain was accepted.
    return s_impl != nullptr;
}

bool Registry::get(const char* key, const char* defaultValue, std::string& value, eGetMode mode)
{
    return impl().get(key, defaultValue, value, mode);
}

bool Registry::get(const char* key, int defaultValue, int& value, eGetMode mode)
{
    return impl().get(key, defaultValue, value, mode);
}

bool Registry::get(const char* key, unsigned int defaultValue, unsigned int& value, eGetMode mode)
{
    return impl().get(key, defaultValue, value, mode);
}

bool Registry::get(const char* key, float defaultValue, float& value, eGetMode mode)
{
    return impl().get(key, defaultValue, value, mode);
}

bool Registry::set(const char* key, const std::string& value, eSetMode mode)
{
    return impl().set(key, value, mode);
}

bool Registry::set(const char* key, int value, eSetMode mode)
{
    return impl().set(key, value, mode);
}

bool Registry::set(const char* key, unsigned int value, eSetMode mode)
{
    return impl().set(key, value, mode);
}

bool Registry::set(const char* key, float value, eSetMode mode)
{
    return impl().set(key, value, mode);
}

bool Registry::remove(const char* key, eSetMode mode)
{
    return impl().remove(key, mode);
}

bool Registry::removeSubKey(const char* key, eSetMode mode)
{
    return impl().removeSubKey(key, mode);
}

bool Registry::removeAll(eSetMode mode)
{
    return impl().removeAll(mode);
}

bool Registry::flush()
{
    return impl().flush();
}

} // namespace QZ::GP
