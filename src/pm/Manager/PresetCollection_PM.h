// One bank of the preset manager as the product uses it: its slots, the
// selected preset, names, and loading and storing the edit buffer. The
// preset manager's bank implements it.
#pragma once

#include <string>

namespace QZ::PM::MGR {

class PresetCollection {
public:
    virtual ~PresetCollection() = default;

    // -1 when no preset is selected.
    virtual int getSelectedPresetNumber() const = 0;
    // The number of slots.
    virtual int getNumPresets() const = 0;
    virtual bool isPresetEmpty(int index) const = 0;
    virtual std::string getPresetName(int index, bool forDisplay) const = 0;
    // No effect on an out-of-range or empty slot; mark sets the rename mark.
    virtual void setPresetName(int index, const char* name, bool mark) = 0;
    // One undo transaction; with load the preset goes to the product.
    virtual void selectPreset(int index, bool load) = 0;
    // Stores the product's edit buffer in the slot as one undo transaction.
    virtual void overwriteWithEditBuffer(int slot, bool suggestName) = 0;
};

} // namespace QZ::PM::MGR
