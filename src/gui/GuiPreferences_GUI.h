// The editor's integer preferences: the user's value, then the machine's;
// the default when the store is not running.
#pragma once

#include "gp/src/Common/Registry_GP.h"

namespace QZ::VANE::GUI {

inline int readIntPreference(const char* key, int defaultValue)
{
    using GP::Registry;
    int value = defaultValue;
    if (Registry::isInitialised())
        Registry::get(key, defaultValue, value, Registry::eGetApplicationThenShared);
    return value;
}

inline void writeIntPreference(const char* key, int value)
{
    using GP::Registry;
    if (Registry::isInitialised())
        Registry::set(key, value, Registry::eSetApplication);
}

} // namespace QZ::VANE::GUI
