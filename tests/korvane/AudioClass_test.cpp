// The audio class in a host: the event walk and the rack between events,
// program and bank changes to the preset manager, failures and the overload
// guard silencing the block, the floating-point mode, every output channel
// written; and its answers about programs, parameters, buses and
// capabilities.
#include "AudioClassHost.h"
#include "support/RealTimePace.h"

#include "dsp/src/Init_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace AudioClass_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// The expected walks below are compared as text: an entry is a kind, then numbers, such as "event
// N", "midi N" or "rack 0-100 skipped 0". The number comes from the enumerator, so renumbering the
// event types does not break the tests.
const std::string kMidiEvent = "event " + std::to_string(AUDIO::eABMidiEvent);
const std::string kAutomationEvent = "event " + std::to_string(AUDIO::eABAutomationEvent);

// The position is the frame within the block at which the event takes effect, so midiAt(100, ...)
// cuts a block of 512 frames into 0-100 and 100-512.
QZ::AB::Event midiAt(uint32_t position, uint8_t status, uint8_t data1, uint8_t data2)
{
    QZ::AB::Event event(QZ::AB::eEventMidi);
    event.position = position;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    return event;
}

// The slot travels in index and the value goes in through setDataFloat, not through the data bytes
// that midiAt fills.
QZ::AB::Event automationAt(uint32_t position, uint32_t slot, float value)
{
    QZ::AB::Event event(QZ::AB::eEventAutomation);
    event.position = position;
    event.index = slot;
    event.setDataFloat(value);
    return event;
}

// Compares exactly, without a tolerance, which works because the expected outputs are the
// constants 0.0f and 0.5f. An empty vector counts as equal.
bool allEqual(const std::vector<float>& samples, float value)
{
    return std::all_of(samples.begin(), samples.end(), [&](float s) { return s == value; });
}

// Fixture with the trace component in the rack, rendered until its output has settled and with the
// log emptied. A test therefore starts from a steady 0.5f and sees only the entries its own blocks
// cause.
class AudioClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The eight blocks that follow make 4096 frames. Without them the fades would still shape
        // the output, and the exact comparisons with 0.5f could fail.
        m_host.addTrace();
        // Past the fades of the new lists and the new component.
        for (int i = 0; i < 8; ++i)
            m_host.render(512);
        // Called for its side effect: it throws away what the warm-up blocks logged.
        trace();
    }
    // Reading the log also empties it, so each call returns just what happened since the previous
    // one. Call it once per check and keep the result if several expectations need it.
    std::vector<std::string> trace() { return walkOf(m_host.database().log().take()); }

    AudioClassHost m_host;
};

// Events at 0, 100, 100 and 300 split the 512 frames into three stretches. The event at 0 causes
// no empty stretch before it, and the two at 100 are both handled before the rack goes on, with no
// zero-length stretch between them.
TEST_F(AudioClass, EventsAtAPositionComeBeforeTheStretchThatStartsThere)
{
    const uint8_t noteOn = 0x90;
    m_host.interface().hostMidi = {midiAt(0, noteOn, 60, 100), midiAt(100, noteOn, 62, 100),
                                   midiAt(100, noteOn, 64, 100)};
    m_host.interface().addEvent(automationAt(300, 7, 0.25f));
    m_host.render(512);
    const std::string note = "midi " + std::to_string(COMP::MidiEvent::eNoteOn);
    EXPECT_EQ(trace(), (std::vector<std::string>{kMidiEvent, note, "rack 0-100 skipped 0", kMidiEvent, note,
                                                 kMidiEvent, note, "rack 100-300 skipped 0", kAutomationEvent,
                                                 "rack 300-512 skipped 0"}));
    // The value must arrive unchanged with the event; 0.25 is exact in a float, so plain equality
    // holds.
    EXPECT_EQ(m_host.database().control().m_aEventValues.back(), 0.25f);

    m_host.render(512); // no events: one stretch
    EXPECT_EQ(trace(), std::vector<std::string>{"rack 0-512 skipped 0"});
}

// In a queued pair the first number is the bank and the second the program, with -1 for the one
// the message leaves alone: program change 5 becomes {-1, 5}, bank select 3 becomes {3, -1}.
TEST_F(AudioClass, ProgramAndBankChangesGoToThePresetManagerOtherMidiToTheRack)
{
    m_host.interface().hostMidi = {midiAt(0, 0xC0, 5, 0),   // program change 5
                                   midiAt(0, 0xB0, 32, 3),  // bank select 3
                                   midiAt(0, 0xB0, 32, 20), // bank select beyond the 10 places
                                   midiAt(0, 0xB0, 7, 90)}; // volume
    m_host.render(256);
    // The audio thread only posts; the program-change thread checks the
    // place against the bank list.
    EXPECT_EQ(m_host.audioClass().banks().m_aQueued,
              (std::vector<std::pair<int, int>>{{-1, 5}, {3, -1}, {20, -1}}));
    const std::vector<std::string> walk = trace();
    EXPECT_EQ(std::count(walk.begin(), walk.end(), kMidiEvent), 4); // real-time control sees them all
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "midi " + std::to_string(COMP::MidiEvent::eControlChange)), 1);
    // A prefix test over all MIDI entries. Together with the count above it shows that the volume
    // message is the only one that reached the rack.
    EXPECT_EQ(std::count_if(walk.begin(), walk.end(), [](const std::string& s) { return s.rfind("midi", 0) == 0; }),
              1);
}

// With the sound database's audio disabled the block is silent, but the queued event is neither
// handled nor dropped. It stays in the queue until the rack runs again.
TEST_F(AudioClass, QueuedEventsWaitWhileSilentAndRunWithTheNextRackBlock)
{
    m_host.database().getSoundDatabase()->setAudioEnabled(false);
    m_host.audioClass().enqueueEvent(new AUDIO::ABAutomationEvent());
    m_host.render(256);
    EXPECT_TRUE(allEqual(m_host.out(0), 0.0f));
    EXPECT_TRUE(m_host.audioClass().hasQueuedEvents());
    // Neither the event nor the rack left an entry for the silent block.
    EXPECT_TRUE(trace().empty());

    m_host.database().getSoundDatabase()->setAudioEnabled(true);
    m_host.render(256);
    EXPECT_FALSE(m_host.audioClass().hasQueuedEvents());
    const std::vector<std::string> walk = trace();
    EXPECT_EQ(std::count(walk.begin(), walk.end(), kAutomationEvent), 1);
    // The first rack call after the silence is told how many frames it missed: the one silent
    // block of 256.
    EXPECT_NE(std::find(walk.begin(), walk.end(), "rack 0-256 skipped 256"), walk.end());
}

// The block has the stretches 0-100, 100-300 and 300-512, and the component throws in the second.
// Silence covers frames 0 to 299, including the first stretch, which had already rendered; the
// third plays normally.
TEST_F(AudioClass, AFailingStretchSilencesTheBlockUpToItsEnd)
{
    TraceAU::s_iThrowAtOffset = 100;
    m_host.interface().hostMidi = {midiAt(100, 0x90, 60, 100), midiAt(300, 0x90, 60, 100)};
    m_host.render(512);
    for (uint32_t c = 0; c < 2; ++c) {
        const std::vector<float> out = m_host.out(c);
        EXPECT_TRUE(allEqual(std::vector<float>(out.begin(), out.begin() + 300), 0.0f));
        EXPECT_TRUE(allEqual(std::vector<float>(out.begin() + 300, out.end()), 0.5f));
    }

    // The offset is a static of the component class, so it stays in force until it is set back; -1
    // makes no stretch throw.
    TraceAU::s_iThrowAtOffset = -1;
    m_host.render(512);
    EXPECT_TRUE(allEqual(m_host.out(0), 0.5f)); // and it plays on
}

// Runs one block that succeeds and one whose first stretch throws, since the host's mode must come
// back on both ways out. The control register belongs to the thread, and the block renders on the
// test's own thread, so reading it here shows what a host would find.
TEST_F(AudioClass, TheFloatingPointModeIsOursOnlyWhileTheBlockRuns)
{
    const uint32_t hostMode = _mm_getcsr();
    for (int failAt : {-1, 0}) {
        TraceAU::s_iThrowAtOffset = failAt;
        // Cleared for each pass, so that a value left by the previous pass cannot satisfy the
        // check.
        TraceAU::s_uSeenMXCSR = 0;
        m_host.render(256);
        // The mode bits; the exception flags (the low six) are whatever the
        // block's arithmetic raised before the component ran.
        EXPECT_EQ(TraceAU::s_uSeenMXCSR & ~0x3Fu, AUDIO::AudioThreadFPMode::kAudioThreadMXCSR & ~0x3Fu);
        // Compares the whole register, exception flags included: the block must leave no trace in
        // it.
        EXPECT_EQ(_mm_getcsr(), hostMode) << failAt;
    }
}

TEST_F(AudioClass, OverloadSilencesOneSecondAndReportsTheSkippedSamples)
{
    constexpr uint32_t kFrames = 256;
    AudioClassHost& host = m_host;
    test_support::RealTimePace pace(kFrames);
    // Only loaded blocks are paced, because the guard ignores overload that arrives faster than
    // real time. The blocks at ease may run at full speed, since the second of silence is counted
    // in samples and not by the clock.
    auto renderAt = [&](float load) {
        // A loaded block comes at the pace of a real-time host.
        if (load > 95.0f)
            pace.next();
        host.interface().setCPULoad(load);
        host.render(kFrames);
        return allEqual(host.out(0), 0.0f);
    };
    host.audioClass().setOverloadGuardEnabled(true);
    // Ten blocks above 95 play; exactly 95 starts the count again.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(renderAt(96.0f));
    EXPECT_FALSE(renderAt(95.0f));
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(renderAt(96.0f));
    // Drops the entries of the 21 blocks played so far, so that the check after the silence sees
    // only what follows.
    trace();

    // The eleventh is silent, and so is the second of samples it starts.
    int silentBlocks = 0;
    bool silent = renderAt(96.0f);
    // The limit of 1000 ends the test if the silence never does.
    while (silent && silentBlocks < 1000) {
        ++silentBlocks;
        silent = renderAt(0.0f);
    }
    // Rounded up to whole blocks: 44100 / 256 is about 172.3, so 173 blocks are silent.
    EXPECT_EQ(silentBlocks, (44100 + kFrames - 1) / kFrames);
    EXPECT_TRUE(allEqual(host.out(0), 0.5f));
    // Whole blocks are reported, 173 * 256 = 44288 samples, and not the 44100 of the nominal
    // second. The next rack call starts from 0 again.
    const std::string skipped = "rack 0-256 skipped " + std::to_string(silentBlocks * kFrames);
    EXPECT_EQ(trace(), std::vector<std::string>{skipped});
    renderAt(0.0f);
    EXPECT_EQ(trace(), std::vector<std::string>{"rack 0-256 skipped 0"});

    // Switched off, the load never silences anything.
    host.audioClass().setOverloadGuardEnabled(false);
    // Twelve blocks, one more than the guard needs to act when it is on.
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(renderAt(100.0f));
}

// Skipping the rack must not lose events, because the host does not send them again. Program and
// bank changes are still posted, and other MIDI is still passed on, although no stretch is
// rendered.
TEST_F(AudioClass, ABlockTheOverloadGuardSilencesStillHandsOnItsEvents)
{
    constexpr uint32_t kFrames = 256;
    // Blocks at a real-time host's pace, each reported above the guard's
    // load; true when the block came out silent.
    test_support::RealTimePace pace(kFrames);
    auto renderOverloaded = [&] {
        pace.next();
        m_host.interface().setCPULoad(100.0f);
        m_host.render(kFrames);
        return allEqual(m_host.out(0), 0.0f);
    };
    m_host.audioClass().setOverloadGuardEnabled(true);
    int blocks = 0;
    // Counts the blocks that play before the guard acts; the limit keeps a guard that never acts
    // from hanging the test.
    while (!renderOverloaded() && ++blocks < 20) {
    }
    ASSERT_LT(blocks, 20) << "the guard never silenced a block";
    trace();

    // The host hands these over once, in a block the rack skips.
    m_host.interface().hostMidi = {midiAt(0, 0xC0, 4, 0), midiAt(64, 0xB0, 32, 2), midiAt(128, 0xB0, 7, 90)};
    // This block falls within the second of silence that the loop has just started.
    EXPECT_TRUE(renderOverloaded());
    EXPECT_EQ(m_host.audioClass().banks().m_aQueued, (std::vector<std::pair<int, int>>{{-1, 4}, {2, -1}}));
    const std::vector<std::string> walk = trace();
    EXPECT_EQ(std::count(walk.begin(), walk.end(), kMidiEvent), 3); // real-time control sees them all
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "midi " + std::to_string(COMP::MidiEvent::eControlChange)), 1);
    EXPECT_EQ(std::count_if(walk.begin(), walk.end(), [](const std::string& s) { return s.rfind("rack", 0) == 0; }),
              0); // and the rack did not run
}

// Four channels make two stereo buses, and the rack fills only the first. The other channels must
// still be written with zeros, or the host would play whatever its buffers held.
TEST(AudioClassOutputs, EveryOutputChannelIsWrittenEvenWhenTheRackCannotRun)
{
    AudioClassHost host(4);
    host.addTrace();
    for (int i = 0; i < 8; ++i)
        host.render(128);
    EXPECT_TRUE(allEqual(host.out(0), 0.5f));
    EXPECT_TRUE(allEqual(host.out(2), 0.0f)); // beyond the rack's pair
    EXPECT_TRUE(allEqual(host.out(3), 0.0f));

    // With its second channel masked the first bus is unusable: all silent.
    host.interface().muteOutputBusChannel(0, 1, true);
    host.render(128);
    // Channel 1 is left out because it is the masked one.
    for (uint32_t c : {0u, 2u, 3u})
        EXPECT_TRUE(allEqual(host.out(c), 0.0f)) << c;
}

TEST(AudioClassStartUp, AnInstanceStartsTheDSPLibraryAndItsTablesWhenNoStartUpDid)
{
    using QZ::DSP::WaveshapingTables;
    // The statement runs in a child process, so shutting down the library and clearing the tables
    // cannot disturb other tests. The host lives in its own scope and is gone before the check,
    // and the exit code carries the result back.
    EXPECT_EXIT(
        {
            if (QZ::DSP::Lib::isInitialized())
                QZ::DSP::Lib::deInit();
            std::fill(std::begin(WaveshapingTables::s_WaveshapingTables),
                      std::end(WaveshapingTables::s_WaveshapingTables), WaveshapingTables::tEntry{0.0f, 0.0f});
            {
                AudioClassHost host;
            }
            const bool expanded =
                QZ::DSP::Lib::isInitialized() &&
                WaveshapingTables::s_WaveshapingTables[0].value == static_cast<float>(WaveshapingTables::s_diodeclippingTS9[0]);
            std::_Exit(expanded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- programs, parameters, buses and capabilities

class AudioClassAnswers : public ::testing::Test {
protected:
    TestAudioClass& instrument() { return m_host.audioClass(); }
    FakeBankManager& banks() { return instrument().banks(); }
    AudioClassHost m_host;
};

TEST_F(AudioClassAnswers, ProgramsComeFromTheSelectedBank)
{
    std::string name;
    instrument().getProgramName(-1, name);
    EXPECT_EQ(name, "<none>"); // no bank selected
    EXPECT_EQ(instrument().getProgram(), 0u);

    banks().m_iSelectedBank = 2;
    banks().m_aBank.m_aNames[5] = "Crunch";
    const std::pair<int32_t, const char*> names[] = {{-1, "<empty>"}, {4, "<empty>"}, {5, "Crunch"},
                                                     {128, "<none>"}, {-2, "<none>"}};
    for (const auto& [index, expected] : names) {
        instrument().getProgramName(index, name);
        EXPECT_EQ(name, expected) << index;
    }

    instrument().setProgram(5, QZ::AB::eThreadUI);
    instrument().setProgram(5, QZ::AB::eThreadUI); // already selected in this bank
    // A single entry for two calls: selecting the program that is already current does not load it
    // again.
    EXPECT_EQ(banks().m_aBank.m_aSelections, (std::vector<std::pair<int, bool>>{{5, true}}));
    EXPECT_EQ(instrument().getProgram(), 5u);
    EXPECT_EQ(instrument().getLastProgram(), 5);
    EXPECT_EQ(instrument().getLastBank(), 2);
    instrument().getProgramName(-1, name);
    EXPECT_EQ(name, "Crunch");

    instrument().setProgramName(-1, "Lead");
    instrument().setProgramName(4, "ignored: empty slot");
    instrument().setProgramName(200, "ignored: no slot");
    // Index -1 renamed the current slot, 5, and the new name carries an added asterisk. The calls
    // for the empty slot 4 and for 200 changed nothing.
    EXPECT_EQ(banks().m_aBank.m_aNames[5], "Lead*");
    EXPECT_TRUE(banks().m_aBank.m_aNames[4].empty());

    // The second argument is the destination and must be a slot, so -1 is refused.
    EXPECT_FALSE(instrument().copyProgram(0, -1));
    EXPECT_TRUE(instrument().copyProgram(0, 9));
    EXPECT_EQ(banks().m_aBank.m_aNames[9], "stored");
}

// The test only looks: creating the instance must already have handed over the undo buffer and the
// three category lists, in this order.
TEST_F(AudioClassAnswers, ThePresetManagerIsSetUpWithTheAttributeLists)
{
    EXPECT_EQ(banks().m_pUndo, m_host.database().getUndoBuffer());
    EXPECT_EQ(banks().m_aCategories[0].size(), 18u);
    EXPECT_EQ(banks().m_aCategories[0].front(), "Alternative");
    EXPECT_EQ(banks().m_aCategories[1].back(), "Other");
    EXPECT_EQ(banks().m_aCategories[2].front(), "Bass, electric");
    EXPECT_EQ(banks().m_aCategories[2].size(), 13u);
}

// The letter in each text tells which query was answered and the digit which slot was asked, so a
// mixed-up call or index shows at once.
TEST_F(AudioClassAnswers, ParametersAreTheHostAutomations)
{
    std::string text;
    instrument().getParameterName(3, 31, text);
    EXPECT_EQ(text, "P3");
    instrument().setParameterValue(3, 0.75f, QZ::AB::eThreadUI);
    EXPECT_EQ(instrument().getParameterValue(3), 0.75f);
    instrument().getParameterDisplay(4, 0, text);
    EXPECT_EQ(text, "D4");
    instrument().getParamStringFromVal(5, 0.5f, text, 8);
    EXPECT_EQ(text, "V5");
}

// The full name is used if it fits, then the short one, then none. "Korvane2 In1+2" has 14
// characters and fits 31 but not 8; "In1+2" has 5 and fits 8 but not 3. The query still succeeds
// with an empty name.
TEST_F(AudioClassAnswers, BusNamesFollowTheLengthTheHostAccepts)
{
    struct Case {
        bool input;
        uint32_t bus;
        int32_t maxLength;
        const char* name;
    };
    const Case cases[] = {
        {true, 0, 31, "Korvane2 In1+2"}, {true, 1, 31, "Korvane2 In1+2"}, {true, 0, 8, "In1+2"},
        {false, 2, 8, "Out3+4"},         {false, 3, 31, "Korvane2 Out3+4"}, {true, 0, 3, ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a name from the previous one cannot linger.
        QZ::AB::BusProperties properties;
        properties.maxNameLength = c.maxLength;
        EXPECT_TRUE(c.input ? instrument().getInputBusProperties(c.bus, properties)
                            : instrument().getOutputBusProperties(c.bus, properties));
        EXPECT_EQ(properties.name, c.name) << c.bus << " " << c.maxLength;
        EXPECT_EQ(properties.channelFormat, 2);
    }
}

// The answers follow the VST convention: 1 is yes, -1 is no and 0 is don't know.
TEST(AudioClassStatic, CapabilitiesAndCompatibility)
{
    using AUDIO::KorvaneAudioClassBase;
    const std::pair<const char*, int32_t> answers[] = {
        {"sendVstEvents", 1},   {"sendVstTimeInfo", -1},      {"receiveVstTimeInfo", 1}, {"offline", -1},
        {"midiProgramNames", 1}, {"conformsToWindowRules", 1}, {"receiveVstEvent", 0},    {"", 0},
    };
    for (const auto& [name, answer] : answers)
        EXPECT_EQ(KorvaneAudioClassBase::plugCanDo(name), answer) << name;

    AudioClassHost host;
    TestAudioClass& instrument = host.audioClass();
    // The name may be just a part of the product's, but an unrelated one is refused. With the same
    // name, 2 is accepted and 3 is not.
    EXPECT_TRUE(instrument.isCompatible("Quazar Korvane 2.1", 2));
    EXPECT_FALSE(instrument.isCompatible("Quazar Korvane 2.1", 3));
    EXPECT_TRUE(instrument.isCompatible("Korvane", 1)); // a part of the name
    EXPECT_FALSE(instrument.isCompatible("Other Product", 1));
}

} // namespace

}  // namespace AudioClass_test
