// A small host adaptor for tests: 2 inputs, 2 outputs, a scripted transport,
// host MIDI and clock events in its event intake, and the interface's render
// entry (silence when not ready or busy, host buffers wrapped without
// copying, the event intake, then the render).
// The test instrument passes its inputs through and records what it sees.
#pragma once

#include "ab/src/Instrument_AB.h"
#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/Clock_AB.h"
#include "gp/src/Common/Timer_GP.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

namespace korvane_test {

using namespace QZ::AB;

// Copies input channel c to output channel c, reading the block's events in
// sample order through the interface's cursor and recording them.
class PassThroughInstrument : public IInstrument {
public:
    struct Seen {
        Event event;
        uint32_t renderIndex;
    };

    explicit PassThroughInstrument(InterfaceBase* interface) : IInstrument(interface, 8) {}

    // Empty set: every rate.
    std::set<uint32_t> rates;
    int32_t busFormat = 2;
    bool initResult = true;
    bool throwInRender = false;
    std::vector<Seen> events;
    std::vector<uint32_t> rateNotes;
    uint32_t renders = 0;
    uint32_t ioStateChanges = 0;
    uint32_t ioConfigChanges = 0;
    uint32_t lastFrames = 0;
    // Per render: the interface's time record of the block and its start.
    std::vector<TimeInfo> timeInfos;
    std::vector<int64_t> renderStarts;
    // A render takes at least this long (the instrument keeps the core busy).
    int64_t busyNanoseconds = 0;
    bool* deleted = nullptr;

    ~PassThroughInstrument() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool init() override { return initResult; }
    bool doesSupportSampleRate(uint32_t rate) override { return rates.empty() || rates.count(rate) != 0; }
    bool getInputBusProperties(uint32_t bus, BusProperties& p) override
    {
        IInstrument::getInputBusProperties(bus, p);
        p.channelFormat = busFormat;
        return true;
    }
    bool getOutputBusProperties(uint32_t bus, BusProperties& p) override
    {
        IInstrument::getOutputBusProperties(bus, p);
        p.channelFormat = busFormat;
        return true;
    }
    void onIOConfigChanged() override { ++ioConfigChanges; }
    void onIOStateChanged() override { ++ioStateChanges; }
    void onSampleRateChanged(uint32_t rate) override { rateNotes.push_back(rate); }

    void processAudio() override
    {
        if (throwInRender)
            throw std::runtime_error("render failed");
        const uint32_t frames = m_outputs.getFrames();
        lastFrames = frames;
        timeInfos.push_back(m_pInterface->getBlockTimeInfo());
        renderStarts.push_back(m_pInterface->getRenderStart());
        for (const uint64_t begin = QZ::GP::Timer::getCurrentTicks();
             int64_t(QZ::GP::Timer::getCurrentTicks() - begin) < busyNanoseconds;) {
        }
        int32_t pos = 0;
        Event e;
        int32_t next = -1;
        for (;;) {
            while (m_pInterface->getNextEvent(pos, &e, &next))
                events.push_back({e, renders});
            if (next < 0 || next <= pos || uint32_t(next) >= frames)
                break;
            pos = next;
        }
        for (uint32_t b = 0; b < m_outputs.getNumBlocks(); ++b) {
            AudioBlock& out = *m_outputs.getBlock(b);
            if (out.isInactive())
                continue;
            const AudioBlock* in = b < m_inputs.getNumBlocks() ? m_inputs.getBlock(b) : nullptr;
            for (uint32_t c = 0; c < out.getNumChannels(); ++c) {
                float* o = out.getChannel(c);
                if (o == nullptr || out.isChannelMasked(c))
                    continue;
                const bool silent = in == nullptr || c >= in->getNumChannels() || in->isInactive() ||
                                    in->isChannelMasked(c) || in->getChannel(c) == nullptr;
                if (silent)
                    std::fill(o, o + frames, 0.0f);
                else
                    std::copy(in->getChannel(c), in->getChannel(c) + frames, o);
            }
        }
        ++renders;
    }
};

class TestInterface : public InterfaceBase {
public:
    struct Report {
        int kind; // 1 touch, 2 change, 3 release
        uint32_t index;
        float value;
        eThread thread;
    };

    explicit TestInterface(uint32_t inputs = 2, uint32_t outputs = 2) : InterfaceBase(inputs, outputs)
    {
        m_clock = new SyncedClock(this, 120.0f);
        setClock(m_clock);
    }
    ~TestInterface() override
    {
        if (tearDownOnDestruction)
            InterfaceBase::deInit();
        delete m_clock;
    }

    // Like a host adaptor, the destructor tears the instrument down; a test
    // of an adaptor that forgets to clears this.
    bool tearDownOnDestruction = true;

    PassThroughInstrument* attachPassThrough()
    {
        auto* inst = new PassThroughInstrument(this);
        attachInstrument(inst);
        return inst;
    }
    PassThroughInstrument* instrument() const { return static_cast<PassThroughInstrument*>(getInstrument()); }
    SyncedClock& clock() { return *m_clock; }

    // Scripted transport: the time information the "host" reports next.
    TimeInfo timeInfo;
    std::vector<MidiEvent> sentMidi;
    std::vector<Report> reports;
    uint32_t silentRenders = 0;

    void sendMidiEvent(MidiEvent* e) override { sentMidi.push_back(*e); }
    void touchAutomationParameter(uint32_t i, eThread t) override { reports.push_back({1, i, 0.0f, t}); }
    void changeAutomationParameter(uint32_t i, float v, eThread t) override { reports.push_back({2, i, v, t}); }
    void releaseAutomationParameter(uint32_t i, eThread t) override { reports.push_back({3, i, 0.0f, t}); }
    void onProgramChange() override {}
    void onProgramNameChange(int32_t) override {}
    void onPresetDataChange() override {}
    void onParameterInfoChange(int32_t, eParameterInfoChange) override {}
    void onLatencyChanged() override {}
    void getInterfaceTimeInfo(TimeInfo& info) override { info = timeInfo; }

    // Host events that the next render receives from the host itself.
    std::vector<Event> hostMidi;

    void prepareProcessAudio(uint32_t frames) override
    {
        TimeInfo info;
        getTimeInfo(info);
        m_clock->syncTo(info, frames, false);
        m_clock->createEvents(getEventBuffer(), getEventFilter());
        if ((getEventFilter() & eFilterHostMidi) != 0)
            for (const Event& e : hostMidi)
                getEventBuffer().insertMidiEvent(e.position, e.data);
        hostMidi.clear();
        InterfaceBase::prepareProcessAudio(frames);
    }

    // The host's render call: channel buffers of frames floats.
    void render(float** inputs, float** outputs, uint32_t frames)
    {
        if (!renderHostBlock(inputs, outputs, frames))
            ++silentRenders;
    }

private:
    SyncedClock* m_clock;
};

} // namespace korvane_test
