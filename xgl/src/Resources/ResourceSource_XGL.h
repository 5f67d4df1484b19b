// Where the toolkit's skin records come from: the current application
// module's resources (the resource container first), little-endian.
#pragma once

#include <cstdint>
#include <memory>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::XGL::DETAIL {

// The record of that type and number, or null when there is none (or no
// current module).
std::unique_ptr<GP::Stream> openResource(uint32_t id, const char* type);

} // namespace QZ::XGL::DETAIL
