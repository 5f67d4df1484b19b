/*
 * Wraps dlopen, dlsym and dlclose, answering an empty path, a null name or a null library without
 * calling them.
 */
#include "uia/src/Services/DynamicLibrary_UIA.h"

#include <dlfcn.h>

namespace QZ::UIA {

void* LoadDLL(const std::string& path)
{
    return path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
}

void* GetProcAddress(void* library, const char* name)
{
    return name ? ::dlsym(library, name) : nullptr;
}

int32_t UnloadDLL(void* library)
{
    return library ? int32_t(::dlclose(library)) : -1;
}

} // namespace QZ::UIA
