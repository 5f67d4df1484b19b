// One component-local preset ("template"): the settings of one component,
// as its saveLocalPreset wrote them, under a name and the file that holds
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::VANE::COMP {

struct ComponentPreset {
    std::string m_sName;
    // The file's full path (file-name layer form); empty while not saved.
    std::string m_sFilePath;
    // Kept for the format's sake; the local presets never fill it.
    std::string m_sInfo;
    std::vector<uint8_t> m_aData;
};

} // namespace QZ::VANE::COMP
