// The application side of the USB foot controller, as the Database and the
// audio rack use it: its life cycle, the audio class that receives its
// controller events, the sample rate and its control-rate tick.
#pragma once

namespace QZ::VANE::AUDIO {
class AudioClassLink;
}

namespace QZ::VANE::COMP {

class Stompdesk2Interface {
public:
    virtual ~Stompdesk2Interface() = default;

    // Loads the pedal calibrations and starts the update thread.
    virtual void init() = 0;
    // Stops the update thread and saves the calibrations.
    virtual void deInit() = 0;
    virtual void setEventReceiver(QZ::VANE::AUDIO::AudioClassLink* receiver) = 0;
    // Derives the control rate (rate / 128) and the pedal smoothing.
    virtual void setSampleRate(float sampleRate) = 0;
    // Audio thread, once per control period after the modulation matrix.
    virtual void onControlRate() = 0;
};

} // namespace QZ::VANE::COMP
