// The interface behind the static preference facade QZ::GP::Registry.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {

// The modes of the preference store, shared by the facade and its
// implementations.
struct RegistryModes {
    // Which scope a read looks at.
    enum eGetMode : int32_t {
        eGetApplication = 0,           // the current user's values of the domain
        eGetShared = 1,                // the domain's values for every user of this host
        eGetApplicationThenShared = 2  // the user's; when the key is not there, the shared one
    };
    // Which scope a write changes: 0 the application scope, any other value
    // the shared scope.
    enum eSetMode : int32_t {
        eSetApplication = 0,
        eSetShared = 1
    };
};

namespace DETAIL {

class IRegistryImpl : public RegistryModes {
public:
    virtual ~IRegistryImpl() = default;

    // Every get writes the stored value, or the default when there is none of
    // the right kind, into value and answers whether a stored value was used.
    virtual bool get(const char* key, const char* defaultValue, std::string& value, eGetMode mode) = 0;
    virtual bool get(const char* key, int defaultValue, int& value, eGetMode mode) = 0;
    virtual bool get(const char* key, unsigned int defaultValue, unsigned int& value, eGetMode mode) = 0;
    virtual bool get(const char* key, float defaultValue, float& value, eGetMode mode) = 0;

    // Writers answer false when the value could not be stored.
    virtual bool set(const char* key, const std::string& value, eSetMode mode) = 0;
    virtual bool set(const char* key, int value, eSetMode mode) = 0;
    virtual bool set(const char* key, unsigned int value, eSetMode mode) = 0;
    virtual bool set(const char* key, float value, eSetMode mode) = 0;
    virtual bool remove(const char* key, eSetMode mode) = 0;
    virtual bool removeSubKey(const char* key, eSetMode mode) = 0;
    virtual bool removeAll(eSetMode mode) = 0;
    virtual bool flush() = 0;

    // Takes a complete domain; answers whether the store can be used.
    virtual bool init(const std::string& domain) = 0;
    virtual void deInit() = 0;
};

} // namespace DETAIL
} // namespace QZ::GP
