// Host values applied on one thread (the audio thread handles host
// automation) while the user writes the same parameter on another: the
// host's values are never reported back, and nothing the two share is
// written without its guard (ThreadSanitizer watches).
#include "HostAutomationRig.h"

#include "src/database/ABAutomationEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <thread>

namespace HostAutomation_threads_test {

using namespace korvane_test;

TEST(HostAutomationThreads, HostValuesOnOneThreadUserWritesOnAnother)
{
    HostAutomationRig rig;
    GainStageAU* stage = rig.addStage(77000);
    rig.m_aAutomation.refreshHostAutomationConnections();
    constexpr int kRounds = 500;
    std::thread host([&] {
        for (int i = 0; i < kRounds; ++i) {
            QZ::VANE::AUDIO::ABAutomationEvent event;
            event.setIndex(5); // the stage's "Gain"
            event.setValue(float(i % 8) / 8.0f);
            rig.m_aAutomation.doEvent(event);
        }
    });
    for (int i = 0; i < kRounds; ++i)
        stage->m_pGain->setValue(float(i % 5) * 0.4f);
    host.join();
    EXPECT_FALSE(stage->m_pGain->hasFlag(ParameterBase::kSilent));
}

}  // namespace HostAutomation_threads_test
