// The product's engine for component tests: a real Database with the
// product's registry, so every rack begins and ends with the real fixed
// components (Audio In reads the host's input, Audio Out writes the host's
// output), and stereo runs from host buffer to host buffer through it.
#pragma once

#include "EngineFixture.h"

#include "src/components/AudioOut/AudioOutAudioData_COMP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvane_test {

// Initialised for its lifetime at 44100 Hz with 128-frame periods. Audio is
// not started: a compile swaps at once and the next block fades in over
// 10 ms. The fixed chain is made plain, so that tests hear the components
// under test alone, and has settled when the constructor returns: Audio In's
// gate is off (its noise reduction lowers quiet and steady signals) and
// Audio Out's limiter is off (a hard clip at full scale remains). Audio Out
// keeps its default master volume, whose gain (1.000016) hostGain() gives.
class ProductDatabase : public DB::Database {
public:
    ProductDatabase()
    {
        init();
        setSampleRate(44100.0f);
        DB::Rack& rack = *getSoundDatabase()->getRack();
        rack.getAudioIn()->getAudio()->findParameterByID("G")->setValue(false);
        rack.getAudioOut()->getAudio()->findParameterByID("LP")->setValue(false);
        // Past the first fade-in and the 20 ms glide of the gate's blend.
        HostBlock silence(128, 0.0f, 0.0f);
        for (int block = 0; block < 16; ++block)
            silence.run(audioRack());
    }
    ~ProductDatabase() override { deInit(); }

    // The gain from Audio Out's input to the host output.
    float hostGain()
    {
        const float master = getSoundDatabase()->getRack()->getAudioOut()->getAudio()->findParameterByID("MV")->getNormedValue();
        return QZ::VANE::COMP::AudioOutAudioData::masterGainOf(master);
    }

    AUDIO::Rack& audioRack() { return getSoundDatabase()->getRack()->getAudioRack(); }
};

// A new component of type T from the registry, inserted at the append
// position (after the user's components, before the fixed tail).
template <class T>
T* insertComponent(ProductDatabase& db)
{
    auto* component = static_cast<T*>(db.getComponentsDatabase()->createComponent(T::kTableID));
    EXPECT_NE(component, nullptr) << T::kTableID;
    insertIntoRack(db, component);
    return component;
}

struct StereoRun {
    std::vector<float> left;
    std::vector<float> right;
};

// The host's frames through the rack in host blocks of 128 frames.
inline StereoRun runRack(ProductDatabase& db, const std::vector<float>& left, const std::vector<float>& right)
{
    HostBlock block(static_cast<int>(left.size()));
    block.in(0) = left;
    block.in(1) = right;
    for (int offset = 0; offset < block.frames(); offset += 128)
        block.run(db.audioRack(), offset, std::min(128, block.frames() - offset));
    return {block.out(0), block.out(1)};
}

} // namespace korvane_test
