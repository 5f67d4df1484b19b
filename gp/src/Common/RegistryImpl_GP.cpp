/*
 * Reads and writes settings as text or signed 32-bit integers, in a user scope and a machine scope
 * of m_store. The int, unsigned and float reads go through getInteger and the four set overloads
 * through setValue, so the kind check and the choice of scope are not repeated in each overload. A
 * read that finds nothing usable fills in the default and answers false. init has to set a domain
 * before any of this reaches stored data.
 */
#include "gp/src/Common/RegistryImpl_GP.h"

#include <bit>

namespace QZ::GP::DETAIL {

RegistryImpl::~RegistryImpl()
{
    deInit();
}

RegistryImpl::tScope RegistryImpl::scopeOf(eSetMode mode)
{
    // Any mode other than eSetApplication selects the machine scope.
    return mode == eSetApplication ? PreferencesImplPosix::eUser : PreferencesImplPosix::eMachine;
}

bool RegistryImpl::init(const std::string& domain)
{
    m_store.clearDomain();
    if (!m_store.setDomain(domain))
        return false;
    // A failed flush answers false too, but the domain is not cleared here; isInitialised tells
    // this case from a refused domain.
    return flush();
}

void RegistryImpl::deInit()
{
    m_store.clearDomain();
}

bool RegistryImpl::getInteger(const char* key, int32_t defaultValue, int32_t& value, eGetMode mode)
{
    // A value of another kind in the application scope counts as not found,
    // so mode 2 then looks in the shared scope.
    std::optional<PreferencesImplPosix::tValue> found;
    if (mode == eGetApplication || mode == eGetApplicationThenShared) {
        found = m_store.copyValue(key, PreferencesImplPosix::eUser);
        if (found && !std::holds_alternative<int32_t>(*found))
            found.reset();
    }
    if (!found && (mode == eGetShared || mode == eGetApplicationThenShared)) {
        found = m_store.copyValue(key, PreferencesImplPosix::eMachine);
        if (found && !std::holds_alternative<int32_t>(*found))
            found.reset();
    }
    if (!found) {
        value = defaultValue;
        return false;
    }
    value = std::get<int32_t>(*found);
    return true;
}

bool RegistryImpl::get(const char* key, const char* defaultValue, std::string& value, eGetMode mode)
{
    std::optional<PreferencesImplPosix::tValue> found;
    if (mode == eGetApplication || mode == eGetApplicationThenShared)
        found = m_store.copyValue(key, PreferencesImplPosix::eUser);
    // Unlike the integer read, a value of another kind in the application
    // scope ends the search.
    if (mode == eGetShared || (mode == eGetApplicationThenShared && !found))
        found = m_store.copyValue(key, PreferencesImplPosix::eMachine);
    if (found) {
        if (const auto* text = std::get_if<std::string>(&*found)) {
            value = *text;
            return true;
        }
    }
    // A null default becomes an empty string, since assigning a null pointer to std::string is
    // undefined.
    value = defaultValue ? defaultValue : "";
    return false;
}

bool RegistryImpl::get(const char* key, int defaultValue, int& value, eGetMode mode)
{
    int32_t result = 0;
    const bool found = getInteger(key, defaultValue, result, mode);
    value = result;
    return found;
}

bool RegistryImpl::get(const char* key, unsigned int defaultValue, unsigned int& value, eGetMode mode)
{
    int32_t result = 0;
    // The default takes the same bit conversion as a stored value, so it comes back unchanged:
    // 4294967295 passes through getInteger as -1 and returns as 4294967295.
    const bool found = getInteger(key, std::bit_cast<int32_t>(defaultValue), result, mode);
    value = std::bit_cast<unsigned int>(result);
    return found;
}

bool RegistryImpl::get(const char* key, float defaultValue, float& value, eGetMode mode)
{
    int32_t result = 0;
    const bool found = getInteger(key, std::bit_cast<int32_t>(defaultValue), result, mode);
    value = std::bit_cast<float>(result);
    return found;
}

bool RegistryImpl::setValue(const char* key, PreferencesImplPosix::tValue value, eSetMode mode)
{
    return m_store.setValue(key, &value, scopeOf(mode));
}

bool RegistryImpl::set(const char* key, const std::string& value, eSetMode mode)
{
    return setValue(key, value, mode);
}

bool RegistryImpl::set(const char* key, int value, eSetMode mode)
{
    return setValue(key, static_cast<int32_t>(value), mode);
}

bool RegistryImpl::set(const char* key, unsigned int value, eSetMode mode)
{
    return setValue(key, std::bit_cast<int32_t>(value), mode);
}

bool RegistryImpl::set(const char* key, float value, eSetMode mode)
{
    // 1.0f is stored as 1065353216. Nothing marks it as a float, so the key must be read back with
    // the float overload.
    return setValue(key, std::bit_cast<int32_t>(value), mode);
}

bool RegistryImpl::remove(const char* key, eSetMode mode)
{
    // A null pointer in place of a value's address asks the store to delete the key.
    return m_store.setValue(key, nullptr, scopeOf(mode));
}

bool RegistryImpl::removeSubKey(const char* key, eSetMode mode)
{
    return remove(key, mode);
}

bool RegistryImpl::removeAll(eSetMode mode)
{
    const tScope scope = scopeOf(mode);
    const std::vector<std::string> keys = m_store.copyKeyList(scope);
    // An empty scope also answers false, so false does not always mean that a removal failed.
    if (keys.empty())
        return false;
    return m_store.removeKeys(keys, scope);
}

bool RegistryImpl::flush()
{
    // Both results are taken before they are combined: with a direct && a failing user scope would
    // leave the machine scope unsynchronised.
    const bool user = m_store.synchronize(PreferencesImplPosix::eUser);
    const bool machine = m_store.synchronize(PreferencesImplPosix::eMachine);
    return user && machine;
}

} // namespace QZ::GP::DETAIL
