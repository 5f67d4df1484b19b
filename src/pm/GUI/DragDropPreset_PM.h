// The payload of a preset drag (drag format "PresetManager.Preset"): the
// collection the presets come from (null when the drag carries the edit
// buffer), the dragged presets in cell order with a read position, the
// edit-buffer flag, and the taken flag that a receiver sets after it added
// copies (the source then removes its presets when the drag ends, a move).
// It is a member of its source control and lives as long as that; it owns
// neither the presets nor the collection.
#pragma once

#include "uia/src/Events/DragDropData_UIA.h"

#include <cstddef>
#include <deque>

namespace QZ::PM::MGR {
class Preset;
class PresetCollection;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class DragDropPreset : public QZ::UIA::DragDropData {
public:
    using PresetList = std::deque<QZ::PM::MGR::Preset*>;

    DragDropPreset() = default;
    DragDropPreset(const DragDropPreset&) = delete;
    DragDropPreset& operator=(const DragDropPreset&) = delete;

    QZ::PM::MGR::PresetCollection* getSource() const { return m_pSource; }
    void setSource(QZ::PM::MGR::PresetCollection* source) { m_pSource = source; }

    // Every change of the list clears the taken flag.
    void addPreset(QZ::PM::MGR::Preset* preset)
    {
        m_aPresets.push_back(preset);
        changed();
    }
    void addPresetFront(QZ::PM::MGR::Preset* preset)
    {
        m_aPresets.push_front(preset);
        changed();
    }
    // Empties the list and clears the source and both flags.
    void clear()
    {
        m_aPresets.clear();
        m_pSource = nullptr;
        m_bEditBuffer = false;
        changed();
    }
    const PresetList& getPresets() const { return m_aPresets; }
    size_t getNumPresets() const { return m_aPresets.size(); }
    bool isEmpty() const { return m_aPresets.empty(); }
    QZ::PM::MGR::Preset* getFirstPreset() const { return m_aPresets.empty() ? nullptr : m_aPresets.front(); }

    // The read position: back to the first preset; the preset there (null at
    // the end), moving on by one.
    void rewind() { m_itRead = m_aPresets.begin(); }
    QZ::PM::MGR::Preset* readNext() { return m_itRead != m_aPresets.end() ? *m_itRead++ : nullptr; }

    bool isEditBuffer() const { return m_bEditBuffer; }
    void setEditBuffer(bool editBuffer) { m_bEditBuffer = editBuffer; }
    bool isTaken() const { return m_bTaken; }
    void setTaken(bool taken) { m_bTaken = taken; }

private:
    void changed()
    {
        m_bTaken = false;
        m_itRead = m_aPresets.begin();
    }

    QZ::PM::MGR::PresetCollection* m_pSource = nullptr;
    PresetList m_aPresets;
    PresetList::iterator m_itRead = m_aPresets.begin();
    bool m_bEditBuffer = false;
    bool m_bTaken = false;
};

} // namespace QZ::PM::GUI
