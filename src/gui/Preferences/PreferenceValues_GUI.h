// The preference pages' string and unsigned values: the user's value, then
// the machine's; written as the user's. Nothing without a running store.
#pragma once

#include "gp/src/Common/Registry_GP.h"

#include <string>

namespace QZ::VANE::GUI {

inline std::string readStringPreference(const std::string& key)
{
    using QZ::GP::Registry;
    std::string value;
    if (Registry::isInitialised())
        Registry::get(key.c_str(), "", value, Registry::eGetApplicationThenShared);
    return value;
}

inline void writeStringPreference(const std::string& key, const std::string& value)
{
    using QZ::GP::Registry;
    if (Registry::isInitialised())
        Registry::set(key.c_str(), value, Registry::eSetApplication);
}

inline unsigned readUnsignedPreference(const char* key, unsigned defaultValue)
{
    using QZ::GP::Registry;
    unsigned value = defaultValue;
    if (Registry::isInitialised())
        Registry::get(key, defaultValue, value, Registry::eGetApplicationThenShared);
    return value;
}

inline void writeUnsignedPreference(const char* key, unsigned value)
{
    using QZ::GP::Registry;
    if (Registry::isInitialised())
        Registry::set(key, value, Registry::eSetApplication);
}

} // namespace QZ::VANE::GUI
