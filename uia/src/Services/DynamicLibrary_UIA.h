// Loading shared libraries by path.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::UIA {

// The library at the path, symbols bound lazily; null when it does not load.
void* LoadDLL(const std::string& path);
// The symbol's address; null when it is missing.
void* GetProcAddress(void* library, const char* name);
// 0 when the library was closed.
int32_t UnloadDLL(void* library);

} // namespace QZ::UIA
