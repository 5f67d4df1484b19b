// What every buffer and controller-rate call receives from the audio rack.
#pragma once

namespace QZ::VANE::COMP {

struct AudioSystemData {
    virtual ~AudioSystemData() = default;

    float** m_ppInputs = nullptr;   // the host's input channel pointers
    float** m_ppOutputs = nullptr;  // the host's output channel pointers
    int m_iNumInputChannels = 0;
    int m_iNumOutputChannels = 0;
    int m_iFrames = 0;              // frames of this call
    int m_iOffset = 0;              // first frame of this call in the host buffers
    int m_iSkipped = 0;             // samples skipped since the previous processing
    bool m_bOffline = false;        // the host renders offline (freewheeling): waiting is allowed
    // The caller defers this thread's notifications to the rack's Database's
    // queue for the whole call (the audio class around its block): the rack
    // opens no deferral of its own.
    bool m_bDeferred = false;
};

} // namespace QZ::VANE::COMP
