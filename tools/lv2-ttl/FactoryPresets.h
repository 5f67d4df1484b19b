// The factory bank as LV2 presets. Each preset is what a fresh instance
// holds after a MIDI program change to the preset's slot: its settings
// chunk as the plug-in's state and every host control's value as the
// preset's port values, so that a host that loads the preset hears what the
// program change gives and shows the controls where the rack has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane_ttl {

struct FactoryPreset {
    uint32_t program = 0;
    std::string name;
    std::vector<uint8_t> chunk;   // the state's settings chunk
    std::vector<float> values;    // per host control, in control order
};

// The URI of the preset in program slot program.
inline std::string presetURI(uint32_t program)
{
    return "urn:quazar:korvane2:factory-preset:" + std::to_string(program);
}

// Reads every preset of the factory bank through the plug-in installed on
// the LV2 path (the bank a fresh instance's program changes reach). False
// with a message when the plug-in does not start or a program fails.
bool readFactoryPresets(const std::string& pluginURI, std::vector<FactoryPreset>& presets, std::string& error);

// The presets file: each preset applies to every plug-in URI; symbols are
// the host controls' port symbols in control order.
std::string presetsTurtle(const std::vector<FactoryPreset>& presets, const std::vector<std::string>& pluginURIs,
                          const std::vector<std::string>& symbols);
// The manifest's lines that make the presets known to hosts.
std::string presetsManifest(const std::vector<FactoryPreset>& presets, const std::vector<std::string>& pluginURIs,
                            const std::string& presetsFile);

} // namespace korvane_ttl
