// What lv2info prints about the stereo plug-in of the built bundle (empty
// when lv2info cannot run).
#pragma once

#include "tools/render/RenderHost.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace lv2_test {

inline std::string lv2infoOfTheBundle()
{
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' lv2info " +
                                korvane_render::RenderHost::kStereoURI + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    if (!pipe)
        return text;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        text.append(buffer.data(), got);
    return text;
}

} // namespace lv2_test
