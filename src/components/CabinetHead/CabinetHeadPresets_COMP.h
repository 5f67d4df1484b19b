// The head presets the amplifiers load into the cabinet head they bring
// along ("<amp> INIT", docs/cabinets.md): a head at its defaults with one
// cabinet of the named cabinet, microphone and position; and the head's own
// "INIT", a head and its cabinet at their defaults, which a head added on
// its own starts from, so that it names itself and no amplifier. The local
// presets store installs them with this data.
#pragma once

#include <string>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::COMP {

// A value below 0 keeps the cabinet's default.
struct tCabinetHeadPreset {
    const char* name;
    int cabinet;
    int mic;
    int position;
};

class CabinetHeadPresets {
public:
    // The head's own preset, first in the table.
    static constexpr const char* kOwnPresetName = "INIT";
    static constexpr int kNumInitPresets = 9;
    static const tCabinetHeadPreset s_InitPresets[kNumInitPresets];

    // The preset of that name, null for none.
    static const tCabinetHeadPreset* find(const char* name);
    // Writes the preset's data: what a head with that one cabinet writes as
    // its local preset.
    static void write(const tCabinetHeadPreset& preset, QZ::GP::Stream& stream);
    // Writes every preset as a local-presets file of the head's type into
    // the folder (a system path that exists), named after the preset. False
    // when a file could not be written.
    static bool writeFiles(const std::string& folder);
};

} // namespace QZ::VANE::COMP
