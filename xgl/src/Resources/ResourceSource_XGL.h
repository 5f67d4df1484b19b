// Where the toolkit's skin records come from: the current application
// module's resources (the resource container first), little-endian.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::XGL::DETAIL {

// The record of that type and number, or null when there is none (or no
// current module).
std::unique_ptr<GP::Stream> openResource(uint32_t id, const char* type);

// Every type and number openResource did not find since the last clear, so
// that the skin check can list what the skin lacks. Main thread only.
using ResourceMisses = std::set<std::pair<std::string, uint32_t>>;
const ResourceMisses& getResourceMisses();
void clearResourceMisses();

} // namespace QZ::XGL::DETAIL
