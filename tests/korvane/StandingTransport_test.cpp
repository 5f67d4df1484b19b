// A standing transport's record reaches the rack's time listeners once, and
// again whenever something makes the same record act differently: every
// case leaves the listeners (the metronome, a synced LFO, the manager's
// tempo and position, a listener of its own) and the output exactly as an
// instance that is told every block's record.
#include "ProductAudioClass.h"

#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Modulators/LFO/LFOAudioData_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StandingTransport_test {

using namespace korvane_test;
using QZ::AB::TimeInfo;
using QZ::VANE::COMP::LFOAudioData;
using QZ::VANE::COMP::MetronomAU;
using QZ::VANE::COMP::MetronomAudioData;

namespace {

constexpr uint32_t kFrames = 32;

std::string exact(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// A host whose record the test sets. Counting, it numbers its records as
// the plug-in's host adaptor numbers its transport's (a new number for a
// new record, the block keeps the record of the same number); otherwise it
// numbers none, so that every block's record is told.
class RecordHost : public TestHost {
public:
    explicit RecordHost(bool counts) : TestHost(2, 2), m_bCounts(counts) {}

    void setRecord(const TimeInfo& record)
    {
        m_aRecord = record;
        ++m_uSerial;
    }
    const TimeInfo& record() const { return m_aRecord; }
    void getInterfaceTimeInfo(TimeInfo& info) override { info = m_aRecord; }
    void prepareProcessAudio(uint32_t frames) override
    {
        if (m_bCounts) {
            if (m_uSerial == m_uTaken)
                keepBlockTimeInfo(m_uSerial);
            else
                readBlockTimeInfo(m_uSerial);
            m_uTaken = m_uSerial;
        }
        TestHost::prepareProcessAudio(frames);
    }

private:
    bool m_bCounts;
    TimeInfo m_aRecord;
    uint64_t m_uSerial = 1;
    uint64_t m_uTaken = 0;
};

// A listener of the manager's own (whatever registers there): the record it
// was told last. While away it leaves records unread and asks for them
// again, as the metronome does while its unit is suspended.
struct RecordListener : QZ::DSP::TimeInfoListener {
    unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
    void onTimeInfoChanged(const TimeInfo* info) override
    {
        if (away) {
            if (info != nullptr)
                manager->tellAgain();
            return;
        }
        told = info == nullptr ? "none"
                               : exact(info->tempo) + " " + exact(info->position.position) + " " +
                                     std::to_string(info->numerator) + "/" + std::to_string(info->denominator) +
                                     " " + std::to_string(info->flags);
    }
    std::string told = "never";
    QZ::DSP::TimeInfoManager* manager = nullptr;
    bool away = false; // changed with no report to anyone
};

// One instance of the product in a RecordHost, in blocks of kFrames.
class Instance {
public:
    explicit Instance(bool counts) : m_aHost(counts)
    {
        m_pClass = new ProductAudioClass(&m_aHost);
        m_aHost.attachInstrument(m_pClass);
        m_aHost.init();
        m_aHost.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
        m_aListener.manager = &manager();
    }

    RecordHost& host() { return m_aHost; }
    ProductAudioClass& audioClass() { return *m_pClass; }
    DB::Database& database() { return m_pClass->database(); }
    QZ::DSP::TimeInfoManager& manager() { return database().getTimeInfoManager(); }
    DB::Rack& rack() { return *database().getSoundDatabase()->getRack(); }
    Component& metronome() { return *rack().getMetronom(); }
    MetronomAU& metronomeUnit() { return *static_cast<MetronomAU*>(metronome().getAudio()); }
    // The metronome's live data, as its unit reaches it.
    MetronomAudioData& metronomeData()
    {
        AUDIO::RackBlocker blocker;
        return *static_cast<MetronomAudioData*>(metronome().getAudioData(blocker));
    }
    RecordListener& listener() { return m_aListener; }

    // A rack edit as the editor makes it, handed over at once (the host
    // holds the instance muted meanwhile).
    void edit(const std::function<void()>& change)
    {
        m_aHost.doMute(true);
        change();
        m_aHost.doMute(false);
    }
    Component& lfo() { return *m_pLFO; }
    // A tempo-synced LFO, a quarter a cycle, appended to the rack.
    void addSyncedLFO()
    {
        edit([&] {
            m_pLFO = database().getComponentsDatabase()->createComponent(QZ::VANE::COMP::LFO::kTableID);
            ASSERT_NE(m_pLFO, nullptr);
            insertIntoRack(database(), m_pLFO);
        });
        m_pLFO->getAudio()->findParameterByID("ts")->setValue(true);
        m_pLFO->getAudio()->findParameterByID("rt")->setValue(0.75f);
    }

    void render()
    {
        std::vector<float> in(2 * kFrames);
        for (uint32_t n = 0; n < kFrames; ++n)
            in[n] = in[kFrames + n] = 0.25f * static_cast<float>((m_uFrame + n) % 50) / 50.0f - 0.125f;
        m_uFrame += kFrames;
        m_aOut.assign(2 * kFrames, 7.0f);
        float* inputs[2] = {in.data(), in.data() + kFrames};
        float* outputs[2] = {m_aOut.data(), m_aOut.data() + kFrames};
        m_aHost.renderHostBlock(inputs, outputs, kFrames);
    }

    // What the listeners hold now, and the block's output.
    std::string state()
    {
        using QZ::DSP::loadRelaxed;
        MetronomAudioData& d = metronomeData();
        const QZ::VANE::COMP::Metrum m = d.metrum();
        std::string s = "metronome " + exact(d.getBPM()) + " bpm, " + std::to_string(m.numerator) + "/" +
                        std::to_string(m.denominator) + " sub " + exact(m.subdivision) + " accents " +
                        std::to_string(m.accentMask) + " clicks " + std::to_string(m.clickMask) + ", bar " +
                        std::to_string(loadRelaxed(d.m_nBar)) + " beat " + std::to_string(loadRelaxed(d.m_nBeat)) +
                        " at " + std::to_string(loadRelaxed(d.m_nSamplePos)) + " of " +
                        std::to_string(loadRelaxed(d.m_nSamplesPerBeat)) + ", sync " +
                        std::to_string(d.getSync()) + " chosen " + std::to_string(loadRelaxed(d.m_bMetrumChosen)) +
                        " external " + std::to_string(d.m_bExternalClock) + "\nmanager " +
                        exact(manager().getBPM()) + " bpm at " + exact(manager().getPosition()) + " playing " +
                        std::to_string(manager().isPlaying()) + "\nlistener " + m_aListener.told;
        if (m_pLFO != nullptr) {
            AUDIO::RackBlocker blocker;
            const auto& o = static_cast<const LFOAudioData*>(m_pLFO->getAudioData(blocker))->getOscillator();
            s += "\nLFO phase " + exact(o.getPhase()) + " increment " + exact(o.getIncrement()) + " cycles " +
                 exact(o.getCyclesPerBeat());
        }
        s += "\noutput";
        for (float sample : m_aOut)
            s += " " + exact(sample);
        return s;
    }

private:
    RecordListener m_aListener; // outlives the manager it may stand in
    RecordHost m_aHost;
    ProductAudioClass* m_pClass = nullptr; // owned by the host
    Component* m_pLFO = nullptr;
    uint32_t m_uFrame = 0;
    std::vector<float> m_aOut;
};

// A stopped transport at 97 beats per minute in 3/4, in its fifth bar.
TimeInfo standingRecord()
{
    TimeInfo t;
    t.tempo = 97.0f;
    t.numerator = 3;
    t.denominator = 4;
    t.position = QZ::AB::BeatTickTime::fromQuarterNotes(13.25);
    t.barStart = QZ::AB::BeatTickTime::fromQuarterNotes(12.0);
    t.flags = TimeInfo::eBarStartValid | TimeInfo::eTimeSigValid;
    return t;
}

TimeInfo withTempo(TimeInfo t, float tempo)
{
    t.tempo = tempo;
    return t;
}

TimeInfo playing(TimeInfo t, bool on)
{
    t.flags = on ? t.flags | TimeInfo::ePlaying : t.flags & ~uint32_t(TimeInfo::ePlaying);
    return t;
}

// The index of a metre in the unit's table.
int metreIndex(MetronomAU& unit, int numerator, int denominator)
{
    for (int i = 0; i < unit.getNumMetrums(); ++i)
        if (unit.getMetrum(i).numerator == numerator && unit.getMetrum(i).denominator == denominator)
            return i;
    ADD_FAILURE() << "no metre " << numerator << "/" << denominator;
    return 0;
}

// Something done between blocks, then blocks with the record as it stands.
struct Step {
    const char* what;
    std::function<void(Instance&)> act;
    int blocks = 4;
};

struct Case {
    const char* what;
    std::function<void(Instance&)> setUp; // before the first record
    std::vector<Step> steps;
};

void setRecord(Instance& i, const TimeInfo& t) { i.host().setRecord(t); }

// The case's steps on an instance whose host counts its records and one
// whose host does not (so that it is told every block's record), compared
// after every block; a case ends at its first difference.
void compareBlockByBlock(const Case& c)
{
    Instance counted(true);
    Instance everyBlock(false);
    for (Instance* i : {&counted, &everyBlock}) {
        c.setUp(*i);
        setRecord(*i, standingRecord());
    }
    std::vector<Step> steps = {{"the first record", [](Instance&) {}, 3}};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (Instance* i : {&counted, &everyBlock})
            step.act(*i);
        for (int block = 0; block < step.blocks; ++block) {
            counted.render();
            everyBlock.render();
            ASSERT_EQ(counted.state(), everyBlock.state()) << "block " << block;
        }
    }
}

} // namespace

TEST(StandingTransport, EveryCaseLeavesTheListenersAsTellingEveryBlocksRecordDoes)
{
    const auto none = [](Instance&) {};
    const auto withLFO = [](Instance& i) { i.addSyncedLFO(); };
    const std::vector<Case> cases = {
        {"nothing changes", none, {{"the same record", none}}},
        {"the host's tempo moves", withLFO,
         {{"a new tempo", [](Instance& i) { setRecord(i, withTempo(i.host().record(), 131.0f)); }}}},
        {"sync switched on after the metronome ran free",
         none,
         {{"sync off at its own tempo",
           [](Instance& i) {
               i.metronomeUnit().findParameterByID("Sn")->setValue(false);
               i.metronomeUnit().findParameterByID("Tmp")->setValue(150.0f);
           }},
          {"sync on", [](Instance& i) { i.metronomeUnit().findParameterByID("Sn")->setValue(true); }}}},
        {"a metre loaded while synced",
         none,
         {{"five four, as the unit's state load sets it", [](Instance& i) {
               i.metronomeData().setMetrum(i.metronomeUnit().getMetrum(metreIndex(i.metronomeUnit(), 5, 4)));
               i.metronomeData().update();
           }}}},
        {"a metre chosen, then no longer",
         none,
         {{"seven eight chosen",
           [](Instance& i) { i.metronomeUnit().setMetrumIndex(metreIndex(i.metronomeUnit(), 7, 8)); }},
          {"sync set on again, as a recompile does", [](Instance& i) { i.metronomeData().setSync(true); }}}},
        {"a tempo given while synced",
         none,
         {{"the tempo knob", [](Instance& i) { i.metronomeUnit().findParameterByID("Tmp")->setValue(150.0f); }}}},
        {"suspended at the last record, resumed since",
         none,
         {{"suspended", [](Instance& i) { i.metronome().suspend(); }},
          {"a new tempo while suspended", [](Instance& i) { setRecord(i, withTempo(i.host().record(), 131.0f)); }},
          {"resumed", [](Instance& i) { i.metronome().resume(); }}}},
        {"a new rate", withLFO,
         {{"48 kHz", [](Instance& i) { i.host().notifySampleRateChange(48000); }}}},
        {"the LFO's unit alone given a new rate", withLFO,
         {{"48 kHz", [](Instance& i) {
               i.lfo().getAudio()->setSampleRate(48000.0f, i.database().getControlPeriod());
           }}}},
        {"an LFO inserted after the last record", none, {{"the LFO", withLFO}}},
        {"a listener registered at the manager after the last record",
         none,
         {{"registered", [](Instance& i) { i.manager().registerListener(&i.listener()); }}}},
        {"a listener back from leaving the records unread",
         [](Instance& i) {
             i.listener().away = true;
             i.manager().registerListener(&i.listener());
         },
         {{"back, unreported", [](Instance& i) { i.listener().away = false; }}}},
        {"another feeder set the manager's tempo",
         none,
         {{"the manager at 150", [](Instance& i) { i.manager().setBPM(150.0); }}}},
        {"playing while the host's position stands", withLFO,
         {{"playing", [](Instance& i) { setRecord(i, playing(i.host().record(), true)); }}}},
        {"the transport starts again at the same position", withLFO,
         {{"playing", [](Instance& i) { setRecord(i, playing(i.host().record(), true)); }, 2},
          {"stopped", [](Instance& i) { setRecord(i, playing(i.host().record(), false)); }, 3},
          {"playing again", [](Instance& i) { setRecord(i, playing(i.host().record(), true)); }, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        compareBlockByBlock(c);
    }
}

} // namespace StandingTransport_test
