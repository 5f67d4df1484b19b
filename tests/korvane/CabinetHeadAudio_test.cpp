// The cabinet head's audio unit: its parameters, pass-through, master-volume
// learning, the search for the amplifier above and the speaker load it hands
// over.
#include "CabinetRig.h"

#include "src/components/AC30/AC30AudioData_COMP.h"
#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Bassman/BassmanAudioData_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/Fender/FenderAudioData_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/Rectifier/RectifierAudioData_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/Zedo800/Zedo800AudioData_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zeruz/ZeruzAudioData_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CabinetHeadAudio_test {

using namespace korvane_test;
using QZ::DSP::VaneCabinet;

namespace {

// A head whose cabinet is the D.I. box at 0 dB, centred: the head's output
// is half the input's sum, three samples late.
CabinetHead* diHead(CabinetRig& rig)
{
    CabinetHead* head = rig.addHead();
    setParameter(head->getCabinets().front(), "Cabinet", 25);
    rig.silence(40);
    return head;
}

std::vector<float> sine(size_t n, float amplitude, double freq = 441.0)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * freq * i / 44100.0));
    return v;
}

float peakOf(const std::vector<float>& v, size_t from = 0, size_t to = ~size_t(0))
{
    float p = 0.0f;
    for (size_t i = from; i < v.size() && i < to; ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

float masterVolume(CabinetHead* head) { return parameterValue<float>(head, "Master Volume"); }

} // namespace

TEST(CabinetHeadAudio, ItsThreeParameters)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    ComponentAudio* unit = head->getAudio();
    EXPECT_EQ(unit->getParameterCollection().size(), 3u);

    ParameterBase* onOff = unit->findParameterByID("Pwr");
    ASSERT_NE(onOff, nullptr);
    EXPECT_STREQ(onOff->getDisplayName(), "On/Off");
    EXPECT_TRUE(onOff->hasFlag(ParameterBase::kSwitch));

    ParameterBase* master = unit->findParameterByID("MV");
    ASSERT_NE(master, nullptr);
    EXPECT_STREQ(master->getDisplayName(), "Master Volume");
    EXPECT_FLOAT_EQ(masterVolume(head), 1.0f);
    EXPECT_TRUE(master->hasFlag(ParameterBase::kSaved));
    EXPECT_TRUE(master->hasFlag(ParameterBase::kAutomatable));
    std::string text;
    master->getValueToText()(0.0f, text, head);
    EXPECT_EQ(text, "-30.0dB");
    text = "kept";
    CabinetHeadAudio::getMasterVolumeString(0.5f, text, nullptr);
    EXPECT_EQ(text, "kept");

    ParameterBase* learn = unit->findParameterByID("LL");
    ASSERT_NE(learn, nullptr);
    EXPECT_STREQ(learn->getDisplayName(), "Learn Volume");
    EXPECT_FALSE(learn->hasFlag(ParameterBase::kSaved));
    EXPECT_FALSE(learn->hasFlag(ParameterBase::kAutomatable));
    EXPECT_TRUE(learn->hasFlag(ParameterBase::kSwitch));
    EXPECT_TRUE(learn->hasFlag(ParameterBase::kNoModulation));
    EXPECT_EQ(learn->getVersionStamp(), 503021648u);
    EXPECT_EQ(master->getVersionStamp(), 0u);
}

TEST(CabinetHeadAudio, PassesThroughWithoutLatencyWhenNoCabinetIsActive)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* second = rig.addCabinet();
    setParameter(head, "Master Volume", 0.0f); // -30 dB: would show if the kernel ran
    head->getCabinets().front()->suspend();
    second->suspend();
    rig.compile();
    rig.silence(40); // past the suspensions' fades and the rack's fade after the compile
    const std::vector<float> in = sine(512, 0.7f);
    const auto out = rig.run(in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i]) << i;
}

TEST(CabinetHeadAudio, MasterVolumeSetsTheLevel)
{
    CabinetRig rig;
    CabinetHead* head = diHead(rig);
    setParameter(head, "Master Volume", 0.5f); // -15 dB
    rig.silence(20);
    const auto out = rig.run(std::vector<float>(256, 1.0f));
    EXPECT_NEAR(20.0 * std::log10(out.back() / 0.5), -15.0, 0.05);
    // Out of range and broken values are limited.
    setParameter(head, "Master Volume", 7.0f);
    EXPECT_FLOAT_EQ(headData(head).getMasterVol(), 1.0f);
    headData(head).setMasterVol(std::nanf(""));
    EXPECT_EQ(headData(head).getMasterVol(), 0.0f);
}

TEST(CabinetHeadAudio, LearningLowersTheMasterToTheLoudestPeak)
{
    struct Case {
        float startVolume;
        float outputPeak; // of the head at 0 dB
        float learned;
    };
    // 1 + log10(0.501 / 1.002) x 2/3 = 0.7993; quiet signals keep 0 dB,
    // even when learning started from a lower master.
    const Case cases[] = {{1.0f, 1.002f, 0.79934f}, {1.0f, 0.5f, 1.0f}, {0.3f, 0.45f, 1.0f}};
    for (const Case& c : cases) {
        CabinetRig rig;
        CabinetHead* head = diHead(rig);
        setParameter(head, "Master Volume", c.startVolume);
        rig.silence(20);
        setParameter(head, "Learn Volume", true);
        EXPECT_FLOAT_EQ(masterVolume(head), 1.0f);
        // The D.I. gives half the input's sum.
        rig.run(sine(44100 * 5 + 256, 2.0f * c.outputPeak));
        EXPECT_FALSE(parameterValue<bool>(head, "Learn Volume")) << "ends after 5 s";
        EXPECT_NEAR(masterVolume(head), c.learned, 2e-4f) << c.outputPeak;
        // Master changes from the user count again.
        setParameter(head, "Master Volume", 0.25f);
        EXPECT_FLOAT_EQ(masterVolume(head), 0.25f);
    }
}

TEST(CabinetHeadAudio, AClippingBufferIsRescaledInTheSameBuffer)
{
    CabinetRig rig;
    CabinetHead* head = diHead(rig);
    setParameter(head, "Learn Volume", true);
    rig.silence(4);
    // Output peaks of 2: above 1, so the buffer that has them is scaled by
    // 0.501 / 2 at once, and the master jumps there without a ramp.
    const auto out = rig.run(sine(128, 4.0f, 1378.125)); // whole cycles in one period
    EXPECT_LE(peakOf(out), 0.5011f);
    EXPECT_GT(peakOf(out), 0.45f);
    const auto next = rig.run(sine(128, 4.0f, 1378.125));
    EXPECT_LE(peakOf(next), 0.5011f);
    EXPECT_NEAR(masterVolume(head), 1.0f + std::log10(0.501f / 2.0f) * 0.6666667f, 2e-3f);
}

TEST(CabinetHeadAudio, LearningStopsWhenSwitchedOffOrSuspendedAndNeverStartsSuspended)
{
    CabinetRig rig;
    CabinetHead* head = diHead(rig);
    setParameter(head, "Learn Volume", true);
    rig.run(sine(4096, 2.004f));
    const float learned = masterVolume(head);
    EXPECT_LT(learned, 1.0f);
    setParameter(head, "Learn Volume", false);
    EXPECT_FALSE(headData(head).getLearnVolumeButtonState());
    rig.run(sine(4096, 4.0f)); // louder, but nobody learns
    EXPECT_FLOAT_EQ(masterVolume(head), learned);

    setParameter(head, "Learn Volume", true);
    head->suspend();
    EXPECT_FALSE(headData(head).getLearnVolumeButtonState());
    setParameter(head, "Learn Volume", true);
    EXPECT_FALSE(headData(head).getLearnVolumeButtonState());
    head->resume();
    setParameter(head, "Learn Volume", false);
    setParameter(head, "Learn Volume", true);
    EXPECT_TRUE(headData(head).getLearnVolumeButtonState());
}

TEST(CabinetHeadAudio, TheFirstCabinetsLoadReachesTheAmplifierAtCompileRateChangeAndFilterChange)
{
    LoadSenderScope sender(34000);
    CabinetRig rig;
    auto* amp = rig.add(new StandInAmp(34000));
    CabinetHead* head = rig.addHead();
    Cabinet* cabinet = head->getCabinets().front();
    EXPECT_EQ(amp->load().m_iType, 0);
    EXPECT_EQ(amp->load().m_pRow, VaneCabinet::getImpedanceRow(0));

    // A new cabinet in the linked slot: sent once its filter is computed.
    setParameter(cabinet, "Cabinet", 12);
    rig.silence(40);
    EXPECT_EQ(amp->load().m_iType, 12);
    EXPECT_EQ(amp->load().m_pRow, VaneCabinet::getImpedanceRow(12));

    // A rate change sends it again.
    const int calls = amp->load().m_iCalls;
    head->getAudio()->setSampleRate(48000.0f, 128);
    EXPECT_EQ(amp->load().m_iCalls, calls + 1);

    // At every compile the amplifier resets its load and the head sends it.
    rig.compile();
    EXPECT_EQ(amp->load().m_iType, 12);

    // The D.I. box: type 25 (a flat load for the amplifier).
    setParameter(cabinet, "Cabinet", 25);
    rig.silence(40);
    EXPECT_EQ(amp->load().m_iType, 25);
    EXPECT_EQ(amp->load().m_pRow, VaneCabinet::getImpedanceRow(25));
}

TEST(CabinetHeadAudio, TheAmplifierSearch)
{
    LoadSenderScope senderA(34000);
    LoadSenderScope senderB(56000);
    struct Case {
        const char* what;
        bool nearerSuspended;
        int between; // 0 nothing, 1 another head, 2 a suspended head
        bool nearerLinked;
    };
    const Case cases[] = {
        {"the nearest amplifier", false, 0, true},
        {"a suspended amplifier is passed over", true, 0, false},
        {"another head ends the search", false, 1, false},
        {"a suspended head is passed over", false, 2, true},
    };
    for (const Case& c : cases) {
        CabinetRig rig;
        auto* farther = rig.add(new StandInAmp(34000));
        auto* nearer = rig.add(new StandInAmp(56000));
        if (c.between != 0) {
            auto* other = rig.add(new CabinetHead());
            if (c.between == 2)
                other->suspend();
        }
        if (c.nearerSuspended)
            nearer->suspend();
        rig.addHead();
        EXPECT_EQ(nearer->load().m_pRow != nullptr, c.nearerLinked) << c.what;
        EXPECT_EQ(farther->load().m_pRow != nullptr, c.nearerSuspended) << c.what;
    }
}

TEST(CabinetHeadAudio, NothingIsSentWithoutACabinetBelowOrToAnAmplifierWithoutLoad)
{
    LoadSenderScope sender(34000);
    {   // The component directly below the head is no cabinet.
        CabinetRig rig;
        auto* amp = rig.add(new StandInAmp(34000));
        auto* head = rig.add(new CabinetHead());
        rig.add(new StandInAmp(79000));
        rig.compile();
        EXPECT_EQ(amp->load().m_pRow, nullptr);
        EXPECT_EQ(headData(head).m_iLinkedSlot, -1);
    }
    {   // 80000 is found as an amplifier but takes no load; an amplifier
        // whose sender is not registered gets nothing either.
        for (unsigned long id : {80000ul, 79000ul}) {
            const LoadSenderScope unregistered(id, nullptr);
            CabinetRig rig;
            auto* amp = rig.add(new StandInAmp(id));
            auto* upper = rig.add(new StandInAmp(34000));
            upper->suspend();
            rig.addHead();
            EXPECT_EQ(amp->load().m_pRow, nullptr) << id;
            EXPECT_EQ(upper->load().m_pRow, nullptr) << id;
        }
    }
}

namespace {

bool sameLanes(QZ::DSP::Vec4 a, QZ::DSP::Vec4 b)
{
    for (int l = 0; l < 4; ++l) {
        if (a.lane(l) != b.lane(l))
            return false;
    }
    return true;
}

// The amplifier's kernel holds the load sections the row gives (or the flat
// load for the D.I. box).
template <class Amp, class Data>
void expectTheRowInTheAmplifier(const char* name)
{
    CabinetRig rig;
    Component* amp = rig.add(new Amp());
    CabinetHead* head = rig.addHead();
    Cabinet* cabinet = head->getCabinets().front();
    for (int type : {12, 3, 25}) {
        setParameter(cabinet, "Cabinet", type);
        rig.silence(40);
        const auto& kernel = static_cast<Data*>(amp->getAudioDataPointer())->getKernel();
        QZ::DSP::SpeakerLoad expected = kernel.speakerLoad();
        if (type == 25)
            expected.setFlat();
        else
            expected.setFromRow(VaneCabinet::getImpedanceRow(type), 0.31830987f * kernel.rates().fOversampledRate,
                                kernel.rates().fOversampledRate * 7.936502e-5f);
        const auto& load = kernel.speakerLoad();
        EXPECT_TRUE(sameLanes(load.vB1, expected.vB1) && sameLanes(load.vB2, expected.vB2) &&
                    sameLanes(load.vA1, expected.vA1) && sameLanes(load.vA2, expected.vA2))
            << name << " type " << type;
    }
}

} // namespace

TEST(CabinetHeadAudio, TheRowReachesEveryAmplifierBuilt)
{
    expectTheRowInTheAmplifier<Zeruz, ZeruzAudioData>("Zeruz");
    expectTheRowInTheAmplifier<AC30, AC30AudioData>("DA Rir");
    expectTheRowInTheAmplifier<Bassman, BassmanAudioData>("Videdavu");
    expectTheRowInTheAmplifier<Zedo800, Zedo800AudioData>("Zedo 800");
    expectTheRowInTheAmplifier<Rectifier, RectifierAudioData>("Vezavadez");
    expectTheRowInTheAmplifier<Fender, FenderAudioData>("Daruz Uvi");
}

}  // namespace CabinetHeadAudio_test
