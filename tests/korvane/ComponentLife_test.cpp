// A component's whole life through the rack harness: creation through its
// descriptor, configuration, insertion, defaults, compilation, audio, save,
// load, the on/off cross-fade, removal and deferred deletion.
#include "EngineFixture.h"

#include "dsp/src/TimeInfoListener_DSP.h"
#include "src/components/Framework/ComponentDescriptorBase_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ComponentLife_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

class ComponentLife : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_input = new HostInComponent();
        insertIntoRack(m_db, m_input);
        insertIntoRack(m_db, new HostOutComponent());
        m_gain = createGainStage();
        insertIntoRack(m_db, m_gain);
        settle();
    }

    GainStageComponent* createGainStage()
    {
        return static_cast<GainStageComponent*>(m_db.getComponentsDatabase()->createComponent(GainStageComponent::kTableID));
    }

    // Runs frames frames of 0.5 / -0.25 through the rack.
    void run(int frames)
    {
        m_block = std::make_unique<HostBlock>(frames);
        m_block->run(m_db.audioRack());
    }
    const std::vector<float>& outL() { return m_block->out(0); }
    const std::vector<float>& outR() { return m_block->out(1); }
    // Past the fade-in that follows every compilation.
    void settle() { run(1024); }

    TestDatabase m_db{{new ComponentDescriptorBase<GainStageComponent>("Gain Stage", GainStageComponent::kTableID, 1u,
                                                                       2u, "Tools", "GainStage.cid")}};
    HostInComponent* m_input = nullptr;
    GainStageComponent* m_gain = nullptr;
    std::unique_ptr<HostBlock> m_block;
};

TEST_F(ComponentLife, ConfiguredInsertedAndCompiledInAlignedSlots)
{
    EXPECT_EQ(m_input->getID(), 100u);
    EXPECT_EQ(m_gain->getID(), 300u);
    EXPECT_TRUE(m_gain->isInitialized());
    EXPECT_FALSE(m_gain->isSuspended());
    EXPECT_TRUE(m_gain->isPluggedIn());
    EXPECT_EQ(m_gain->getComponentName(), "Gain Stage");
    const AUDIO::Rack& rack = m_db.audioRack();
    ASSERT_EQ(rack.getActiveCallLists().m_aBufferList.size(), 3u);
    for (const ComponentCallData& entry : rack.getActiveCallLists().m_aBufferList) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(rack.getActiveBlock() + entry.getOffset()) % 32, 0u);
        EXPECT_EQ(entry.getComponent()->getAudioDataPointer(),
                  reinterpret_cast<ComponentAudioData*>(rack.getActiveBlock() + entry.getOffset()));
    }
    // The gain stage reads the host input's live outputs.
    auto* live = static_cast<GainStageAudioData*>(m_gain->getAudioDataPointer());
    EXPECT_EQ(live->m_pInputs[0], m_input->getAudioDataPointer()->virtualGetOutputPtr(0));
    EXPECT_EQ(live->m_pInputs[1], m_input->getAudioDataPointer()->virtualGetOutputPtr(1));
    // Each copy writes its own output buffers.
    EXPECT_EQ(live->virtualGetOutputPtr(0), live->m_aOutputBuffers[0]);
    // Defaults reached the live data; a new component starts without a fade.
    EXPECT_FLOAT_EQ(live->gain(), 1.0f);
    EXPECT_EQ(live->getFadeCounter(), 0u);
    EXPECT_TRUE(live->isOn());
    // Parameters: "On/Off", "Gain", "Invert".
    EXPECT_NE(m_gain->getAudio()->findParameterByName("On/Off"), nullptr);
    EXPECT_NE(m_gain->getAudio()->findParameterByID("Pwr"), nullptr);
    EXPECT_EQ(m_gain->getAudio()->getParameterCollection().size(), 3u);
}

TEST_F(ComponentLife, AudioFollowsParameterWrites)
{
    run(256);
    EXPECT_FLOAT_EQ(outL()[0], 0.5f);
    EXPECT_FLOAT_EQ(outR()[255], -0.25f);
    m_gain->unit()->m_pGain->setValue(0.5f);
    m_gain->unit()->m_pInvert->setValue(true);
    run(128);
    EXPECT_FLOAT_EQ(outL()[0], -0.25f);
    EXPECT_FLOAT_EQ(outR()[127], 0.125f);
    float value = 0.0f;
    m_gain->unit()->m_pGain->getValue(value);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(ComponentLife, SwitchOffFadesThenBypassesExactly)
{
    ParameterBase* onOff = m_gain->getAudio()->findParameterByName("On/Off");
    m_gain->unit()->m_pGain->setValue(0.0f); // wet is silence: output = dry x (1 - wet gain)
    run(128);
    onOff->setValue(false);
    auto* live = static_cast<GainStageAudioData*>(m_gain->getAudioDataPointer());
    EXPECT_EQ(live->getFadeCounter(), 4410u);
    std::vector<float> wetGains;
    for (int slice = 0; slice < 36; ++slice) {
        run(128);
        wetGains.push_back(1.0f - outL()[0] / 0.5f);
        if (slice < 35) {
            EXPECT_FALSE(m_gain->isSuspended()) << slice;
        }
    }
    EXPECT_FLOAT_EQ(wetGains[0], 1.0f);
    EXPECT_NEAR(wetGains[34], 58.0f / 4410.0f, 1e-6f);
    EXPECT_TRUE(m_gain->isSuspended());
    // Bypassed: the output equals the input exactly and the unit does not run.
    const int processed = live->m_iProcessedFrames;
    run(512);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(outL()[i], 0.5f);
        ASSERT_EQ(outR()[i], -0.25f);
    }
    EXPECT_EQ(live->m_iProcessedFrames, processed);
    // Switching on again: resume on the next call, then a fade-in from 0.
    onOff->setValue(true);
    run(128);
    EXPECT_FALSE(m_gain->isSuspended());
    EXPECT_FLOAT_EQ(outL()[0], 0.5f); // all dry at the first frame
    EXPECT_NEAR(1.0f - outL()[127] / 0.5f, 128.0f / 4410.0f, 1e-5f); // ramp summed in floats
}

TEST_F(ComponentLife, SaveAndLoadRestoreParametersAndStateAcrossComponents)
{
    m_gain->unit()->m_pGain->setValue(1.5f);
    m_gain->unit()->m_pInvert->setValue(true);
    m_gain->setViewMode(Component::eBig);
    const std::vector<uint8_t> chunk = saveToBytes([this](QZ::GP::Stream& s) { m_gain->save(s); });

    GainStageComponent* copy = createGainStage();
    insertIntoRack(m_db, copy);
    loadFromBytes(chunk, [copy](QZ::GP::Stream& s) { copy->load(s); });
    float gain = 0.0f;
    bool invert = false;
    copy->unit()->m_pGain->getValue(gain);
    copy->unit()->m_pInvert->getValue(invert);
    EXPECT_FLOAT_EQ(gain, 1.5f);
    EXPECT_TRUE(invert);
    EXPECT_EQ(copy->getViewMode(), Component::eBig);
    // The loaded values are in the copy's live data and sound.
    settle();
    EXPECT_FLOAT_EQ(outL()[1023], 0.5f * -1.5f * -1.5f);
    // Saving the copy gives the same bytes.
    EXPECT_EQ(saveToBytes([copy](QZ::GP::Stream& s) { copy->save(s); }), chunk);
}

TEST_F(ComponentLife, LoadingASuspendedStateBypassesAtOnce)
{
    const std::vector<uint8_t> running = saveToBytes([this](QZ::GP::Stream& s) { m_gain->save(s); });
    m_gain->suspend();
    const std::vector<uint8_t> suspended = saveToBytes([this](QZ::GP::Stream& s) { m_gain->save(s); });
    m_gain->resume();
    run(8192); // fade-in done
    loadFromBytes(suspended, [this](QZ::GP::Stream& s) { m_gain->load(s); });
    EXPECT_TRUE(m_gain->isSuspended());
    m_gain->unit()->m_pGain->setValue(0.0f);
    run(128);
    EXPECT_EQ(outL()[0], 0.5f); // bypassed at once, no audible fade-out
    loadFromBytes(running, [this](QZ::GP::Stream& s) { m_gain->load(s); });
    EXPECT_FALSE(m_gain->isSuspended());
}

TEST_F(ComponentLife, ParameterValuesSurviveRecompilation)
{
    // Removing another component recompiles: the gain stage's live data goes
    // back to its internal copy and comes back into a new block.
    m_gain->unit()->m_pGain->setValue(0.25f);
    const int compilations = m_db.ui().m_iStructureChanges;
    GainStageComponent* other = createGainStage();
    insertIntoRack(m_db, other);
    removeFromRack(m_db, other);
    settle();
    EXPECT_FLOAT_EQ(outL()[1023], 0.125f);
    EXPECT_EQ(m_db.ui().m_iStructureChanges, compilations + 2);
}

TEST_F(ComponentLife, RemovedComponentIsPluggedOutNotifiedAndDeletedAfterTheSwap)
{
    struct Probe : GainStageComponent {
        void onCompilationRemovalFinished() override { ++*removalFinished; }
        ~Probe() override { *deleted = true; }
        int* removalFinished = nullptr;
        bool* deleted = nullptr;
    };
    int removalFinished = 0;
    bool deleted = false;
    auto* probe = new Probe();
    probe->removalFinished = &removalFinished;
    probe->deleted = &deleted;
    insertIntoRack(m_db, probe);
    EXPECT_EQ(removalFinished, 0);
    removeFromRack(m_db, probe);
    EXPECT_EQ(removalFinished, 1);
    EXPECT_TRUE(deleted);
    // The gain stage still runs.
    settle();
    EXPECT_FLOAT_EQ(outL()[1023], 0.5f);
}

// A data type with an embedded tempo-synced kernel.
struct TempoData : ComponentAudioDataBase<2, 2> {
    struct tKernel : QZ::DSP::TimeInfoListener {
        unsigned getTimeInfoAspects() const override { return eTempo; }
        void onBPMChanged(double bpm) override { m_dBPM = bpm; }
        double m_dBPM = 0.0;
    };
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override { manager.registerListener(&m_aKernel); }
    tKernel m_aKernel;
};

struct TempoAU : AudioComponentAU<TempoAU, TempoData> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
    TempoData& internalCopy() { return m_aInternalCopy; }
};

struct TempoComponent : Component {
    unsigned long getComponentsTableID() const override { return 17000; }
    ComponentAudio* createAudio() override { return new TempoAU(); }
};

TEST_F(ComponentLife, CompilationRegistersTheLiveCopyAtTheTimeInfoManager)
{
    auto* tempo = new TempoComponent();
    insertIntoRack(m_db, tempo);
    m_db.getTimeInfoManager().setBPM(140.0);
    auto* live = static_cast<TempoData*>(tempo->getAudioDataPointer());
    EXPECT_EQ(live->m_aKernel.m_dBPM, 140.0);
    EXPECT_EQ(static_cast<TempoAU*>(tempo->getAudio())->internalCopy().m_aKernel.m_dBPM, 0.0);
    // A recompilation moves the registration to the new live copy.
    removeFromRack(m_db, m_gain);
    m_gain = nullptr;
    auto* moved = static_cast<TempoData*>(tempo->getAudioDataPointer());
    m_db.getTimeInfoManager().setBPM(90.0);
    EXPECT_EQ(moved->m_aKernel.m_dBPM, 90.0);
}

struct NoteData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    int32_t m_iLastNote = -1;
};

struct NoteAU : AudioComponentAU<NoteAU, NoteData> {
    static int doBuffer(ComponentAudioData*, AudioSystemData*, int) { return 0; }
    void doMidi(ComponentAudioData* data, MidiEvent* event) override
    {
        if (event->getEventType() == MidiEvent::eNoteOn)
            static_cast<NoteData*>(data)->m_iLastNote = event->getNote();
    }
};

struct NoteComponent : Component {
    unsigned long getComponentsTableID() const override { return 18000; }
    bool wantsMIDI() const override { return true; }
    ComponentAudio* createAudio() override { return new NoteAU(); }
};

TEST_F(ComponentLife, MidiReachesTheLiveCopyOfComponentsThatWantIt)
{
    auto* notes = new NoteComponent();
    insertIntoRack(m_db, notes);
    MidiEvent on(0x91, 64, 90, 0);
    m_db.audioRack().doMidiEvent(on);
    EXPECT_EQ(static_cast<NoteData*>(notes->getAudioDataPointer())->m_iLastNote, 64);
    // The value goes back into the internal copy at the next compilation.
    removeFromRack(m_db, m_gain);
    m_gain = nullptr;
    EXPECT_EQ(static_cast<NoteData*>(notes->getAudioDataPointer())->m_iLastNote, 64);
}

} // namespace

}  // namespace ComponentLife_test
