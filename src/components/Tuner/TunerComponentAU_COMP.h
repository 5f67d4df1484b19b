// The tuner's audio unit: its parameters and the functions the audio rack
// calls. "Freq" and "LFO" are read-outs; "Strobe On" and "Cents On" are two
// buttons of one choice (pressing selects, releasing does nothing).
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Modulators/ModifierAdaptors_COMP.h"
#include "src/components/Tuner/TunerAudioData_COMP.h"

#include <atomic>
#include <string>

namespace QZ::VANE::COMP {

// "%3.0f Hz" of 30x + 425 and "%1.0f" of 14x - 7.
void tuner_reference(float x, std::string& text, Component* component);
// Used for both "Tone Pitch" and "Drop", so a change to its formula alters both texts.
void tuner_pitch(float x, std::string& text, Component* component);

// Ties each parameter to TunerAudioData through an adaptor. The two read-outs fetch a value from
// the data and ignore writes, the two display buttons share one mode held in the data, and the
// kept adaptors each name the setter that receives their value. The static functions have no
// access to the unit and work only on the data they are given.
class TunerComponentAU : public AudioComponentAU<TunerComponentAU, TunerAudioData> {
public:
    static constexpr uint32_t kSilentModeStamp = 411160011;

    TunerComponentAU();

    // onControlRate has to stay static with this signature, since its address is returned as a
    // plain function pointer.
    ControllerRateFunction getControllerRateFunction() const override { return &TunerComponentAU::onControlRate; }
    void registerParameters() override;
    void setupConnections() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void suspend() override;
    void resume() override;
    void initParameters() override;
    void onDatabaseSet() override;
    void onRecompile() override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

private:
    using D = TunerAudioData;

    // A read-out over a linear range; writes do nothing.
    template <float (D::*Read)() const>
    class LinearReadOut : public LinearValueConverter<float> {
    public:
        // The range belongs to the linear conversion; getRealValue returns the data's figure
        // without clamping it.
        LinearReadOut(float minimum, float maximum) : LinearValueConverter<float>(minimum, maximum) {}
        void onValueChanged(ComponentAudioData*, const float&) override {}
        float getRealValue(ComponentAudioData* data) override { return (static_cast<const D*>(data)->*Read)(); }
    };

    // One of the two display-mode buttons: a non-zero write selects mode.
    template <uint8_t Mode>
    class DisplayModeButton : public ValueAdaptor<int> {
    public:
        // Writing 1 to "Strobe On" selects mode 1, and writing 0 afterwards leaves it there. Only
        // a non-zero write to "Cents On" brings back mode 0, so releasing one button cannot undo
        // the other's choice.
        void onValueChanged(ComponentAudioData* data, const int& value) override
        {
            if (value != 0)
                static_cast<D*>(data)->setDisplayMode(Mode);
        }
        // The state is derived from the shared mode instead of being stored per button, so at most
        // one of the two reads 1: in mode 1 "Strobe On" gives 1 and "Cents On" gives 0.
        int getRealValue(ComponentAudioData* data) override
        {
            return static_cast<const D*>(data)->getDisplayMode() == Mode ? 1 : 0;
        }
    };

    using m_aGetFreqAdaptorAdaptor = LinearReadOut<&D::getFrequency>;
    using m_aGetStrobeAdaptorAdaptor = LinearReadOut<&D::getStrobePhase>;
    using m_aNoteAdaptor = KeptRangeAdaptor<D, &D::setPitch>;
    using m_aGenToneAdaptor = KeptValueAdaptor<D, bool, &D::setGenTone>;
    using m_aStrobeAdaptorAdaptor = DisplayModeButton<1>;
    using m_aCentsAdaptorAdaptor = DisplayModeButton<0>;
    using m_aReferenceAdaptor = KeptRangeAdaptor<D, &D::setReference>;
    using m_aDropAdaptor = KeptRangeAdaptor<D, &D::setDropTune>;
    using m_aSilentModeAdaptor = KeptValueAdaptor<D, bool, &D::setSilent>;

    // The caller supplies the blocker and should keep it alive while using the pointer. The result
    // can be null and must be checked.
    D* audioData(QZ::VANE::AUDIO::RackBlocker& blocker) { return static_cast<D*>(getInternalAudioData(blocker)); }
    void connectToolBus(D& data);

    // Real range of the frequency read-out; the strobe phase below runs from -1 to 1.
    m_aGetFreqAdaptorAdaptor m_aGetFreqAdaptor{0.0f, 22000.0f};
    m_aGetStrobeAdaptorAdaptor m_aGetStrobeAdaptor{-1.0f, 1.0f};
    m_aNoteAdaptor m_aNote{1.0f, 127.0f};
    m_aGenToneAdaptor m_aGenTone;
    m_aStrobeAdaptorAdaptor m_aStrobe;
    m_aCentsAdaptorAdaptor m_aCents;
    // Must agree with tuner_reference, whose 30x + 425 covers the same 425 to 455. If only one is
    // changed, the text no longer matches the value in use.
    m_aReferenceAdaptor m_aReference{425.0f, 455.0f};
    // Matches the 14x - 7 of tuner_pitch in the same way, with 0 at the middle position.
    m_aDropAdaptor m_aDrop{-7.0f, 7.0f};
    m_aSilentModeAdaptor m_aSilentMode;
};

} // namespace QZ::VANE::COMP
