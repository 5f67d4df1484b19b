// The preset browser form's own state, kept inside the preset manager's
// section of the plug-in state: the view mode (1 one bank, 2 with the
// properties, 3 with the search page, 4 with the search result, 5 with the
// bank list), the remembered view mode, the expanded flag, the split
// position and the product's split ratio. The form lays itself out from it;
// the state and its chunk need no window.
//
// Chunk (25 bytes, the host chunk's byte order): U32 version 1, bool
// expanded, U32 remembered view mode, U32 view mode, U32 split position,
// U32 product version 1, F32 split ratio (0.1 .. 0.75).
#pragma once

#include <cstdint>

namespace QZ::GP {
class Stream;
}

namespace QZ::PM::GUI {

class PresetManagerFormState {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kProductVersion = 1;
    static constexpr float kMinRatio = 0.1f;
    static constexpr float kMaxRatio = 0.75f;
    static constexpr int kChunkSize = 25;

    virtual ~PresetManagerFormState() = default;

    // Modes 1 to 5 are stored; another number changes nothing. Switching to
    // mode 1 while the view mode is still 0 clears the remembered mode.
    void setViewMode(uint32_t mode);
    uint32_t getViewMode() const { return m_uViewMode; }
    uint32_t getRememberedViewMode() const { return m_uRememberedViewMode; }
    void setSplitPosition(int32_t position) { m_iSplitPosition = position; }
    int32_t getSplitPosition() const { return m_iSplitPosition; }
    // Clamped to 0.1 .. 0.75 (a value that is not a number gives 0.1).
    void setSplitRatio(float ratio);
    float getSplitRatio() const { return m_fSplitRatio; }
    void setExpanded(bool expanded) { m_bExpanded = expanded; }
    bool getExpanded() const { return m_bExpanded; }

    void getChunk(QZ::GP::Stream& stream) const;
    // A first version other than 1 leaves the base fields; the product's
    // ratio is still read when its own version is 1. A cut chunk leaves
    // what it could not read.
    void setChunk(QZ::GP::Stream& stream);

protected:
    // The form lays itself out again after a change read from a chunk.
    virtual void onStateRead() {}

private:
    bool m_bExpanded = false;
    uint32_t m_uRememberedViewMode = 5;
    uint32_t m_uViewMode = 0;
    int32_t m_iSplitPosition = 0;
    float m_fSplitRatio = kMinRatio;
};

} // namespace QZ::PM::GUI
