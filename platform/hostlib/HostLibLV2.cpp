/*
 * Carries an LV2 host's calls to a Process. One descriptor per effect type gives the host plain
 * functions, which cast the handle back to an InstanceLV2; that object owns one Process along with
 * the ports, transport and MIDI packets the process reads. A block settles free-wheeling, restored
 * state, changed controls and events, then renders, then moves the transport on. The array of last
 * seen control values ties together the port scan, the state calls and takeValue. The factory and
 * the effect types must be set before a host instantiates, and each start-up that succeeds is
 * matched by one shutdown.
 */
#include "platform/hostlib/HostLibLV2.h"

#include "platform/hostlib/ControlPortScan.h"
#include "platform/hostlib/HostLog.h"
#include "platform/hostlib/RestoredPorts.h"
#include "platform/hostlib/SessionPaths.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <xmmintrin.h>

namespace QZ::HOSTLIB {

namespace {

// While this is null, instantiateLV2 and describeControls refuse before any start-up.
ProcessFactory s_pFactory = nullptr;
StartupHook s_pStartup = nullptr;
ShutdownHook s_pShutdown = nullptr;
// Entry i belongs to s_descriptors[i], whose URI points into this entry's string, so the two
// vectors may only change together.
std::vector<EffectType> s_effectTypes;
std::vector<LV2_Descriptor> s_descriptors;

// Start-up and an instance's creation, like an instance's deletion and
// shutdown, change the process's shared state (the application module, its
// libraries, the instance count). LV2 lets hosts instantiate and free on
// several threads at once: these run one at a time.
std::mutex s_lifeLock;

// The host's numbers for the URIs used here, mapped once at creation, so that the audio thread
// compares integers and never calls the host's map.
struct Urids {
    LV2_URID atomBlank, atomObject, atomChunk, atomFloat, atomDouble, atomInt, atomLong;
    LV2_URID midiEvent, timePosition, timeBar, timeBarBeat, timeBeatsPerBar, timeBeatUnit, timeBpm, timeSpeed,
        timeFrame;
    // The key under which save stores the record and restore asks for it.
    LV2_URID chunkKey;

    explicit Urids(const LV2_URID_Map* m)
    {
        auto u = [m](const char* uri) { return m->map(m->handle, uri); };
        atomBlank = u(LV2_ATOM__Blank);
        atomObject = u(LV2_ATOM__Object);
        atomChunk = u(LV2_ATOM__Chunk);
        atomFloat = u(LV2_ATOM__Float);
        atomDouble = u(LV2_ATOM__Double);
        atomInt = u(LV2_ATOM__Int);
        atomLong = u(LV2_ATOM__Long);
        midiEvent = u(LV2_MIDI__MidiEvent);
        timePosition = u(LV2_TIME__Position);
        timeBar = u(LV2_TIME__bar);
        timeBarBeat = u(LV2_TIME__barBeat);
        timeBeatsPerBar = u(LV2_TIME__beatsPerBar);
        timeBeatUnit = u(LV2_TIME__beatUnit);
        timeBpm = u(LV2_TIME__beatsPerMinute);
        timeSpeed = u(LV2_TIME__speed);
        timeFrame = u(LV2_TIME__frame);
        chunkKey = u(kChunkPropertyURI);
    }
};

// Restores the host thread's floating-point mode on every way out of a
// callback.
class HostFPMode {
public:
    // The MXCSR register holds the SSE rounding mode, denormal handling and exception masks. The
    // process may change them during a callback; the host's own code on this thread must not
    // inherit that.
    HostFPMode() : m_uSaved(_mm_getcsr()) {}
    ~HostFPMode() { _mm_setcsr(m_uSaved); }
    HostFPMode(const HostFPMode&) = delete;
    HostFPMode& operator=(const HostFPMode&) = delete;

private:
    uint32_t m_uSaved;
};

// A number of an atom, whatever its numeric type; false when it has none.
bool atomNumber(const Urids& u, const LV2_Atom* atom, double& out)
{
    // lv2_atom_object_get leaves the pointer of an absent property null, so takePosition can pass
    // its pointers on untested.
    if (atom == nullptr)
        return false;
    if (atom->type == u.atomFloat)
        out = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    else if (atom->type == u.atomDouble)
        out = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    else if (atom->type == u.atomInt)
        out = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    else if (atom->type == u.atomLong)
        out = double(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    else
        return false;
    return std::isfinite(out);
}

// One plug-in instance. Its process holds pointers to members of this object, so the object must
// stay at one address for as long as the process lives.
class InstanceLV2 {
public:
    // The process must already be initialised, since its control count and values are read here.
    // The instance deletes it in the destructor.
    InstanceLV2(const EffectType& type, double rate, const LV2_URID_Map* map, Process* process,
                std::unique_ptr<SessionPaths> session, std::unique_ptr<HostLog> log)
        : m_dRate(rate), m_urids(map), m_pProcess(process), m_pSession(std::move(session)), m_pLog(std::move(log)),
          m_restored(size_t(std::max(0, process->getNumControls())))
    {
        // An unknown stem format gives -1, which becomes no channels. The largest count is 8,
        // which is kMaxChannels, so the port arrays hold every channel.
        m_uInputs = uint32_t(std::max(0, channelsOfStemFormat(type.inputStem)));
        m_uOutputs = uint32_t(std::max(0, channelsOfStemFormat(type.outputStem)));
        // What the plug-in saw last starts as what each control holds in
        // the fresh instance, which is the control's Turtle default: a host
        // that leaves a control at its default changes nothing.
        const int32_t controls = process->getNumControls();
        // Sized once and never again: the port scan keeps a pointer to this storage, and its
        // unconnected ports read their values from it.
        m_lastValues.resize(size_t(std::max(0, controls)));
        for (size_t i = 0; i < m_lastValues.size(); ++i)
            m_lastValues[i] = float(process->getControlValue(int32_t(i)));
        m_controlPorts.setUp(m_lastValues.data(), m_lastValues.size());
        // Room for the longest crossfade, made here so that run allocates nothing for it. Two
        // inputs take 2 * 8192 = 16384 floats.
        m_dry.resize(size_t(std::min<uint32_t>(m_uInputs, kMaxChannels)) * kFadeCapacity);
        // At 48000 Hz the fade lasts 480 frames, so the step is 1/480. The inner max keeps the
        // step at 1 or less however low the rate.
        m_fFadeStep = float(1.0 / std::max(1.0, rate * kFadeSeconds));
        process->m_pMidiNode = &m_midi;
        process->m_pTransport = &m_transport;
    }
    ~InstanceLV2() { delete m_pProcess; } // before the session paths and log it points at
    Process* getProcess() const { return m_pProcess; }
    // The 1 is the event port, which lies between the audio ports and the controls: two inputs and
    // two outputs put the first control at port 5.
    uint32_t getFirstControlPort() const { return m_uInputs + m_uOutputs + 1; }

    // The ports run inputs, outputs, events, controls, free-wheel, enabled. Each test takes the
    // group before it off port, so the branches depend on their order. With two inputs and two
    // outputs, port 5 becomes 3, then 1, then 0, which is control 0; with 550 controls, free-wheel
    // is port 555 and enabled 556. Higher numbers are ignored. For audio ports the pointer is only
    // stored here and read in run.
    void connect(uint32_t port, void* data)
    {
        if (port < m_uInputs)
            m_pInputs[port] = static_cast<float*>(data);
        else if ((port -= m_uInputs) < m_uOutputs)
            m_pOutputs[port] = static_cast<float*>(data);
        else if ((port -= m_uOutputs) == 0)
            m_pEvents = static_cast<const LV2_Atom_Sequence*>(data);
        else if (--port < m_controlPorts.size())
            m_controlPorts.connect(port, static_cast<const float*>(data));
        else if (port == m_controlPorts.size())
            m_pFreeWheel = static_cast<const float*>(data);
        else if (port == m_controlPorts.size() + 1)
            m_pEnabled = static_cast<const float*>(data);
    }

    // A NaN never equals a port's value, so the next run applies it.
    void takeValue(uint32_t index)
    {
        // Needed where the port has not moved: with 0.5 seen and 0.5 on the port the scan would
        // pass it by, while a NaN differs from 0.5 and has it sent again.
        if (index < m_lastValues.size())
            std::atomic_ref<float>(m_lastValues[index]).store(std::numeric_limits<float>::quiet_NaN(),
                                                              std::memory_order_relaxed);
    }

    float getControlValue(uint32_t index)
    {
        HostFPMode keep;
        // The callers are C function pointers held by the host, and no exception may pass through
        // them. A failure reads as 0, like an index past the last control.
        try {
            return index < m_controlPorts.size() ? float(m_pProcess->getControlValue(int32_t(index))) : 0.0f;
        } catch (...) {
            return 0.0f;
        }
    }

    bool isControlConnected(uint32_t index)
    {
        HostFPMode keep;
        try {
            return index < m_controlPorts.size() && m_pProcess->isControlConnected(int32_t(index));
        } catch (...) {
            return false;
        }
    }

    void activate()
    {
        HostFPMode keep;
        try {
            // LV2's activate returns nothing, so a failure here cannot be reported to the host.
            m_pProcess->activate();
        } catch (...) {
        }
    }

    void run(uint32_t frames)
    {
        HostFPMode keep;
        try {
            // The order matters. Restored ports are settled before the scan, which then compares
            // against the values they leave behind. Events come before the render because the
            // process reads the MIDI packets and the transport through pointers to them.
            takeFreeWheeling();
            adoptRestoredPorts();
            takeControlChanges();
            takeEvents(frames);
            // An enabled port that holds 0, a negative value or a NaN means bypassed.
            const float wet = m_pEnabled == nullptr || *m_pEnabled > 0.0f ? 1.0f : 0.0f;
            // An exact comparison is enough, because a finished fade is clamped to exactly 0 or 1.
            // While one is under way the share lies between the two and every block goes through
            // renderCrossfade.
            if (wet == m_fWet) [[likely]]
                m_pProcess->renderAudio(m_pInputs, m_pOutputs, int32_t(frames));
            else
                renderCrossfade(frames, wet);
        } catch (...) {
            // The render may have stopped part way, so whatever it left in the outputs is
            // overwritten.
            silence(frames);
        }
        // After the render, so that the process sees the position of the block's first frame. It
        // also runs after a failed block, which keeps the song position in step with the host.
        advanceTransport(frames);
    }

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features)
    {
        HostFPMode keep;
        // Named so that it lasts until the method returns; a temporary would end on this line.
        const SessionPaths::Call call(*m_pSession, SessionPaths::eCall::eSave, features);
        try {
            const int32_t size = m_pProcess->getChunkSize();
            if (size <= 0)
                return LV2_STATE_ERR_UNKNOWN;
            std::vector<uint8_t> record(static_cast<size_t>(size));
            if (!m_pProcess->getChunk(record.data(), uint32_t(size)))
                return LV2_STATE_ERR_UNKNOWN;
            // The trailer follows the process's own chunk and makes the record longer, so the
            // store call below takes record.size() and not size.
            RestoredPorts::appendTrailer(record, seenValues(), controlValues());
            return store(handle, m_urids.chunkKey, record.data(), record.size(), m_urids.atomChunk,
                         LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        } catch (...) {
            return LV2_STATE_ERR_UNKNOWN;
        }
    }

    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features)
    {
        HostFPMode keep;
        const SessionPaths::Call call(*m_pSession, SessionPaths::eCall::eRestore, features);
        try {
            size_t size = 0;
            uint32_t type = 0;
            uint32_t flags = 0;
            const void* data = retrieve(handle, m_urids.chunkKey, &size, &type, &flags);
            if (data == nullptr)
                return LV2_STATE_ERR_NO_PROPERTY;
            if (type != m_urids.atomChunk)
                return LV2_STATE_ERR_BAD_TYPE;
            // setChunk takes a 32-bit size, so a longer property is refused instead of having its
            // size cut. The process is given the whole property, trailer included.
            if (size > UINT32_MAX || !m_pProcess->setChunk(data, uint32_t(size)))
                return LV2_STATE_ERR_UNKNOWN;
            // The record's size field (byte 0) ends it; the ports' trailer
            // may follow.
            const auto* bytes = static_cast<const uint8_t*>(data);
            // Put together from single bytes, so the result does not depend on the processor's
            // byte order: 10 02 00 00 in hex gives 16 + 2 * 256 = 528.
            const uint32_t recordSize =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            // controlValues is read after setChunk and so describes the restored state. The ports
            // are not touched here; the next run takes them up.
            m_restored.restored(bytes, size, recordSize, controlValues());
            return LV2_STATE_SUCCESS;
        } catch (...) {
            return LV2_STATE_ERR_UNKNOWN;
        }
    }

private:
    void takeFreeWheeling()
    {
        // An unconnected free-wheel port means real time. The process hears of the mode only when
        // it changes, and m_bOffline starts as false.
        const bool offline = m_pFreeWheel != nullptr && *m_pFreeWheel != 0.0f;
        if (offline == m_bOffline)
            return;
        m_bOffline = offline;
        m_pProcess->setOffline(offline);
    }

    // The first run after a restore: each port the host holds is taken as
    // seen or applied over the restored rack (RestoredPorts.h).
    void adoptRestoredPorts()
    {
        // For an unconnected port valueOf gives the port's own last value, so the lookup is valid
        // for every index.
        m_restored.takeUp(m_lastValues.data(), m_lastValues.size(),
                          [this](size_t i) { return m_controlPorts.valueOf(i); });
    }

    // What the plug-in took last of each port (the audio thread writes them
    // one at a time, as relaxed atomics where a save may read them).
    std::vector<float> seenValues() const
    {
        // Each value is read whole, but the vector is no snapshot of one moment: a block running
        // meanwhile may change later entries after earlier ones were copied.
        std::vector<float> seen(m_lastValues.size());
        for (size_t i = 0; i < seen.size(); ++i)
            seen[i] = std::atomic_ref<const float>(m_lastValues[i]).load(std::memory_order_relaxed);
        return seen;
    }

    // The parameters' values, control by control (never during run).
    std::vector<float> controlValues() const
    {
        std::vector<float> values(m_lastValues.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(m_pProcess->getControlValue(int32_t(i)));
        return values;
    }

    // The enabled port moved: the rack's output and the dry input (input j
    // mod I on output j) are mixed over kFadeSeconds, the dry share moving
    // by m_fFadeStep a frame. Fully bypassed, the process copies the inputs
    // and runs nothing else. The dry input is copied before the render (a
    // host may hand the same buffer as input and output); a block longer
    // than that copy's room switches at once.
    void renderCrossfade(uint32_t frames, float target)
    {
        if (frames > kFadeCapacity) {
            // Setting the share to the target here ends the matter in one block, so the next run
            // finds nothing left to fade.
            m_fWet = target;
            m_pProcess->setBypass(target == 0.0f);
            m_pProcess->renderAudio(m_pInputs, m_pOutputs, int32_t(frames));
            return;
        }
        const uint32_t inputs = std::min<uint32_t>(m_uInputs, kMaxChannels);
        for (uint32_t c = 0; c < inputs; ++c)
            copyOrSilence(m_pInputs[c], &m_dry[size_t(c) * kFadeCapacity], frames);
        // The rack has to render for as long as any of it is heard, also when it fades back in
        // from a full bypass.
        m_pProcess->setBypass(false);
        m_pProcess->renderAudio(m_pInputs, m_pOutputs, int32_t(frames));
        // A target that turns round in mid-fade starts from the share reached so far, so the mix
        // does not jump.
        const float start = m_fWet;
        const float step = target > start ? m_fFadeStep : -m_fFadeStep;
        // The clamp makes the ramp end on exactly 0 or 1, which the equality tests below and in
        // run rely on.
        const auto next = [step](float wet) {
            return step > 0.0f ? std::min(wet + step, 1.0f) : std::max(wet + step, 0.0f);
        };
        for (uint32_t c = 0; c < std::min<uint32_t>(m_uOutputs, kMaxChannels); ++c) {
            float* out = m_pOutputs[c];
            if (out == nullptr)
                continue;
            // One input feeding two outputs gives both the same dry signal. Without inputs the dry
            // signal is silence.
            const float* dry = inputs > 0 ? &m_dry[size_t(c % inputs) * kFadeCapacity] : nullptr;
            // Every channel begins at the same share, so all of them follow the same ramp.
            float wet = start;
            for (uint32_t i = 0; i < frames; ++i) {
                wet = next(wet);
                const float d = dry != nullptr ? dry[i] : 0.0f;
                // A share of 1 leaves the rack's sample and 0 leaves the dry one. With dry 0.2,
                // rack 0.6 and share 0.25 the result is 0.3.
                out[i] = d + wet * (out[i] - d);
            }
        }
        // The ramp is run once more for the member itself, so the fade moves on even when no
        // output is connected.
        for (uint32_t i = 0; i < frames; ++i)
            m_fWet = next(m_fWet);
        // Bypass waits for the end of the fade. At 48000 Hz with blocks of 256 frames, fading out
        // leaves a share of about 0.47 after the first block and 0 after the second, and only then
        // does the process stop rendering the rack.
        if (m_fWet == target)
            m_pProcess->setBypass(target == 0.0f);
    }

    static void copyOrSilence(const float* from, float* to, uint32_t frames)
    {
        if (from != nullptr)
            std::copy_n(from, frames, to);
        else
            std::fill_n(to, frames, 0.0f);
    }

    // Every block compares each of the (some 550) control ports with its
    // last value.
    void takeControlChanges()
    {
        m_controlPorts.scan([this](size_t index, float v) { takeControlChange(index, v); });
    }

    [[gnu::noinline]] void takeControlChange(size_t index, float v)
    {
        // Dropped without being stored, so the port still differs from its last value and comes
        // back here each block until it holds a finite number.
        if (!std::isfinite(v))
            return;
        std::atomic_ref<float>(m_lastValues[index]).store(v, std::memory_order_relaxed);
        // updateControlValue is given numbers that start at 1, while getControlValue and the port
        // arrays count from 0.
        m_pProcess->updateControlValue(int32_t(index + 1), doubleToLongControl(v));
    }

    void takeEvents(uint32_t frames)
    {
        // Comes before the null test, so that packets already taken are cleared even when no event
        // port is connected.
        m_midi.beginBlock();
        if (m_pEvents == nullptr)
            return;
        // A block of no frames has no last frame; 0 keeps the clamp's range valid. In a block of
        // 256 frames a stamp of 300 becomes 255 and one of -5 becomes 0.
        const uint32_t last = frames > 0 ? frames - 1 : 0;
        LV2_ATOM_SEQUENCE_FOREACH(m_pEvents, ev)
        {
            // A stamp past the block (or before it) lands on its edge.
            const int64_t stamp = std::clamp<int64_t>(ev->time.frames, 0, last);
            // An event's data follows directly after its header, at ev + 1. When the list is full,
            // add refuses the message and it is dropped.
            if (ev->body.type == m_urids.midiEvent)
                m_midi.add(uint32_t(stamp), reinterpret_cast<const uint8_t*>(ev + 1), ev->body.size);
            else if (ev->body.type == m_urids.atomObject || ev->body.type == m_urids.atomBlank)
                takePosition(reinterpret_cast<const LV2_Atom_Object*>(&ev->body), uint32_t(stamp));
        }
    }

    void takePosition(const LV2_Atom_Object* object, uint32_t stamp)
    {
        // Other objects may arrive on the same port; only a time position concerns the transport.
        if (object->body.otype != m_urids.timePosition)
            return;
        const LV2_Atom *bar = nullptr, *barBeat = nullptr, *beatsPerBar = nullptr, *beatUnit = nullptr,
                       *bpm = nullptr, *speed = nullptr;
        lv2_atom_object_get(object, m_urids.timeBar, &bar, m_urids.timeBarBeat, &barBeat, m_urids.timeBeatsPerBar,
                            &beatsPerBar, m_urids.timeBeatUnit, &beatUnit, m_urids.timeBpm, &bpm, m_urids.timeSpeed,
                            &speed, 0);
        double v = 0.0;
        // Each property is optional, and one that is absent leaves the transport's earlier value.
        // Tempo and meter are taken first because the position below is worked out from them.
        if (atomNumber(m_urids, bpm, v) && v > 0.0)
            m_transport.tempo = v;
        if (atomNumber(m_urids, beatsPerBar, v) && v >= 1.0)
            m_transport.numerator = meterPart(v);
        if (atomNumber(m_urids, beatUnit, v) && v >= 1.0)
            m_transport.denominator = meterPart(v);
        if (atomNumber(m_urids, speed, v))
            m_transport.playing = v != 0.0;
        // When only one of the two is present, the absent one counts as 0.
        double barNumber = 0.0;
        double beatInBar = 0.0;
        const bool hasBar = atomNumber(m_urids, bar, barNumber);
        const bool hasBeat = atomNumber(m_urids, barBeat, beatInBar);
        if (hasBar || hasBeat) {
            // Beats of the meter's unit, in quarter notes.
            const double quarters =
                (barNumber * m_transport.numerator + beatInBar) * 4.0 / double(m_transport.denominator);
            // The position holds at the event's frame, while songTicks stands for the block's
            // first frame, so the ticks between the two are taken off.
            m_transport.songTicks =
                std::llround(quarters * double(HostTransport::kTicksPerQuarter)) - ticksOver(stamp);
        }
    }

    // A part of the meter (beats to the bar, the beat's unit) as a whole
    // number; any larger value than a meter has is cut before conversion.
    static int32_t meterPart(double v) { return int32_t(std::min(v, double(HostTransport::kMaxMeterPart))); }

    // Host ticks that pass in frames at the current tempo.
    int64_t ticksOver(uint32_t frames) const
    {
        // At 120 beats a minute and 48000 Hz, 24000 frames are 24000 * 120 / 60 / 48000 = 1
        // quarter note, which is kTicksPerQuarter ticks.
        return std::llround(double(frames) * m_transport.tempo / 60.0 / m_dRate *
                            double(HostTransport::kTicksPerQuarter));
    }

    void advanceTransport(uint32_t frames)
    {
        // Carries the position through blocks in which the host sends none. While the transport is
        // stopped it stands still.
        if (m_transport.playing)
            m_transport.songTicks += ticksOver(frames);
    }

    void silence(uint32_t frames)
    {
        for (uint32_t c = 0; c < m_uOutputs; ++c)
            if (m_pOutputs[c] != nullptr)
                std::fill_n(m_pOutputs[c], frames, 0.0f);
    }

    // Must be no less than the largest count channelsOfStemFormat returns: connect and silence
    // index the port arrays by channel with no further test.
    static constexpr uint32_t kMaxChannels = 8;
    // The bypass crossfade's length, and the longest block it spans.
    static constexpr double kFadeSeconds = 0.01;
    // In frames. Raising it enlarges m_dry, which holds this many for each input.
    static constexpr uint32_t kFadeCapacity = 8192;

    double m_dRate;
    Urids m_urids;
    Process* m_pProcess;
    std::unique_ptr<SessionPaths> m_pSession; // the process reads it until it is deleted
    std::unique_ptr<HostLog> m_pLog;          // as the session paths
    uint32_t m_uInputs = 0;
    uint32_t m_uOutputs = 0;
    float* m_pInputs[kMaxChannels] = {};
    float* m_pOutputs[kMaxChannels] = {};
    const LV2_Atom_Sequence* m_pEvents = nullptr;
    ControlPortScan m_controlPorts; // over m_lastValues
    const float* m_pFreeWheel = nullptr;
    bool m_bOffline = false;
    const float* m_pEnabled = nullptr; // unconnected: enabled
    float m_fWet = 1.0f;               // the rack's share of the output
    float m_fFadeStep = 0.0f;
    std::vector<float> m_dry;          // kFadeCapacity frames per input
    RestoredPorts m_restored;
    // Written by the scan's callback and by takeValue, and read by the scan and by save. A NaN
    // marks a port whose value is to be sent again.
    std::vector<float> m_lastValues;
    // The process points at this and at m_transport; both are filled before it renders.
    MidiNode m_midi;
    HostTransport m_transport;
};

// Starts the process's shared state for one more instance; false (and
// nothing to shut down) when that fails. Called under the life lock.
bool startUp()
{
    try {
        // Without a hook there is nothing to start, which counts as success.
        return s_pStartup == nullptr || s_pStartup();
    } catch (...) {
        return false;
    }
}

void shutDown()
{
    try {
        if (s_pShutdown != nullptr)
            s_pShutdown();
    } catch (...) {
    }
}

// Creates and initialises one process of the type at the rate, under the
// life lock and between start-up and shutdown; null when anything fails.
std::unique_ptr<Process> newProcess(const EffectType& type, double rate, const SessionPaths* session,
                                    const HostLog* log)
{
    try {
        std::unique_ptr<Process> process(s_pFactory());
        if (process) {
            // Set before effectInit, so that initialisation can already use them. Both objects
            // must outlive the process.
            process->m_pSessionPaths = session;
            process->m_pHostLog = log;
        }
        // When this is false the unique_ptr deletes the process before null is returned.
        if (process && process->effectInit(type, rate))
            return process;
    } catch (...) {
    }
    return nullptr;
}

LV2_Handle instantiateLV2(const LV2_Descriptor* descriptor, double rate, const char*,
                          const LV2_Feature* const* features)
{
    HostFPMode keep;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(rate >= HostLib::kMinSampleRate && rate <= HostLib::kMaxSampleRate)) {
        std::fprintf(stderr, "korvane: the sample rate %.17g Hz is outside %.0f to %.0f Hz; the plug-in does not start\n",
                     rate, HostLib::kMinSampleRate, HostLib::kMaxSampleRate);
        return nullptr;
    }
    const LV2_URID_Map* map = nullptr;
    // The feature list ends with a null entry, and the list itself may be null.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>(features[i]->data);
    // The host passes back the pointer it got from HostLib::descriptor, so its distance from the
    // first descriptor is also the index of the effect type.
    const size_t index = size_t(descriptor - s_descriptors.data());
    if (map == nullptr || index >= s_effectTypes.size() || s_pFactory == nullptr)
        return nullptr;
    const std::lock_guard<std::mutex> life(s_lifeLock);
    // A start-up that failed left nothing to shut down, so this returns without calling shutDown.
    if (!startUp())
        return nullptr;
    try {
        // Made before the process, which is given plain pointers to both.
        auto session = std::make_unique<SessionPaths>(features);
        auto log = std::make_unique<HostLog>(features);
        if (std::unique_ptr<Process> process = newProcess(s_effectTypes[index], rate, session.get(), log.get())) {
            auto* instance = new InstanceLV2(s_effectTypes[index], rate, map, process.get(), std::move(session),
                                             std::move(log));
            process.release(); // the instance owns it now
            return instance;
        }
    } catch (...) {
    }
    // Reached only when no instance came about; it undoes the start-up above. For a living
    // instance cleanupLV2 does this.
    shutDown();
    return nullptr;
}

void connectLV2(LV2_Handle h, uint32_t port, void* data)
{
    static_cast<InstanceLV2*>(h)->connect(port, data);
}

void activateLV2(LV2_Handle h)
{
    static_cast<InstanceLV2*>(h)->activate();
}

void runLV2(LV2_Handle h, uint32_t frames)
{
    static_cast<InstanceLV2*>(h)->run(frames);
}

void deactivateLV2(LV2_Handle) {}

void cleanupLV2(LV2_Handle h)
{
    HostFPMode keep;
    const std::lock_guard<std::mutex> life(s_lifeLock);
    try {
        // The process goes while the shared state still stands; shutDown follows only after that.
        delete static_cast<InstanceLV2*>(h);
    } catch (...) {
    }
    shutDown();
}

LV2_State_Status saveLV2(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const* features)
{
    return static_cast<InstanceLV2*>(h)->save(store, handle, features);
}

LV2_State_Status restoreLV2(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                            const LV2_Feature* const* features)
{
    return static_cast<InstanceLV2*>(h)->restore(retrieve, handle, features);
}

int32_t isControlConnectedLV2(void* h, uint32_t index)
{
    return static_cast<InstanceLV2*>(h)->isControlConnected(index) ? 1 : 0;
}

void takeValueLV2(void* h, uint32_t index) { static_cast<InstanceLV2*>(h)->takeValue(index); }

float getValueLV2(void* h, uint32_t index)
{
    return static_cast<InstanceLV2*>(h)->getControlValue(index);
}

const void* extensionDataLV2(const char* uri)
{
    // Static because the host keeps the returned pointer and calls through it after this function
    // has returned.
    static const LV2_State_Interface state = {saveLV2, restoreLV2};
    static const ControlStateInterface controls = {isControlConnectedLV2, takeValueLV2, getValueLV2};
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return &state;
    // Null tells the host that an extension is not supported.
    return std::strcmp(uri, kControlStateURI) == 0 ? &controls : nullptr;
}

} // namespace

int32_t channelsOfStemFormat(int32_t stemFormat)
{
    static const int8_t kChannels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
    // Formats outside the table give -1, which the instance's constructor turns into no channels.
    return stemFormat >= 0 && stemFormat <= 10 ? kChannels[stemFormat] : -1;
}

int32_t doubleToLongControl(double normalised)
{
    // Anything that is not finite becomes 0, so plus infinity lands at the bottom of the range and
    // not at the top.
    const double v = std::isfinite(normalised) ? std::clamp(normalised, 0.0, 1.0) : 0.0;
    // Spreads 0 to 1 over the whole 32-bit range, rounding to the nearest step: 0 gives
    // -2147483648, 0.5 gives 0 and 1 gives 2147483647. Without the clamp above the conversion
    // could overflow.
    return int32_t(std::floor(v * 4294967295.0 - 2147483648.0 + 0.5));
}

double longControlToExt(int32_t value)
{
    // The way back from doubleToLongControl, to within its rounding: the lowest integer gives 0
    // and the highest 1, while 0 gives a hair more than 0.5.
    return (double(value) + 2147483648.0) / 4294967295.0;
}

void MidiNode::beginBlock()
{
    // With m_bTaken set the list starts empty. Otherwise the packets stay and move to offset 0, as
    // their old offsets counted from the start of an earlier block. Those kept still use up
    // capacity.
    if (m_bTaken)
        m_uCount = 0;
    for (uint32_t i = 0; i < m_uCount; ++i)
        m_packets[i].offset = 0;
    m_bTaken = false;
}

bool MidiNode::add(uint32_t offset, const uint8_t* bytes, uint32_t size)
{
    // A full list keeps what it has and refuses the newcomer.
    if (m_uCount >= kCapacity || size == 0)
        return false;
    MidiPacket& p = m_packets[m_uCount++];
    p.offset = offset;
    // A short message is followed by zeros instead of bytes from the slot's earlier use. A message
    // longer than the packet is cut to fit.
    std::memset(p.bytes, 0, sizeof p.bytes);
    std::memcpy(p.bytes, bytes, std::min<uint32_t>(size, sizeof p.bytes));
    return true;
}

void HostLib::setFactory(ProcessFactory factory, StartupHook startup, ShutdownHook shutdown)
{
    // Taken without the life lock, so this belongs before the first instance is created.
    s_pFactory = factory;
    s_pStartup = startup;
    s_pShutdown = shutdown;
}

void HostLib::setEffectTypes(const std::vector<EffectType>& types)
{
    s_effectTypes = types;
    s_descriptors.clear();
    // Goes over the stored copy and not the argument, because each descriptor keeps a pointer into
    // its entry's URI string. Calling this again invalidates the descriptors handed out before.
    for (const EffectType& t : s_effectTypes)
        s_descriptors.push_back({t.uri.c_str(), instantiateLV2, connectLV2, activateLV2, runLV2, deactivateLV2,
                                 cleanupLV2, extensionDataLV2});
}

const std::vector<EffectType>& HostLib::getEffectTypes()
{
    return s_effectTypes;
}

const LV2_Descriptor* HostLib::descriptor(uint32_t index)
{
    // LV2 hosts ask for index 0, 1, 2 and so on until they get null.
    return index < s_descriptors.size() ? &s_descriptors[index] : nullptr;
}

Process* HostLib::processOf(void* instanceHandle)
{
    return instanceHandle != nullptr ? static_cast<InstanceLV2*>(instanceHandle)->getProcess() : nullptr;
}

uint32_t HostLib::firstControlPort(void* instanceHandle)
{
    return instanceHandle != nullptr ? static_cast<InstanceLV2*>(instanceHandle)->getFirstControlPort() : 0;
}

bool HostLib::describeControls(std::vector<ControlDescription>& out)
{
    out.clear();
    const std::lock_guard<std::mutex> life(s_lifeLock);
    // startUp stands last, so that when an earlier test fails nothing has been started that would
    // need a shutdown.
    if (s_effectTypes.empty() || s_pFactory == nullptr || !startUp())
        return false;
    bool ok = false;
    try {
        // Declared ahead of the process, so they are destroyed after it.
        const SessionPaths noSession(nullptr);
        const HostLog noLog(nullptr);
        // Only the first effect type is asked, at a fixed rate. The process is gone again at the
        // end of this block, before shutDown runs.
        if (std::unique_ptr<Process> process = newProcess(s_effectTypes.front(), 48000.0, &noSession, &noLog)) {
            for (int32_t i = 0; i < process->getNumControls(); ++i)
                out.push_back(process->describeControl(i));
            process->addStepLabels(out);
            ok = true;
        }
    } catch (...) {
        // out may hold some of the controls by now, so callers should use it only when the result
        // is true.
        ok = false;
    }
    shutDown();
    return ok;
}

} // namespace QZ::HOSTLIB
