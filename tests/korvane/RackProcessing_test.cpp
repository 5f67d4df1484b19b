// Audio rack processing: pieces cut at control-period boundaries, the
// controller-rate work in its order, skipped samples, meters, the swap fade,
// the double-rate path, exceptions from components.
#include "EngineFixture.h"

#include "src/components/Framework/NotificationQueue_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace RackProcessing_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// Writes what the rack makes it do into the log given to it: "cr <tag>" for a
// controller-rate call, the frame count of each piece, the skipped count the
// piece saw, and the auxiliary bus as the piece found it. It passes its input
// on (or throws when told).
struct ProbeData : HostInAudioData {
    int m_iTag = 0;
};
struct ProbeAU : AudioComponentAU<ProbeAU, ProbeData> {
    static inline CallLog* s_pLog = nullptr;
    static inline AUDIO::Rack* s_pRack = nullptr;
    static inline bool s_bThrow = false;
    static inline std::vector<int> s_aSkipped;
    static inline std::vector<int> s_aFrames;
    static inline float s_fInputPeak[2] = {0.0f, 0.0f};
    static inline std::vector<COMP::NotificationQueue*> s_aDeferring; // the thread's, each piece

    ControllerRateFunction getControllerRateFunction() const override { return &ProbeAU::onControlRate; }
    static void onControlRate(ComponentAudioData* data, AudioSystemData*)
    {
        s_pLog->add("cr " + std::to_string(static_cast<ProbeData*>(data)->m_iTag));
    }
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        if (s_bThrow)
            throw std::runtime_error("component failure");
        auto* d = static_cast<ProbeData*>(data);
        if (d->m_iTag == 1) {
            s_aFrames.push_back(frames);
            s_aDeferring.push_back(COMP::NotificationQueue::getDeferring());
            s_aSkipped.push_back(system->m_iSkipped);
            s_pLog->add(std::to_string(frames));
            // Every frame of the piece on both channels of the bus is clear,
            // whatever the last piece left there.
            for (int c = 0; c < 2; ++c) {
                float* aux = s_pRack->getAuxBus().getChannel(c);
                if (std::any_of(aux, aux + frames, [](float v) { return v != 0.0f; }))
                    s_pLog->add("aux not cleared");
                std::fill_n(aux, frames, 5.0f);
            }
            for (int c = 0; c < 2; ++c) {
                for (int i = 0; i < frames; ++i)
                    s_fInputPeak[c] = std::max(s_fInputPeak[c], std::fabs(system->m_ppInputs[c][system->m_iOffset + i]));
            }
        }
        for (int c = 0; c < 2; ++c)
            std::copy_n(d->m_pInputs[c], frames, d->m_pOutputs[c]);
        return frames;
    }
    void setTag(int tag) { m_aInternalCopy.m_iTag = tag; }
};
struct ProbeComponent : Component {
    explicit ProbeComponent(int tag) : m_iTag(tag) {}
    unsigned long getComponentsTableID() const override { return 19000; }
    ComponentAudio* createAudio() override
    {
        auto* unit = new ProbeAU();
        unit->setTag(m_iTag);
        return unit;
    }
    int m_iTag;
};

class RackProcessing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProbeAU::s_pLog = &m_db.log();
        ProbeAU::s_pRack = &m_db.audioRack();
        ProbeAU::s_bThrow = false;
        ProbeAU::s_aSkipped.clear();
        ProbeAU::s_aFrames.clear();
        ProbeAU::s_aDeferring.clear();
        ProbeAU::s_fInputPeak[0] = ProbeAU::s_fInputPeak[1] = 0.0f;
        insertIntoRack(m_db, new HostInComponent());
        insertIntoRack(m_db, new HostOutComponent());
        insertIntoRack(m_db, new ProbeComponent(1));
        insertIntoRack(m_db, new ProbeComponent(2));
        m_db.log().take();
    }
    AUDIO::Rack& rack() { return m_db.audioRack(); }
    TestDatabase m_db;
};

using Calls = std::vector<std::string>;

TEST_F(RackProcessing, AStretchIsCutAtControlPeriodBoundaries)
{
    HostBlock block(400);
    block.run(rack(), 0, 300);
    EXPECT_EQ(m_db.log().take(), (Calls{"cr 1", "cr 2", "modulation", "stompdesk", "128", "cr 1", "cr 2",
                                        "modulation", "stompdesk", "128", "cr 1", "cr 2", "modulation",
                                        "stompdesk", "44"}));
    block.run(rack(), 300, 100);
    EXPECT_EQ(m_db.log().take(), (Calls{"84", "cr 1", "cr 2", "modulation", "stompdesk", "16"}));
}

TEST_F(RackProcessing, QueuedEventsAreDrainedAtTheBoundary)
{
    m_db.audioClass().m_iQueued = 2;
    HostBlock block(128);
    block.run(rack());
    EXPECT_EQ(m_db.log().take(), (Calls{"cr 1", "cr 2", "modulation", "stompdesk", "events", "128"}));
    block.run(rack());
    EXPECT_EQ(m_db.log().take(), (Calls{"cr 1", "cr 2", "modulation", "stompdesk", "128"}));
}

TEST_F(RackProcessing, SkippedSamplesReachTheFirstPieceOnly)
{
    HostBlock block(300);
    AudioSystemData data = block.systemData(300);
    data.m_iSkipped = 768;
    rack().doAudio(&data);
    EXPECT_EQ(ProbeAU::s_aSkipped, (std::vector<int>{768, 0, 0}));
    EXPECT_EQ(data.m_iSkipped, 0);
}

TEST_F(RackProcessing, TheAuxiliaryBusIsClearedForEveryPiece)
{
    HostBlock block(512);
    block.run(rack());
    // Stretches of every length a vector of the clearing leaves a tail of,
    // shorter and longer ones after each other, pieces cut at a boundary.
    int offset = 0;
    for (int frames : {37, 90, 1, 3, 127, 128, 2, 126, 5, 64})
        block.run(rack(), (offset += frames) % 256, frames);
    const Calls calls = m_db.log().take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "aux not cleared"), 0);
}

TEST_F(RackProcessing, MetersKeepThePeaksOfInputAndOutput)
{
    AUDIO::Rack::PeakLevels& peaks = rack().getPeakLevels();
    float levels[4] = {};
    peaks.take(levels[0], levels[1], levels[2], levels[3]); // a reader
    peaks.reset();
    HostBlock stereo(256, 0.3f, 0.1f);
    stereo.in(1)[77] = -0.8f;
    stereo.run(rack());
    EXPECT_FLOAT_EQ(peaks.m_fInputLeft.load(), 0.3f);
    EXPECT_FLOAT_EQ(peaks.m_fInputRight.load(), 0.8f);
    EXPECT_GT(peaks.m_fOutputRight.load(), 0.7f);
    peaks.reset();
    HostBlock mono(128, 0.6f, 0.0f);
    mono.run(rack(), 0, 128, 1, 2); // one input channel raises both sides
    EXPECT_FLOAT_EQ(peaks.m_fInputLeft.load(), 0.6f);
    EXPECT_FLOAT_EQ(peaks.m_fInputRight.load(), 0.6f);
    // A NaN is passed over wherever it lies; the peak counts in the block's
    // last frames as in its first.
    for (int peakAt : {0, 5, 8, 11, 12}) {
        peaks.reset();
        HostBlock odd(13, 0.1f, -0.2f);
        odd.in(0)[(peakAt + 3) % 13] = NAN;
        odd.in(0)[peakAt] = -0.7f;
        odd.in(1)[12 - peakAt] = NAN;
        odd.run(rack());
        EXPECT_EQ(peaks.m_fInputLeft.load(), 0.7f) << peakAt;
        EXPECT_EQ(peaks.m_fInputRight.load(), 0.2f) << peakAt;
    }
}

// The peaks are measured while read: unread they are not, and a reading
// after a pause shows the peak of what played since, never one left from
// before the pause nor nothing.
TEST_F(RackProcessing, MetersMeasureWhileReadAndTheFirstReadingAfterAPauseIsCurrent)
{
    AUDIO::Rack::PeakLevels& peaks = rack().getPeakLevels();
    float inL = -1.0f, inR = -1.0f, outL = -1.0f, outR = -1.0f;
    HostBlock loud(256, 0.9f, -0.9f);
    loud.run(rack());
    EXPECT_EQ(peaks.m_fInputLeft.load(), 0.0f); // nobody reads: not measured
    EXPECT_FALSE(peaks.take(inL, inR, outL, outR));
    HostBlock quiet(256, 0.4f, 0.2f);
    quiet.run(rack());
    ASSERT_TRUE(peaks.take(inL, inR, outL, outR));
    EXPECT_EQ(inL, 0.4f);
    EXPECT_EQ(inR, 0.2f);
    EXPECT_GT(outL, 0.1f);

    // Read once more, then left unread for longer than the reader's window.
    loud.run(rack());
    const int windowFrames = int(m_db.getSampleRate() * AUDIO::Rack::PeakLevels::kReaderWindowSeconds);
    HostBlock silence(512, 0.0f, 0.0f);
    for (int played = 0; played <= windowFrames; played += silence.frames())
        silence.run(rack());
    loud.run(rack()); // unread: not measured
    EXPECT_FALSE(peaks.take(inL, inR, outL, outR));
    HostBlock now(128, -0.3f, 0.1f);
    now.run(rack());
    ASSERT_TRUE(peaks.take(inL, inR, outL, outR));
    EXPECT_EQ(inL, 0.3f);
    EXPECT_EQ(inR, 0.1f);
}

TEST_F(RackProcessing, OneFrameDuringAFadeMovesTheCountdownAtTheReachedGain)
{
    ASSERT_EQ(rack().getSwapCountdown(), -441);
    HostBlock block(1);
    block.run(rack());
    EXPECT_EQ(block.out(0)[0], 0.0f); // the fade-in starts from silence
    EXPECT_EQ(rack().getSwapCountdown(), -440);
    HostBlock next(1);
    next.run(rack());
    EXPECT_NEAR(next.out(0)[0], 0.5f / 441.0f, 1e-7f);
}

// Called without a deferral of the caller's, the rack defers its units'
// notifications to the Database's queue itself, for every piece, and leaves
// the thread as it found it; a caller that says it defers to that queue
// keeps its own deferral around the call.
TEST_F(RackProcessing, TheUnitsOfARackCallDeferTheirNotificationsToTheDatabasesQueue)
{
    COMP::NotificationQueue* queue = &m_db.getNotificationQueue();
    HostBlock block(300);
    block.run(rack());
    ASSERT_EQ(ProbeAU::s_aDeferring.size(), 3u);
    EXPECT_EQ(ProbeAU::s_aDeferring, std::vector<COMP::NotificationQueue*>(3, queue));
    EXPECT_EQ(COMP::NotificationQueue::getDeferring(), nullptr);

    ProbeAU::s_aDeferring.clear();
    AudioSystemData data = block.systemData(100);
    data.m_bDeferred = true;
    {
        const COMP::NotificationQueue::Deferral caller(*queue);
        rack().doAudio(&data);
        EXPECT_EQ(COMP::NotificationQueue::getDeferring(), queue);
    }
    EXPECT_EQ(ProbeAU::s_aDeferring, std::vector<COMP::NotificationQueue*>(ProbeAU::s_aDeferring.size(), queue));
    EXPECT_FALSE(ProbeAU::s_aDeferring.empty());
    EXPECT_EQ(COMP::NotificationQueue::getDeferring(), nullptr);
}

TEST_F(RackProcessing, AComponentsExceptionLeavesTheRackUsable)
{
    HostBlock block(256);
    ProbeAU::s_bThrow = true;
    EXPECT_THROW(block.run(rack()), std::runtime_error);
    EXPECT_EQ(COMP::NotificationQueue::getDeferring(), nullptr);
    ProbeAU::s_bThrow = false;
    block.run(rack());
    insertIntoRack(m_db, new GainStageComponent()); // a compile is not kept waiting
    EXPECT_FALSE(rack().isSwapPending());
}

// The double-rate path: the rack runs twice the host's frames, and a sine
// comes back at its level.
TEST_F(RackProcessing, HiResRunsTheRackAtTwiceTheRate)
{
    m_db.getSoundDatabase()->setHiResolutionMode(true);
    ASSERT_EQ(m_db.getSampleRate(), 88200.0f);
    HostBlock block(4096, 0.0f, 0.0f);
    for (int i = 0; i < block.frames(); ++i) {
        block.in(0)[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 44100.0f);
        block.in(1)[i] = block.in(0)[i];
    }
    ProbeAU::s_aFrames.clear();
    block.run(rack(), 0, 1000);
    block.run(rack(), 1000, 3096);
    int processed = 0;
    for (int frames : ProbeAU::s_aFrames)
        processed += frames;
    EXPECT_EQ(processed, 2 * 4096);
    double in = 0.0, out = 0.0;
    for (int i = 2048; i < 4096; ++i) {
        in += block.in(0)[i] * block.in(0)[i];
        out += block.out(0)[i] * block.out(0)[i];
    }
    EXPECT_NEAR(std::sqrt(out / in), 1.0, 0.02);
}

TEST_F(RackProcessing, HiResWithMonoChannels)
{
    m_db.getSoundDatabase()->setHiResolutionMode(true);
    HostBlock block(2048, 0.5f, 0.0f);
    block.run(rack(), 0, 2048, 1, 1);
    // Both channels of the rack's input carry the host's one channel; the
    // left channel of the rack's output comes back.
    EXPECT_GT(ProbeAU::s_fInputPeak[0], 0.45f);
    EXPECT_EQ(ProbeAU::s_fInputPeak[1], ProbeAU::s_fInputPeak[0]);
    EXPECT_NEAR(block.out(0)[2047], 0.5f, 0.01f);
    EXPECT_EQ(block.out(1)[2047], 0.0f);
    // Three input channels are not taken: the rack hears silence (once the
    // converter's memory of the signal before has passed).
    std::vector<float> third(2048, 0.5f);
    float* inputs[3] = {block.in(0).data(), block.in(1).data(), third.data()};
    float* outputs[2] = {block.out(0).data(), block.out(1).data()};
    AudioSystemData data;
    data.m_ppInputs = inputs;
    data.m_ppOutputs = outputs;
    data.m_iNumInputChannels = 3;
    data.m_iNumOutputChannels = 2;
    data.m_iFrames = 1024;
    rack().doAudio(&data);
    ProbeAU::s_fInputPeak[0] = ProbeAU::s_fInputPeak[1] = 0.0f;
    data.m_iOffset = 1024;
    data.m_iFrames = 1024;
    rack().doAudio(&data);
    EXPECT_EQ(ProbeAU::s_fInputPeak[0], 0.0f);
}

} // namespace

}  // namespace RackProcessing_test
