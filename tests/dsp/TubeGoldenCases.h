// The tube amplifier kernels of the golden tests, their settings (the
// defaults a new component plays with, a moderate one and an extreme one)
// and a render of any take through a kernel at a setting.
#pragma once

#include "dsp/GoldenTake.h"
#include "dsp/ModulationRig.h"
#include "dsp/TubeKernelTestSupport.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneFender_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneSVT_DSP.h"
#include "dsp/src/VaneVevozIdu_DSP.h"
#include "dsp/src/VaneZeruz_DSP.h"
#include "support/SpeakerRows.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace korvane_test::tube_cases {

using namespace QZ::DSP;

enum class eKernel { eZedo800, eVidedavu, eDARir, eVezavadez, eDaruzUvi, eDadiZO, eVevozIdu, eZeruz };

inline const char* kernelName(eKernel k)
{
    static const char* const names[] = {"Zedo800",  "Videdavu", "DARir",    "Vezavadez",
                                        "DaruzUvi", "DadiZO",   "VevozIdu", "Zeruz"};
    return names[static_cast<int>(k)];
}

// The extreme settings: everything that drives the circuit at its top, the
// supply at its softest, a cabinet's resonant load.
inline void extreme(VaneJCM& k)
{
    k.setParamPreVolume(1.0f);
    k.setParamMaster(1.0f);
    k.setParamHiGain(true);
    k.setParamTreble(1.0f);
    k.setParamPresence(1.0f);
    k.setParamSag(1.0f);
    k.setParamVariac(0.2f);
}
inline void extreme(VaneBassman& k)
{
    k.setParamVolBright(1.0f);
    k.setParamVolNormal(1.0f);
    k.setParamBass(1.0f);
    k.setParamTreble(0.0f);
    k.setParamSag(1.0f);
    k.setParamBias(1.0f);
}
inline void extreme(VaneAC30& k)
{
    k.setParamNormalVolume(1.0f);
    k.setParamBrilliantVolume(1.0f);
    k.setParamTremoloSpeed(0.8f);
    k.setParamTremoloDepth(1.0f);
    k.setParamHz(true);
    k.setParamSag(1.0f);
    k.setParamResponse(1.0f);
}
inline void extreme(VaneRectifier& k)
{
    k.setParamMode(3);
    k.setParamGain(1.0f);
    k.setParamMaster(1.0f);
    k.setParamMid(0.0f);
    k.setParamPresence(1.0f);
    k.setParamSag(1.0f);
    k.setParamVariac(0.9f);
}
inline void extreme(VaneFender& k)
{
    k.setParamVolume(1.0f);
    k.setParamBright(true);
    k.setParamTreble(1.0f);
    k.setParamReverbOn(true);
    k.setParamReverbLevel(1.0f);
    k.setParamVibratoOn(true);
    k.setParamVibIntens(1.0f);
    k.setParamVibSpeed(0.7f);
    k.setParamSag(1.0f);
}
inline void extreme(VaneSVT& k)
{
    k.setParamGain(1.0f);
    k.setParamDrive(1.0f);
    k.setParamVolume(1.0f);
    k.setParamUltraLo(true);
    k.setParamUltraHi(true);
    k.setParamBright(true);
    k.setParamGraphicOn(true);
    k.setParamGraphic40Hz(1.0f);
    k.setParamGraphic2kHz(0.0f);
    k.setParamGraphic10kHz(1.0f);
}
inline void extreme(VaneVevozIdu& k)
{
    k.setParamVolBright(1.0f);
    k.setParamVolNormal(1.0f);
    k.setParamTone(1.0f);
    k.setParamHz(true);
    k.setParamSag(1.0f);
    k.setParamBias(0.0f);
}
inline void extreme(VaneZeruz& k)
{
    k.setParamVolume1(1.0f);
    k.setParamVolume2(1.0f);
    k.setParamBass(1.0f);
    k.setParamTreble(1.0f);
    k.setParamPresence(1.0f);
    k.setParamHz(true);
    k.setParamSag(1.0f);
}

// The settings a new component plays with: the knob defaults, and for the
// Vezavadez the Clean mode its audio unit hands over at init.
template <class Kernel>
inline void defaults(Kernel&)
{
}
inline void defaults(VaneRectifier& k)
{
    k.setParamMode(0);
}

// Moderate settings: the drive and volume knobs at 0.7, the rest at their
// defaults (every knob 0.7 or less).
inline void moderate(VaneJCM& k)
{
    k.setParamPreVolume(0.7f);
    k.setParamMaster(0.7f);
}
inline void moderate(VaneBassman& k)
{
    k.setParamVolBright(0.7f);
    k.setParamVolNormal(0.7f);
}
inline void moderate(VaneAC30& k)
{
    k.setParamNormalVolume(0.7f);
    k.setParamBrilliantVolume(0.7f);
}
inline void moderate(VaneRectifier& k)
{
    k.setParamGain(0.7f);
    k.setParamMaster(0.7f);
}
inline void moderate(VaneFender& k)
{
    k.setParamVolume(0.7f);
}
inline void moderate(VaneSVT& k)
{
    k.setParamGain(0.7f);
    k.setParamDrive(0.7f);
    k.setParamVolume(0.7f);
}
inline void moderate(VaneVevozIdu& k)
{
    k.setParamVolBright(0.7f);
    k.setParamVolNormal(0.7f);
}
inline void moderate(VaneZeruz& k)
{
    k.setParamVolume1(0.7f);
    k.setParamVolume2(0.7f);
}

enum class eSetting { eDefault, eModerate, eExtreme };

inline const char* settingName(eSetting s)
{
    static const char* const names[] = {"default", "moderate", "extreme"};
    return names[static_cast<int>(s)];
}

// The kernel at a setting renders the input (mono, at the given rate) under
// the audio thread's processor mode; the extreme setting plays into a
// cabinet's resonant speaker load, the others into a flat one.
template <class Kernel>
std::vector<float> render(const std::vector<float>& input, float rate, eSetting setting)
{
    startCurvesAsAtStartUp();
    // The processor mode of the audio thread, whatever earlier tests left.
    const AudioThreadMode mode;
    DelayMemory memory;
    auto kernel = std::make_unique<Kernel>();
    if constexpr (requires(Kernel& k) { k.setReverbStorage(nullptr, 0); }) {
        memory.reserve(Kernel::reverbStorageFloatsFor(rate));
        kernel->setReverbStorage(memory.data(), memory.size());
    }
    prepareKernel(*kernel, rate);
    defaults(*kernel);
    if (setting == eSetting::eModerate)
        moderate(*kernel);
    if (setting == eSetting::eExtreme)
        extreme(*kernel);
    if (setting == eSetting::eExtreme)
        kernel->setCabinetImpedance(3, kResonantSpeakerRow);
    return runKernel(*kernel, input);
}

inline std::vector<float> renderKernel(eKernel k, const std::vector<float>& input, float rate, eSetting setting)
{
    switch (k) {
    case eKernel::eZedo800: return render<VaneJCM>(input, rate, setting);
    case eKernel::eVidedavu: return render<VaneBassman>(input, rate, setting);
    case eKernel::eDARir: return render<VaneAC30>(input, rate, setting);
    case eKernel::eVezavadez: return render<VaneRectifier>(input, rate, setting);
    case eKernel::eDaruzUvi: return render<VaneFender>(input, rate, setting);
    case eKernel::eDadiZO: return render<VaneSVT>(input, rate, setting);
    case eKernel::eVevozIdu: return render<VaneVevozIdu>(input, rate, setting);
    case eKernel::eZeruz: return render<VaneZeruz>(input, rate, setting);
    }
    return {};
}

constexpr int kKernelCount = static_cast<int>(eKernel::eZeruz) + 1;

struct tTubeCase {
    eKernel kernel;
    float rate;
    eSetting setting;
};

// Every kernel at 44.1 and 96 kHz at each of the settings, in that order.
inline std::vector<tTubeCase> tubeCases(std::initializer_list<eSetting> settings)
{
    std::vector<tTubeCase> cases;
    for (int k = 0; k < kKernelCount; ++k)
        for (float rate : {44100.0f, 96000.0f})
            for (eSetting s : settings)
                cases.push_back({static_cast<eKernel>(k), rate, s});
    return cases;
}

inline std::string tubeCaseName(const tTubeCase& c)
{
    return std::string(kernelName(c.kernel)) + (c.rate < 50000.0f ? "_44k1_" : "_96k_") + settingName(c.setting);
}

// The case's render of the golden take.
inline std::vector<float> renderTake(const tTubeCase& c)
{
    return renderKernel(c.kernel, goldenTake(c.rate), c.rate, c.setting);
}

} // namespace korvane_test::tube_cases
