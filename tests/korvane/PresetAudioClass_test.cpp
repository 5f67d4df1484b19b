// A preset stored from the product's audio class and loaded back through it
// gives back the rack it was stored from.
#include "AudioClassHost.h"
#include "PresetRig.h"

#include <gtest/gtest.h>

namespace PresetAudioClass_test {

using namespace korvane_test;

namespace {

// The stage is created, inserted and given its gain inside one host.edit, and it is already in the
// rack when the gain is set.
void addStage(AudioClassHost& host, float gain)
{
    host.edit([&] {
        Component* stage = host.database().getComponentsDatabase()->createComponent(GainStageComponent::kTableID);
        host.rack().insertComponent(stage, nullptr, true, false, true);
        setGain(stage, gain);
    });
}

} // namespace

TEST(PresetAudioClass, AStoredPresetLoadsBackTheRackItWasStoredFrom)
{
    AudioClassHost host;
    preset_test::TestBankManager banks("Korvane2");
    banks.setSynth(&host.audioClass());
    banks.setUndoBuffer(host.database().getUndoBuffer());
    QZ::PM::MGR::Bank* bank = banks.appendBank();
    addStage(host, 0.25f);
    ASSERT_TRUE(bank->storeEditBuffer(0, true));
    EXPECT_GT(bank->getPreset(0)->getChunk()->getSize(), 0);

    // The rack is changed in two ways, by a second stage and by a new gain on the first, so the
    // load has to drop a stage as well as put 0.25 back over 0.9.
    addStage(host, 0.75f);
    setGain(userComponents(host.rack()).front(), 0.9f);
    ASSERT_EQ(userComponents(host.rack()).size(), 2u);

    host.edit([&] { bank->selectPreset(0, true); });
    const std::vector<Component*> user = userComponents(host.rack());
    ASSERT_EQ(user.size(), 1u);
    EXPECT_FLOAT_EQ(gainOf(user.front()), 0.25f);
    // banks was given a pointer to the host's audio class, so it lets go of it while both objects
    // still exist.
    banks.resetSynth();
}

}  // namespace PresetAudioClass_test
