// The presets of a drop held for an operation that may run again once a
// question is answered (BankManager::runAsking): the collection they come
// from with each preset's slot, and the edit-buffer flag. Each run makes
// its payload from them afresh; nothing of the drag's own payload is kept,
// since the drag is over when the answer comes.
#pragma once

#include "src/pm/GUI/DragDropPreset_PM.h"

#include <utility>
#include <vector>

namespace QZ::PM::MGR {
class BankManager;
class Preset;
class PresetCollection;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class HeldPresets {
public:
    HeldPresets(MGR::BankManager& manager, DragDropPreset& payload);

    // The payload of a run. The first run, inside the drop, takes the
    // dragged presets as they are (from any collection, another instance's
    // too). A later run finds them again: false (payload empty) when the
    // source is not this manager's or went, or any preset is no longer in
    // its slot.
    bool fill(DragDropPreset& payload, bool later) const;

private:
    MGR::BankManager* m_pManager;
    MGR::PresetCollection* m_pSource;
    std::vector<std::pair<int, MGR::Preset*>> m_aPresets; // slot, preset
    bool m_bEditBuffer;
};

} // namespace QZ::PM::GUI
