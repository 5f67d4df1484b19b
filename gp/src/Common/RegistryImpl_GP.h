// The preference store over the platform's per-domain store: the read modes,
// the two scopes and the value kinds (unsigned integers and floats are kept
// as the signed 32-bit integer with the same bits).
#pragma once

#include "gp/src/Common/IRegistryImpl_GP.h"
#include "platform/prefs/PreferencesImplPosix.h"

namespace QZ::GP::DETAIL {

class RegistryImpl : public IRegistryImpl {
public:
    RegistryImpl() = default;
    ~RegistryImpl() override;
    RegistryImpl(const RegistryImpl&) = delete;
    RegistryImpl& operator=(const RegistryImpl&) = delete;

    bool get(const char* key, const char* defaultValue, std::string& value, eGetMode mode) override;
    bool get(const char* key, int defaultValue, int& value, eGetMode mode) override;
    bool get(const char* key, unsigned int defaultValue, unsigned int& value, eGetMode mode) override;
    bool get(const char* key, float defaultValue, float& value, eGetMode mode) override;

    bool set(const char* key, const std::string& value, eSetMode mode) override;
    bool set(const char* key, int value, eSetMode mode) override;
    bool set(const char* key, unsigned int value, eSetMode mode) override;
    bool set(const char* key, float value, eSetMode mode) override;
    bool remove(const char* key, eSetMode mode) override;
    bool removeSubKey(const char* key, eSetMode mode) override;
    bool removeAll(eSetMode mode) override;
    bool flush() override;

    // Releases a previous domain, takes the new one and answers the flush.
    // A domain that cannot name a folder leaves the store uninitialised
    // (reads give defaults, writes fail) and answers false.
    bool init(const std::string& domain) override;
    void deInit() override;

    bool isInitialised() const { return m_store.hasDomain(); }
    std::string getDomain() const { return m_store.getDomain(); }

    // This store belongs to the running application.
    static bool isLinkedToExecutable() { return true; }

private:
    using tScope = PreferencesImplPosix::eScope;
    static tScope scopeOf(eSetMode mode);
    bool getInteger(const char* key, int32_t defaultValue, int32_t& value, eGetMode mode);
    bool setValue(const char* key, PreferencesImplPosix::tValue value, eSetMode mode);

    PreferencesImplPosix m_store;
};

} // namespace QZ::GP::DETAIL
