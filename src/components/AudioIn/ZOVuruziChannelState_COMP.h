// The input-channel state of the audio-tone foot controller ("Stompdesk"),
// which Audio In's channel switches read and write. The controller's audio
// data derives from this struct, so Audio In reaches the fields through the
// controller's audio unit without knowing the rest of its data. Every field
// is read and written as a relaxed atomic: the channel parameters write them
// on any thread while the audio thread reads them (and the auto-select
// fallback writes them).
#pragma once

#include <cstdint>

namespace QZ::VANE::COMP {

struct ZOVuruziChannelState {
    bool m_bActive = false;       // the controller is used
    bool m_bAutoSelect = false;   // it searches its tone on both inputs
    bool m_bRightChannel = false; // the guitar is on input 1, the tone on input 0
    bool m_bBothChannels = false; // two audio inputs, no controller tone
    bool m_bToneFoundRight = false; // the tone was confirmed with the right-channel flag set
    bool m_bToneFoundLeft = false;  // ... with it clear
    uint32_t m_uToggleCount = 0;  // channel switches of the search without a confirmed tone
};

} // namespace QZ::VANE::COMP
