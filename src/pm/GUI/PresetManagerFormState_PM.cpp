/*
 * Holds the browser form's view mode, split and expanded flag, and writes them to or reads them
 * from a chunk. Values read go through the same setters as those set by code, so the mode and
 * ratio limits hold for both; the form is told through onStateRead.
 */
#include "src/pm/GUI/PresetManagerFormState_PM.h"

#include "gp/src/Common/Stream_GP.h"

#include <algorithm>
#include <cmath>

namespace QZ::PM::GUI {

void PresetManagerFormState::setViewMode(uint32_t mode)
{
    if (mode < 1 || mode > 5)
        return;
    if (mode == 1 && m_uViewMode == 0)
        m_uRememberedViewMode = 0;
    m_uViewMode = mode;
}

void PresetManagerFormState::setSplitRatio(float ratio)
{
    // std::clamp would hand a NaN through, since its comparisons with it are false.
    m_fSplitRatio = std::isnan(ratio) ? kMinRatio : std::clamp(ratio, kMinRatio, kMaxRatio);
}

void PresetManagerFormState::getChunk(QZ::GP::Stream& stream) const
{
    stream.writeU32(kVersion);
    stream.writeBoolean(m_bExpanded);
    stream.writeU32(m_uRememberedViewMode);
    stream.writeU32(m_uViewMode);
    stream.writeU32(static_cast<uint32_t>(m_iSplitPosition));
    stream.writeU32(kProductVersion);
    stream.writeF32(m_fSplitRatio);
}

void PresetManagerFormState::setChunk(QZ::GP::Stream& stream)
{
    if (stream.readU32() == kVersion && stream.isOk()) {
        const bool expanded = stream.readBoolean();
        const uint32_t remembered = stream.readU32();
        const uint32_t mode = stream.readU32();
        const auto split = static_cast<int32_t>(stream.readU32());
        // The base fields are read into locals first, so a cut chunk changes none of them.
        if (!stream.isOk())
            return;
        m_bExpanded = expanded;
        m_uRememberedViewMode = remembered;
        setViewMode(mode);
        m_iSplitPosition = split;
    }
    if (!stream.isOk() || stream.readU32() != kProductVersion)
        return;
    const float ratio = stream.readF32();
    if (stream.isOk())
        setSplitRatio(ratio);
    onStateRead();
}

} // namespace QZ::PM::GUI
