// The process-wide preference store: every setting of the system is a string
// key in the product's preference domain, read with a default where it is
// used and written back when it changes. A static facade over one
// implementation object.
#pragma once

#include "gp/src/Common/IRegistryImpl_GP.h"

#include <string>

namespace QZ::GP {

class Registry : public RegistryModes {
public:
    // The maker's reverse-domain prefix put before a product key.
    static constexpr const char* kDomainPrefix = "com.quazar.";

    // Domain: kDomainPrefix + key, or productName itself when key is empty.
    // Answers whether the store is usable (the user's folder can be written;
    // a domain that cannot name a folder is refused).
    static bool init(const std::string& productName, const std::string& key);
    // Takes domain as the complete domain (no prefix).
    static bool changeKey(const std::string& domain);
    // Flushes and ends the store; true.
    static bool deInit();
    static bool isInitialised();

    static bool get(const char* key, const char* defaultValue, std::string& value, eGetMode mode);
    static bool get(const char* key, int defaultValue, int& value, eGetMode mode);
    static bool get(const char* key, unsigned int defaultValue, unsigned int& value, eGetMode mode);
    static bool get(const char* key, float defaultValue, float& value, eGetMode mode);
    static bool set(const char* key, const std::string& value, eSetMode mode);
    static bool set(const char* key, int value, eSetMode mode);
    static bool set(const char* key, unsigned int value, eSetMode mode);
    static bool set(const char* key, float value, eSetMode mode);
    static bool remove(const char* key, eSetMode mode);
    static bool removeSubKey(const char* key, eSetMode mode);
    static bool removeAll(eSetMode mode);
    static bool flush();

private:
    static DETAIL::IRegistryImpl& impl();
    static DETAIL::IRegistryImpl* s_impl;
};

} // namespace QZ::GP
