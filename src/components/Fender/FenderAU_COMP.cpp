/*
 * Registers the amplifier's parameters and manages the memory of its spring reverb, which the
 * kernel only points to. On a change of rate, setSampleRate chooses between two memory blocks,
 * aims the kernel and the internal copy at the chosen one and then passes the rate on.
 * Registration must come before initParameters, which finds its parameter by name.
 */
#include "src/components/Fender/FenderAU_COMP.h"

#include "src/components/SpringReverb/SpringReverbAU_COMP.h"

namespace QZ::VANE::COMP {

// Forwards to the spring reverb component, so both show a given value with the same text.
void fender_reverb_time(float x, std::string& text, Component* component)
{
    SpringReverbAU::reverb_time(x, text, component);
}

// "On/Off" first, then the amplifier's own parameters in their order: saved
// in presets and chunks, adaptors owned by the unit.
void FenderAU::registerParameters()
{
    TubeAmpAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdapter, "Volume", "Vol", CONV::one_to_ten, true, false);
    registerParameter<bool>(&m_aBrightAdapter, "Bright", "Br", CONV::on_off, true, false);
    registerParameter<float>(&m_aBassAdapter, "Bass", "Bs", CONV::one_to_ten, true, false);
    registerParameter<float>(&m_aMidAdapter, "Mid", "Md", CONV::one_to_ten, true, false);
    registerParameter<float>(&m_aTrebleAdapter, "Treble", "Tr", CONV::one_to_ten, true, false);
    registerParameter<float>(&m_aVariacAdapter, "Variac", "Vr", CONV::variac, true, false);
    registerParameter<float>(&m_aSagAdapter, "Sag", "Sg", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aResponseAdapter, "Response", "Rsp", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBiasAdapter, "Bias", "Bia", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aHzAdapter, "Power", "Hz", CONV::hz, true, false);
    registerParameter<float>(&m_aReverbLevelAdapter, "Reverb Volume", "RvL", CONV::one_to_ten, true, false);
    registerParameter<bool>(&m_aReverbOnAdapter, "Reverb On", "RvOn", CONV::on_off, true, false);
    registerParameter<float>(&m_aReverbTimeAdapter, "Reverb Time", "RvTm", fender_reverb_time, true, false);
    registerParameter<float>(&m_aReverbSizeAdapter, "Reverb Size", "RvSz", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aVibIntensityAdapter, "Vibrato Intensity", "ViInt", CONV::one_to_ten, true, false);
    registerParameter<float>(&m_aVibSpeedAdapter, "Vibrato Speed", "ViSpd", CONV::one_to_ten, true, false);
    registerParameter<bool>(&m_aVibOnAdapter, "Vibrato", "ViOn", CONV::on_off, true, false);
    // Lookup by short ID needs the registrations above to be done and the IDs to match them.
    for (const char* id : {"Br", "Hz", "ViOn", "RvOn"})
        findParameterByID(id)->setFlag(ParameterBase::kSwitch, true);
}

// "Power" (the mains frequency) starts at 60 Hz.
void FenderAU::initParameters()
{
    findParameterByName("Power")->setDefaultValue(1.0f);
}

void FenderAU::setSampleRate(float sampleRate, int controlPeriod)
{
    // Lives until the function returns, so the change of block, pointers and rate all happen under
    // it.
    QZ::VANE::AUDIO::RackBlocker blocker;
    FenderAudioData* data = audioData(blocker);
    // A repeated call with the same rate and control period leaves memory and kernel as they are.
    if (data == nullptr || data->hasKernelSampleRate(sampleRate, controlPeriod))
        return;
    const std::size_t floats = K::reverbStorageFloatsFor(sampleRate);
    // An unchanged size keeps the current block. Otherwise the index flips: with block 0 in use,
    // block 1 is reserved and block 0 stays allocated; the next new size goes into block 0 while
    // block 1 stays.
    if (m_aReverbMemory[m_iReverbMemory].size() != floats) {
        m_iReverbMemory = 1 - m_iReverbMemory;
        m_aReverbMemory[m_iReverbMemory].reserve(floats);
    }
    QZ::DSP::DelayMemory& memory = m_aReverbMemory[m_iReverbMemory];
    data->getKernel().setReverbStorage(memory.data(), memory.size());
    // Without this, a byte copy of the internal copy could bring back a pointer to a block that
    // has since been replaced.
    m_aInternalCopy.getKernel().setReverbStorage(memory.data(), memory.size());
    data->setKernelSampleRate(sampleRate, controlPeriod);
}

} // namespace QZ::VANE::COMP
