// Start-up and shutdown in one process: instance counting, the product's
// file types, audio file group and clipboard format, the application that
// creates one interface and audio class per instance, and the render
// entry's guards on such an instance.
#include "ab/src/Event_AB.h"
#include "ab/src/Instrument_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "ab/src/Transport_AB.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAppBase_APP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/Products/Korvane/KorvaneAppModuleKV_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "uia/src/Events/Application_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Startup_test {

using namespace QZ;
using VANE::APP::KorvaneAppModuleBase;
using VANE::APP::StartupComponent;

namespace {

// The tests feed two input channels to an instance of the first type and one to an instance of the
// second, while render() hands either of them two outputs. The bypass checks rest on that
// difference.
const HOSTLIB::EffectType kStereo{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"};
const HOSTLIB::EffectType kMono{0x717A4D53, 0, 1, "urn:quazar:korvane2:qzMS"};

// One instance as the host library makes it: start-up, then a process.
struct Instance {
    // Start-up comes before the process is made, and effectInit() runs last, once the MIDI node
    // and transport are attached. A failed start-up leaves initialised false without calling
    // effectInit(), so a test asserts initialised before it uses the process.
    explicit Instance(const HOSTLIB::EffectType& type)
    {
        started = __qz_rtas_startup();
        // The unique_ptr takes ownership of the new process. The cast is unchecked, so it relies
        // on NewQZASPProcess() returning a NativeRtasProcess.
        process.reset(static_cast<RTAS::NativeRtasProcess*>(RTAS::NewQZASPProcess()));
        // The process gets raw pointers to members of this object, so they must stay at one
        // address. That holds because Instance can be neither copied nor moved: the unique_ptr
        // member rules out copying, and the declared destructor keeps a move from being generated.
        process->m_pMidiNode = &midi;
        process->m_pTransport = &transport;
        initialised = started && process->effectInit(type, 48000.0);
    }
    ~Instance()
    {
        // The process must go before the shutdown, because the last shutdown also ends the
        // application, which the process's interface may still need. Shutting down only after a
        // successful start-up keeps the instance count balanced.
        process.reset();
        if (started)
            __qz_rtas_shutdown();
    }
    // One block of the given input; outputs start as a marker.
    std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& in, uint32_t frames)
    {
        // The marker 5.0 lies outside the values the tests expect. A block that leaves its outputs
        // unwritten therefore fails a check for silence as well as one for passed-through input.
        std::vector<std::vector<float>> out(2, std::vector<float>(frames, 5.0f));
        std::vector<float*> inputs;
        // The const_cast only satisfies the parameter type of renderAudio(). There is one pointer
        // per channel given, so a mono caller passes a single vector, and each vector must hold at
        // least frames samples.
        for (const auto& c : in)
            inputs.push_back(const_cast<float*>(c.data()));
        float* outputs[2] = {out[0].data(), out[1].data()};
        process->renderAudio(inputs.data(), outputs, int32_t(frames));
        return out;
    }
    // The host's transport changed before a block; with readBetween the
    // record is read (as an adaptor's event intake does) before the block.
    void changeTransport(const std::function<void(HOSTLIB::HostTransport&)>& change, bool readBetween)
    {
        // The change is made directly in the transport the process points to, so it is visible at
        // once. The record read into between is thrown away: what matters is that reading it must
        // not use up the change before the block sees it.
        change(transport);
        if (readBetween) {
            AB::TimeInfo between;
            process->getTimeInfo(between);
        }
    }

    // Tells the destructor whether this instance owes a shutdown; initialised can be true only if
    // this is true as well.
    bool started = false;
    bool initialised = false;
    HOSTLIB::MidiNode midi;
    HOSTLIB::HostTransport transport;
    // Declared after midi and transport, so even the implicit member destruction would end the
    // process before the two objects it points to.
    std::unique_ptr<RTAS::NativeRtasProcess> process;
};

} // namespace

// Follows the count through 0, 1, 2, 1, 0 and then starts once more, checking at each stage what
// is shared by the process and what belongs to one instance.
TEST(Startup, TheFirstInstanceStartsEverythingAndTheLastEndsIt)
{
    // Holds only if every earlier test in this process has released its instances. Since the count
    // is static, an instance kept alive elsewhere would make this start-up a later one and the
    // rest of the test meaningless.
    ASSERT_EQ(StartupComponent::s_iInstanceCount, 0);
    EXPECT_TRUE(KorvaneAppModuleBase::getBankFileType().isNull());
    {
        Instance first(kStereo);
        ASSERT_TRUE(first.initialised);
        EXPECT_EQ(StartupComponent::s_iInstanceCount, 1);
        UIA::Application* app = UIA::Application::getApplication();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->getApplicationTitle(), "Korvane2 - Quazar");
        // Kept as a copy, so that the comparison after the second start-up is with the handle from
        // before it and not with the same object.
        const GP::FileTypeHandle bank = KorvaneAppModuleBase::getBankFileType();
        {
            Instance second(kMono);
            ASSERT_TRUE(second.initialised);
            EXPECT_EQ(StartupComponent::s_iInstanceCount, 2);
            // Registered once: the second start-up only counts.
            EXPECT_EQ(KorvaneAppModuleBase::getBankFileType(), bank);
            EXPECT_EQ(UIA::Application::getApplication(), app);
            // Two independent interfaces and audio classes.
            EXPECT_NE(first.process->getSynth(), second.process->getSynth());
            // The interfaces could differ and still share one audio class behind them, so the
            // instruments are compared separately.
            EXPECT_NE(first.process->getSynth()->getInstrument(), second.process->getSynth()->getInstrument());
        }
        // The second instance has been destroyed at the brace above. Its shutdown only lowers the
        // count from 2 to 1; the application has to survive for the first instance.
        EXPECT_EQ(StartupComponent::s_iInstanceCount, 1);
        EXPECT_EQ(UIA::Application::getApplication(), app);
    }
    EXPECT_EQ(StartupComponent::s_iInstanceCount, 0);
    // The shutdown that brings the count to 0 also takes the application away, and
    // getApplication() then returns null instead of a stale pointer.
    EXPECT_EQ(UIA::Application::getApplication(), nullptr);
    // A later first instance starts everything again.
    Instance again(kStereo);
    EXPECT_TRUE(again.initialised);
}

TEST(Startup, TheProductsFileTypesGroupAndClipboardFormat)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    // The name column labels a failure, while the handle and the extension are what gets compared.
    // A new product file type needs a row here to be covered.
    const struct {
        const GP::FileTypeHandle& type;
        const char* name;
        const char* extension;
    } types[] = {
        {KorvaneAppModuleBase::getAELSchemeFileType(), "abstract event layer scheme", "shm"},
        {KorvaneAppModuleBase::getMP3FileType(), "MP3 Audio", "mp3"},
        {KorvaneAppModuleBase::getOggFileType(), "OGG Vorbis", "ogg"},
        {KorvaneAppModuleBase::getLoopStationFileType(), "Loop Machine File", "ls"},
        {KorvaneAppModuleBase::getLocalPresetsFileType(), "Local presets database", "lpd"},
        {KorvaneAppModuleBase::getFixComponentsFileType(), "Fixed components file", "fcf"},
        {KorvaneAppModuleBase::getBankFileType(), "Preset Bank File", "bnk"},
        {KorvaneAppModuleBase::getBankOrderFileType(), "Preset Banks Order File", "pm"},
        {KorvaneAppModuleBase::getLastEditBufferFileType(), "Last Edit Buffer File", "tle"},
        {KorvaneAppModuleBase::getCompInfoFileType(), "Component Info Descriptions", "cid"},
        {KorvaneAppModuleBase::getRawDataFileType(), "Raw Data", "raw"},
        {KorvaneAppModuleBase::getTmpDataFileType(), "Temp Data", "tmp"},
    };
    for (const auto& t : types) {
        // An unregistered type stops the test here, before its null handle is passed on to the
        // extension lookup.
        ASSERT_FALSE(t.type.isNull()) << t.name;
        EXPECT_STREQ(GP::FileTypeManager::getDefaultExtension(t.type), t.extension) << t.name;
    }
    const GP::FileTypeGroupHandle audio = KorvaneAppModuleBase::getAudioFileTypeGroup();
    ASSERT_FALSE(audio.isNull());
    EXPECT_TRUE(GP::FileTypeManager::isTypeInGroup(KorvaneAppModuleBase::getMP3FileType(), audio));
    // WAV and AIFF are the file type manager's standard types, not the product's own, so the group
    // has to combine both sources.
    EXPECT_TRUE(GP::FileTypeManager::isTypeInGroup(GP::FileTypeManager::getStdType(GP::FileTypeManager::eWAV), audio));
    EXPECT_TRUE(
        GP::FileTypeManager::isTypeInGroup(GP::FileTypeManager::getStdType(GP::FileTypeManager::eAIFF), audio));
    // The counterexample: without it, a membership test that answered true for everything would
    // pass.
    EXPECT_FALSE(GP::FileTypeManager::isTypeInGroup(KorvaneAppModuleBase::getBankFileType(), audio));
    EXPECT_EQ(KorvaneAppModuleBase::getRackComponentsClipboardFormat().type, 0x4B765243u); // 'KvRC'
}

TEST(Startup, TheProcessorCheckAndItsMessage)
{
    // Either bit 1 (value 2) or bit 3 (value 8) is enough, whatever other bits are set. 0xA has
    // both of them.
    for (uint32_t simd : {2u, 8u, 0xAu, 0xFFu})
        EXPECT_TRUE(VANE::APP::KorvaneAppBase::meetsRequirements(simd)) << simd;
    // These values have neither of the two bits: 0x15 is 10101 in binary, so bits 0, 2 and 4 are
    // set and the check must still refuse it.
    for (uint32_t simd : {0u, 1u, 0x10u, 0x15u})
        EXPECT_FALSE(VANE::APP::KorvaneAppBase::meetsRequirements(simd)) << simd;
    // The title passed in appears inside the sentence, and the line breaks are part of the text,
    // so the comparison covers the layout of the message too.
    EXPECT_EQ(VANE::APP::KorvaneAppBase::requirementsMessage("Korvane2 - Quazar"),
              "Sorry, but your computer does not fulfill\nthe minimum requirements to run Korvane2 - "
              "Quazar.\nYou need a CPU that supports SSE or AltiVec.");
}

// Each guard is switched on alone and taken back before the next, so a silent block can be traced
// to one cause. The bypass cases come last and stay on, since nothing is rendered after them.
TEST(RenderGuards, MuteDisabledProcessingAndBypassDecideTheBlock)
{
    const uint32_t n = 64;
    // Two different non-zero levels: swapped channels, a copied channel and silence can all be
    // told apart in the output.
    const std::vector<float> left(n, 0.5f), right(n, -0.25f);
    Instance stereo(kStereo);
    Instance mono(kMono);
    ASSERT_TRUE(stereo.initialised && mono.initialised);
    // Exact comparison of floats is right here, because the expected samples are either zeros or
    // untouched copies of the input, never computed values.
    auto allAre = [](const std::vector<float>& c, float v) {
        return std::all_of(c.begin(), c.end(), [v](float s) { return s == v; });
    };

    stereo.process->setMute(true);
    auto out = stereo.render({left, right}, n);
    EXPECT_TRUE(allAre(out[0], 0.0f) && allAre(out[1], 0.0f)) << "host mute";
    stereo.process->setMute(false);

    // This mute is set on the interface rather than on the process, so it is a second way to
    // silence and is checked with the host's mute already off.
    stereo.process->getSynth()->doMute(true);
    out = stereo.render({left, right}, n);
    EXPECT_TRUE(allAre(out[0], 0.0f) && allAre(out[1], 0.0f)) << "interface muted";
    stereo.process->getSynth()->doMute(false);

    {
        // What another thread's mute, rate change or teardown holds: the
        // render never waits for it and outputs silence meanwhile.
        struct Busy : RTAS::Synth {
            using AB::InterfaceBase::BusyLock;
        };
        // Busy is never instantiated; its using-declaration just makes the lock type nameable from
        // here. The lock is held until the closing brace, so the bypass checks below run with the
        // interface free again.
        Busy::BusyLock busy(*stereo.process->getSynth());
        out = stereo.render({left, right}, n);
        EXPECT_TRUE(allAre(out[0], 0.0f) && allAre(out[1], 0.0f)) << "interface busy";
    }

    stereo.process->setBypass(true);
    out = stereo.render({left, right}, n);
    EXPECT_TRUE(allAre(out[0], 0.5f) && allAre(out[1], -0.25f)) << "stereo bypass: output j carries input j";

    // Only one input pointer exists in this call, so the second output has to be filled from input
    // 0; reading an input 1 would go past the end of the pointer list.
    mono.process->setBypass(true);
    out = mono.render({left}, n);
    EXPECT_TRUE(allAre(out[0], 0.5f) && allAre(out[1], 0.5f)) << "mono bypass: one input feeds both outputs";
}

namespace {

// The events the interface takes in for the next block of frames frames,
// as "type@position" (automation: "a<slot>=<value>@position", MIDI:
// "m<status>@position").
std::vector<std::string> blockEvents(RTAS::Synth& synth, uint32_t frames)
{
    // Starts the block in the interface, which must happen before the events are asked for. No
    // audio is rendered, so the events can be examined on their own.
    synth.prepareProcessAudio(frames);
    std::vector<std::string> events;
    AB::Event e;
    // Walks from one event position to the next instead of frame by frame. It ends when no later
    // position is reported or when the next one lies at or beyond the end of the block.
    for (int32_t at = 0; at >= 0 && at < int32_t(frames);) {
        // Reset for each position: if getNextEvent() stores no larger value, the loop ends below,
        // so it cannot circle on the same position.
        int32_t next = -1;
        while (synth.getNextEvent(at, &e, &next)) {
            // Events of other types are taken out of the queue but not listed. std::to_string
            // writes six decimals, so a value of 0.25 reads "0.250000", and the status byte
            // appears in decimal, so 0x90 reads "m144".
            if (e.type == AB::eEventAutomation)
                events.push_back("a" + std::to_string(e.index) + "=" + std::to_string(e.getDataFloat()) + "@" +
                                 std::to_string(e.position));
            else if (e.type == AB::eEventMidi)
                events.push_back("m" + std::to_string(e.data[0]) + "@" + std::to_string(e.position));
        }
        at = next > at ? next : -1;
    }
    // The buffer and the cursor into it are cleared together, so that nothing of this block shows
    // up in the next call and the cursor does not outlive the events.
    synth.getEventBuffer().removeAll();
    synth.getEventCursor() = nullptr;
    return events;
}

} // namespace

TEST(HostEvents, ControlChangesAndMidiArriveInTheBlockWhereTheHostPutThem)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    RTAS::Synth& synth = *instance.process->getSynth();
    // Control numbers start at 1 and automation slots at 0, so control 5 arrives as slot 4. A
    // control change is given no position and is expected at frame 0.
    instance.process->updateControlValue(5, HOSTLIB::doubleToLongControl(0.25));
    instance.process->updateControlValue(0, 0);   // no control 0
    instance.process->updateControlValue(551, 0); // past the list
    const uint8_t noteOn[3] = {0x90, 60, 100};
    // A one-byte real-time message placed between the two notes. The expected list has no "m248",
    // so it must not come through as a MIDI event, nor hold up the note after it.
    const uint8_t clock[1] = {0xF8};
    const uint8_t noteOff[3] = {0x80, 60, 0};
    instance.midi.add(10, noteOn, 3);
    instance.midi.add(20, clock, 1);
    // Frame 63 is the last one of the 64-frame block, the edge at which an event could slip into
    // the next block.
    instance.midi.add(63, noteOff, 3);
    const std::vector<std::string> events = blockEvents(synth, 64);
    const std::vector<std::string> wanted = {"a4=0.250000@0", "m144@10", "m128@63"};
    std::vector<std::string> seen;
    for (const std::string& e : events)
        if (e[0] == 'a' || e[0] == 'm')
            seen.push_back(e);
    EXPECT_EQ(seen, wanted);
    // Besides the event for the interface, the control itself has to hold the new value, in the
    // host's own long format.
    EXPECT_EQ(instance.process->getControl(5)->GetValue(), HOSTLIB::doubleToLongControl(0.25));
}

TEST(HostEvents, MidiOfABlockThePlugInCouldNotRenderArrivesAtTheNextBlocksStart)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    RTAS::Synth& synth = *instance.process->getSynth();
    const uint8_t programChange[2] = {0xC0, 4};
    const uint8_t noteOn[3] = {0x90, 60, 100};
    const std::vector<float> silence(64, 0.0f);
    // beginBlock() opens a new host block on the node, so events added before it belong to the
    // previous one. Calling it before each block's events is what makes the program change late
    // later on.
    instance.midi.beginBlock();
    instance.midi.add(40, programChange, 2);
    {
        // Another thread holds the interface (a rate change): the block is silent.
        struct Busy : RTAS::Synth {
            using AB::InterfaceBase::BusyLock;
        };
        Busy::BusyLock busy(synth);
        // The interface is locked, so the block cannot play the program change at frame 40, but it
        // still has to take the message off the node and keep it.
        instance.render({silence, silence}, 64);
    }
    instance.midi.beginBlock();
    instance.midi.add(10, noteOn, 3);
    // The late message (0xC0 is 192) has lost its place at 40 and comes at frame 0, ahead of the
    // new note, which keeps its own position 10.
    EXPECT_EQ(blockEvents(synth, 64), (std::vector<std::string>{"m192@0", "m144@10"}));
    // Taken once: the next block starts empty.
    instance.midi.beginBlock();
    EXPECT_TRUE(blockEvents(synth, 64).empty());
}

TEST(HostEvents, TheHostTransportBecomesTheTimeRecord)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    // Nothing has been set on the transport yet, so these are the defaults of HostTransport as
    // they come out of the conversion.
    AB::TimeInfo stopped;
    instance.process->getTimeInfo(stopped);
    EXPECT_EQ(stopped.tempo, 120.0f);
    EXPECT_EQ(stopped.numerator, 4);
    EXPECT_EQ(stopped.denominator, 4);
    EXPECT_EQ(stopped.flags & AB::TimeInfo::ePlaying, 0u);
    EXPECT_EQ(stopped.position.position, 0.0);

    instance.transport.tempo = 90.0;
    instance.transport.numerator = 6;
    instance.transport.denominator = 8;
    instance.transport.playing = true;
    // The host counts 960000 ticks to a quarter note. The record splits the same place into 7
    // beats and 120000 ticks, which means 240000 ticks to a beat: 480000 / 960000 * 240000 =
    // 120000.
    instance.transport.songTicks = 960000 * 7 + 480000; // 7.5 quarter notes
    AB::TimeInfo playing;
    instance.process->getTimeInfo(playing);
    EXPECT_EQ(playing.tempo, 90.0f);
    EXPECT_EQ(playing.numerator, 6);
    EXPECT_EQ(playing.denominator, 8);
    // Compares the whole flag word, so a missing flag fails and so does an additional one.
    EXPECT_EQ(playing.flags, AB::TimeInfo::ePlaying | AB::TimeInfo::eTimeSigValid | AB::TimeInfo::eCycleValid |
                                 AB::TimeInfo::eBarStartValid);
    EXPECT_EQ(playing.position.beats, 7);
    EXPECT_EQ(playing.position.ticks, 120000u);
    // Bars of 6/8 last 3 quarter notes: 7.5 lies in the bar that starts at 6.
    EXPECT_EQ(playing.barStart.position, 6.0);

    // The bar start has to be rounded down, not towards zero: a quarter note before the start is
    // -1, and with bars of 3 quarter notes its bar begins at -3. Truncation would give 0, which is
    // after the position.
    instance.transport.songTicks = -960000; // a quarter note before the song's start
    AB::TimeInfo preRoll;
    instance.process->getTimeInfo(preRoll);
    EXPECT_EQ(preRoll.barStart.position, -3.0);
}

// The interface's clock follows the host's transport block by block: a
// standing transport's tempo, metre and place reach it at the next block,
// also after something else read the record between blocks (an adaptor's
// event intake), and blocks of the same standing record leave it as it is.
TEST(HostEvents, TheClockFollowsAStandingTransportAtEveryBlock)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    // Fetched once and read after every block, so the test also relies on the interface keeping
    // the same clock object for its whole life.
    const AB::Transport* clock = instance.process->getSynth()->getClock();
    ASSERT_NE(clock, nullptr);
    const std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f));
    // The values are the state expected after the block. The changes add up, since all steps work
    // on one transport: the step with the new metre still expects tempo 90 and position 7.5 from
    // the steps before it.
    struct Step {
        const char* what;
        std::function<void(HOSTLIB::HostTransport&)> change;
        bool readBetween; // the record read again before the block
        float tempo;
        uint32_t numerator;
        bool running;
        double position;
    };
    const std::vector<Step> steps = {
        {"as the host starts", [](HOSTLIB::HostTransport&) {}, false, 120.0f, 4, false, 0.0},
        {"a new tempo", [](HOSTLIB::HostTransport& t) { t.tempo = 90.0; }, false, 90.0f, 4, false, 0.0},
        {"the same record", [](HOSTLIB::HostTransport&) {}, false, 90.0f, 4, false, 0.0},
        {"located", [](HOSTLIB::HostTransport& t) { t.songTicks = 960000 * 7 + 480000; }, false, 90.0f, 4, false, 7.5},
        {"a new metre",
         [](HOSTLIB::HostTransport& t) {
             t.numerator = 6;
             t.denominator = 8;
         },
         false, 90.0f, 6, false, 7.5},
        {"a tempo read between blocks", [](HOSTLIB::HostTransport& t) { t.tempo = 100.0; }, true, 100.0f, 6, false,
         7.5},
        {"located, read between blocks", [](HOSTLIB::HostTransport& t) { t.songTicks = 960000 * 2; }, true, 100.0f, 6,
         false, 2.0},
        {"playing", [](HOSTLIB::HostTransport& t) { t.playing = true; }, false, 100.0f, 6, true, 2.0},
        {"stopped where it was",
         [](HOSTLIB::HostTransport& t) {
             // Stopping sets the position explicitly to 2 quarter notes, so the expected 2.0 does
             // not depend on how far the clock ran in the playing block.
             t.playing = false;
             t.songTicks = 960000 * 2;
         },
         false, 100.0f, 6, false, 2.0},
        {"the same record again", [](HOSTLIB::HostTransport&) {}, false, 100.0f, 6, false, 2.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The order matters: change, optional extra read, then the block. The clock is looked at
        // after the block, because that is when the change must have reached it.
        instance.changeTransport(step.change, step.readBetween);
        instance.render(in, 64);
        EXPECT_EQ(clock->getTempo(), step.tempo);
        EXPECT_EQ(clock->getNumerator(), step.numerator);
        EXPECT_EQ(clock->isRunning(), step.running);
        // The host's song position advances over a playing block.
        if (!step.running) {
            EXPECT_EQ(clock->getPosition().position, step.position);
        }
    }
}

// The block's time record (what the rack reads) is the host's transport of
// that block, field for field: also when the record was read between blocks,
// when the transport comes back to one it had before, and block after block
// of a standing one (the block keeps the record it read while the host's is
// the same).
TEST(HostEvents, EveryBlocksTimeRecordIsTheHostsTransportOfThatBlock)
{
    Instance instance(kStereo);
    ASSERT_TRUE(instance.initialised);
    AB::InterfaceBase& synth = *instance.process->getSynth();
    const std::vector<std::vector<float>> in(2, std::vector<float>(32, 0.0f));
    const auto position = [](const AB::BeatTickTime& t) {
        return std::to_string(t.beats) + ":" + std::to_string(t.ticks) + "=" + std::to_string(t.position);
    };
    // Writes the record as text so that one comparison covers all fields and a failure shows them.
    // Text also makes the last steps work: a NaN is unequal to itself as a number, but its text is
    // the same on both sides.
    const auto fields = [&](const AB::TimeInfo& t) {
        return std::to_string(t.flags) + " " + position(t.position) + " " + position(t.barStart) + " " +
               std::to_string(t.tempo) + " " + position(t.cycleStart) + " " + position(t.cycleEnd) + " " +
               std::to_string(t.numerator) + "/" + std::to_string(t.denominator);
    };
    struct Step {
        const char* what;
        std::function<void(HOSTLIB::HostTransport&)> change;
        bool readBetween; // the record read again before the block
    };
    // A transport with its default values, like the one the instance begins with. The lambdas
    // capture it by value, and assigning it puts every field back at once, including metre and
    // cycle.
    const HOSTLIB::HostTransport start;
    const std::vector<Step> steps = {
        {"as the host starts", [](HOSTLIB::HostTransport&) {}, false},
        {"the same record", [](HOSTLIB::HostTransport&) {}, false},
        {"a new tempo", [](HOSTLIB::HostTransport& t) { t.tempo = 90.0; }, false},
        {"the same record again", [](HOSTLIB::HostTransport&) {}, false},
        {"located", [](HOSTLIB::HostTransport& t) { t.songTicks = 960000 * 7 + 480000; }, false},
        {"a new metre",
         [](HOSTLIB::HostTransport& t) {
             t.numerator = 6;
             t.denominator = 8;
         },
         false},
        {"a cycle",
         [](HOSTLIB::HostTransport& t) {
             t.cycleActive = true;
             t.cycleStartTicks = 960000 * 4;
             // The 2 extra host ticks are half a tick of the record, where one tick equals 4 of
             // the host's, so the end of the cycle does not fall on a whole record tick.
             t.cycleEndTicks = 960000 * 12 + 2;
         },
         false},
        {"a tempo read between blocks", [](HOSTLIB::HostTransport& t) { t.tempo = 100.0; }, true},
        {"the same record after a read", [](HOSTLIB::HostTransport&) {}, true},
        {"playing", [](HOSTLIB::HostTransport& t) { t.playing = true; }, false},
        {"playing on", [](HOSTLIB::HostTransport& t) { t.songTicks += 960000; }, false},
        {"back where it started", [start](HOSTLIB::HostTransport& t) { t = start; }, false},
        {"a bar before the song, read between", [](HOSTLIB::HostTransport& t) { t.songTicks = -960000 * 4; }, true},
        {"back where it started again", [start](HOSTLIB::HostTransport& t) { t = start; }, false},
        {"the same record at last", [](HOSTLIB::HostTransport&) {}, false},
        {"a tempo that is no number", [](HOSTLIB::HostTransport& t) { t.tempo = std::nan(""); }, false},
        {"the same tempo that is no number", [](HOSTLIB::HostTransport&) {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        instance.changeTransport(step.change, step.readBetween);
        instance.render(in, 32);
        // Read again from the transport the block was rendered with, giving the reference for the
        // record the interface kept for that block.
        AB::TimeInfo host;
        instance.process->getTimeInfo(host);
        EXPECT_EQ(fields(synth.getBlockTimeInfo()), fields(host));
    }
}

namespace {

// The product's module with every step logged before it runs.
class LoggingModule : public VANE::APP::KorvaneAppModuleKV {
public:
    // Entries are appended as the steps are called, so the vector gives their order; the test
    // compares it as a whole.
    std::vector<std::string> log;

// Each use defines one pair of overrides. The # operator turns the step's name into the logged
// text, and the qualified call goes to the product's module; an unqualified one would call the
// override itself without end. The ok argument is passed on unchanged.
#define KORVANE_LOGGED_STEP(init, deInit)                                                                            \
    bool init() override                                                                                             \
    {                                                                                                                \
        log.push_back(#init);                                                                                        \
        return KorvaneAppModuleKV::init();                                                                           \
    }                                                                                                                \
    void deInit(bool ok) override                                                                                    \
    {                                                                                                                \
        log.push_back(#deInit);                                                                                      \
        KorvaneAppModuleKV::deInit(ok);                                                                              \
    }
    KORVANE_LOGGED_STEP(gpInit, gpDeInit)
    KORVANE_LOGGED_STEP(uiaInit, uiaDeInit)
    KORVANE_LOGGED_STEP(xglInit, xglDeInit)
    KORVANE_LOGGED_STEP(dspInit, dspDeInit)
    KORVANE_LOGGED_STEP(mediaInit, mediaDeInit)
    KORVANE_LOGGED_STEP(xhlInit, xhlDeInit)
    KORVANE_LOGGED_STEP(appInit, appDeInit)
#undef KORVANE_LOGGED_STEP

    VANE::APP::KorvaneAppBase* createApplication() override
    {
        // Logged before the base class creates anything, so the entry marks where in the sequence
        // the application is made, namely after appInit.
        log.push_back("createApplication");
        return KorvaneAppModuleKV::createApplication();
    }
};

} // namespace

TEST(Startup, LibrariesStartInOrderAndEndInReverse)
{
    // The module is created directly here, past the instance count. A live instance would already
    // have the libraries running, and destroying this module would end them under it.
    ASSERT_EQ(StartupComponent::s_iInstanceCount, 0); // nothing runs now
    // Sets a value other than the expected one first, so that the 1 found below must come from
    // create() and not from a default or an earlier test.
    XGL::ButtonMenuControl::setDefaultPopupLocation(0);
    LoggingModule module;
    ASSERT_TRUE(module.create());
    EXPECT_TRUE(module.isApplicationAttached());
    EXPECT_EQ(XGL::ButtonMenuControl::getDefaultPopupLocation(), 1); // menus open below their buttons
    EXPECT_TRUE(XGL::Lib::isInitialized());
    module.destroy();
    EXPECT_FALSE(XGL::Lib::isInitialized());
    // Fifteen entries: seven starts, the creation of the application, and the seven ends mirroring
    // the starts. A later library may use an earlier one, so the order must not change on one side
    // only.
    EXPECT_EQ(module.log, (std::vector<std::string>{"gpInit", "uiaInit", "xglInit", "dspInit", "mediaInit", "xhlInit",
                                                    "appInit", "createApplication", "appDeInit", "xhlDeInit",
                                                    "mediaDeInit", "dspDeInit", "xglDeInit", "uiaDeInit",
                                                    "gpDeInit"}));
}

}  // namespace Startup_test
