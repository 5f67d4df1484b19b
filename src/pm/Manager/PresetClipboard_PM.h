// The presets the user copied or cut in the preset browser, until they are
// pasted: one clipboard for the whole process, shared by every instance of
// the plug-in, separate from the system clipboard. It owns the presets it
// holds; callers add copies and paste copies. It takes no lock: every
// instance uses it from the user-interface thread.
#pragma once

#include <vector>

namespace QZ::PM::MGR {

class Preset;

class PresetClipboard {
public:
    PresetClipboard() = delete;

    static int getNumPresets();
    // Appends; the clipboard takes the preset over.
    static void addPreset(Preset* preset);
    // The preset at index, then index is lowered by one; null (index kept)
    // when index is outside. Nothing is removed: a walk from the last index
    // returns the presets from the last to the first.
    static Preset* popPreset(int& index);
    // Deletes the held presets and empties the clipboard.
    static void clearClipboard();

private:
    // Deletes what is still held when the library unloads.
    struct Storage {
        ~Storage();
        std::vector<Preset*> m_aPresets;
    };
    static Storage s_aClipboard;
};

} // namespace QZ::PM::MGR
