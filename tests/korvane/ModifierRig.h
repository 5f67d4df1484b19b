// Test support for the modifiers: their audio data run alone with a
// modulator of their own, and their live data and parameters in the
// product's engine.
#pragma once

#include "ProductEngine.h"

#include "ab/src/TimeInfo_AB.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane_test {

// A modifier's audio data outside any rack, writing into its own modulator.
template <class D>
struct LoneModifier {
    LoneModifier()
    {
        data.setModulators(&list);
        data.setRate(44100.0f, 128);
    }
    float tick()
    {
        data.onControlRate();
        return modulator.getValue();
    }
    QZ::VANE::COMP::Modulator modulator;
    std::vector<QZ::VANE::COMP::Modulator*> list{&modulator};
    D data;
};

// The live audio data of a component in the product's rack.
template <class D>
D* liveData(QZ::VANE::COMP::Component* component)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    return static_cast<D*>(component->getAudioData(blocker));
}

inline QZ::VANE::COMP::ParameterBase* param(QZ::VANE::COMP::Component* component, const char* id)
{
    QZ::VANE::COMP::ParameterBase* p = component->getAudio()->findParameterByID(id);
    EXPECT_NE(p, nullptr) << id;
    return p;
}

// The parameter's value-to-text at normalised value v.
inline std::string textOf(QZ::VANE::COMP::Component* component, const char* id, float v)
{
    std::string text;
    param(component, id)->getValueToText()(v, text, component);
    return text;
}

inline QZ::AB::TimeInfo hostTime(float tempo, double position, bool playing)
{
    QZ::AB::TimeInfo info;
    info.tempo = tempo;
    info.position = QZ::AB::BeatTickTime::fromQuarterNotes(position);
    info.flags = playing ? QZ::AB::TimeInfo::ePlaying : 0u;
    return info;
}

// What every modifier's parameter table promises: the stamp on every
// parameter, and which parameters are stored, momentary or kept from
// automation and modulation.
struct ModifierParam {
    const char* id;
    bool stored = true;
    bool automatable = true;
    bool modulatable = true;
    bool momentary = false;
};

inline void expectParameters(QZ::VANE::COMP::Component* component, uint32_t stamp,
                             const std::vector<ModifierParam>& params)
{
    using QZ::VANE::COMP::ParameterBase;
    EXPECT_EQ(component->getAudio()->getParameterCollection().size(), params.size());
    for (const ModifierParam& p : params) {
        ParameterBase* parameter = param(component, p.id);
        if (parameter == nullptr)
            continue;
        EXPECT_EQ(parameter->getVersionStamp(), stamp) << p.id;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kSaved), p.stored) << p.id;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kAutomatable), p.automatable) << p.id;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kModulatable), p.modulatable) << p.id;
        EXPECT_EQ(parameter->hasFlag(ParameterBase::kMomentary), p.momentary) << p.id;
    }
}

// Opens or closes the rack's "Input Trigger" as the amp analyser would; the
// value holds until the rack runs the analyser again.
inline void setInputTrigger(ProductDatabase& db, float value)
{
    db.getSoundDatabase()->getRack()->getAmpAnalyser()->getAudio()->getModulators().front()->setValue(value);
}

} // namespace korvane_test
