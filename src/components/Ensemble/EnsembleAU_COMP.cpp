/*
 * Connects the chorus and vibrato kernel to the rack. Registration ties the adaptors to names,
 * short IDs and text functions, and prepareStorage sizes the delay memory for the sample rate and
 * lends it to the kernel. The rate text also reads a second parameter, "Tempo Sync", through the
 * component's audio unit.
 */
#include "src/components/Ensemble/EnsembleAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP {

void EnsembleAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aVolumeAdapterAdaptor, "Volume", "Vol", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aModeAdapterAdaptor, "Mode", "Md", &EnsembleAU::ensemble_mode, true, false);
    registerParameter<float>(&m_aChorusIntensityAdapterAdaptor, "Chorus Intens", "CI", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aVibratoDepthAdapterAdaptor, "Vibrato Depth", "VD", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aVibratoRateAdapterAdaptor, "Vibrato Rate", "VR", &EnsembleAU::ensemble_vibrato_rate,
                             true, false);
    registerParameter<float>(&m_aBassAdapterAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMidAdapterAdaptor, "Mid", "Mid", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdapterAdaptor, "Treble", "Trb", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aMixAdapterAdaptor, "Wet", "Mx", CONV::percent, true, false);
    registerParameter<float>(&m_aLFOLampAdapterAdaptor, "Lamp", "L", CONV::on_off, true, false);
    registerParameter<float>(&m_aDelayAdapterAdaptor, "Delay", "Dly", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aSyncAdapterAdaptor, "Tempo Sync", "TS", CONV::on_off, true, false);
    // Parameters are looked up by short ID, so this must come after their registration and the IDs
    // must match those given above.
    for (const char* id : {"Md", "TS", "L"})
        findParameterByID(id)->setFlag(ParameterBase::kSwitch, true);
    makeDisplayOnly(findParameterByID("L"));
    registerParameter<float>(&m_aStereoAdapterAdaptor, "Stereo", "S", CONV::percent, true, false)
        ->setVersionStamp(502181003);
}

void EnsembleAU::prepareStorage(EnsembleAudioData& data, float sampleRate)
{
    // The frame count depends on the rate, so the block may move on any call and both kernels get
    // the pointer again each time.
    const int32_t frames = K::delayFramesFor(sampleRate);
    float* storage = m_aDelayMemory.reserve(static_cast<std::size_t>(frames));
    data.m_aKernel.setDelayStorage(storage, frames);
    // The internal copy points at the same memory, so that a later byte copy
    // of it never reaches a released block.
    m_aInternalCopy.m_aKernel.setDelayStorage(storage, frames);
}

void EnsembleAU::ensemble_mode(float x, std::string& text, Component*)
{
    text = x >= 0.5f ? "Vibrato" : "Chorus";
}

void EnsembleAU::ensemble_vibrato_rate(float x, std::string& text, Component* component)
{
    // Maps 0 .. 1 linearly to a pitch of -16 .. 6; for example 0.5 gives -5. Both texts below
    // start from this pitch.
    const float pitch = 22.0f * x - 16.0f;
    bool synced = false;
    if (component != nullptr && component->getAudio() != nullptr) {
        // Without a component, an audio unit or the parameter, synced stays false and the rate is
        // shown in Hz. The lookup is by full name, so renaming "Tempo Sync" would silently end the
        // note display.
        if (ParameterBase* sync = component->getAudio()->findParameterByName("Tempo Sync"))
            sync->getValue(synced);
    }
    if (synced)
        QZ::DSP::NoteSync::rateText(QZ::DSP::NoteSync::syncedRate(pitch), text);
    else
        QZ::DSP::formatNumber(text, "%1.1f Hz", QZ::DSP::ExpTable::getFreqFromPitch(pitch));
}

} // namespace QZ::VANE::COMP
