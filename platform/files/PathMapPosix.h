// The one place where the system's colon-separated file names meet POSIX paths.
//
// The whole POSIX tree is one volume, named "Root":
//   "Root" (the volume) and "Root:" (its root directory)  <->  "/"
//   "Root:home:me:Presets:"                               <->  "/home/me/Presets"
//   "Root:home:me:take.wav"                               <->  "/home/me/take.wav"
// Components are Mac Roman inside the program and UTF-8 on Linux. A ':' inside a
// POSIX name appears as '/' in the component (and back). Bytes of a POSIX name
// that are not valid UTF-8 or name a character Mac Roman lacks, and the escape
// byte itself, are written as ESC (0x1B) followed by two upper-case hex digits,
// one per byte, so that every POSIX path comes back byte for byte. Empty, "."
// and ".." components are resolved textually on the way into the program.
#pragma once

#include <string>

namespace QZ::GP {

class PathMapPosix {
public:
    // The name of the single volume that holds "/".
    static const char* getRootVolumeName();

    // The POSIX path of a colon-separated full path; empty when it names no
    // place: an empty path, a volume other than the root volume (also an empty
    // one), a NUL byte, a component longer than 255 bytes in UTF-8, or a path
    // of 4096 bytes or more. Over-long names are refused, never cut.
    static std::string toPosix(const std::string& fullPath);

    // The colon-separated path of a POSIX path (relative paths are taken from
    // the current directory), without a trailing ':'; "/" gives the volume
    // name alone. Empty only when the current directory cannot be read.
    static std::string toHFS(const std::string& posixPath);

    // One component each way (no separators involved).
    static bool componentToPosix(const std::string& component, std::string& out);
    static std::string componentToHFS(const std::string& posixName);

    static constexpr size_t cMaxNameBytes = 255;  // NAME_MAX
    static constexpr size_t cMaxPathBytes = 4096; // PATH_MAX, terminator included
};

} // namespace QZ::GP
