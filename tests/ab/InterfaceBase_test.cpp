/*
 * Checks the render adaptor from the host's side, with a pass-through instrument as a probe that
 * records what it was given. A test attaches the instrument, calls init, queues events or changes
 * masks, then renders and compares the host's output buffers with the instrument's records. Mask
 * changes and queued events take effect only at a render, so most assertions come in pairs around
 * one. Attaching has to come before init, which fails without an instrument, and deInit deletes
 * the instrument, so pointers to it end there. Failure paths are checked by the silence they write
 * and by the next block rendering normally.
 */
#include "ab/TestInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace InterfaceBase_test {

using namespace QZ::AB;
using korvane_test::PassThroughInstrument;
using korvane_test::TestInterface;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One block of host audio, with the channel pointer arrays that render takes. Inputs start at 0
// and outputs at -7, so a test that finds 0 in an output knows silence was written and not merely
// left there. The pointers refer into this object's own vectors: resizing a channel, or using a
// copy after the original is gone, would leave them dangling.
struct HostBuffers {
    explicit HostBuffers(uint32_t frames, uint32_t channels = 2)
        : in(channels, std::vector<float>(frames)), out(channels, std::vector<float>(frames, -7.0f))
    {
        for (uint32_t c = 0; c < channels; ++c) {
            inPtr.push_back(in[c].data());
            outPtr.push_back(out[c].data());
        }
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
};

// Gives the instrument its rates before init, so that init and the rate change both see them. With
// a rate set that lacks the host's rate, such as {48000} against 44100, the render has to convert;
// an empty set runs without conversion. The check is EXPECT because ASSERT can only be used in
// functions returning void.
std::unique_ptr<TestInterface> makeInterface(std::set<uint32_t> rates = {}, uint32_t hostRate = 44100)
{
    auto iface = std::make_unique<TestInterface>();
    iface->attachPassThrough()->rates = std::move(rates);
    EXPECT_TRUE(iface->init());
    iface->notifySampleRateChange(hostRate);
    return iface;
}

// Feeds a constant on both inputs and discards the output. It suits tests that look at the
// adaptor's state or the instrument's records, since the buffers are gone when it returns.
void renderOnce(TestInterface& iface, uint32_t frames, float value = 0.0f)
{
    HostBuffers hb(frames);
    for (auto& ch : hb.in)
        std::fill(ch.begin(), ch.end(), value);
    iface.render(hb.inPtr.data(), hb.outPtr.data(), frames);
}

} // namespace

TEST(InterfaceBase, InitNeedsAnInstrumentThatInitialises)
{
    // With nothing attached init fails, and it fails as well when the attached instrument refuses.
    TestInterface none;
    EXPECT_FALSE(none.init());
    TestInterface refusing;
    refusing.attachPassThrough()->initResult = false;
    EXPECT_FALSE(refusing.init());
    EXPECT_FALSE(refusing.isInitialised());

    TestInterface ok;
    PassThroughInstrument* inst = ok.attachPassThrough();
    ASSERT_TRUE(ok.init());
    EXPECT_TRUE(ok.isInitialised());
    EXPECT_TRUE(ok.isProcessingEnabled());
    EXPECT_EQ(inst->ioConfigChanges, 1u);
    // No host rate has been notified here, so 44100 is the rate the adaptor starts with, passed on
    // exactly once.
    EXPECT_EQ(inst->rateNotes, std::vector<uint32_t>{44100});
    // Without conversion the host writes straight into the instrument's arrays.
    EXPECT_EQ(ok.getHostInputArray(), &inst->getInputArray());
    EXPECT_EQ(ok.getHostOutputArray(), &inst->getOutputArray());
}

TEST(InterfaceBase, DeInitDeletesTheInstrumentAndDropsWaitingEvents)
{
    TestInterface iface;
    bool deleted = false;
    // The flag lives outside the instrument because the instrument no longer exists when it is
    // read.
    iface.attachPassThrough()->deleted = &deleted;
    ASSERT_TRUE(iface.init());
    iface.addEvent(Event(eEventAutomation));
    iface.addAutomationReport(3, 0.5f, eActionChange);
    iface.deInit();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(iface.isInitialised());
    EXPECT_EQ(iface.getInstrument(), nullptr);
    // A render after deInit outputs silence.
    HostBuffers hb(16);
    iface.render(hb.inPtr.data(), hb.outPtr.data(), 16);
    EXPECT_EQ(iface.silentRenders, 1u);
    // The buffer held -7 before the call, so 0 means the render wrote silence instead of returning
    // early.
    EXPECT_EQ(hb.out[0][3], 0.0f);
}

TEST(InterfaceBase, BusLayoutFromChannelFormats)
{
    // Host channels and bus format going in, expected channel count of each block coming out. A
    // last bus that is only partly filled is still built whole: 3 channels in format 2 give two
    // blocks of 2, four channels in all. Format 4 gives a block of 3 even for 2 host channels, and
    // format 0 gives no blocks.
    struct Case {
        uint32_t channels;
        int32_t format;
        std::vector<uint32_t> blocks;
    };
    const Case cases[] = {
        {2, 1, {1, 1}}, {2, 2, {2}}, {3, 2, {2, 2}}, {2, 4, {3}}, {8, 9, {8}}, {2, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, format " << c.format);
        TestInterface iface(c.channels, c.channels);
        iface.attachPassThrough()->busFormat = c.format;
        ASSERT_TRUE(iface.init());
        // The adaptor's own arrays and the instrument's have to agree on the layout.
        for (AudioBlockArray* a : {&iface.getOwnInputArray(), &iface.getOwnOutputArray(),
                                   &iface.instrument()->getInputArray()}) {
            ASSERT_EQ(a->getNumBlocks(), c.blocks.size());
            for (size_t i = 0; i < c.blocks.size(); ++i) {
                EXPECT_EQ(a->getBlock(uint32_t(i))->getNumChannels(), c.blocks[i]);
                EXPECT_EQ(a->getBlock(uint32_t(i))->getChannelLayout(), c.format);
            }
        }
        // There is one mask word per bus, so a layout without blocks has no words either.
        EXPECT_EQ(iface.getNumInputMaskWords(), c.blocks.size());
    }
}

TEST(InterfaceBase, MuteMasksReachTheBlocksAtTheNextRender)
{
    auto iface = makeInterface();
    // The reference stays in use across several renders, which works because nothing here sets up
    // the layout again.
    AudioBlock& in = *iface->instrument()->getInputArray().getBlock(0);
    iface->muteInputBusChannel(0, 1, true);
    // A set bit means muted: channel 1 is bit 1, so the word is 1 << 1 = 2. The state counter
    // tells that a change is waiting for the next render.
    EXPECT_EQ(iface->getInputMuteWord(0), 2);
    EXPECT_EQ(iface->getInputStateCounter(), 1);
    iface->muteInputBusChannel(0, 1, true); // already muted: no change
    EXPECT_EQ(iface->getInputStateCounter(), 1);
    EXPECT_EQ(in.getChannelMask(), 0xFFFC); // bits above the block's two channels
    renderOnce(*iface, 32);
    EXPECT_EQ(iface->getInputStateCounter(), 0);
    // The block's mask joins the unused upper bits with the mute word: 0xFFFC | 2 = 0xFFFE.
    // Channel 0 is still clear, so the block stays active.
    EXPECT_EQ(in.getChannelMask(), 0xFFFE);
    EXPECT_FALSE(in.isInactive());

    // This sets the last clear bit. With both channels masked, the whole block counts as inactive
    // after the render.
    iface->muteInputBusChannel(0, 0, true);
    renderOnce(*iface, 32);
    EXPECT_TRUE(in.isInactive());

    // Channel -1 addresses the whole bus, so one call takes the word from 3 back to 0.
    iface->muteInputBusChannel(0, -1, false);
    EXPECT_EQ(iface->getInputMuteWord(0), 0);
    renderOnce(*iface, 32);
    EXPECT_FALSE(in.isInactive());
    EXPECT_EQ(in.getChannelMask(), 0xFFFC);

    // Output side: the muted channel is not written by the pass-through.
    iface->muteOutputBusChannel(0, 0, true);
    HostBuffers hb(8);
    std::fill(hb.in[0].begin(), hb.in[0].end(), 0.5f);
    std::fill(hb.in[1].begin(), hb.in[1].end(), 0.25f);
    iface->render(hb.inPtr.data(), hb.outPtr.data(), 8);
    EXPECT_EQ(hb.out[1][4], 0.25f);
}

TEST(InterfaceBase, ConnectionsNotifyTheInstrument)
{
    auto iface = makeInterface();
    PassThroughInstrument* inst = iface->instrument();
    iface->connectInputBusChannel(0, -1, false);
    // Connect words are stored inverted: a set bit means disconnected. A fresh word of 0 is
    // therefore fully connected, and disconnecting the whole bus gives all ones, -1.
    EXPECT_EQ(iface->getInputConnectWord(0), -1);
    EXPECT_EQ(inst->ioStateChanges, 1u);
    // No change, but a change is still pending: the instrument hears again.
    iface->connectInputBusChannel(0, -1, false);
    // The repeated call leaves the counter at 1, although the instrument was notified a second
    // time.
    EXPECT_EQ(iface->getInputStateCounter(), 1);
    EXPECT_EQ(inst->ioStateChanges, 2u);
    renderOnce(*iface, 16);
    EXPECT_TRUE(inst->getInputArray().getBlock(0)->isInactive());
    // Applied: nothing pending, a repeated call does not notify.
    iface->connectInputBusChannel(0, -1, false);
    EXPECT_EQ(inst->ioStateChanges, 2u);
    iface->connectInputBusChannel(0, 1, true);
    // Connecting channel 1 clears bit 1 of the all-ones word: ~2 = -3.
    EXPECT_EQ(iface->getInputConnectWord(0), -3);
    iface->connectOutputBusChannel(0, 0, false);
    EXPECT_EQ(iface->getOutputConnectWord(0), 1);
}

TEST(InterfaceBase, OutOfRangeBusesAndChannelsAreIgnored)
{
    auto iface = makeInterface();
    // Shifting a 32-bit value by 32 or more is undefined in C++. On a machine that takes the count
    // modulo 32, channel 33 would hit channel 1, so these have to be rejected before the shift.
    for (int32_t channel : {32, 33, 40, 1000}) {
        iface->muteInputBusChannel(0, channel, true);
        iface->connectOutputBusChannel(0, channel, false);
    }
    iface->muteInputBusChannel(1, 0, true);
    iface->muteOutputBusChannel(99, -1, true);
    iface->connectInputBusChannel(5, 0, false);
    EXPECT_EQ(iface->getInputMuteWord(0), 0);
    EXPECT_EQ(iface->getOutputConnectWord(0), 0);
    EXPECT_EQ(iface->getInputStateCounter(), 0);
    EXPECT_EQ(iface->getOutputStateCounter(), 0);
    // Channel 31 is the highest bit of the word.
    iface->muteInputBusChannel(0, 31, true);
    // Bit 31 is the sign bit of the signed word, hence the cast. The bus has only two channels, so
    // the limit on a channel number is the width of the word, not the size of the block.
    EXPECT_EQ(uint32_t(iface->getInputMuteWord(0)), 0x80000000u);
}

TEST(InterfaceBase, MaskWordsSurviveALayoutWithMoreBuses)
{
    TestInterface iface(2, 2);
    PassThroughInstrument* inst = iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    iface.muteInputBusChannel(0, 1, true);
    // The instrument now asks for a different layout, but it takes effect only when setupIO runs.
    inst->busFormat = 1; // now two mono buses
    iface.setupIO();
    ASSERT_EQ(iface.getNumInputMaskWords(), 2u);
    // Word 0 keeps its bit 1 even though its bus is now mono, and the word added for the second
    // bus starts unmuted.
    EXPECT_EQ(iface.getInputMuteWord(0), 2);
    EXPECT_EQ(iface.getInputMuteWord(1), 0);
}

TEST(InterfaceBase, ClippingLeavesMaskedChannelsAlone)
{
    auto iface = makeInterface();
    iface->enableClipping(true);
    iface->muteInputBusChannel(0, 1, true);
    iface->muteOutputBusChannel(0, 1, true);
    HostBuffers hb(3);
    const float values[3] = {1.5f, -2.0f, 0.3f};
    for (int c = 0; c < 2; ++c)
        std::copy(values, values + 3, hb.in[c].begin());
    // Out-of-range values in the masked output make an unwanted clip visible: it would turn 1.5
    // into 1.0 and -2.0 into -1.0, while silencing would leave zeros.
    std::copy(values, values + 3, hb.out[1].begin()); // what the masked channel holds
    iface->render(hb.inPtr.data(), hb.outPtr.data(), 3);
    // The open channel is limited to the range -1 to 1, and 0.3 passes unchanged.
    EXPECT_EQ(hb.out[0], (std::vector<float>{1.0f, -1.0f, 0.3f}));
    EXPECT_EQ(hb.out[1], (std::vector<float>{1.5f, -2.0f, 0.3f}));
}

TEST(InterfaceBase, EventsOfARenderAreClearedAndTheCursorReset)
{
    auto iface = makeInterface();
    Event e(eEventAutomation);
    e.position = 5;
    e.index = 2;
    iface->addEvent(e);
    renderOnce(*iface, 64);
    PassThroughInstrument* inst = iface->instrument();
    ASSERT_EQ(inst->events.size(), 1u);
    EXPECT_EQ(inst->events[0].event.type, eEventAutomation);
    EXPECT_EQ(inst->events[0].event.position, 5u);
    EXPECT_EQ(inst->events[0].event.index, 2u);
    EXPECT_TRUE(iface->getEventBuffer().isEmpty());
    EXPECT_EQ(iface->getEventCursor(), nullptr);
    renderOnce(*iface, 64);
    // The instrument's list grows over all renders, so a count still at 1 means the second block
    // did not deliver the event again.
    EXPECT_EQ(inst->events.size(), 1u);
}

TEST(InterfaceBase, AFailingRenderIsSilentAndReleasesTheInterface)
{
    // Without and with conversion: nothing leaves the render, the block is
    // silent, its events are gone and the next render runs normally.
    for (std::set<uint32_t> rates : {std::set<uint32_t>{}, std::set<uint32_t>{48000}}) {
        // In the second pass the host runs at 44100 and the instrument accepts only 48000, so the
        // exception has to travel through the conversion path.
        auto iface = makeInterface(rates);
        PassThroughInstrument* inst = iface->instrument();
        inst->throwInRender = true;
        Event e(eEventAutomation);
        iface->addEvent(e);
        HostBuffers hb(64);
        for (auto& ch : hb.in)
            std::fill(ch.begin(), ch.end(), 0.5f);
        EXPECT_NO_THROW(iface->render(hb.inPtr.data(), hb.outPtr.data(), 64));
        EXPECT_EQ(hb.out[0], std::vector<float>(64, 0.0f));
        EXPECT_EQ(hb.out[1], std::vector<float>(64, 0.0f));
        EXPECT_TRUE(iface->getEventBuffer().isEmpty());
        EXPECT_EQ(iface->getEventCursor(), nullptr);
        inst->throwInRender = false;
        iface->render(hb.inPtr.data(), hb.outPtr.data(), 64);
        // The instrument's count leaves out the render that threw, so 1 is the block after it.
        EXPECT_EQ(inst->renders, 1u);
        EXPECT_EQ(iface->silentRenders, 0u); // the lock was free again
    }
}

TEST(InterfaceBase, EventOrderAtEqualPositions)
{
    auto iface = makeInterface();
    // The OR keeps whatever the filter already lets through and adds the clock events.
    iface->setEventFilter(iface->getEventFilter() | InterfaceBase::eFilterClock);
    iface->timeInfo.flags = TimeInfo::ePlaying;
    iface->timeInfo.tempo = 100.0f;
    Event posted(eEventAutomation);
    // The posted event is queued before the MIDI event is set up, yet arrives after it: at equal
    // positions the source decides, not the order of the calls.
    iface->addEvent(posted);
    Event midi(eEventMidi);
    midi.data[0] = 0x90;
    iface->hostMidi.push_back(midi);
    renderOnce(*iface, 64);
    const auto& seen = iface->instrument()->events;
    // Guards the five index accesses below; the test leaves room for later events.
    ASSERT_GE(seen.size(), 5u);
    // Clock events first (tempo, song position, clock), then host MIDI, then posted.
    EXPECT_EQ(seen[0].event.type, eEventTempo);
    EXPECT_EQ(seen[1].event.data[0], 0xF2);
    EXPECT_EQ(seen[2].event.data[0], 0xF8);
    EXPECT_EQ(seen[3].event.data[0], 0x90);
    EXPECT_EQ(seen[4].event.type, eEventAutomation);
}

TEST(InterfaceBase, LoadEstimate)
{
    // The estimate scales the time per frame by rate x 110 / 1e9. At 44100 Hz that is 0.004851,
    // and 1000000 ns / 441 frames x 0.004851 = 11, of which a single block contributes 0.3.
    TestInterface iface;
    // 1 ms for 441 frames at 44100 Hz (10 ms): 0.1 x 110 x 0.3.
    iface.accumulateLoad(1000000, 441);
    EXPECT_NEAR(iface.getCPULoad(), 3.3f, 1e-4);
    // Each block takes 20 ms for 10 ms of audio, a raw value of 220. Since the estimate is
    // smoothed, it takes repeated blocks to climb to its cap of 100.
    for (int i = 0; i < 100; ++i)
        iface.accumulateLoad(20000000, 441);
    EXPECT_EQ(iface.getCPULoad(), 100.0f);
    // A block of no frames leaves the estimate alone.
    iface.accumulateLoad(5000000, 0);
    EXPECT_EQ(iface.getCPULoad(), 100.0f);
    iface.notifySampleRateChange(48000);
    EXPECT_FLOAT_EQ(iface.getLoadScale(), float(48000 * 110 / 1e9));
}

TEST(InterfaceBase, RendersThatTakeTwiceTheirBlocksDurationRaiseTheEstimateToTheOverloadBound)
{
    // 44 frames at 44100 Hz last about 1 ms; each render keeps the core busy
    // for 2, over more than the render clock's first measuring stretch.
    auto iface = makeInterface();
    iface->instrument()->busyNanoseconds = 2'000'000;
    for (int i = 0; i < 40; ++i)
        renderOnce(*iface, 44);
    // This runs on real time, so the test asks for a lower bound and not for the exact cap.
    EXPECT_GE(iface->getCPULoad(), 95.0f);
}

TEST(InterfaceBase, EveryRenderHandsItsInstrumentTheHostsTimeRecordOfThatBlockAndItsStart)
{
    auto iface = std::make_unique<TestInterface>();
    PassThroughInstrument* inst = iface->attachPassThrough();
    ASSERT_TRUE(iface->init());
    iface->notifySampleRateChange(44100);
    iface->timeInfo.tempo = 100.0f;
    renderOnce(*iface, 32);
    // The host moves its transport between two blocks: the next block's
    // record is the new one, not the one the last block kept.
    iface->timeInfo.tempo = 140.0f;
    iface->timeInfo.flags = TimeInfo::ePlaying | TimeInfo::eTimeSigValid;
    iface->timeInfo.position.position = 3.5;
    iface->timeInfo.numerator = 7;
    iface->timeInfo.denominator = 8;
    renderOnce(*iface, 32);
    // Nothing changes before this third render, so it has to receive the same record as the
    // second.
    renderOnce(*iface, 32);
    ASSERT_EQ(inst->timeInfos.size(), 3u);
    EXPECT_EQ(inst->timeInfos[0].tempo, 100.0f);
    // Only the tempo was set before the first block; no flags and a numerator of 4 are what the
    // record starts with.
    EXPECT_EQ(inst->timeInfos[0].flags, 0u);
    EXPECT_EQ(inst->timeInfos[0].numerator, 4);
    for (size_t i : {1, 2}) {
        EXPECT_EQ(inst->timeInfos[i].tempo, 140.0f);
        EXPECT_EQ(inst->timeInfos[i].flags, TimeInfo::ePlaying | TimeInfo::eTimeSigValid);
        EXPECT_EQ(inst->timeInfos[i].position.position, 3.5);
        EXPECT_EQ(inst->timeInfos[i].numerator, 7);
        EXPECT_EQ(inst->timeInfos[i].denominator, 8);
    }
    // Each render's start is its own, on the monotonic clock.
    ASSERT_EQ(inst->renderStarts.size(), 3u);
    EXPECT_GT(inst->renderStarts[0], 0);
    EXPECT_GT(inst->renderStarts[1], inst->renderStarts[0]);
    EXPECT_GT(inst->renderStarts[2], inst->renderStarts[1]);
}

TEST(InterfaceBase, MuteCounts)
{
    auto iface = makeInterface();
    // An unmute without a matching mute leaves the count at 0. If it went to -1, the next mute
    // would only bring it back to 0 and not silence anything.
    iface->doMute(false);
    EXPECT_EQ(iface->getMuteCount(), 0);
    iface->doMute(true);
    iface->doMute(true);
    iface->doMute(false);
    // Mutes nest: two on and one off leave one in force, so the render below is silent and never
    // reaches the instrument.
    EXPECT_EQ(iface->getMuteCount(), 1);
    HostBuffers hb(8);
    iface->render(hb.inPtr.data(), hb.outPtr.data(), 8);
    EXPECT_EQ(iface->silentRenders, 1u);
    EXPECT_EQ(iface->instrument()->renders, 0u);
    iface->doMute(false);
    iface->render(hb.inPtr.data(), hb.outPtr.data(), 8);
    EXPECT_EQ(iface->instrument()->renders, 1u);
}

TEST(InterfaceBase, AutomationReportsReachTheHostOnIdle)
{
    auto iface = makeInterface();
    iface->addAutomationReport(4, 0.0f, eActionTouch);
    iface->addAutomationReport(4, 0.7f, eActionChange);
    iface->addAutomationReport(4, 0.0f, eActionRelease);
    // A value outside the known actions is dropped, so four calls yield three reports.
    iface->addAutomationReport(4, 0.0f, eAutomationAction(9));
    iface->reportNonGUIAutomation(); // switch off: they wait
    EXPECT_TRUE(iface->reports.empty());
    iface->enableAutomationReports(true);
    iface->reportNonGUIAutomation();
    ASSERT_EQ(iface->reports.size(), 3u);
    // Touch, change and release arrive as kinds 1, 2 and 3, in the order they were queued.
    EXPECT_EQ(iface->reports[0].kind, 1);
    EXPECT_EQ(iface->reports[1].kind, 2);
    EXPECT_EQ(iface->reports[1].value, 0.7f);
    EXPECT_EQ(iface->reports[2].kind, 3);
    for (const auto& r : iface->reports) {
        EXPECT_EQ(r.index, 4u);
        EXPECT_EQ(r.thread, eThreadUI);
    }
}

TEST(InterfaceBase, ResetDiscardsWaitingEvents)
{
    auto iface = makeInterface();
    iface->addEvent(Event(eEventAutomation));
    iface->addAutomationReport(1, 0.5f, eActionChange);
    iface->resetAutomationEventStacks();
    // The switch goes on after the reset, so an empty list means the reports were discarded and
    // not just held back.
    iface->enableAutomationReports(true);
    iface->reportNonGUIAutomation();
    EXPECT_TRUE(iface->reports.empty());
    iface->setEventFilter(0); // no clock events either
    renderOnce(*iface, 16);
    EXPECT_TRUE(iface->instrument()->events.empty());
}

TEST(InterfaceBase, VendorProperties)
{
    TestInterface iface;
    // Start values that differ from the expected results show whether the call wrote them.
    // Property 0 exists with size 0 and a cleared flag; for unknown properties the size stays at
    // 99.
    uint32_t size = 99;
    bool flag = true;
    EXPECT_TRUE(iface.getVendorSpecificPropertyInfo(0, size, flag));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(flag);
    size = 99;
    EXPECT_FALSE(iface.getVendorSpecificPropertyInfo(1, size, flag));
    EXPECT_FALSE(iface.getVendorSpecificPropertyInfo(2, size, flag));
    EXPECT_EQ(size, 99u);
    unsigned char record[16] = {1};
    EXPECT_TRUE(iface.getVendorSpecificProperty(0, record));
    EXPECT_FALSE(iface.getVendorSpecificProperty(1, record));
    EXPECT_FALSE(iface.setVendorSpecificProperty(1, record, 0));
    EXPECT_FALSE(iface.setVendorSpecificProperty(1, record, 16));
    EXPECT_EQ(record[0], 1);
}

TEST(InterfaceBase, OverloadDetectionSwitch)
{
    TestInterface iface;
    iface.overloadCount() = 5;
    iface.enableOverloadDetection(true, 95.0f);
    EXPECT_TRUE(iface.isOverloadDetection());
    // Switching detection on clears the count. Calling it again while it is on only moves the
    // threshold, so the 3 set below survives.
    EXPECT_EQ(iface.overloadCount(), 0);
    iface.overloadCount() = 3;
    iface.enableOverloadDetection(true, 90.0f);
    EXPECT_EQ(iface.overloadCount(), 3);
    EXPECT_EQ(iface.getOverloadThreshold(), 90.0f);
}

// A host may hand new buffers every block, the same buffer for an input
// and its output (processing in place), or go back to buffers it used
// before: every block reads and writes exactly the buffers of its call.
TEST(InterfaceBase, EveryBlockRunsOnTheBuffersItsHostHandsIt)
{
    // out = 2 in + 1, each sample read before it is written.
    class Doubling : public PassThroughInstrument {
    public:
        using PassThroughInstrument::PassThroughInstrument;
        // Each sample depends only on the input sample at the same index, so the result is the
        // same when input and output share a buffer.
        void processAudio() override
        {
            for (uint32_t b = 0; b < m_outputs.getNumBlocks(); ++b) {
                AudioBlock& out = *m_outputs.getBlock(b);
                const AudioBlock& in = *m_inputs.getBlock(b);
                for (uint32_t c = 0; c < out.getNumChannels(); ++c)
                    for (uint32_t i = 0; i < m_outputs.getFrames(); ++i)
                        out.getChannel(c)[i] = 2.0f * in.getChannel(c)[i] + 1.0f;
            }
        }
    };
    constexpr uint32_t kFrames = 32;
    TestInterface iface;
    // The adaptor tears the instrument down when it goes out of scope, so the test does not delete
    // it.
    iface.attachInstrument(new Doubling(&iface));
    ASSERT_TRUE(iface.init());
    // Six buffers; each block's input, output, and a check of every buffer.
    std::vector<std::vector<float>> buffers(6, std::vector<float>(kFrames));
    // Indices into the six buffers, one per channel.
    struct Block {
        int in[2];
        int out[2];
    };
    const Block blocks[] = {
        {{0, 1}, {2, 3}}, // separate buffers
        {{4, 5}, {0, 1}}, // new inputs, outputs where the inputs were
        {{2, 3}, {2, 3}}, // in place
        {{4, 5}, {4, 5}}, // in place, other buffers
        {{0, 1}, {2, 3}}, // the first buffers again
        {{2, 3}, {0, 1}}, // input and output swapped
    };
    float value = 0.0f;
    for (const Block& block : blocks) {
        // A new level for each block exposes samples left over from an earlier one.
        value += 1.0f;
        // Each buffer gets its own filler, so a stray write, or a read from the wrong buffer,
        // shows up in the comparison.
        for (size_t k = 0; k < buffers.size(); ++k)
            std::fill(buffers[k].begin(), buffers[k].end(), -100.0f - float(k));
        for (int c = 0; c < 2; ++c)
            std::fill(buffers[block.in[c]].begin(), buffers[block.in[c]].end(), value + 0.5f * float(c));
        float* in[2] = {buffers[block.in[0]].data(), buffers[block.in[1]].data()};
        float* out[2] = {buffers[block.out[0]].data(), buffers[block.out[1]].data()};
        ASSERT_TRUE(iface.renderHostBlock(in, out, kFrames));
        for (size_t k = 0; k < buffers.size(); ++k) {
            // A buffer the block does not use keeps its filler. The output check comes after the
            // input check because in place the output wins: in the third block, buffer 2 goes from
            // 3 to 7 and buffer 3 from 3.5 to 8.
            float expected = -100.0f - float(k);
            for (int c = 0; c < 2; ++c) {
                if (block.in[c] == int(k))
                    expected = value + 0.5f * float(c);
                if (block.out[c] == int(k))
                    expected = 2.0f * (value + 0.5f * float(c)) + 1.0f;
            }
            EXPECT_EQ(buffers[k], std::vector<float>(kFrames, expected)) << "block " << value << " buffer " << k;
        }
    }
}

TEST(InterfaceBase, AnEventIntakeThatThrowsSilencesTheBlockAndFreesTheInterface)
{
    // Throws after it has already put a note into the event buffer, so the failure leaves a partly
    // filled buffer that the render has to clear.
    class ThrowingIntake : public TestInterface {
    public:
        bool failIntake = true;
        void prepareProcessAudio(uint32_t frames) override
        {
            getEventBuffer().insertMidiEvent(0, 0x90, 60, 100);
            if (failIntake)
                throw std::runtime_error("host MIDI unreadable");
            TestInterface::prepareProcessAudio(frames);
        }
    };
    ThrowingIntake iface;
    PassThroughInstrument* inst = iface.attachPassThrough();
    ASSERT_TRUE(iface.init());
    HostBuffers hb(64);
    for (auto& ch : hb.in)
        std::fill(ch.begin(), ch.end(), 0.5f);
    EXPECT_FALSE(iface.renderHostBlock(hb.inPtr.data(), hb.outPtr.data(), 64));
    EXPECT_EQ(hb.out[0], std::vector<float>(64, 0.0f));
    EXPECT_EQ(hb.out[1], std::vector<float>(64, 0.0f));
    EXPECT_TRUE(iface.getEventBuffer().isEmpty());
    // The failure came before the instrument's turn, so it never ran.
    EXPECT_EQ(inst->renders, 0u);

    // The lock was released: the next block renders, without the failed
    // block's event.
    iface.failIntake = false;
    EXPECT_TRUE(iface.renderHostBlock(hb.inPtr.data(), hb.outPtr.data(), 64));
    EXPECT_EQ(hb.out[0][10], 0.5f);
    // The second intake inserts its own note. Had the failed block's note survived, there would be
    // two.
    ASSERT_EQ(inst->events.size(), 1u);
    EXPECT_EQ(inst->events[0].renderIndex, 0u);
}

TEST(InterfaceBase, TheAdaptorTearsTheInstrumentDownWhileItStillAnswers)
{
    // The instrument's teardown reports to the host through the adaptor.
    struct Teardown {
        bool deInitCalled = false;
        int32_t busyDuringDeInit = 0;
    };
    class ReportingInstrument : public PassThroughInstrument {
    public:
        // Keeps a reference to the record, which therefore has to outlive the instrument; the
        // record is read after the instrument is gone.
        ReportingInstrument(InterfaceBase* interface, Teardown& seen) : PassThroughInstrument(interface), m_seen(seen) {}
        void deInit() override
        {
            m_seen.deInitCalled = true;
            m_seen.busyDuringDeInit = m_pInterface->getBusyCount();
            // Calls back into the adaptor in the middle of its teardown. The adaptor has to be
            // complete at this point, as the call ends in a report to the host.
            m_pInterface->releaseAutomationParameter(4, eThreadUI);
        }
        Teardown& m_seen;
    };

    // An adaptor that tears down from its own destructor: the report reaches
    // it, under the busy count.
    Teardown seen;
    std::vector<TestInterface::Report> reports;
    {
        TestInterface iface;
        iface.attachInstrument(new ReportingInstrument(&iface, seen));
        ASSERT_TRUE(iface.init());
        iface.deInit();
        // The reports belong to the adaptor, so they are copied after deInit has produced them and
        // before the scope destroys it.
        reports = iface.reports;
    }
    EXPECT_TRUE(seen.deInitCalled);
    EXPECT_GE(seen.busyDuringDeInit, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, 3);

    // An adaptor that never calls deInit: the base destructor does not reach
    // into the instrument after the adaptor is gone (that call would land in
    // the base's pure virtual operations); the instrument stays the caller's.
    Teardown forgotten;
    auto* forgetful = new TestInterface;
    // Turns off the teardown in the test adaptor's destructor, which leaves only the base
    // destructor to run.
    forgetful->tearDownOnDestruction = false;
    auto* instrument = new ReportingInstrument(forgetful, forgotten);
    forgetful->attachInstrument(instrument);
    ASSERT_TRUE(forgetful->init());
    delete forgetful;
    EXPECT_FALSE(forgotten.deInitCalled);
    // Without deInit nobody else deletes the instrument. Its pointer to the adaptor is dangling by
    // now, so its destructor must not use it.
    delete instrument;
}

}  // namespace InterfaceBase_test
