// The six "Vol" components while another thread turns their knobs, presses
// learn, switches them on and off and polls their read-outs: the audio stays
// finite and bounded, and once the writes stop the components settle on the
// last values written.
#include "DynamicsRack.h"

#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/Limiter/Limiter_COMP.h"
#include "src/components/NoiseGate/NoiseGate_COMP.h"
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace DynamicsComponents_threads_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// What a panel and host automation do at once: write every setting, press
// learn, switch on and off, poll every parameter.
void turnKnobs(Component* c, int round)
{
    for (const auto& [name, p] : c->getAudio()->getParameterCollection()) {
        if (name == "On/Off") {
            if (round % 40 == 10)
                p->setValue(false);
            if (round % 40 == 25)
                p->setValue(true);
        } else if (name == "Learn") {
            if (round % 30 == 0)
                p->setValue(true);
        } else if (p->isFloat()) {
            p->setValue(static_cast<float>((round * 7 + name.size() * 13) % 100) / 100.0f);
        }
        p->updateInternalValue();
    }
}

TEST(VolComponentsThreads, KnobsTurnedWhileTheRackPlays)
{
    for (const Insert& insert : {inserter<VolumePedal>(), inserter<Limiter>(), inserter<NoiseGate>(),
                                 inserter<NoiseReduction>(), inserter<CompPedal>(), inserter<TubeCompressor>()}) {
        ProductDatabase db;
        Component* c = insert(db);
        SCOPED_TRACE(c->getComponentsTableID());

        std::vector<float> in(128);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.8f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
        std::atomic<bool> stop{false};
        std::atomic<bool> broken{false};
        std::atomic<int> slices{0};
        std::thread audio([&] {
            while (!stop.load()) {
                for (float v : runRack(db, in, in).left) {
                    // The largest gain: the tube compressor's +48 dB input
                    // and output gains around its clip, below 5e5 for this
                    // input.
                    if (!(std::fabs(v) < 1e6f))
                        broken = true;
                }
                slices.fetch_add(1);
            }
        });
        for (int round = 0; round < 120; ++round) {
            turnKnobs(c, round);
            std::this_thread::yield();
        }
        // The last values: every setting at 0.3, switched on.
        for (const auto& [name, p] : c->getAudio()->getParameterCollection()) {
            if (p->isFloat() && p->hasFlag(ParameterBase::kSaved))
                p->setValue(0.3f);
        }
        c->getAudio()->findParameterByName("On/Off")->setValue(true);
        const int seen = slices.load();
        while (slices.load() < seen + 50)
            std::this_thread::yield();
        stop = true;
        audio.join();

        EXPECT_FALSE(broken.load());
        EXPECT_FALSE(c->isSuspended());
        // (A threshold written while a learn run is still going is ignored.)
        for (const auto& [name, p] : c->getAudio()->getParameterCollection()) {
            if (p->isFloat() && p->hasFlag(ParameterBase::kSaved) && name != "Threshold") {
                float v = 0.0f;
                p->getValue(v);
                EXPECT_FLOAT_EQ(v, 0.3f) << name;
            }
        }
    }
}

} // namespace

}  // namespace DynamicsComponents_threads_test
